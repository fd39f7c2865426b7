/*
 * Drives the disease editing form through its widgets and menu, then reads the tables back to see
 * what was written. The fixture seeds five diseases and shows the form afresh for each test.
 * Message boxes, dialogs and file choices are answered by a shared scripted presenter: answers are
 * queued before the click that needs them, because the question comes up while that click is still
 * being handled. Answers left over at the end fail the test. The tests cover renaming, merging
 * synonyms, filling codes from CSV and xlsx files, the two code dialogs and the name search.
 */
#include "TManifestationsFixture.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uDBDiseasesEditForm.h"
#include "admin/forms/uDiseaseCodeForms.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

template <typename T> T &child(QWidget &form, const char *name)
{
    // findChild goes down the whole widget tree, so nested widgets are found too. Both the object
    // name and the type T have to match.
    T *found = form.findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return *found;
}

QStringList itemTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Holds the form under test over the base fixture's connection, temporary folder and table
// helpers.
class DiseasesEditForm : public TManifestationsFixture
{
protected:
    DiseasesEditForm()
    {
        // The presenter outlives the fixture, so answers and messages left by an earlier test are
        // cleared before the form can ask anything.
        ui().reset();
        // Values are separated by '|', and NULL marks a missing one. The rows are picked for the
        // tests: 1 and 3 both contain "cancer", 3 starts with a small letter and so comes last in
        // the list, and 4 alone has an ICD10 code.
        insert(QStringLiteral("Manifestations"),
               QStringLiteral("ManifestationID, Name, McKusick_Code, ICD10_Code"),
               {QStringLiteral("1|Breast cancer|114480|NULL"),
                QStringLiteral("2|Crohn disease|NULL|NULL"),
                QStringLiteral("3|cancer of the breast|NULL|NULL"),
                QStringLiteral("4|Cystic fibrosis|NULL|E84"),
                QStringLiteral("5|Down syndrome|NULL|NULL")});
        fForm = std::make_unique<TDBDiseasesEditForm>(nullptr, &fConnection);
        fForm->FormShow();
    }
    ~DiseasesEditForm() override
    {
        // The form goes first, so the count below is taken when it can no longer ask for an
        // answer. It also has to go before the base class's connection, to which it was given a
        // pointer.
        fForm.reset();
        EXPECT_EQ(ui().pending(), 0u);
        ui().reset();
    }
    TScriptedPresenter &ui() { return scriptedPresenter(); }
    QTreeWidget &list() { return child<QTreeWidget>(*fForm, "DiseasesLB"); }
    QListWidget &synonyms() { return child<QListWidget>(*fForm, "SynonymsLB"); }
    QPushButton &button(const char *name) { return child<QPushButton>(*fForm, name); }
    // Makes the disease current, as a click in the list would. The name must match exactly one
    // row. A failed ASSERT leaves only this helper, not the calling test.
    void select(const QString &name)
    {
        const auto found = list().findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list().setCurrentItem(found.front());
    }
    QString cell(const QString &name, int column)
    {
        const auto found = list().findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? QStringLiteral("<none>") : found.front()->text(column);
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = fDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are flushed when the QFile is destroyed on return, so the file is complete
        // before the caller passes the path on.
        file.write(bytes);
        return path;
    }
    /** Answers the column choice with the two columns. */
    void answerColumns(const QString &code, const QString &name)
    {
        // The strings are captured by value because the answer runs later, when the form opens the
        // dialog. If another dialog comes up at that point, the reference cast throws
        // std::bad_cast, so a wrong order of dialogs shows at once.
        ui().answerModal([code, name](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectCodeFieldsForm &>(dialog);
            child<QLabel>(form, "CodeFieldLabel").setText(code);
            child<QLabel>(form, "NameFieldLabel").setText(name);
            form.OKBtnClick();
            return form.result();
        });
    }
    // Goes through the menu by the action's text, unlike a direct call of addCodes. A text that
    // matches no action does nothing.
    void trigger(const char *kind)
    {
        for (QAction *action : fForm->codesMenu()->actions())
            if (action->text() == QLatin1String(kind))
                action->trigger();
    }

