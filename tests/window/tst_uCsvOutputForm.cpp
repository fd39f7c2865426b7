/*
 * Drives the CSV output form over a small family and its user tables, and checks the lists
 * offered, the lines produced, the keys stored and the file written. The fixture gives the family
 * and the user rows the same pedigree number and person numbers, which is how a row reaches its
 * line. Ticks travel through fSettings: a form shows what is stored there and stores its own on
 * OK, so runs that share a fixture have to clear them in between. Dialogs are answered by a
 * scripted presenter, whose answers must be queued before the call that opens the dialog.
 */
#include "TUserDatabaseFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uPresenter.h"
#include "model/uCsvExport.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uCsvOutputForm.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

namespace {

/** A family of three on the fixture's databases, one of them deleted, and the form's choices. */
class CsvOutputForm : public TUserDatabaseTest
{
protected:
    void SetUp() override
    {
        TUserDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this test
        // the code below would go on with databases that may not be open.
        if (HasFatalFailure())
            return;
        // Only row 101 may reach the output: 102 belongs to the deleted person and 103 to pedigree
        // 8. The grade holds a comma and the blood group holds quotes, so both need escaping.
        for (const char *sql : {
                 "INSERT INTO Findings (AccessionNo, PedigreeID, Colour, Grade) VALUES "
                 "(101, 7, 2, 'a,b'), (102, 7, 1, 'deleted'), (103, 8, 0, 'other family')",
                 "INSERT INTO \"Odd name-1\" VALUES (101, 7, 'O \"neg\"')",
             }) {
            exec(QString::fromUtf8(sql), userDB());
        }
        exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES "
                            "(9001, 'BRCA1', 2), (9002, 'MLH1', 3)"));
        QString breast = QStringLiteral("Breast cancer");
        fBreast = Manifestations().findByName(breast, 255, 0, true, 501, QString());
        // Nobody in the family has this disease. It is there to be the second in the list, which
        // the test of the stored keys expects at 65 + 1.
        QString ovarian = QStringLiteral("Ovarian cancer");
        Manifestations().findByName(ovarian, 255, 0, true, 502, QString());

        // Must equal the PedigreeID of the user rows above, or Ann's user fields would come out
        // empty.
        fPedigree.setDBPedigreeID(7);
        fPedigree.setPedigreeNumber(QStringLiteral("P7"));
        // The order of adding matters: Ann is 0, the deleted person 1 and Bob 2, and the sequence
        // numbers expected later are "0" and "2", so a deleted person leaves a gap.
        TSymbol *ann = fPedigree.addSymbol();
        ann->setSex(female);
        ann->setDBID(PedigreeDB, QStringLiteral("101"));
        ann->setFirstName(QStringLiteral("Ann \"Nan\""));
        ann->setComment({QStringLiteral("line one"), QStringLiteral("line two")});
        int index = -1;
        bool changed = false;
        // The 45 is the age at diagnosis that the disease case expects. The values of index and
        // changed are not read afterwards.
        ann->addManifestation(fBreast, 45, -1, 1, 0, index, changed, -1);
        ann->addTestResult(true,
                           0,
                           0,
                           2.5,
                           2,
                           QStringLiteral("BRCA1"),
                           QStringLiteral("raised, high"),
                           false,
                           false);
        TSymbol *gone = fPedigree.addSymbol();
        gone->setSex(male);
        gone->setDBID(PedigreeDB, QStringLiteral("102"));
        gone->setDeleteSymbol(1);
        // Bob gets no database ID, so his ID column is an empty pair of quotes and no user row can
        // match him.
        TSymbol *bob = fPedigree.addSymbol();
        bob->setSex(male);
        bob->setFirstName(QStringLiteral("Bob"));
        // A result whose field was left empty: no value, as the database gives it.
        bob->addTestResult(true,
                           0,
                           0,
                           std::numeric_limits<double>::quiet_NaN(),
                           3,
                           QStringLiteral("MLH1"),
                           QStringLiteral("awaited"),
                           false,
                           false);
        clearChoices();
    }
    void TearDown() override
    {
        // fPedigree is a member and lives until the fixture is destroyed, which is after TearDown;
        // its symbols are freed here, ahead of the base class's clean-up.
        fPedigree.FreeObjects();
        TUserDatabaseTest::TearDown();
    }

    // Unticks everything in the settings, where 0 is unticked and -1 ticked. User fields have a
    // key range of their own, so both loops are needed.
    void clearChoices()
    {
        for (int key = 0; key < TViewAttributes::kCSVFieldCount; ++key)
            fSettings.putCSVFields(key, 0);
        for (int key = 0; key < TViewAttributes::kCSVUserFieldCount; ++key)
            fSettings.putCSVUserFields(key, 0);
    }
    // Ticks the one item with exactly this text; a missing or doubled name fails the test instead
    // of ticking a wrong item. A failed ASSERT leaves only this function, and the caller carries
    // on.
    static void check(QListWidget *list, const QString &text)
    {
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found.first()->setCheckState(Qt::Checked);
    }
    /** The tab of a user table, -1 when it has none. */
    static int tabOf(TcsvOutputForm &form, const QString &table)
    {
        for (int i = 0; i < form.additionalPgCtl()->count(); ++i)
            if (form.additionalPgCtl()->tabText(i) == table)
                return i;
        return -1;
    }
    /** Runs the form, ticking what `choose` ticks and answering `result`. */
    bool execute(QStringList &output,
                 const std::function<void(TcsvOutputForm &)> &choose,
                 int result = mrOk)
    {
        TcsvOutputForm form(fModule.get(), fUserDB.get());
        // Queued first because Execute returns only once the dialog is answered. The callback runs
        // inside that call, so its captures by reference are still alive.
        ui().answerModal([&](QDialog &dialog) {
            // The cast is unchecked: it relies on the form above being the only dialog opened
            // during Execute.
            choose(static_cast<TcsvOutputForm &>(dialog));
            return result;
        });
        return form.Execute(output, fPedigree);
    }

    TPedigree fPedigree;
    int fBreast = -1;
};

