/*
 * Runs the administrator's forms for diseases, marks, model analyses and ethnicities against a
 * SQLite database, with the user's answers scripted in advance. A test seeds rows, builds a form,
 * selects an entry and calls the click handler or presses the button. It then compares the table,
 * the form's lists and the in-memory tags, which have to agree. Rows must be written before the
 * form is built or shown, and answers must be queued before the action that asks for them.
 */
#include "TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uEthnicityForm.h"
#include "admin/forms/uManifestationAnalysesForm.h"
#include "admin/forms/uManifestationsAndAnalysesForm.h"
#include "admin/forms/uSymbolAnalysesForm.h"
#include "model/uManifestations.h"
#include "risk/uRisks.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList texts(const QListWidget &list)
{
    QStringList found;
    for (int i = 0; i < list.count(); ++i)
        found << list.item(i)->text();
    return found;
}

/** Selects the entry with the text, as a click does, and answers whether there was one. */
bool select(QListWidget &list, const QString &text)
{
    // MatchExactly compares the whole text, so "Breast cancer" does not find "Breast cancer=301".
    // The first match is taken.
    const QList<QListWidgetItem *> found = list.findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    // Setting the current item sends no clicked signal, so tests that need the form to react call
    // its click handler afterwards.
    list.setCurrentItem(found.front());
    return true;
}

// Seeds four disease rows under three names and checks after each test that the scripted answers
// were used up. Google Test builds a new fixture object per test, so nothing held in its members
// passes from one test to the next.
class AnalysesForms : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        ui().reset();
        // Two rows share a name; "Adenoma" has no analysis.
        exec(q("DELETE FROM ManifestationAnalyses"));
        // The links were deleted first, so no link is left naming a deleted disease.
        exec(q("DELETE FROM Manifestations"));
        // Rows 11 and 12 carry one name but a different analysis each (301 and 302), so a form
        // that merges by name must show both.
        exec(q("INSERT INTO Manifestations (ManifestationID, Name) VALUES (11, 'Breast cancer'), "
               "(12, 'Breast cancer'), (13, 'Adenoma'), (14, 'Colon cancer')"));
        exec(q("INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (11, 301), "
               "(12, 302), (14, 351)"));
    }
    void TearDown() override
    {
        // An answer still queued means that an expected dialog never opened. EXPECT rather than
        // ASSERT lets the reset and the base tear-down run even then.
        EXPECT_EQ(ui().pending(), 0u);
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    // Finds a descendant by type and object name, so renaming a widget in a form breaks the tests
    // that use it.
    template <typename T> static T &child(QWidget &form, const char *name)
    {
        T *found = form.findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    static QListWidget &list(QWidget &form, const char *name)
    {
        return child<QListWidget>(form, name);
    }
    // Asks for a plain QWidget, so one helper serves lists and buttons alike. A widget inside a
    // disabled parent also counts as disabled.
    static bool enabled(QWidget &form, const char *name)
    {
        return child<QWidget>(form, name).isEnabled();
    }
    // Reads the table rather than the form, to show what was really stored. The ORDER BY lets
    // callers compare with a fixed vector.
    std::vector<int> analysesOf(int manifestationID)
    {
        std::vector<int> found;
        QSqlQuery rows(pedigreeDB());
        rows.exec(QStringLiteral("SELECT AnalysisID FROM ManifestationAnalyses WHERE "
                                 "ManifestationID = %1 ORDER BY AnalysisID")
                      .arg(manifestationID));
        while (rows.next())
            found.push_back(rows.value(0).toInt());
        return found;
    }

    // Being members, these two exist before SetUp() starts and are destroyed after TearDown(), so
    // they outlive any form made in a test body.
    TFreshInstance<TAnalysisTags> fTags;
    TFreshInstance<TAnalysisDiseaseListRecs> fModels;
};

} // namespace

// ---- Diseases and their analyses ------------------------------------------------------------