    std::unique_ptr<TDBDiseasesEditForm> fForm;
};

TEST_F(DiseasesEditForm, ListsTheDiseasesByNameAndRenamesWithAnApostrophe)
{
    ASSERT_EQ(list().topLevelItemCount(), 5);
    EXPECT_EQ(list().topLevelItem(0)->text(0), QStringLiteral("Breast cancer"));
    EXPECT_EQ(cell(QStringLiteral("Breast cancer"), 1), QStringLiteral("114480"));
    EXPECT_EQ(cell(QStringLiteral("Cystic fibrosis"), 2), QStringLiteral("E84"));
    EXPECT_FALSE(button("EditCodesBtn").isEnabled());
    EXPECT_FALSE(button("EditTextBtn").isEnabled());

    select(QStringLiteral("Crohn disease"));
    auto &name = child<QLineEdit>(*fForm, "NameEdit");
    EXPECT_EQ(name.text(), QStringLiteral("Crohn disease"));
    EXPECT_TRUE(button("EditCodesBtn").isEnabled());
    // Setting the text is enough to enable the rename button; no textEdited signal is needed here.
    // The apostrophe checks that the name reaches the statement as data and does not end a quoted
    // string.
    name.setText(QStringLiteral("Crohn's disease"));
    ASSERT_TRUE(button("EditTextBtn").isEnabled());
    button("EditTextBtn").click();
    EXPECT_EQ(rows(QStringLiteral("SELECT Name FROM Manifestations WHERE ManifestationID=2")),
              QStringList{QStringLiteral("Crohn's disease")});
    EXPECT_EQ(list().currentItem()->text(0), QStringLiteral("Crohn's disease"));

    // A failed statement is reported and the item keeps its name.
    const TFreshInstance<TStatementRecorder> recording(
        [](const QString &, const QVariantList &) { return false; });
    // The recorder's callback returns false for every statement, so the rename cannot succeed. It
    // stays in force until the test ends, which is why the stored name was read before it was
    // created.
    name.setText(QStringLiteral("Other"));
    ui().answerMessage(mrOk);
    button("EditTextBtn").click();
    EXPECT_EQ(list().currentItem()->text(0), QStringLiteral("Crohn's disease"));
    EXPECT_EQ(ui().messages.size(), 1u);
}