TEST_F(CsvOutputForm, theChoicesGiveTheHeaderAndOneLinePerIndividualLeftInTheFamily)
{
    using Choose = std::function<void(TcsvOutputForm &)>;
    // The names are captured by value, since the returned function runs long after the argument
    // list is gone.
    const auto fields = [](const QStringList &names) {
        return Choose([names](TcsvOutputForm &form) {
            for (const QString &name : names)
                check(form.FieldCheckListBox(), name);
        });
    };
    const auto then = [](Choose first, Choose second) {
        return Choose([first, second](TcsvOutputForm &form) {
            first(form);
            second(form);
        });
    };
    const Choose ageOfDiagnosis = [](TcsvOutputForm &form) {
        check(form.ManifestationsFieldsCheckbox(), QStringLiteral("Age of diagnosis 1"));
    };
    const Choose decimalAndDescription = [](TcsvOutputForm &form) {
        check(form.ResultsFieldsCheckbox(), QStringLiteral("Decimal value"));
        check(form.ResultsFieldsCheckbox(), QStringLiteral("Description"));
    };
    const Choose userFields = [](TcsvOutputForm &form) {
        check(form.checkList(tabOf(form, QStringLiteral("Findings"))), QStringLiteral("Colour"));
        check(form.checkList(tabOf(form, QStringLiteral("Findings"))), QStringLiteral("Grade"));
        check(form.checkList(tabOf(form, QStringLiteral("Odd name-1"))),
              QStringLiteral("Blood group"));
    };
    // Expected lines show the separators. Standard fields are quoted and joined by a comma and a
    // space; disease and test columns each bring a comma in front, so two empty ones give ",,".
    // User fields alone are merely joined, so three empty ones also give ",,", but after a
    // standard field they give three commas, as in Bob's last line.
    const struct
    {
        const char *name;
        Choose choose;
        bool header;
        QStringList expected;
    } cases[] = {
        {"database id and sex",
         fields({"Database ID", "Sex"}),
         true,
         {"Database ID,Sex", "\"101\", \"Female\"", "\"\", \"Male\""}},
        {"without the header line",
         fields({"Database ID", "Sex"}),
         false,
         {"\"101\", \"Female\"", "\"\", \"Male\""}},
        {"quotes doubled and line breaks as \\n",
         fields({"First name", "Comments"}),
         true,
         {"First name,Comments", "\"Ann \"\"Nan\"\"\", \"line one\\nline two\"", "\"Bob\", \"\""}},
        {"a disease field alone begins every line with a comma",
         then(fields({"Breast cancer"}), ageOfDiagnosis),
         true,
         {",Breast cancer.Age of diagnosis 1", ",45", ","}},
        {"a test's results, a value with a comma quoted",
         then(fields({"BRCA1"}), decimalAndDescription),
         true,
         {",BRCA1.Decimal value,BRCA1.Description", ",2.5,\"raised, high\"", ",,"}},
        {"a result without a value has an empty column",
         then(fields({"MLH1"}), decimalAndDescription),
         true,
         {",MLH1.Decimal value,MLH1.Description", ",,", ",,awaited"}},
        {"user fields through the look-up list, of this family's rows only",
         userFields,
         true,
         {"Colour,Grade,Blood group", "Blue,\"a,b\",\"O \"\"neg\"\"\"", ",,"}},
        {"standard and user fields together",
         then(fields({"Sequence number"}), userFields),
         false,
         {"\"0\",Blue,\"a,b\",\"O \"\"neg\"\"\"", "\"2\",,,"}},
        {"nothing chosen gives nothing", [](TcsvOutputForm &) {}, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The OK of the previous case stored its ticks, and the next form would show them again.
        clearChoices();
        fSettings.setCSVHeader(c.header);
        QStringList output;
        // OK returns true even when nothing is chosen; the output then stays empty although the
        // header is switched on.
        EXPECT_TRUE(execute(output, c.choose));
        EXPECT_EQ(output, c.expected);
        // No answer left over proves that the dialog really opened and took it.
        EXPECT_EQ(ui().pending(), 0u);
        EXPECT_TRUE(ui().messages.empty());
    }
}

TEST_F(CsvOutputForm, onlyTablesOfIndividualsGetATabAndTheirChoosableFieldsAnItem)
{
    TcsvOutputForm form(fModule.get(), fUserDB.get());
    form.FormShow();
    QStringList tabs;
    for (int i = 0; i < form.additionalPgCtl()->count(); ++i)
        tabs << form.additionalPgCtl()->tabText(i);
    for (const char *table : {"Findings", "ExtraFindings", "Odd name-1"})
        EXPECT_TRUE(tabs.contains(QString::fromUtf8(table))) << table;
    for (const char *table : {"UserNotes", "Loose", "~Scratch", "LISTColour", "LISTGrade"})
        EXPECT_FALSE(tabs.contains(QString::fromUtf8(table))) << table;
    QStringList findings;
    QListWidget *list = form.checkList(tabOf(form, QStringLiteral("Findings")));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i)
        findings << list->item(i)->text();
    // The order is compared too, because a field's place in its tab becomes part of its key:
    // BodyWeight, third here, is stored under 2.
    EXPECT_EQ(findings, QStringList({"Colour", "Notes", "BodyWeight", "Seen", "Visit", "Grade"}));

    // Without a user database there are no tabs, but the tests are still listed, so they do not
    // come from it.
    TcsvOutputForm withoutUserDatabase(fModule.get(), nullptr);
    withoutUserDatabase.FormShow();
    EXPECT_EQ(withoutUserDatabase.additionalPgCtl()->count(), 0);
    EXPECT_EQ(withoutUserDatabase.testCount(), form.testCount());
}