TEST_F(AnalysesForms, rowsOfOneNameMakeOneEntryWithTheAnalysesOfAll)
{
    TManifestationAnalysesForm form(nullptr);
    QListWidget &diseases = list(form, "ManifestationsLB");
    // Four rows give three entries because 11 and 12 are merged.
    ASSERT_EQ(form.numManifestations(), 3);
    ASSERT_EQ(diseases.count(), 3);
    // A disease shows its name alone; its row number stays out of sight.
    EXPECT_EQ(texts(diseases), (QStringList{q("Adenoma"), q("Breast cancer"), q("Colon cancer")}));
    // The vector follows the list's order by name: 0 is Adenoma, 1 Breast cancer, 2 Colon cancer.
    // Entry 1 gathers 301 from row 11 and 302 from row 12.
    EXPECT_EQ(form.manifestations[1]->numTags(), 2);
    EXPECT_EQ(form.manifestations[0]->numTags(), 0);

    // Before a disease is chosen every analysis waits in the second list, and nothing works.
    EXPECT_EQ(list(form, "AnalysesLB2").count(), 16);
    for (const char *waiting : {"AnalysesLB1", "AnalysesLB2", "AddBtn", "RemoveBtn"})
        EXPECT_FALSE(enabled(form, waiting)) << waiting;

    diseases.setCurrentRow(1);
    form.ManifestationsLBClick();
    EXPECT_EQ(texts(list(form, "AnalysesLB1")),
              (QStringList{q("Breast cancer=301"), q("Ovarian cancer=302")}));
    // The 16 analyses less the two assigned ones: an analysis moves between the lists and is not
    // shown in both.
    EXPECT_EQ(list(form, "AnalysesLB2").count(), 14);
    EXPECT_TRUE(enabled(form, "AnalysesLB1"));
    EXPECT_TRUE(enabled(form, "AnalysesLB2"));
    // The other analyses are sorted by their text.
    const QStringList others = texts(list(form, "AnalysesLB2"));
    EXPECT_TRUE(std::is_sorted(others.begin(), others.end()));

    // Going on to a disease without analyses shows that the previous disease's entries are cleared
    // from the first list.
    diseases.setCurrentRow(0);
    form.ManifestationsLBClick();
    EXPECT_TRUE(texts(list(form, "AnalysesLB1")).isEmpty());
}