TEST_F(DiseasesEditForm, SynonymsAreMergedIntoTheSelectedOne)
{
    // Individual 10 has both diseases to be merged, so rows 1 and 2 will collide. Individual 11
    // and pedigree 7 have only the synonym, 3, so their rows just need to point elsewhere.
    insert(QStringLiteral("IndividualManifestations"),
           QStringLiteral("IndividualManiestationsfID, InternalIndividualID, ManifestationID, "
                          "AgeOfOnset1, Comments"),
           {QStringLiteral("1|10|1|NULL|kept"),
            QStringLiteral("2|10|3|45|synonym"),
            QStringLiteral("3|11|3|50|NULL")});
    insert(QStringLiteral("PedigreeManifestations"),
           QStringLiteral("PedigreeID, ManifestationID, colour"),
           {QStringLiteral("7|3|255")});
    for (const char *name : {"Breast cancer", "cancer of the breast", "Breast cancer"}) {
        select(QString::fromLatin1(name));
        button("LoadBtn").click();
    }
    // A name already there is not added twice.
    EXPECT_EQ(
        itemTexts(synonyms()),
        (QStringList{QStringLiteral("Breast cancer"), QStringLiteral("cancer of the breast")}));
    EXPECT_FALSE(button("CoalesceBtn").isEnabled());
    // The current row names the disease that is kept; the others in the list are merged into it.
    // Here row 0 is "Breast cancer" (1), so "cancer of the breast" (3) disappears.
    synonyms().setCurrentRow(0);
    ASSERT_TRUE(button("CoalesceBtn").isEnabled());
    button("CoalesceBtn").click();

    EXPECT_EQ(rows(QStringLiteral("SELECT ManifestationID FROM Manifestations ORDER BY 1")),
              (QStringList{"1", "2", "4", "5"}));
    // For individual 10, row 2 is folded into row 1: the missing age takes 45 from the synonym,
    // and the comments are joined by a line break into "kept\nsynonym". Row 3 has nothing to
    // collide with and only changes its ManifestationID from 3 to 1.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT IndividualManiestationsfID, ManifestationID, "
                            "AgeOfOnset1, Comments FROM IndividualManifestations ORDER BY 1")),
        (QStringList{"1|1|45|kept\nsynonym", "3|1|50|NULL"}));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT PedigreeID, ManifestationID FROM PedigreeManifestations")),
        QStringList{"7|1"});
    // The list is read again, the synonyms and the name emptied.
    EXPECT_EQ(list().topLevelItemCount(), 4);
    EXPECT_EQ(synonyms().count(), 0);
    EXPECT_TRUE(child<QLineEdit>(*fForm, "NameEdit").text().isEmpty());
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(DiseasesEditForm, AFailedSynonymIsReportedAndTheNextStillMerged)
{
    // The synonyms stay in the order they were loaded, so row 0 is "Down syndrome" (5), the one
    // kept, and 2 is tried before 4. That order puts the failure ahead of a merge that must still
    // happen.
    for (const char *name : {"Down syndrome", "Crohn disease", "Cystic fibrosis"}) {
        select(QString::fromLatin1(name));
        button("LoadBtn").click();
    }
    synonyms().setCurrentRow(0);
    // Deleting Crohn disease (2) fails; Cystic fibrosis (4) goes.
    const TFreshInstance<TStatementRecorder> recording([](const QString &sql,
                                                          const QVariantList &values) {
        // False makes a statement fail, and only the deletion of 2 is refused. value(0) gives an
        // invalid variant when nothing is bound, which converts to 0, so statements without values
        // pass.
        return !(sql.startsWith(QLatin1String("DELETE FROM Manifestations"))
                 && values.value(0).toInt() == 2);
    });
    ui().answerMessage(mrOk);
    button("CoalesceBtn").click();
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(rows(QStringLiteral("SELECT ManifestationID FROM Manifestations ORDER BY 1")),
              (QStringList{"1", "2", "3", "5"}));
}

