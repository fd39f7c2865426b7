/*
 * Drives a TMarkersPage against a SQLite pedigree database and compares what it shows with the
 * rows found in IndAlleles afterwards. The first fixture builds the page for each test and hooks
 * the source, so that a test can list the statements sent or have one refused. A test names the
 * individual to the page and puts the wanted chromosome or set in fSettings, from which showPage()
 * takes it. Answers to dialogs are queued before the call that asks for them. The second fixture
 * runs the page inside the modal individual data form, with a scripted presenter in the user's
 * place.
 */
#include "TMarkerSetsFixture.h"
#include "TSQLiteSource.h"
#include "TStoredFamilyForm.h"
#include "database/uBoundQueryModel.h"
#include "dataentry/forms/uMarkersPage.h"
#include "dataentry/uIndMarkersPage.h"
#include "foundation/uScopedInstance.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

// The individual's markers page on the fixture database: the records it shows, adds, pastes,
// swaps and removes are read back from IndAlleles.

namespace {

const QString kHusband = QStringLiteral("10011"); // D17S250 (3, 5) and D13S260 (1, 1)
const QString kWife = QStringLiteral("10012");    // no markers

using TAlleles = std::array<int, 4>;
using TRecords = std::map<int, TAlleles>; // by marker id

QStringList names(const QListWidget &list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        result << list.item(row)->text();
    return result;
}

class MarkersPage : public TSQLiteSourceTest
{
protected:
    // The marker sets go in before the page exists, and the recording starts last, so that fWrites
    // holds nothing from the preparation. A fatal failure here keeps the test body from running,
    // but TearDown() still follows.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        QString error;
        ASSERT_TRUE(fixtures::insertMarkerSets(pedigreeDB(), &error)) << error.toStdString();
        ui().reset();
        fPage.emplace();
        fPage->setSource(fSource.get());
        // The value returned decides whether the statement goes through. Anything that does not
        // begin with SELECT counts as a write and is noted before fRefuse is asked, so a refused
        // statement appears in fWrites too.
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            const bool writes = !sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
            if (writes)
                fWrites << sql;
            return !(writes && fRefuse && fRefuse(sql));
        });
    }
    void TearDown() override
    {
        // The page was given a bare pointer to fSource, so it goes before the base class cleans
        // up.
        fPage.reset();
        TSQLiteSourceTest::TearDown();
    }

    /** Shows the page for the individual and chooses the entry. */
    void open(const QString &individual, const QString &entry, bool male = false)
    {
        // showPage() comes last because it reads the entry from fSettings. An entry that names a
        // set, such as X-Panel, also writes records here, while a plain chromosome writes none.
        fPage->showIndividual(individual, male, false);
        fSettings.setChromosomeOrSet(entry);
        fPage->showPage();
    }
    // Reads the table through a query of its own, past the page's model, so it sees what is stored
    // and not what the grid holds. A NULL allele reads as 0, and the map makes the order of the
    // rows irrelevant.
    TRecords records(const QString &individual)
    {
        TRecords result;
        QSqlQuery q(pedigreeDB());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT MarkerID, Allele1, Allele2, Allele3, Allele4 "
                                          "FROM IndAlleles WHERE IndividualID=")
                           + individual));
        while (q.next())
            result[q.value(0).toInt()] = {
                q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()};
        return result;
    }
    QStringList gridNames() const
    {
        QStringList result;
        const TBoundQueryModel &model = *fPage->model();
        for (int row = 0; row < model.rowCount(); ++row)
            result << model.data(model.index(row, 0)).toString();
        return result;
    }
    // Makes the record current for Swap and Remove to work on. The ASSERT leaves just this helper:
    // when the marker is not in the grid, the test goes on with the current record unchanged.
    void selectRecord(const QString &marker)
    {
        const int row = fPage->model()->findRow(QStringLiteral("MarkerName"), marker);
        ASSERT_GE(row, 0) << marker.toStdString();
        fPage->grid()->setCurrentIndex(fPage->model()->index(row, 1));
    }
    QPushButton &button(const char *name) { return *fPage->button(QString::fromLatin1(name)); }

    std::optional<TMarkersPage> fPage;
    QStringList fWrites;
    // Returns true for a statement that is to fail; while empty, nothing is refused.
    std::function<bool(const QString &)> fRefuse;
};