// Runs each way of assigning analysis 353 to Colon cancer, which starts with 351 alone, and then
// takes 351 away where the assignment was accepted.
TEST_F(AnalysesForms, analysesAreAssignedByArrowOrDragAndTakenAwayByArrow)
{
    enum eWay { wArrow, wDragFromOthers, wDragFromElsewhere };
    const struct
    {
        const char *name;
        eWay way;
        bool assigned;
    } cases[] = {{"left arrow", wArrow, true},
                 {"dragged from the other analyses", wDragFromOthers, true},
                 {"dragged from the diseases", wDragFromElsewhere, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the 353 that an earlier case stored. This must come before the form is built,
        // since the form takes its tags from the table.
        exec(q("DELETE FROM ManifestationAnalyses WHERE AnalysisID = 353"));
        TManifestationAnalysesForm form(nullptr);
        QListWidget &assigned = list(form, "AnalysesLB1");
        QListWidget &others = list(form, "AnalysesLB2");
        ASSERT_TRUE(select(list(form, "ManifestationsLB"), q("Colon cancer")));
        form.ManifestationsLBClick();
        ASSERT_TRUE(select(others, q("Colorectal adenoma=353")));
        form.AnalysesLB2Click();
        EXPECT_TRUE(enabled(form, "AddBtn"));
        EXPECT_FALSE(enabled(form, "RemoveBtn"));
        switch (c.way) {
        case wArrow:
            child<QPushButton>(form, "AddBtn").click();
            break;
        case wDragFromOthers:
            EXPECT_TRUE(form.AnalysesLB1DragOver(&others));
            form.AnalysesLB1DragDrop(&others);
            break;
        case wDragFromElsewhere:
            // The drop is carried out although the drag-over was refused, so the drop handler has
            // to check the source itself.
            EXPECT_FALSE(form.AnalysesLB1DragOver(&list(form, "ManifestationsLB")));
            form.AnalysesLB1DragDrop(&list(form, "ManifestationsLB"));
            break;
        }
        const std::vector<int> expected =
            c.assigned ? std::vector<int>{351, 353} : std::vector<int>{351};
        EXPECT_EQ(analysesOf(14), expected);
        EXPECT_EQ(texts(assigned).contains(q("Colorectal adenoma=353")), c.assigned);
        EXPECT_EQ(texts(others).contains(q("Colorectal adenoma=353")), !c.assigned);
        // tagInList() gives a negative number for a missing tag, and index 0 is a valid hit, hence
        // the comparison with >= 0. Entry 2 is Colon cancer.
        EXPECT_EQ(form.manifestations[2]->tagInList(353) >= 0, c.assigned);
        // After a successful move nothing is left selected to add. After a refused drop the
        // selection stays, and so the button stays on.
        EXPECT_EQ(enabled(form, "AddBtn"), !c.assigned);
        // The refused case has no second analysis, so the removal steps are left to the other two.
        if (!c.assigned)
            continue;

        // Clicking the assigned list turns the arrows round and clears the other selection.
        ASSERT_TRUE(select(assigned, q("Colorectal cancer=351")));
        form.AnalysesLB1Click();
        EXPECT_FALSE(enabled(form, "AddBtn"));
        EXPECT_TRUE(enabled(form, "RemoveBtn"));
        EXPECT_TRUE(others.selectedItems().isEmpty());
        child<QPushButton>(form, "RemoveBtn").click();
        // Only the selected analysis goes: from {351, 353} the row keeps 353.
        EXPECT_EQ(analysesOf(14), std::vector<int>{353});
        EXPECT_EQ(texts(assigned), QStringList{q("Colorectal adenoma=353")});
        EXPECT_TRUE(texts(others).contains(q("Colorectal cancer=351")));
        EXPECT_LT(form.manifestations[2]->tagInList(351), 0);
        EXPECT_FALSE(enabled(form, "RemoveBtn"));
        // Puts back the link just removed, so the next case again starts from 351 once its own
        // DELETE has dropped 353.
        exec(q("INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (14, 351)"));
    }
}

TEST_F(AnalysesForms, aFailedWriteIsReportedAndChangesNothing)
{
    TManifestationAnalysesForm form(nullptr);
    ASSERT_TRUE(select(list(form, "ManifestationsLB"), q("Adenoma")));
    form.ManifestationsLBClick();
    ASSERT_TRUE(select(list(form, "AnalysesLB2"), q("Colorectal adenoma=353")));
    // The callback answers false for statements beginning with INSERT, which makes the
    // assignment's write fail while other statements go through. It is installed after the
    // fixture's own inserts, which must succeed.
    const TFreshInstance<TStatementRecorder> recording(
        [](const QString &sql, const QVariantList &) { return !sql.startsWith(q("INSERT")); });
    ui().answerMessage(mrOk);
    // Called directly, so the outcome does not depend on the button being enabled; click() on a
    // disabled button does nothing.
    form.AddBtnClick();
    EXPECT_EQ(ui().messages.size(), 1u);
    // Table, list and in-memory tags are checked separately, because a form that updated its own
    // state before writing would fail only the last two.
    EXPECT_TRUE(analysesOf(13).empty());
    EXPECT_TRUE(texts(list(form, "AnalysesLB1")).isEmpty());
    EXPECT_EQ(form.manifestations[0]->numTags(), 0);
}

TEST_F(AnalysesForms, theSymbolsButtonLetsMarksWithAnAnalysisTakeTheAdministratorsMeanings)
{
    // Marks 2 and 3 both get a global and an own meaning, and only mark 2 is given an analysis
    // here. Mark 2 must take the global text and mark 3 must keep its own.
    exec(q("UPDATE SymbolNames SET analysisTag = 301 WHERE SymbolID = 2"));
    globalSymbolMeanings()[2] = q("Breast cancer (global)");
    globalSymbolMeanings()[3] = q("Unused (global)");
    symbolMeanings()[2] = q("Own two");
    symbolMeanings()[3] = q("Own three");
    TManifestationAnalysesForm form(nullptr);
    ui().answerModal(mrOk);
    child<QPushButton>(form, "SymbolsBtn").click();
    EXPECT_EQ(ui().modals, std::vector<QString>{q("TSymbolAnalysesForm")});
    EXPECT_EQ(symbolMeanings()[2], q("Breast cancer (global)"));
    EXPECT_EQ(symbolMeanings()[3], q("Own three"));
}

// ---- Marks and their analyses ---------------------------------------------------------------

TEST_F(AnalysesForms, marksTakeTheirAnalysisByTheirNumberNotByTheRowsPlace)
{
    // Rows out of order, one NULL and most marks without a row.
    exec(q("DELETE FROM SymbolNames"));
    // Reading by position would give 351 to mark 0, because the row of mark 24 comes first.
    // Reading by SymbolID puts it at index 24.
    exec(q("INSERT INTO SymbolNames (SymbolID, SymbolName, analysisTag) VALUES "
           "(24, 'eFilledSymbol', 351), (2, 'qUR', 301), (7, 'eMinus', NULL)"));
    // Fills the tags with a value no row holds, so an entry the form fails to set shows up as 99
    // instead of passing for 0.
    symbolAnalysisTags().fill(99);
    globalSymbolMeanings()[2] = q("Upper right: breast");
    TSymbolAnalysesForm form(nullptr);
    EXPECT_EQ(symbolAnalysisTags()[24], 351);
    EXPECT_EQ(symbolAnalysisTags()[2], 301);
    // A NULL tag and a mark without a row both load as 0.
    EXPECT_EQ(symbolAnalysisTags()[7], 0);
    EXPECT_EQ(symbolAnalysisTags()[0], 0);
    QListWidget &marks = list(form, "SymbolsLB");
    // Marks run from 0 to 24 and the list row equals the mark's number, which is why rows are
    // picked by number below.
    ASSERT_EQ(marks.count(), 25);
    EXPECT_EQ(marks.item(2)->text(), q("Upper right: breast"));
    EXPECT_FALSE(marks.item(0)->icon().isNull());
    for (const char *waiting : {"AnalysesLB1", "AnalysesLB2", "AddBtn", "RemoveBtn"})
        EXPECT_FALSE(enabled(form, waiting)) << waiting;

    const struct
    {
        int mark;
        QStringList assigned;
    } cases[] = {
        {2, {q("Breast cancer=301")}}, {24, {q("Colorectal cancer=351")}}, {7, {}}, {0, {}}};
    for (const auto &c : cases) {
        marks.setCurrentRow(c.mark);
        form.SymbolsLBClick();
        EXPECT_EQ(texts(list(form, "AnalysesLB1")), c.assigned) << c.mark;
        // With one analysis assigned 15 remain, as for marks 2 and 24; with none all 16 do, as for
        // marks 7 and 0.
        EXPECT_EQ(list(form, "AnalysesLB2").count(), 16 - c.assigned.size()) << c.mark;
        EXPECT_TRUE(enabled(form, "AnalysesLB1"));
        EXPECT_FALSE(enabled(form, "AddBtn"));
    }
}

// A mark's analysis is a single column, so adding 302 overwrites 301 instead of joining it.
TEST_F(AnalysesForms, aSecondAnalysisReplacesTheFirstAndRemovingLeavesNone)
{
    exec(q("UPDATE SymbolNames SET analysisTag = 301 WHERE SymbolID = 2"));
    // Counts the tagged marks other than 2, before and after. In SQL a NULL compared with 0 is not
    // true, so untagged rows drop out.
    const QString othersTagged =
        q("SELECT COUNT(*) FROM SymbolNames WHERE SymbolID <> 2 AND analysisTag <> 0");
    const int tagged = scalar(othersTagged).toInt();
    TSymbolAnalysesForm form(nullptr);
    QListWidget &marks = list(form, "SymbolsLB");
    marks.setCurrentRow(2);
    form.SymbolsLBClick();
    ASSERT_TRUE(select(list(form, "AnalysesLB2"), q("Ovarian cancer=302")));
    form.AnalysesLB2Click();
    child<QPushButton>(form, "AddBtn").click();
    EXPECT_EQ(scalar(q("SELECT analysisTag FROM SymbolNames WHERE SymbolID = 2")).toInt(), 302);
    EXPECT_EQ(symbolAnalysisTags()[2], 302);
    EXPECT_EQ(texts(list(form, "AnalysesLB1")), QStringList{q("Ovarian cancer=302")});
    EXPECT_FALSE(enabled(form, "AddBtn"));

    ASSERT_TRUE(select(list(form, "AnalysesLB1"), q("Ovarian cancer=302")));
    form.AnalysesLB1Click();
    child<QPushButton>(form, "RemoveBtn").click();
    // Removing stores NULL in the row but -1 in memory, whereas a NULL read on loading becomes 0.
    // Both values therefore stand for no analysis.
    EXPECT_TRUE(scalar(q("SELECT analysisTag FROM SymbolNames WHERE SymbolID = 2")).isNull());
    EXPECT_EQ(symbolAnalysisTags()[2], -1);
    EXPECT_TRUE(texts(list(form, "AnalysesLB1")).isEmpty());
    EXPECT_EQ(list(form, "AnalysesLB2").count(), 16);
    // The other marks are untouched.
    EXPECT_EQ(scalar(othersTagged).toInt(), tagged);
}

TEST_F(AnalysesForms, aMarksPictureIsTheMarkDrawnAsAnIndividual)
{
    const QImage picture = TSymbolAnalysesForm::symbolPicture(mNormal);
    EXPECT_EQ(picture.size(), QSize(32, 32));
    int drawn = 0;
    // Each pixel that differs from opaque white adds one, so a picture left plain white would
    // count 0.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            drawn += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 0);
}

// ---- The models' analyses and their diseases ------------------------------------------------

TEST_F(AnalysesForms, theViewListsEachModelOnceWithItsAnalysesDiseases)
{
    // Built before any model is added, so the tree must come up empty rather than fail.
    TManifestationsAndAnalysesForm empty(nullptr);
    empty.FormShow();
    EXPECT_EQ(child<QTreeWidget>(empty, "AnalysesTree").topLevelItemCount(), 0);

    // Analysis 301 now belongs to Adenoma (row 13) as well as Breast cancer (row 11), so one
    // analysis yields two lines.
    exec(q("INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (13, 301)"));
    analysisDiseaseList().Add(q("Manchester score"), 301);
    analysisDiseaseList().Add(q("Manchester score"), 713);
    analysisDiseaseList().Add(q("NICE"), 302);
    analysisDiseaseList().Add(q("Manchester score"), 714); // apart from its first rows
    TManifestationsAndAnalysesForm form(nullptr);
    form.FormShow();
    form.FormShow(); // shown again: built afresh
    const QTreeWidget &tree = child<QTreeWidget>(form, "AnalysesTree");
    const auto children = [&](int top) {
        QStringList found;
        const QTreeWidgetItem *model = tree.topLevelItem(top);
        for (int i = 0; i < model->childCount(); ++i)
            found << model->child(i)->text(0);
        return found;
    };
    // Only adjacent rows of a model share an entry. The 714 row follows NICE, so it opens a second
    // "Manchester score" entry and makes three.
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), q("Manchester score"));
    QStringList first = children(0);
    ASSERT_EQ(first.size(), 3);
    // Only the two lines of 301 are sorted. The line of 713 stays third, so the order of the
    // analyses is still checked.
    std::sort(first.begin(), first.begin() + 2); // one analysis's diseases in any order
    EXPECT_EQ(first,
              (QStringList{q("Breast cancer=Adenoma"),
                           q("Breast cancer=Breast cancer"),
                           q("Prostate cancer [is not assigned]")}));
    EXPECT_EQ(tree.topLevelItem(1)->text(0), q("NICE"));
    EXPECT_EQ(children(1), QStringList{q("Ovarian cancer=Breast cancer")});
    EXPECT_EQ(tree.topLevelItem(2)->text(0), q("Manchester score"));
    EXPECT_EQ(children(2), QStringList{q("Pancreatic cancer [is not assigned]")});
}

