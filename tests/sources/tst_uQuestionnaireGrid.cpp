/*
 * Checks how a family questionnaire becomes a table of relatives and how that table becomes a
 * pedigree drawing. The parameterized suite lays out counts of relatives and compares the
 * resulting rows with tables written by hand. The fixture tests then start from the first of those
 * tables, edit single cells, and run the grid check, the record round trip or the drawing. Row
 * numbers tie it together: row 0 holds the titles, a person's ID is their row, and parent cells
 * hold the parents' rows, with 0 for none. The drawing counts from 0, so row n becomes symbol n -
 * 1 and a missing parent becomes -1. The message presenter and the list of manifestations are
 * shared between tests, so the fixture resets them around each one.
 */
#include "TScriptedPresenter.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uQuestionnaireGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

/** "relationship|sex|surname|mother|father" for each row after the titles. */
QStringList rowsOf(const TQuestionnaireGrid &grid)
{
    QStringList rows;
    for (int row = 1; row < grid.rowCount(); ++row)
        rows << QStringList{grid.cell(row, qcRelationship),
                            grid.cell(row, qcSex),
                            grid.cell(row, qcSurname),
                            grid.cell(row, qcMother),
                            grid.cell(row, qcFather)}
                    .join(QLatin1Char('|'));
    return rows;
}

// One family as counts, with the table expected from it. The rows are compared as a whole list, so
// their order and their number are checked along with their text.
struct TLayoutCase
{
    // Serves as the suffix of the generated test name as well as the printed form, so it has to be
    // unique and made of characters GoogleTest accepts in a name.
    const char *name;
    TQuestionnaireCounts counts;
    QStringList rows;
};

// GoogleTest finds this overload through the namespace of the type. Without it a failing case
// would be printed as raw bytes.
void PrintTo(const TLayoutCase &layout, std::ostream *out)
{
    *out << layout.name;
}

// Builds the counts of one case: the consultand's details are the same throughout, and the case
// changes just the fields it is about.
TQuestionnaireCounts counts(const char *sex, std::function<void(TQuestionnaireCounts &)> set)
{
    TQuestionnaireCounts c;
    c.surname = QStringLiteral("Smith");
    c.firstNames = QStringLiteral("Ann");
    c.birth = QStringLiteral("3/4/1970");
    // The text goes in as typed. The layouts below expect "f" and an empty text to come out as
    // Female, while "Unknown" stays in the cell.
    c.sex = QString::fromLatin1(sex);
    set(c);
    return c;
}