TEST_F(MarkersPage, anIndividualWithoutARecordGetsTheNoteAndNoControls)
{
    fSettings.setChromosomeOrSet(QStringLiteral("17"));
    fPage->showIndividual(QString(), false, false);
    fPage->showPage();
    EXPECT_FALSE(fPage->notSavedNote()->isHidden());
    EXPECT_EQ(fPage->notSavedNote()->text(),
              QStringLiteral("Only accessible if symbol is saved to pedigree database!"));
    EXPECT_FALSE(fPage->chromosomeList()->isEnabled());
    EXPECT_FALSE(fPage->markersList()->isEnabled());
    for (const char *name : {"PasteBtn", "AddBtn", "AddAllBtn", "RemoveBtn", "SwapBtn"})
        EXPECT_FALSE(button(name).isEnabled()) << name;
    EXPECT_TRUE(fPage->chosenEntry().isEmpty());
    // Called directly because a disabled button ignores a click: the methods themselves have to
    // refuse. For a stored individual, choosing 17-Panel would add records at once.
    fPage->addAll();
    fPage->chooseEntry(QStringLiteral("17-Panel"));
    EXPECT_TRUE(fWrites.isEmpty());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM IndAlleles WHERE IndividualID=''")).toInt(), 0);
}

TEST_F(MarkersPage, showingChoosesTheEntryChosenLast)
{
    // Nothing chosen yet: the list is filled and the adding controls wait for a choice.
    open(kHusband, QString());
    EXPECT_TRUE(fPage->notSavedNote()->isHidden());
    EXPECT_EQ(fPage->chromosomeList()->count(), 8);
    EXPECT_EQ(fPage->chromosomeList()->itemText(7), QStringLiteral("X-Panel"));
    EXPECT_TRUE(fPage->chosenEntry().isEmpty());
    EXPECT_FALSE(button("AddBtn").isEnabled());
    EXPECT_FALSE(fPage->markersList()->isEnabled());

    open(kHusband, QStringLiteral("17"));
    EXPECT_EQ(fPage->chosenEntry(), QStringLiteral("17"));
    EXPECT_EQ(fPage->chromosomeList()->currentText(), QStringLiteral("17"));
    EXPECT_EQ(fPage->heading()->text(), QStringLiteral("Markers for chromosome 17:"));
    // The husband's D13S260 is on another chromosome and stays out. Grid and list split the
    // markers of chromosome 17 between them: D17S250 has a record, D17S579 has none and is on
    // offer.
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("D17S250")});
    EXPECT_EQ(fPage->model()->data(fPage->model()->index(0, 2)).toInt(), 5);
    EXPECT_EQ(names(*fPage->markersList()), QStringList{QStringLiteral("D17S579")});
    for (const char *name : {"PasteBtn", "AddBtn", "AddAllBtn"})
        EXPECT_TRUE(button(name).isEnabled()) << name;
    EXPECT_FALSE(fSettings.usingChromosomeSet());
    EXPECT_TRUE(fWrites.isEmpty());

    // Leaving the page closes the grid's query; coming back to it opens it again.
    fPage->show();
    EXPECT_TRUE(fPage->model()->isOpen());
    fPage->hide();
    EXPECT_FALSE(fPage->model()->isOpen());
    fPage->show();
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("D17S250")});
    EXPECT_TRUE(fWrites.isEmpty());
}