// ---- Ethnicities ----------------------------------------------------------------------------

class EthnicityForm : public AnalysesForms
{
protected:
    void SetUp() override
    {
        AnalysesForms::SetUp();
        exec(q("DELETE FROM Ethnicities"));
        exec(q("INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription, Provenance, "
               "ExternalCode) VALUES (21, 'Ashkenazi', 'Census', 'AJ')"));
        // The rows were replaced by direct SQL, so the module has to load the table again before a
        // form shows it.
        ASSERT_TRUE(fModule->loadEthnicitiesTable());
    }
    // Joins a row's four columns with a bar, as in "Ashkenazi|Census|AJ|21"; the last one is the
    // row's ID.
    static QStringList rows(QWidget &form)
    {
        QStringList found;
        const auto &view = child<QTreeWidget>(form, "EthnicitiesLV");
        for (int i = 0; i < view.topLevelItemCount(); ++i) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << view.topLevelItem(i)->text(column);
            found << cells.join(QLatin1Char('|'));
        }
        return found;
    }
    int stored() { return scalar(q("SELECT COUNT(*) FROM Ethnicities")).toInt(); }
};

TEST_F(EthnicityForm, addingStopsAtTheFirstEmptyOrCancelledAnswer)
{
    using A = std::optional<QString>;
    const struct
    {
        const char *name;
        // An answer of nullopt is a cancelled dialog, and an empty string is one confirmed without
        // text. Each list ends with the answer that must stop the questions.
        std::vector<A> answers;
    } stops[] = {{"description cancelled", {std::nullopt}},
                 {"description empty", {q("")}},
                 {"provenance cancelled", {q("Basque"), std::nullopt}},
                 {"code cancelled", {q("Basque"), q("Survey"), std::nullopt}},
                 {"code empty", {q("Basque"), q("Survey"), q("")}}};
    for (const auto &c : stops) {
        SCOPED_TRACE(c.name);
        TEthnicityForm form(nullptr);
        form.FormShow();
        for (const A &answer : c.answers)
            ui().answerInput(answer);
        form.AddBtnClick();
        EXPECT_EQ(stored(), 1);
        EXPECT_EQ(rows(form).size(), 1);
        // Nothing left in the queue shows that the form asked as far as the stopping answer.
        EXPECT_EQ(ui().pending(), 0u);
    }

    // Clears the recorded questions of the stopped runs, so indexes 0 to 2 below belong to this
    // one addition.
    ui().reset();
    TEthnicityForm form(nullptr);
    form.FormShow();
    EXPECT_EQ(rows(form), QStringList{q("Ashkenazi|Census|AJ|21")});
    EXPECT_FALSE(enabled(form, "EditBtn"));
    for (const char *answer : {"Basque", "Survey", "EU-BQ"})
        ui().answerInput(q(answer));
    form.AddBtnClick();
    ASSERT_EQ(ui().inputs.size(), 3u);
    EXPECT_EQ(ui().inputs[0].title, q("Description of ethnicity"));
    // The second question carries the description just typed as its title.
    EXPECT_EQ(ui().inputs[1].title, q("Basque"));
    EXPECT_EQ(ui().inputs[2].instruction, q("Enter the new external code"));
    // The new ID is not known beforehand, so the row is found by its contents. If no row matched,
    // toInt() would give 0 and the check below would fail.
    const int id =
        scalar(q("SELECT EthnicitiesID FROM Ethnicities WHERE EthnicityDescription = 'Basque' "
                 "AND Provenance = 'Survey' AND ExternalCode = 'EU-BQ'"))
            .toInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(rows(form).back(), q("Basque|Survey|EU-BQ|") + QString::number(id));
}