// Rows worked out by hand from the layout rules: M = 2 + children + siblings + half-siblings
// is the mother's row, M + 1 the father's; grandparents, the parents' siblings, then the
// partner and the step-partner.
const TLayoutCase kLayouts[] = {
    {"femaleWithTwoDaughtersAndASon",
     counts("Female",
            [](auto &c) {
                // M = 2 + 3 = 5, so the children fill rows 2 to 4, the parents 5 and 6, the
                // grandparents 7 to 10, and the partner row 11. The consultand is female, so the
                // children have mother 1 and father 11.
                c.daughters = 2;
                c.sons = 1;
            }),
     {"Consultand|Female|Smith|5|6",
      "Daughter 1|Female|Smith|1|11",
      "Daughter 2|Female|Smith|1|11",
      "Son 1|Male|Smith|1|11",
      "Mother|Female|Smith|7|8",
      "Father|Male|Smith|9|10",
      "Mother's mother|Female||0|0",
      "Mother's father|Male||0|0",
      "Father's mother|Female|Smith|0|0",
      "Father's father|Male|Smith|0|0",
      "partner|Male||0|0"}},
    {"maleWithoutMaternalRelatives",
     counts("Male",
            [](auto &c) {
                c.daughters = 1;
                c.mothersSiblings = 2;
                c.fathersSiblings = 1;
                // Drops the mother's parents and also her two siblings, although their count is
                // set. With M = 3 the father's parents move up to rows 5 and 6, his sibling to 7
                // and the partner to 8. The consultand is male, so the daughter has mother 8 and
                // father 1.
                c.noMaternalRelatives = true;
            }),
     {"Consultand|Male|Smith|3|4",
      "Daughter 1|Female|Smith|8|1",
      "Mother|Female|Smith|0|0",
      "Father|Male|Smith|5|6",
      "Father's mother|Female|Smith|0|0",
      "Father's father|Male|Smith|0|0",
      "Father's sibling 1|Female|Smith|5|6",
      "partner|Female||0|0"}},
    {"unknownIsLaidOutAsMaleButKeepsItsCell",
     counts("Unknown", [](auto &c) { c.sons = 1; }),
     {"Consultand|Unknown|Smith|3|4",
      "Son 1|Male|Smith|9|1",
      "Mother|Female|Smith|5|6",
      "Father|Male|Smith|7|8",
      "Mother's mother|Female||0|0",
      "Mother's father|Male||0|0",
      "Father's mother|Female|Smith|0|0",
      "Father's father|Male|Smith|0|0",
      "partner|Female||0|0"}},
    {"halfSistersAsTheFathersChildren",
     counts("Female",
            [](auto &c) {
                c.sisters = 1;
                c.halfSisters = 2;
                // The half-sisters keep the consultand's father, row 6, and get the step-partner
                // as their mother. M = 2 + 1 + 2 = 5 and four grandparents follow the parents,
                // which puts the step-partner in row 11 as a female.
                c.fathersChildren = true;
            }),
     {"Consultand|Female|Smith|5|6",
      "Sister 1|Female|Smith|5|6",
      "Half-sister 1|Female|Smith|11|6",
      "Half-sister 2|Female|Smith|11|6",
      "Mother|Female|Smith|7|8",
      "Father|Male|Smith|9|10",
      "Mother's mother|Female||0|0",
      "Mother's father|Male||0|0",
      "Father's mother|Female|Smith|0|0",
      "Father's father|Male|Smith|0|0",
      "Step-partner|Female||0|0"}},
    {"halfBrotherAsTheMothersChildWithoutPaternalRelatives",
     counts("f",
            [](auto &c) {
                c.brothers = 1;
                c.halfBrothers = 1;
                c.mothersSiblings = 1;
                c.fathersSiblings = 2;
                // The father's two siblings disappear together with his parents. M = 2 + 1 + 1 =
                // 4, the mother's parents are 6 and 7, her sibling 8 and the step-partner 9. As
                // fathersChildren is not set here, the half-brother keeps mother 4 and takes the
                // step-partner, now male, as his father.
                c.noPaternalRelatives = true;
            }),
     {"Consultand|Female|Smith|4|5",
      "Brother 1|Male|Smith|4|5",
      "Half-brother 1|Male|Smith|4|9",
      "Mother|Female|Smith|6|7",
      "Father|Male|Smith|0|0",
      "Mother's mother|Female||0|0",
      "Mother's father|Male||0|0",
      "Mother's sibling 1|Female||6|7",
      "Step-partner|Male||0|0"}},
    {"emptySexWithoutAnyRelatives",
     counts("",
            [](auto &c) {
                // With no relatives on either side M is 2 and the parents are the last rows. There
                // are no children or half-siblings, so neither a partner nor a step-partner is
                // added.
                c.noMaternalRelatives = true;
                c.noPaternalRelatives = true;
            }),
     {"Consultand|Female|Smith|2|3", "Mother|Female|Smith|0|0", "Father|Male|Smith|0|0"}},
};

class QuestionnaireLayout : public ::testing::TestWithParam<TLayoutCase>
{};

} // namespace

TEST_P(QuestionnaireLayout, givesTheRowsOfTheTable)
{
    const TLayoutCase &layout = GetParam();
    TQuestionnaireGrid grid;
    // Forty rows are more than any layout here needs, so the comparison of rows fails if the
    // layout does not shrink the grid.
    grid.setRowCount(40); // a former family's rows go
    // Row 3 exists in the smallest layout too, where it is the father, so a text left behind would
    // show up in the comment check of the loop below.
    grid.setCell(3, qcComment, QStringLiteral("old"));
    layOutQuestionnaire(grid, layout.counts);

    EXPECT_EQ(rowsOf(grid), layout.rows);
    EXPECT_EQ(grid.cell(0, qcRelationship), QStringLiteral("Relationship"));
    EXPECT_EQ(grid.cell(1, qcFirstNames), QStringLiteral("Ann"));
    EXPECT_EQ(grid.cell(1, qcBirth), QStringLiteral("3/4/1970"));
    for (int row = 1; row < grid.rowCount(); ++row) {
        EXPECT_EQ(grid.cell(row, qcID), QString::number(row));
        EXPECT_EQ(grid.cell(row, qcAlive), QStringLiteral("Yes"));
        EXPECT_EQ(grid.cell(row, qcComment), QString());
    }
    // The certainties have two entries more than the grid has rows, titles included: 11 people
    // give 12 rows and 14 entries.
    EXPECT_EQ(grid.rowCertainties.size(), std::size_t(grid.rowCount() + 2));
}