TEST_F(MarkersPage, addTakesTheChosenMarkersAndAddAllTheRest)
{
    open(kWife, QStringLiteral("17"));
    EXPECT_EQ(names(*fPage->markersList()),
              (QStringList{QStringLiteral("D17S250"), QStringLiteral("D17S579")}));
    fPage->markersList()->item(1)->setSelected(true);
    button("AddBtn").click();
    EXPECT_EQ(records(kWife), (TRecords{{611, {0, 0, 0, 0}}}));
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("D17S579")});
    EXPECT_EQ(names(*fPage->markersList()), QStringList{QStringLiteral("D17S250")});

    button("AddAllBtn").click();
    EXPECT_EQ(records(kWife), (TRecords{{601, {0, 0, 0, 0}}, {611, {0, 0, 0, 0}}}));
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("D17S250"), QStringLiteral("D17S579")}));
    EXPECT_EQ(fPage->markersList()->count(), 0);
    // Nothing listed, nothing more to add.
    fWrites.clear();
    button("AddAllBtn").click();
    EXPECT_TRUE(fWrites.isEmpty());
}

TEST_F(MarkersPage, choosingASetAddsEveryMarkerOfThatSetAtOnce)
{
    // "Panel" on X and "Panel" on 17 are two sets.
    open(kWife, QStringLiteral("X-Panel"));
    // Showing the page was enough to write these; no button was pressed. Neither 601 nor 611,
    // which belong to 17-Panel, is among them.
    EXPECT_EQ(records(kWife), (TRecords{{631, {0, 0, 0, 0}}, {632, {0, 0, 0, 0}}}));
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("DXS101"), QStringLiteral("DXS102")}));
    EXPECT_EQ(fPage->markersList()->count(), 0);
    EXPECT_TRUE(fPage->inSetMode());
    EXPECT_TRUE(fSettings.usingChromosomeSet());
    EXPECT_EQ(fSettings.ChromosomeOrSet(), QStringLiteral("X-Panel"));
    EXPECT_EQ(fPage->heading()->text(), QStringLiteral("Markers for chromosome X-Panel:"));
    for (const char *name : {"PasteBtn", "AddBtn", "AddAllBtn"})
        EXPECT_FALSE(button(name).isEnabled()) << name;

    // The next individual opens on the same set and is given its markers; a record the
    // individual has is kept.
    open(kHusband, fSettings.ChromosomeOrSet());
    EXPECT_EQ(fPage->chosenEntry(), QStringLiteral("X-Panel"));
    fPage->chooseEntry(QStringLiteral("17-Panel"));
    // 601 and 602 were there before and keep their alleles, 631 and 632 came with X-Panel when the
    // page opened, and 611 came with 17-Panel. That set also contains 601, whose (3, 5) is not
    // overwritten with zeros.
    EXPECT_EQ(records(kHusband),
              (TRecords{{601, {3, 5, 0, 0}},
                        {602, {1, 1, 0, 0}},
                        {611, {0, 0, 0, 0}},
                        {631, {0, 0, 0, 0}},
                        {632, {0, 0, 0, 0}}}));
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("D17S250"), QStringLiteral("D17S579")}));

    // Going back to a chromosome leaves set mode.
    fPage->chooseEntry(QStringLiteral("13"));
    EXPECT_FALSE(fSettings.usingChromosomeSet());
    EXPECT_TRUE(button("AddBtn").isEnabled());
}