// The cases share row 21, so the one that changes it comes last; the earlier ones expect the
// seeded text.
TEST_F(EthnicityForm, editingWritesOnlyAChangeAndStopsAtAnEmptyAnswer)
{
    const struct
    {
        const char *name;
        std::vector<const char *> answers;
        const char *shown;
    } cases[] = {{"unchanged", {"Ashkenazi", "Census", "AJ"}, "Ashkenazi|Census|AJ|21"},
                 {"empty provenance", {"Sephardi", ""}, "Ashkenazi|Census|AJ|21"},
                 {"changed code", {"Ashkenazi", "Census", "AJ-1"}, "Ashkenazi|Census|AJ-1|21"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int writes = 0;
        // The optional lets the recorder be ended by reset() inside the loop. The counter is
        // declared first because the callback holds a reference to it.
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [&writes](const QString &sql, const QVariantList &) {
                writes += sql.startsWith(q("UPDATE"));
                return true;
            });
        TEthnicityForm form(nullptr);
        form.FormShow();
        auto &view = child<QTreeWidget>(form, "EthnicitiesLV");
        view.setCurrentItem(view.topLevelItem(0));
        // The signal is sent by hand, because setCurrentItem() does not emit it and the Edit
        // button is expected to be on after a click.
        Q_EMIT view.itemClicked(view.topLevelItem(0), 0);
        EXPECT_TRUE(enabled(form, "EditBtn"));
        for (const char *answer : c.answers)
            ui().answerInput(q(answer));
        child<QPushButton>(form, "EditBtn").click();
        EXPECT_EQ(rows(form), QStringList{q(c.shown)});
        // Expected writes: 0 for three unchanged answers, 0 when the empty provenance stops the
        // edit and drops "Sephardi", and 1 for the code changed to AJ-1.
        EXPECT_EQ(writes, int(c.answers.size() == 3 && q(c.shown) != q("Ashkenazi|Census|AJ|21")));
        EXPECT_EQ(ui().inputs.front().title, q("Ethnicity edit"));
        EXPECT_EQ(ui().inputs.front().initialText, q("Ashkenazi"));
        recording.reset();
        // Empties the recorded questions, so inputs.front() is the first question of the next
        // case.
        ui().reset();
    }
    EXPECT_EQ(scalar(q("SELECT ExternalCode FROM Ethnicities WHERE EthnicitiesID = 21")),
              QVariant(q("AJ-1")));
}