TEST_F(CsvOutputForm, okStoresTheChoicesUnderTheirKeysAndTheNextFormShowsThem)
{
    // Both positions are read while the dialog is open, since the form no longer exists when
    // execute returns.
    int findingsTab = -1;
    int mlh1 = -1;
    QStringList output{QStringLiteral("kept")};
    ASSERT_TRUE(execute(output, [&](TcsvOutputForm &form) {
        check(form.FieldCheckListBox(), QStringLiteral("Sex"));
        check(form.FieldCheckListBox(), QStringLiteral("Ovarian cancer"));
        check(form.FieldCheckListBox(), QStringLiteral("MLH1"));
        check(form.ResultsFieldsCheckbox(), QStringLiteral("Description"));
        check(form.ManifestationsFieldsCheckbox(), QStringLiteral("Diagnosis confirmed 2"));
        findingsTab = tabOf(form, QStringLiteral("Findings"));
        check(form.checkList(findingsTab), QStringLiteral("BodyWeight"));
        // The list holds the standard fields, then the diseases, then the tests, so taking off the
        // first two counts leaves the place among the tests.
        mlh1 =
            form.FieldCheckListBox()->row(form.FieldCheckListBox()
                                              ->findItems(QStringLiteral("MLH1"), Qt::MatchExactly)
                                              .value(0))
            - TcsvOutputForm::kStandardFields - form.diseaseCount();
    }));
    ASSERT_GE(findingsTab, 0);
    ASSERT_GE(mlh1, 0);
    // The export adds to the caller's list and does not clear it.
    EXPECT_EQ(output.value(0), QStringLiteral("kept"));
    std::set<int> chosen;
    for (int key = 0; key < TViewAttributes::kCSVFieldCount; ++key)
        if (fSettings.getCSVFields(key) == -1)
            chosen.insert(key);
    // Each group has its own first key: diseases 65, tests 129, result fields 224, manifestation
    // fields 240. Moving one would make choices stored earlier tick other fields.
    EXPECT_EQ(chosen, (std::set<int>{15, 65 + 1, 129 + mlh1, 224 + 3, 240 + 7}));
    std::set<int> chosenUser;
    for (int key = 0; key < TViewAttributes::kCSVUserFieldCount; ++key)
        if (fSettings.getCSVUserFields(key) == -1)
            chosenUser.insert(key);
    // Each tab has 100 keys, so BodyWeight on tab 1 would be stored under 102.
    EXPECT_EQ(chosenUser, (std::set<int>{100 * findingsTab + 2})); // Colour, Notes, BodyWeight

    // A new form can know the ticks only from the settings.
    TcsvOutputForm again(fModule.get(), fUserDB.get());
    again.FormShow();
    QStringList shown;
    for (QListWidget *list : {again.FieldCheckListBox(),
                              again.ResultsFieldsCheckbox(),
                              again.ManifestationsFieldsCheckbox(),
                              again.checkList(findingsTab)})
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                shown << list->item(i)->text();
    EXPECT_EQ(shown,
              QStringList({"Sex",
                           "Ovarian cancer",
                           "MLH1",
                           "Description",
                           "Diagnosis confirmed 2",
                           "BodyWeight"}));
}