TEST_F(MarkersPage, pastedLinesAndPositions)
{
    // One paste: the clipboard text, the positions typed in answer, and what has to come of them.
    // Messages are listed in order of appearance, and an empty stored map means that the wife has
    // no record at all afterwards.
    struct Case
    {
        const char *name;
        const char *clipboard;
        std::optional<const char *> answer; // none: Cancel
        QStringList messages;
        TRecords stored;
        bool male = false;
        const char *entry = "17";
    };
    const auto message = [](const char *text) { return QString::fromUtf8(text); };
    const Case cases[] = {
        {"a remark between the name and the alleles",
         "D17S250\tgood\t3\t7\nD17S579\tok\t2\t2\n",
         "1,3,4",
         {},
         {{601, {3, 7, 0, 0}}, {611, {2, 2, 0, 0}}}},
        {"an unknown marker is told and skipped, blank lines are not read",
         "D17S250\t1\t2\r\n\r\n  \nNOPE\t1\t2\r\nD17S579\t4\t5",
         "1,2,3",
         {message("Marker \"NOPE\" not recognised in the database.")},
         {{601, {1, 2, 0, 0}}, {611, {4, 5, 0, 0}}}},
        {"an empty field keeps its column",
         "D17S250\t\t8\t9",
         "1,2,3,4",
         {},
         {{601, {0, 8, 9, 0}}}},
        {"the name anywhere, alleles beyond the line read 0",
         "1\t2\tD17S250",
         "3,1,2,7",
         {},
         {{601, {1, 2, 0, 0}}}},
        {"of more than five positions the first five",
         "D17S250\t1\t2\t3\t4\t5",
         "1,2,3,4,5,6",
         {},
         {{601, {1, 2, 3, 4}}}},
        {"a position below 1",
         "D17S250\t1\t2",
         "1,0,3",
         {message("The value is not a column position - 0")},
         {}},
        {"positions that are not numbers, each told",
         "D17S250\t1\t2",
         "1,a, b",
         {message("The value is not numeric - a"), message("The value is not numeric - b")},
         {}},
        {"too few positions",
         "D17S250\t1\t2",
         "1,2",
         {message("There must be at least three items in the list.\nE.G. 2,3,5")},
         {}},
        {"a male's X markers may have one allele",
         "DXS101\t7",
         "1,2",
         {},
         {{631, {7, 0, 0, 0}}},
         true,
         "X"},
        {"a female's may not",
         "DXS101\t7",
         "1,2",
         {message("There must be at least three items in the list.\nE.G. 2,3,5")},
         {},
         false,
         "X"},
        {"Cancel", "D17S250\t1\t2", std::nullopt, {}, {}},
        {"an empty answer", "D17S250\t1\t2", "", {}, {}},
    };
    // The cases share one database and one page, so each starts by undoing the last: the wife's
    // records go and the default positions return to 1,2,3. The page is opened after that, so that
    // it lists her markers as missing.
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM IndAlleles WHERE IndividualID=") + kWife);
        fSettings.setDefIndMarkerPos(QStringLiteral("1,2,3"));
        open(kWife, QString::fromLatin1(c.entry), c.male);
        // Reset after open(), so that the inputs and messages counted below come from paste()
        // alone.
        ui().reset();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        // Answers are queued ahead because paste() asks and waits within the call. Each expected
        // message takes one more, so the case with the positions a and b uses two.
        ui().answerInput(c.answer ? std::optional<QString>(QString::fromUtf8(*c.answer))
                                  : std::nullopt);
        for (int i = 0; i < c.messages.size(); ++i)
            ui().answerMessage(mrCancel);
        fPage->paste();

        EXPECT_EQ(records(kWife), c.stored) << c.name;
        QStringList shown;
        for (const TMessageRequest &m : ui().messages) {
            shown << m.instruction;
            EXPECT_EQ(m.title, QStringLiteral("Pasting marker data")) << c.name;
        }
        EXPECT_EQ(shown, c.messages) << c.name;
        ASSERT_EQ(ui().inputs.size(), 1u) << c.name;
        EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Paste marker definitions"));
        EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("1,2,3")) << c.name;
        // Whatever was typed becomes the next default, even if it was rejected: after "1,a, b" the
        // setting holds exactly that. Cancel and an empty answer leave 1,2,3. The test **c.answer
        // looks at the first character, which is the terminating zero in an empty string.
        const QString kept =
            c.answer && **c.answer ? QString::fromUtf8(*c.answer) : QStringLiteral("1,2,3");
        EXPECT_EQ(fSettings.defIndMarkerPos(), kept) << c.name;
        // The grid is open again on what was stored.
        EXPECT_EQ(fPage->model()->rowCount(), int(c.stored.size())) << c.name;
    }
}