TEST_F(DiseasesEditForm, CodesAreFilledFromACsvFileAndTheFileIsKeptForTheSameKind)
{
    // "DOWN SYNDROME" and "Down syndrome" differ only in case, so the first row decides and gives
    // Q90, not Q90.9. "Crohn's disease" does not equal "Crohn disease", so that one has to be
    // asked about.
    const QString csv = write(QStringLiteral("icd10.csv"),
                              "Code,Title\nQ90,DOWN SYNDROME\nQ90.9,Down syndrome\n"
                              "C50,Malignant neoplasm of breast\nK50,Crohn's disease\n");
    ui().answerFile(csv);
    answerColumns(QStringLiteral("Code"), QStringLiteral("Title"));
    // Nothing selected: every disease without an ICD10 code is looked up, in list order.
    // "Breast cancer" is not in the file: searched for and its code chosen; "Crohn disease"
    // skipped; Cystic fibrosis has its code; Down syndrome found by its first row; the run
    // cancelled at "cancer of the breast".
    ui().answerMessage(mrYes);
    ui().answerModal([](QDialog &dialog) {
        auto &search = dynamic_cast<TSearchDiseaseCodeForm &>(dialog);
        EXPECT_EQ(child<QLabel>(search, "NameLabel").text(), QStringLiteral("Breast cancer"));
        auto &box = child<QLineEdit>(search, "SearchEdit");
        box.setText(QStringLiteral("neoplasm"));
        // The handler is called directly to make sure the filter has run on the new text before
        // the entries are read. Each entry shows the name followed by its code in braces.
        search.SearchEditChange();
        auto &entries = child<QListWidget>(search, "CodesLB");
        EXPECT_EQ(itemTexts(entries),
                  QStringList{QStringLiteral("Malignant neoplasm of breast{C50}")});
        entries.setCurrentRow(0);
        search.CloseBtnClick();
        return search.result();
    });
    ui().answerMessage(mrNo);
    ui().answerMessage(mrCancel);
    ASSERT_EQ(list().currentItem(), nullptr);
    fForm->addCodes(TDBDiseasesEditForm::CodeKinds::ICD10CodeKind);

    ASSERT_EQ(ui().messages.size(), 3u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Disease codes"));
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Do you want to search for this item?"));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("\"Breast cancer\" was not found in the list."));
    EXPECT_EQ(ui().messages[1].content,
              QStringLiteral("\"Crohn disease\" was not found in the list."));
    EXPECT_EQ(ui().messages[2].content,
              QStringLiteral("\"cancer of the breast\" was not found in the list."));
    // Cancel stops the run but does not undo it: C50 and Q90, found before the cancel, stay
    // stored. E84 was there from the start and is left alone.
    EXPECT_EQ(rows(QStringLiteral("SELECT ManifestationID, ICD10_Code FROM Manifestations "
                                  "ORDER BY 1")),
              (QStringList{"1|C50", "2|NULL", "3|NULL", "4|E84", "5|Q90"}));
    EXPECT_EQ(cell(QStringLiteral("Breast cancer"), 2), QStringLiteral("C50"));
    EXPECT_EQ(cell(QStringLiteral("Down syndrome"), 2), QStringLiteral("Q90"));
    EXPECT_EQ(fForm->currentCodeKind, TDBDiseasesEditForm::CodeKinds::ICD10CodeKind);
    EXPECT_EQ(fForm->codeHeader, QStringLiteral("Code"));
    EXPECT_EQ(fForm->nameHeader, QStringLiteral("Title"));
    EXPECT_EQ(fForm->extension, QStringLiteral(".csv"));

    // The same kind again reuses the file and asks only for the two still without a code.
    ui().reset();
    // The two left are "Crohn disease" and "cancer of the breast". Answering No skips just the one
    // disease, so both are asked about.
    ui().answerMessage(mrNo);
    ui().answerMessage(mrNo);
    trigger("ICD10");
    EXPECT_TRUE(ui().files.empty());
    EXPECT_EQ(ui().messages.size(), 2u);

    // Another kind asks for its file; a cancel keeps the kind and the file open.
    ui().answerFile(QString());
    trigger("OMIM");
    EXPECT_EQ(ui().files.size(), 1u);
    EXPECT_EQ(fForm->currentCodeKind, TDBDiseasesEditForm::CodeKinds::ICD10CodeKind);
    EXPECT_TRUE(fForm->codeFile().isOpen());

    // With a disease selected the code can be looked for it alone.
    select(QStringLiteral("Crohn disease"));
    ui().answerMessage(mrYes);
    ui().answerModal([](QDialog &dialog) {
        auto &search = dynamic_cast<TSearchDiseaseCodeForm &>(dialog);
        auto &entries = child<QListWidget>(search, "CodesLB");
        // The list opens unfiltered with the four data rows in file order, the header not counted.
        // Row 3 is therefore "Crohn's disease", whose code K50 is stored for the selected disease.
        EXPECT_EQ(entries.count(), 4);
        entries.setCurrentRow(3);
        search.CloseBtnClick();
        return search.result();
    });
    trigger("ICD10");
    EXPECT_EQ(rows(QStringLiteral("SELECT ICD10_Code FROM Manifestations WHERE "
                                  "ManifestationID=2")),
              QStringList{"K50"});
    fForm->addco();
    EXPECT_FALSE(fForm->codeFile().isOpen());
}