INSTANTIATE_TEST_SUITE_P(Counts,
                         QuestionnaireLayout,
                         ::testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// Starts each test with the first layout: consultand 1, daughters 2 and 3, son 4, mother 5, father
// 6, grandparents 7 to 10, partner 11. The row numbers in the tests below rely on this.
class QuestionnaireGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui().reset();
        Manifestations().clearAll();
        // Cases are picked from kLayouts by position, here and in the test of the unknown
        // consultand, so reordering that table changes what these tests start from.
        layOutQuestionnaire(grid, kLayouts[0].counts);
    }
    void TearDown() override
    {
        // An answer still waiting means that a message the test expected was not shown.
        EXPECT_EQ(ui().pending(), 0u);
        Manifestations().clearAll();
    }
    static TScriptedPresenter &ui() { return scriptedPresenter(); }

    // Fixes day before month, so that "3/4/1990" is 3 April whatever the settings of the machine.
    // Being members, the format and the clock are in place before SetUp and last until after
    // TearDown.
    TDateFormatGuard format{QStringLiteral("DD/MM/YYYY"), QLatin1Char('/')};
    TFixedClock clock{QDate(2026, 6, 1)};
    TQuestionnaireGrid grid;
};

// One edit of a single cell and the message it should lead to.
struct TCheckCase
{
    int row;
    int column;
    const char *text;
    const char *title; // empty when the grid passes
    const char *instruction;
};

} // namespace

TEST_F(QuestionnaireGrid, theCheckRefusesTheFirstCellThatCannotBeRead)
{
    // Row 11 is the last, so 12 is just out of range. An empty parent cell is refused, while 0
    // passes as "no parent". In the loop of ancestors the cell edited is in row 5, but the message
    // names row 2, whose mother leads back to row 1.
    const TCheckCase cases[] = {
        {2, qcBirth, "31/02/1970", "Checking entries in grid", "Date of birth in row for Daughter 1"},
        {5, qcDeath, "12/x", "Checking entries in grid", "Date of death in row for Mother"},
        {3, qcMother, "x", "Checking dates and integers",
         "Invalid character in Mum or Dad columns for row 3"},
        {4, qcFather, "", "Checking dates and integers",
         "Invalid character in Mum or Dad columns for row 4"},
        {2, qcMother, "12", "Checking dates and integers",
         "The Mum or Dad column of row 2 names no other row of the grid"},
        {11, qcFather, "-1", "Checking dates and integers",
         "The Mum or Dad column of row 11 names no other row of the grid"},
        {3, qcMother, "3", "Checking dates and integers",
         "The Mum or Dad column of row 3 names no other row of the grid"},
        // The mother a daughter of the consultand: 1 -> 5 -> 2 -> 1.
        {5, qcMother, "2", "Checking dates and integers",
         "The Mum or Dad column of row 2 names no other row of the grid"},
        {1, qcBirth, " 1970", "", ""},
        {11, qcMother, "0", "", ""},
    };
    for (const TCheckCase &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case edits its own copy, so a bad cell from one case cannot cause the message
        // expected of the next.
        TQuestionnaireGrid edited = grid;
        edited.setCell(c.row, c.column, QString::fromLatin1(c.text));
        ui().reset();
        const bool fails = *c.title != '\0';
        // A check that passes shows no message, so an answer queued for it would be left unused.
        if (fails)
            ui().answerMessage(mrOk);
        EXPECT_EQ(checkQuestionnaireGrid(edited), !fails);
        if (!fails) {
            EXPECT_TRUE(ui().messages.empty());
            continue;
        }
        // Stops the test here because the lines below read the first message, which must exist.
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(ui().messages[0].instruction, QString::fromLatin1(c.instruction));
        if (QString::fromLatin1(c.title) == QStringLiteral("Checking dates and integers")) {
            EXPECT_EQ(ui().messages[0].icon, tiError);
        }
    }
}