TEST_F(MarkersPage, aPasteAsksWithTheFirstLinesFieldsAndKeepsWhatIsStored)
{
    exec(QStringLiteral("INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1, Allele2) "
                        "VALUES (10012, 601, 3, 5)"));
    open(kWife, QStringLiteral("17"));
    // The leading empty line is passed over when the fields are counted: D17S250, x, 9, 9 makes
    // the 4 items of the prompt. That marker comes twice, and neither 9, 9 nor 8, 8 may replace
    // the 3, 5 stored before.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("\nD17S250\tx\t9\t9\nD17S579\tx\t1\t2\nD17S250\tx\t8\t8"));
    ui().answerInput(QStringLiteral("1,3,4"));
    fPage->paste();
    ASSERT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].instruction,
              QStringLiteral("Each record has 4 items.\nPlease enter the positions of the Marker "
                             "name, and of each of the alleles -\nat least 2!. Count from 1. For "
                             "instance, \"1,3,4\".\nX chromosome markers for males require at "
                             "least 1."));
    EXPECT_EQ(records(kWife), (TRecords{{601, {3, 5, 0, 0}}, {611, {1, 2, 0, 0}}}));
    EXPECT_TRUE(ui().messages.empty());
}

// A long paste is written in several statements, all in one transaction.
TEST_F(MarkersPage, aPasteIsStoredWholeOrNotAtAll)
{
    // A row binds six values and 6 x 166 = 996, while 167 rows would need 1002. So 400 lines take
    // 166 + 166 + 68 rows, three statements, and one is already done when the second is refused.
    constexpr int kLines = 400;
    QString text;
    // arg() with one value replaces each %1, so id, name and rank share a number from 70000 to
    // 70399.
    for (int i = 0; i < kLines; ++i) {
        exec(QStringLiteral("INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, "
                            "NumAlleles) VALUES (%1, 'D17T%1', '17', %1, 20)")
                 .arg(70000 + i));
        text += QStringLiteral("D17T%1\t%2\t3\n").arg(70000 + i).arg(i % 9 + 1);
    }
    open(kWife, QStringLiteral("17"));
    QGuiApplication::clipboard()->setText(text);
    // The refused run comes first and has to leave the table empty for the second. The other way
    // round, the stored records would be in the way, as a paste keeps what exists.
    for (const bool refused : {true, false}) {
        int inserts = 0;
        // The count is raised before refused is looked at, so inserts is right in both runs.
        fRefuse = [&inserts, refused](const QString &sql) {
            return sql.startsWith(QLatin1String("INSERT INTO IndAlleles")) && ++inserts == 2
                   && refused;
        };
        ui().reset();
        ui().answerInput(QStringLiteral("1,2,3"));
        if (refused)
            ui().answerMessage(mrOk); // the database error report
        fPage->paste();
        // As many rows a statement as 999 bound values hold: 166 of six values.
        EXPECT_EQ(inserts, refused ? 2 : 3);
        EXPECT_EQ(ui().messages.size(), refused ? 1u : 0u);
        const TRecords stored = records(kWife);
        // The 166 rows of the first statement are undone when the second is refused, hence 0.
        EXPECT_EQ(stored.size(), refused ? 0u : std::size_t(kLines));
        if (!refused) {
            // The last line has i = 399, and 399 % 9 + 1 = 4, so the expected record is {4, 3, 0,
            // 0}.
            EXPECT_EQ(stored.at(70000 + kLines - 1), (TAlleles{(kLines - 1) % 9 + 1, 3, 0, 0}));
        }
        EXPECT_EQ(fPage->model()->rowCount(), int(stored.size()));
    }
}