// A workbook's first worksheet is offered; every disease without a SNOMED code found in it
// gets its code, and no question is asked when all are found.
TEST_F(DiseasesEditForm, CodesAreFilledFromAnXlsxWorkbook)
{
    const QString path = fDir.filePath(QStringLiteral("snomed.xlsx"));
    {
        lxw_workbook *book = workbook_new(path.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Concepts");
        // The name comes before the code here, the reverse of the CSV test, so columns have to be
        // found by header and not by position. Two names share the code 254837009, which is
        // allowed. The enclosing block also keeps this array from hiding the rows() helper called
        // further down.
        const char *const rows[][2] = {{"Term", "ConceptId"},
                                       {"breast cancer", "254837009"},
                                       {"Crohn disease", "34000006"},
                                       {"CANCER OF THE BREAST", "254837009"},
                                       {"Cystic fibrosis", "190905008"},
                                       {"Down syndrome", "41040004"}};
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 2; ++column)
                worksheet_write_string(sheet, row, column, rows[row][column], nullptr);
        // workbook_close is what writes the file and frees the workbook, so it must come before
        // the form opens the path.
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    // The answers are for the questions of one run: the file, then the worksheet, then the
    // columns.
    ui().answerFile(path);
    ui().answerModal([](QDialog &dialog) {
        auto &choice = dynamic_cast<TSelectStringListForm &>(dialog);
        EXPECT_EQ(choice.worksheets, QStringList{QStringLiteral("Concepts")});
        EXPECT_EQ(choice.idx, 0);
        return int(mrOk);
    });
    answerColumns(QStringLiteral("ConceptId"), QStringLiteral("Term"));
    trigger("SNOMED");
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ManifestationID, SNOMED_Code FROM Manifestations "
                            "ORDER BY 1")),
        (QStringList{"1|254837009", "2|34000006", "3|254837009", "4|190905008", "5|41040004"}));
    EXPECT_EQ(cell(QStringLiteral("Down syndrome"), 3), QStringLiteral("41040004"));
}

TEST_F(DiseasesEditForm, TheCodeSearchFiltersFromThreeCharactersAndTakesTheFirstRow)
{
    diseasecodes::TCodeFile codes;
    workbook::TSheet sheet;
    sheet.columns = {QStringLiteral("Name"), QStringLiteral("Code")};
    sheet.rows = {{QStringLiteral("Ataxia"), QStringLiteral("G11")},
                  {QStringLiteral("Cystic fibrosis"), QStringLiteral("E84")},
                  {QStringLiteral("CYSTIC FIBROSIS"), QStringLiteral("E84.9")},
                  {QStringLiteral("Fragile X"), QStringLiteral("Q99.2")}};
    // The code header is passed before the name header, although the sheet has them the other way
    // round.
    ASSERT_TRUE(
        codes.take(QStringLiteral("c.csv"), sheet, QStringLiteral("Code"), QStringLiteral("Name")));
    TSearchDiseaseCodeForm search(codes);
    search.SearchTxt = QStringLiteral("Cystic fibrosis");
    search.FormShow();
    auto &box = child<QLineEdit>(search, "SearchEdit");
    auto &entries = child<QListWidget>(search, "CodesLB");
    // SearchTxt matches two of the rows, yet the list opens with all four.
    EXPECT_EQ(entries.count(), 4);
    // The order of the cases matters, since fewer than three characters leave the list as it was.
    // "fi" still shows all 4 and "zz" keeps the 1 row found by "FRAG". "ia" shows 0, left from
    // "zzz", although "Ataxia" contains it.
    const struct
    {
        const char *typed;
        int listed;
    } cases[] = {{"fi", 4}, {"fib", 2}, {"FRAG", 1}, {"zz", 1}, {"zzz", 0}, {"x", 0}, {"ia", 0}};
    for (const auto &c : cases) {
        box.setText(QString::fromLatin1(c.typed));
        search.SearchEditChange();
        EXPECT_EQ(entries.count(), c.listed) << c.typed;
    }
    // The second entry's name is the same as the first's, ignoring case: the first row's code.
    box.setText(QStringLiteral("cys"));
    search.SearchEditChange();
    entries.setCurrentRow(1);
    search.CloseBtnClick();
    EXPECT_EQ(search.Code_, QStringLiteral("E84"));
    EXPECT_EQ(search.result(), QDialog::Accepted);
    // With no row chosen, closing must clear the E84 taken the time before, so that an old code is
    // not handed on.
    entries.setCurrentRow(-1);
    search.CloseBtnClick();
    EXPECT_TRUE(search.Code_.isEmpty());
}