TEST_F(CsvOutputForm, cancelStoresNothingAndLeavesTheOutputAlone)
{
    // Starts as true and is unticked in the dialog, so a cancel that stored the box would be
    // noticed.
    fSettings.setCSVHeader(true);
    QStringList output{QStringLiteral("kept")};
    EXPECT_FALSE(execute(
        output,
        [](TcsvOutputForm &form) {
            check(form.FieldCheckListBox(), QStringLiteral("Sex"));
            form.findChild<QCheckBox *>(QStringLiteral("HeaderCheckBox"))->setChecked(false);
        },
        mrCancel));
    EXPECT_EQ(output, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(fSettings.getCSVFields(15), 0);
    EXPECT_TRUE(fSettings.CSVHeader());
}

TEST_F(CsvOutputForm, theButtonsCheckTheStandardFieldsOrTheActiveTabOnly)
{
    TcsvOutputForm form(fModule.get(), fUserDB.get());
    form.FormShow();
    const auto checkedCount = [](const QListWidget *list) {
        int count = 0;
        for (int i = 0; i < list->count(); ++i)
            count += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
        return count;
    };
    form.PedSelAllBitBtnClick();
    // Diseases and tests stand in the same list, so this exact count shows that the button left
    // them unticked.
    EXPECT_EQ(checkedCount(form.FieldCheckListBox()), TcsvOutputForm::kStandardFields);
    form.PedClearBitBtnClick();
    EXPECT_EQ(checkedCount(form.FieldCheckListBox()), 0);

    const int findings = tabOf(form, QStringLiteral("Findings"));
    const int odd = tabOf(form, QStringLiteral("Odd name-1"));
    form.additionalPgCtl()->setCurrentIndex(findings);
    form.SelectAllBtnClick();
    EXPECT_EQ(checkedCount(form.checkList(findings)), form.checkList(findings)->count());
    EXPECT_EQ(checkedCount(form.checkList(odd)), 0);
    // Both tabs are ticked before one is cleared; the single field left on the other shows that
    // clearing stays on the current tab.
    form.additionalPgCtl()->setCurrentIndex(odd);
    form.SelectAllBtnClick();
    form.additionalPgCtl()->setCurrentIndex(findings);
    form.ClearAllBtnClick();
    EXPECT_EQ(checkedCount(form.checkList(findings)), 0);
    EXPECT_EQ(checkedCount(form.checkList(odd)), 1);
}

TEST_F(CsvOutputForm, longerListsThanTheKeysHoldAreCutAndSaidOnce)
{
    // With the fixture's two this makes 72 diseases, while the keys from 65 to 128 have room for
    // 64.
    for (int k = 0; k < 70; ++k) {
        QString name = QStringLiteral("Disease %1").arg(k);
        Manifestations().findByName(name, 255, 0, true, 600 + k, QString());
    }
    QStringList values;
    for (int t = 0; t < 100; ++t)
        values << QStringLiteral("(%1, 'Test %2', 2)").arg(9100 + t).arg(t);
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES ")
         + values.join(QLatin1Char(',')));
    QStringList columns{QStringLiteral("AccessionNo INTEGER"),
                        QStringLiteral("PedigreeID INTEGER")};
    // The <= makes one field more than a tab holds.
    for (int f = 0; f <= TcsvOutputForm::kFieldsPerTab; ++f)
        columns << QStringLiteral("Field%1 TEXT").arg(f);
    exec(QStringLiteral("CREATE TABLE Wide (") + columns.join(QLatin1Char(',')) + QLatin1Char(')'),
         userDB());
    // The message comes up inside FormShow, so its answer has to be waiting.
    ui().answerMessage(mrOk);
    TcsvOutputForm form(fModule.get(), fUserDB.get());
    form.FormShow();
    EXPECT_EQ(form.diseaseCount(), TcsvOutputForm::kMaxDiseases);
    EXPECT_EQ(form.testCount(), TcsvOutputForm::kMaxTests);
    EXPECT_EQ(form.FieldCheckListBox()->count(),
              TcsvOutputForm::kStandardFields + TcsvOutputForm::kMaxDiseases
                  + TcsvOutputForm::kMaxTests);
    // One message names all three lists that were cut, rather than one message for each.
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.contains(QStringLiteral("diseases")));
    EXPECT_TRUE(ui().messages[0].content.contains(QStringLiteral("tests")));
    EXPECT_TRUE(ui().messages[0].content.contains(QStringLiteral("Wide")));
    const QListWidget *wide = form.checkList(tabOf(form, QStringLiteral("Wide")));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->count(), TcsvOutputForm::kFieldsPerTab);

    // The last test listed is stored under the last test key, clear of the results fields.
    QStringList output;
    // Every new form reports the cut again and needs another answer.
    ui().answerMessage(mrOk);
    ASSERT_TRUE(execute(output, [](TcsvOutputForm &form) {
        QListWidget *fields = form.FieldCheckListBox();
        fields->item(fields->count() - 1)->setCheckState(Qt::Checked);
    }));
    EXPECT_EQ(fSettings.getCSVFields(TcsvOutputForm::kFirstTestKey + TcsvOutputForm::kMaxTests - 1),
              -1);
    // With tests from 129 and results from 224 there is room for 95 tests; a 96th would tick the
    // first results field.
    EXPECT_EQ(fSettings.getCSVFields(TcsvOutputForm::kFirstResultKey), 0);
}

TEST_F(CsvOutputForm, theExportWritesTheChosenLinesWithCrLf)
{
    const QString file = fDir.filePath(QStringLiteral("family.csv"));
    {
        // ExportAsCSV is given no form, so it gets one through this maker, here built on the
        // fixture's databases.
        TFreshInstance<TCsvOutputFormMaker> maker(TCsvOutputFormMaker{
            [this] { return std::make_unique<TcsvOutputForm>(fModule.get(), fUserDB.get()); }});
        fSettings.setCSVHeader(true);
        ui().answerModal([](QDialog &dialog) {
            check(static_cast<TcsvOutputForm &>(dialog).FieldCheckListBox(), QStringLiteral("Sex"));
            return int(mrOk);
        });
        // The export asks for the choices first and the file name afterwards; both answers are
        // queued before it starts.
        ui().answerFile(file);
        fPedigree.ExportAsCSV();
    }
    QFile written(file);
    // Opened without text mode, so that no platform turns CR LF into LF before the comparison.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The deleted person has no line, and the last line ends in CR LF as well.
    EXPECT_EQ(written.readAll(), QByteArray("Sex\r\n\"Female\"\r\n\"Male\"\r\n"));
}

} // namespace