TEST_F(MarkersPage, swapAndRemoveAreReadBack)
{
    open(kHusband, QStringLiteral("17"));
    selectRecord(QStringLiteral("D17S250"));
    button("SwapBtn").click();
    EXPECT_EQ(records(kHusband).at(601), (TAlleles{5, 3, 0, 0}));
    EXPECT_EQ(fPage->model()->data(fPage->model()->index(0, 1)).toInt(), 5);
    // The swapped record stays the current one.
    EXPECT_EQ(fPage->grid()->currentIndex().row(), 0);

    // A refused swap is reported and changes nothing.
    fRefuse = [](const QString &sql) { return sql.startsWith(QLatin1String("UPDATE")); };
    ui().answerMessage(mrOk);
    button("SwapBtn").click();
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(records(kHusband).at(601), (TAlleles{5, 3, 0, 0}));
    EXPECT_TRUE(fPage->model()->isOpen());
    // Lifted here, since the Swap further down sends an UPDATE that has to go through.
    fRefuse = {};

    // Remove works on the record still current after the failed swap, D17S250. The one on
    // chromosome 13 is not touched, and the removed marker is on offer again in the list.
    button("RemoveBtn").click();
    EXPECT_EQ(records(kHusband), (TRecords{{602, {1, 1, 0, 0}}}));
    EXPECT_EQ(fPage->model()->rowCount(), 0);
    EXPECT_EQ(names(*fPage->markersList()),
              (QStringList{QStringLiteral("D17S250"), QStringLiteral("D17S579")}));

    // In a set, Swap works and Remove does nothing.
    fPage->chooseEntry(QStringLiteral("17-Panel"));
    selectRecord(QStringLiteral("D17S579"));
    // Choosing the set has just added 611 with zeros, and swapping 0 with 0 would show nothing.
    // The alleles 1 and 2 are written past the page, so the model is reopened to see them and the
    // record is chosen again.
    exec(QStringLiteral("UPDATE IndAlleles SET Allele1=1, Allele2=2 WHERE MarkerID=611"));
    fPage->model()->reopen();
    selectRecord(QStringLiteral("D17S579"));
    button("SwapBtn").click();
    EXPECT_EQ(records(kHusband).at(611), (TAlleles{2, 1, 0, 0}));
    fWrites.clear();
    button("RemoveBtn").click();
    EXPECT_TRUE(fWrites.isEmpty());
    EXPECT_EQ(records(kHusband).size(), 3u);
}

TEST_F(MarkersPage, aGridEditIsStoredAndReadBack)
{
    open(kHusband, QStringLiteral("17"));
    TBoundQueryModel &model = *fPage->model();
    // setData() stores at once: the row is read back before the page is left. Column 0 is the
    // name, so column 3 is Allele3 and (3, 5) becomes {3, 5, 11, 0}.
    ASSERT_TRUE(model.setData(model.index(0, 3), QStringLiteral("11")));
    EXPECT_EQ(records(kHusband).at(601), (TAlleles{3, 5, 11, 0}));
    fPage->leavePage();
    open(kHusband, QStringLiteral("17"));
    EXPECT_EQ(fPage->model()->data(fPage->model()->index(0, 3)).toInt(), 11);
    // The marker's name is not edited in the grid.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(MarkersPage, readingOnlyWritesNothing)
{
    struct Case
    {
        const char *name;
        bool formReadOnly;
        bool userReadsOnly;
    };
    const Case cases[] = {{"a read-only form", true, false}, {"a reading user", false, true}};
    for (const Case &c : cases) {
        if (c.userReadsOnly)
            logOnReadOnly();
        // Cleared after the log-on, so that a statement sent by it would not count against the
        // page.
        fWrites.clear();
        ui().reset();
        fPage->showIndividual(kWife, false, c.formReadOnly);
        fSettings.setChromosomeOrSet(QStringLiteral("X-Panel"));
        fPage->showPage();
        EXPECT_EQ(fPage->markersList()->count(), 2) << c.name; // listed, not added
        fPage->chooseEntry(QStringLiteral("17"));
        for (const char *name : {"PasteBtn", "AddBtn", "AddAllBtn", "RemoveBtn", "SwapBtn"})
            EXPECT_FALSE(button(name).isEnabled()) << c.name << " " << name;
        // Direct calls, since disabled buttons would hide a method that writes. No answer is
        // queued for paste(): it has to return before asking for positions.
        fPage->addAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("D17S250\t1\t2"));
        fPage->paste();
        EXPECT_TRUE(ui().inputs.empty()) << c.name;
        // chooseEntry() left 17 as the entry, so the husband's page opens there. A record is then
        // made current, because Swap and Remove without one would prove nothing.
        fPage->showIndividual(kHusband, false, c.formReadOnly);
        fPage->showPage();
        selectRecord(QStringLiteral("D17S250"));
        fPage->swapAlleles();
        fPage->removeRecord();
        TBoundQueryModel &model = *fPage->model();
        EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable) << c.name;
        EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("9"))) << c.name;
        EXPECT_TRUE(fWrites.isEmpty()) << c.name;
        EXPECT_TRUE(records(kWife).empty()) << c.name;
        EXPECT_EQ(records(kHusband).at(601), (TAlleles{3, 5, 0, 0})) << c.name;
        logOn(TUserDetails::kEditor);
    }
}