TEST_F(QuestionnaireGrid, aRecordTakenIntoARowLoadsBackWithItsCertainties)
{
    TQuestionnaireRecord record;
    record.first = QStringLiteral("Beth");
    record.surname = QStringLiteral("Jones");
    record.sex = QStringLiteral("Female");
    record.birth = QStringLiteral("1/1/1990");
    // The set names the uncertain parts. Those are written as question marks, so 1/1/1990 with day
    // and month uncertain becomes ?/?/1990.
    record.birthCertainty = {dcDay, dcMonth};
    record.alive = QStringLiteral("No");
    record.death = QStringLiteral("1/5/2020");
    record.deathCertainty = {dcDay};
    record.diagnoses = QStringLiteral("Breast cancer");
    record.comment = QStringLiteral("note");
    // Kept as typed and not worked out from the dates, which would give 30 years between 1/1/1990
    // and 1/5/2020.
    record.age = QStringLiteral("29");
    takeRecord(grid, 2, record);

    EXPECT_EQ(grid.cell(2, qcBirth), QStringLiteral("?/?/1990"));
    EXPECT_EQ(grid.cell(2, qcDeath), QStringLiteral("?/5/2020"));
    const TQuestionnaireRowLoad load = loadRecord(grid, 2);
    // The relationship, the parents and the ID are not part of the record taken in, so they must
    // still be those of the layout.
    EXPECT_EQ(load.relationship, QStringLiteral("Daughter 1"));
    EXPECT_EQ(load.mother, QStringLiteral("1"));
    EXPECT_EQ(load.father, QStringLiteral("11"));
    EXPECT_EQ(load.id, QStringLiteral("2"));
    EXPECT_EQ(load.values.first, record.first);
    EXPECT_EQ(load.values.diagnoses, record.diagnoses);
    EXPECT_EQ(load.values.age, record.age);
    EXPECT_EQ(load.values.birthCertainty, record.birthCertainty);
    EXPECT_EQ(load.values.deathCertainty, record.deathCertainty);
}