TEST_F(DiseasesEditForm, TheCodesDialogWritesOnlyWhatWasTyped)
{
    select(QStringLiteral("Breast cancer"));
    ui().answerModal([](QDialog &dialog) {
        auto &codes = dynamic_cast<TEditDiseaseCodesForm &>(dialog);
        EXPECT_EQ(child<QLineEdit>(codes, "OMIMEdit").text(), QStringLiteral("114480"));
        EXPECT_FALSE(codes.OMIMChanged);
        auto &icd = child<QLineEdit>(codes, "ICD10Edit");
        icd.setText(QStringLiteral("C50"));
        // setText does not emit textEdited, so the signal is sent by hand to stand for typing. It
        // is what marks the ICD10 code as changed; the OMIM code, merely filled in on opening,
        // stays unmarked. The name is saved without such a signal.
        Q_EMIT icd.textEdited(icd.text());
        EXPECT_TRUE(codes.ICD10Changed);
        child<QLineEdit>(codes, "NameEdit").setText(QStringLiteral("Cancer, breast"));
        codes.OKBtnClick();
        return codes.result();
    });
    button("EditCodesBtn").click();
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, McKusick_Code, ICD10_Code FROM Manifestations "
                                  "WHERE ManifestationID=1")),
              QStringList{"Cancer, breast|114480|C50"});
    EXPECT_EQ(list().currentItem()->text(2), QStringLiteral("C50"));
    // Cancel changes nothing.
    ui().answerModal(mrCancel);
    button("EditCodesBtn").click();
    EXPECT_EQ(list().currentItem()->text(0), QStringLiteral("Cancer, breast"));
}

// The search ignores case and matches anywhere in the name, so "CANCER" finds the first and the
// last disease in the list.
TEST_F(DiseasesEditForm, SearchAndNextSelectTheNamesHoldingTheText)
{
    auto &box = child<QLineEdit>(*fForm, "SearchEdit");
    EXPECT_FALSE(button("SearchBtn").isEnabled());
    box.setText(QStringLiteral("CANCER"));
    // The search button follows textEdited, which setText alone does not emit.
    Q_EMIT box.textEdited(box.text());
    ASSERT_TRUE(button("SearchBtn").isEnabled());
    EXPECT_FALSE(button("NextBtn").isEnabled());
    button("SearchBtn").click();
    EXPECT_EQ(list().currentItem()->text(0), QStringLiteral("Breast cancer"));
    EXPECT_TRUE(fForm->firstClicked);
    ASSERT_TRUE(button("NextBtn").isEnabled());
    button("NextBtn").click();
    EXPECT_EQ(list().currentItem()->text(0), QStringLiteral("cancer of the breast"));
    // A third match does not exist, and the search does not wrap round to "Breast cancer". It
    // reports the failure and returns to its starting state, with the box empty and both buttons
    // disabled.
    ui().answerMessage(mrOk);
    button("NextBtn").click();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Editing database disease record"));
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("The search string was not found"));
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_FALSE(button("SearchBtn").isEnabled());
    EXPECT_FALSE(button("NextBtn").isEnabled());
}

} // namespace