TEST_F(MarkersPage, ctrlDeleteInTheGridIsSwallowed)
{
    open(kHusband, QStringLiteral("17"));
    selectRecord(QStringLiteral("D17S250"));
    // The press goes straight to the grid, and sendEvent() returns whether it was handled. A
    // record is current, so a deletion would show in fWrites and in the row count.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(fPage->grid(), &press));
    EXPECT_TRUE(fWrites.isEmpty());
    EXPECT_EQ(fPage->model()->rowCount(), 1);
}

} // namespace

// ---- the page inside the individual data form ----

namespace {

// The test does not call setSource() here, as the page is created inside the form. Instead fSource
// is put in place as the shared instance, which SetUp() can do only after the base class has made
// it.
class StoredFormMarkers : public TStoredFamilyForm
{
protected:
    void SetUp() override
    {
        TStoredFamilyForm::SetUp();
        QString error;
        ASSERT_TRUE(fixtures::insertMarkerSets(pedigreeDB(), &error)) << error.toStdString();
        fSourceInPlace.emplace(*fSource);
    }
    void TearDown() override
    {
        fSourceInPlace.reset();
        TStoredFamilyForm::TearDown();
    }

    /** The fixture's source as the open library's, which the page writes through. */
    std::optional<TScopedInstance<TPedigreeDBSource>> fSourceInPlace;
};

TEST_F(StoredFormMarkers, whatThePageAddsStaysAfterCancel)
{
    fSettings.setChromosomeOrSet(QStringLiteral("17"));
    TMarkersPage *page = nullptr;
    // The function stands for the user and runs while the form is up; its return value ends the
    // modal call. Without a page it returns at once, and the null check below reports it.
    scriptedPresenter().answerModal([&page](QDialog &form) {
        page = form.findChild<TMarkersPage *>();
        if (!page)
            return int(mrCancel);
        EXPECT_TRUE(page->notSavedNote()->isHidden());
        page->showPage();
        EXPECT_EQ(page->chosenEntry(), QStringLiteral("17"));
        page->addAll();
        form.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        return form.result();
    });
    fForm->showIndividualDataForm(*fWife, TIndDataForm::pgMarkers, false);
    // The page is read after the modal call has returned, so the form has to live on after it
    // closes.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndAlleles WHERE IndividualID=10012 "
                                    "AND MarkerID IN (601, 611) AND Allele1=0"))
                  .toInt(),
              2);
    // Closing let the grid's query go.
    EXPECT_FALSE(page->model()->isOpen());
}

TEST_F(StoredFormMarkers, anUnstoredIndividualOpensOnTheFirstPageWithTheNote)
{
    // A symbol just added to the pedigree has no database id. The ASSERT makes sure of it, as the
    // rest of the test depends on that.
    TSymbol &unstored = *fPedigree.addSymbol();
    ASSERT_TRUE(unstored.getDBID(PedigreeDB).isEmpty());
    scriptedPresenter().answerModal([](QDialog &form) {
        // pgMarkers is requested below, yet index 0 is expected: the request gives way for an
        // unstored individual.
        const auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        EXPECT_EQ(pages->currentIndex(), 0);
        const TMarkersPage *page = form.findChild<TMarkersPage *>();
        EXPECT_FALSE(page->notSavedNote()->isHidden());
        EXPECT_FALSE(page->chromosomeList()->isEnabled());
        EXPECT_FALSE(page->button(QStringLiteral("AddBtn"))->isEnabled());
        return int(mrCancel);
    });
    fForm->showIndividualDataForm(unstored, TIndDataForm::pgMarkers, false);
    // Counts the whole table without naming an individual, so a row stored under a wrong id would
    // be noticed. Three are there from the start.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndAlleles")).toInt(), 3);
}

} // namespace