// Each edited row covers another rule for turning cells into an individual. Diagnoses are
// separated by semicolons and ages by ampersands, and how the ages are shared out depends on how
// many there are of each.
TEST_F(QuestionnaireGrid, generateDrawingMakesOneIndividualPerRow)
{
    const auto set = [this](int row, int column, const char *text) {
        grid.setCell(row, column, QString::fromUtf8(text));
    };
    set(1, qcBirth, "1960"); // completed as 1/1/1960, day and month uncertain
    set(1, qcManifestation, "Breast cancer; Ovarian cancer");
    set(1, qcAge, "45&52");
    set(1, qcComment, "first line\nsecond line");
    set(2, qcManifestation, "Melanoma");
    set(2, qcAge, "30&40&50"); // more lines than diagnoses + 1: the last only sets the age
    set(3, qcFirstNames, "Beth");
    set(3, qcManifestation, "Breast cancer");
    set(3, qcAge, "45&52");
    set(4, qcSex, "x");
    set(5, qcAlive, "no");
    set(6, qcDeath, "3/4/1990");
    TPedigree pedigree;

    ASSERT_TRUE(generateQuestionnaireDrawing(grid, pedigree, QStringLiteral("Smith")));

    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(pedigree.name(), QStringLiteral("Smith"));
    EXPECT_EQ(pedigree.DateCreated().toQDate(), QDate(2026, 6, 1));
    // The lookups below index the symbols directly, so the test ends here if one is missing.
    ASSERT_EQ(pedigree.numSymbols(), 11);
    for (int row = 1; row <= 11; ++row)
        EXPECT_EQ(pedigree.getSymbol(row - 1)->individualID(), QString::number(row));

    // Not called consultand, because that would hide the proband status of that name used in the
    // next line.
    const TSymbol &consultandInd = *pedigree.getSymbol(0);
    EXPECT_EQ(consultandInd.probandStatus(), consultand);
    EXPECT_EQ(consultandInd.FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(consultandInd.LastName(), QStringLiteral("Smith"));
    EXPECT_EQ(consultandInd.sex(), female);
    EXPECT_EQ(consultandInd.DOB().toQDate(), QDate(1960, 1, 1));
    EXPECT_EQ(consultandInd.DOB().certainty(), (TDateCertainties{dcDay, dcMonth}));
    // The parent cells hold rows 5 and 6, which are symbols 4 and 5.
    EXPECT_EQ(consultandInd.MumID(), 4);
    EXPECT_EQ(consultandInd.DadID(), 5);
    EXPECT_EQ(consultandInd.AdditionalInfo(),
              (QStringList{QStringLiteral("first line"), QStringLiteral("second line")}));
    ASSERT_EQ(consultandInd.numManifestations(), 2);
    // The return type is spelled out to give a reference; a plain lambda would return a copy. The
    // manifestation is counted from 0, whereas getAgeDiagnosed counts diagnoses from 1.
    const auto diagnosis = [](const TSymbol &ind, int j) -> const TManifestationStatuses & {
        return ind.getManifestation(j)->ManifestationStatus();
    };
    // The individual holds just the ID of the disease; its description is looked up in the shared
    // list.
    const auto disease = [](const TSymbol &ind, int j) {
        return Manifestations().getManifestation(ind.getManifestation(j)->ID())->description();
    };
    EXPECT_EQ(disease(consultandInd, 0), QStringLiteral("Breast cancer"));
    EXPECT_EQ(disease(consultandInd, 1), QStringLiteral("Ovarian cancer"));
    // Two diseases and two ages pair off one to one, and the last age, 52, is also the
    // individual's age.
    EXPECT_EQ(diagnosis(consultandInd, 0).getAgeDiagnosed(1), 45);
    EXPECT_EQ(diagnosis(consultandInd, 1).getAgeDiagnosed(1), 52);
    EXPECT_EQ(consultandInd.age(), 52);

    const TSymbol &daughter = *pedigree.getSymbol(1);
    EXPECT_EQ(daughter.LastName(), QString()); // a surname without a first name is not kept
    EXPECT_EQ(daughter.MumID(), 0);
    EXPECT_EQ(daughter.DadID(), 10);
    // One disease with three ages: 30 and 40 become its first and second diagnosis, and 50 is left
    // as the current age.
    EXPECT_EQ(diagnosis(daughter, 0).getAgeDiagnosed(1), 30);
    EXPECT_EQ(diagnosis(daughter, 0).getAgeDiagnosed(2), 40);
    EXPECT_EQ(daughter.age(), 50);

    const TSymbol &second = *pedigree.getSymbol(2);
    EXPECT_EQ(second.LastName(), QStringLiteral("Smith"));
    EXPECT_EQ(disease(second, 0), QStringLiteral("Breast cancer"));
    EXPECT_EQ(diagnosis(second, 0).getAgeDiagnosed(1), 45);
    // With one age more than there are diseases, both count as diagnoses of the one disease, and
    // the last is the current age as well.
    EXPECT_EQ(diagnosis(second, 0).getAgeDiagnosed(2), 52);
    EXPECT_EQ(second.age(), 52);

    EXPECT_EQ(pedigree.getSymbol(3)->sex(), sexUnknown);
    EXPECT_EQ(pedigree.getSymbol(4)->IndState(), Deceased);
    // Row 6 still says "Yes" under alive, so it is the date of death that makes him deceased. Row
    // 5 has no such date and relies on the "no", written in lower case.
    EXPECT_EQ(pedigree.getSymbol(5)->IndState(), Deceased);
    EXPECT_EQ(pedigree.getSymbol(5)->DOD().toQDate(), QDate(1990, 4, 3));
    EXPECT_EQ(pedigree.getSymbol(4)->MumID(), 6);
    // The partner's mother cell is 0, no parent, which becomes -1 and not symbol 0, the
    // consultand.
    EXPECT_EQ(pedigree.getSymbol(10)->MumID(), -1);
    EXPECT_EQ(pedigree.getSymbol(10)->sex(), male);
}

TEST_F(QuestionnaireGrid, anUnknownConsultandIsDrawnOfUnknownSex)
{
    // Replaces the fixture's family with one of nine rows. The consultand is linked as the son's
    // father and the partner, row 9, is female, yet the consultand's own symbol stays of unknown
    // sex.
    layOutQuestionnaire(grid, kLayouts[2].counts);
    TPedigree pedigree;
    ASSERT_TRUE(generateQuestionnaireDrawing(grid, pedigree, QString()));
    EXPECT_EQ(pedigree.getSymbol(0)->sex(), sexUnknown);
    EXPECT_EQ(pedigree.getSymbol(1)->DadID(), 0);
    EXPECT_EQ(pedigree.getSymbol(1)->MumID(), 8);
    EXPECT_EQ(pedigree.getSymbol(8)->sex(), female);
    EXPECT_EQ(pedigree.name(), QString());
}

TEST_F(QuestionnaireGrid, generateDrawingIsRefusedWhenTheGridCheckFails)
{
    // Makes the son his own father, which the grid check refuses.
    grid.setCell(4, qcFather, QStringLiteral("4"));
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_FALSE(generateQuestionnaireDrawing(grid, pedigree, QStringLiteral("Smith")));
    // The check comes before the drawing, so a refused grid leaves the pedigree empty, not half
    // filled.
    EXPECT_EQ(pedigree.numSymbols(), 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("The Mum or Dad column of row 4 names no other row of the grid"));
}
