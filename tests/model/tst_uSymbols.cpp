/*
 * Checks how a TSymbol stores and derives its values: ids, names, texts, marks, grid and pixel
 * positions, ages and diagnoses. The fixture puts its own view settings in place as the current
 * ones, and symbols built afterwards read their format, radius and separation unit from there, so
 * a test changes the settings before the step that depends on them. Table tests run one body over
 * an array of named cases. Derived fixtures add a fixed clock for ages and a fresh disease key for
 * lookups by disease name.
 */
#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uClock.h"
#include "model/uManifestations.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// Settings at 254 pixels per inch and scale 1, so a stored size is its own count of tenths
// of a pixel: radius and separation unit are both 300 (30 pixels) unless a test unaligns them.
class Symbols : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so a setting changed in one test does not
    // reach the next. The zero drawing origin lets the position tests expect plain products of
    // size and cell, with no offset to add.
    Symbols()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setHalfSymWidth(300);
        fSettings.setSeparationUnits(300);
        setDrawingOrigin(0, 0);
    }
    TViewAttributes fSettings{nullptr};
    // Declared after fSettings because it is initialised from it. Members are destroyed in reverse
    // order, so this one goes while the settings object still exists.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas;
};

TEST_F(Symbols, newSymbolHasTheInitialValues)
{
    // Set before the symbol is built, since a new symbol takes its format from the settings at
    // construction.
    fSettings.setHealthNumFormat(hnfSocialSecurity);
    TSymbol s;
    EXPECT_EQ(s.IndState(), Alive);
    EXPECT_EQ(s.sex(), sexUnknown);
    EXPECT_EQ(s.MumID(), -1);
    EXPECT_EQ(s.DadID(), -1);
    EXPECT_EQ(s.TwinID(), -1);
    EXPECT_EQ(s.PregnancyNum(), -1);
    EXPECT_EQ(s.Ethnicity(), -1);
    EXPECT_EQ(s.numIndsRepresented(), 1);
    EXPECT_EQ(s.Int1(), -1);
    EXPECT_EQ(s.Int2(), -1);
    EXPECT_EQ(s.SelectedStr(), -1);
    EXPECT_EQ(s.strWidth(), -1);
    EXPECT_EQ(s.DeleteSymbol(), -1);
    EXPECT_FALSE(s.isDeleted());
    EXPECT_EQ(s.RiskInfoRec().ID(), -1);
    EXPECT_EQ(s.HealthNumFormat(), hnfSocialSecurity);
    EXPECT_TRUE(s.DOB().isNull());
    EXPECT_TRUE(s.DOD().isNull());
    EXPECT_TRUE(s.SymbolSet().isEmpty());
    EXPECT_EQ(s.numManifestations(), 0);
    for (TDBs db : {PedigreeDB, userDB, RezuzDB, VAZERADB, Orvane3DB, ExternalDB})
        EXPECT_TRUE(s.getDBID(db).isEmpty());
}

TEST_F(Symbols, withDefaultSettingsTheHealthNumberIsNotLaidOut)
{
    // Replaces the fixture's settings for this scope only. The symbol has to be built while these
    // are in place, or it would be seeded from the fixture's settings instead.
    TViewAttributes defaults{nullptr};
    const TScopedInstance<TViewAttributes> defaultsInPlace(defaults);
    TSymbol s;
    EXPECT_EQ(s.HealthNumFormat(), hnfNone);
    s.setHealthNum(QStringLiteral("1234567890"));
    EXPECT_EQ(s.healthNum(), QStringLiteral("1234567890"));
}

// ---- numIndsRepresented ----

struct TNumIndsCase
{
    const char *name;
    int given;
    int stored;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// case type. With it, a failure shows the case name rather than the raw bytes of the struct.
void PrintTo(const TNumIndsCase &c, std::ostream *os)
{
    *os << c.name;
}

class SymbolsNumInds : public Symbols, public ::testing::WithParamInterface<TNumIndsCase>
{
};

// Values from 1 to 20 stand for themselves, -1 means many and -2 means unknown. Anything above 20
// becomes -1, while 0 and anything below -2 become 1.
TEST_P(SymbolsNumInds, clampsToTheKnownCounts)
{
    TSymbol s;
    s.setNumIndsRepresented(GetParam().given);
    EXPECT_EQ(s.numIndsRepresented(), GetParam().stored);
}

const TNumIndsCase kNumIndsCases[] = {
    {"zeroIsOne", 0, 1},
    {"belowUnknownIsOne", -3, 1},
    {"farBelowIsOne", std::numeric_limits<int>::min(), 1},
    {"aboveTwentyIsMany", 21, -1},
    {"unknownKept", -2, -2},
    {"manyKept", -1, -1},
    {"twentyKept", 20, 20},
    {"oneKept", 1, 1},
};
// The generator turns the case name into part of the test name, so names in a table must be unique
// and hold only characters GoogleTest accepts there, which excludes blanks.
INSTANTIATE_TEST_SUITE_P(Table,
                         SymbolsNumInds,
                         ::testing::ValuesIn(kNumIndsCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Health number layout ----

struct THealthCase
{
    const char *name;
    eHealthNumFormats format;
    const char *given;
    const char *stored;
};

void PrintTo(const THealthCase &c, std::ostream *os)
{
    *os << c.name;
}

class SymbolsHealthNum : public Symbols, public ::testing::WithParamInterface<THealthCase>
{
};

TEST_P(SymbolsHealthNum, isLaidOutForTheSymbolsOwnFormat)
{
    // The settings' format only seeds a new symbol; the symbol's own format lays it out.
    fSettings.setHealthNumFormat(hnfNone);
    TSymbol s;
    s.setHealthNumFormat(GetParam().format);
    s.setHealthNum(QString::fromLatin1(GetParam().given));
    EXPECT_EQ(s.healthNum(), QString::fromLatin1(GetParam().stored));
}

// Grouping only inserts separators: 3-3-4 with blanks for hnfNHS, 3-2-4 with hyphens for
// hnfSocialSecurity and 6-4 for hnfKennitala. A number that already contains a blank is stored as
// given, so "123 4567890" is not grouped further.
const THealthCase kHealthCases[] = {
    {"noneUnchanged", hnfNone, "1234567890", "1234567890"},
    {"nhsGrouped", hnfNHS, "1234567890", "123 456 7890"},
    {"nhsWithBlankUnchanged", hnfNHS, "123 4567890", "123 4567890"},
    {"socialSecurityGrouped", hnfSocialSecurity, "123456789", "123-45-6789"},
    {"kennitalaGrouped", hnfKennitala, "0101701234", "010170-1234"},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SymbolsHealthNum,
                         ::testing::ValuesIn(kHealthCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Plain rules ----

TEST_F(Symbols, negativeParentIdsReadAsNone)
{
    // An id of 0 is a real parent, so code that asks whether there is a parent must compare with
    // -1 and not test for a positive number.
    TSymbol s;
    s.setDadID(-5);
    s.setMumID(-2);
    EXPECT_EQ(s.DadID(), -1);
    EXPECT_EQ(s.MumID(), -1);
    s.setDadID(3);
    s.setMumID(0);
    EXPECT_EQ(s.DadID(), 3);
    EXPECT_EQ(s.MumID(), 0);
    s.BreakLinks();
    EXPECT_EQ(s.DadID(), -1);
    EXPECT_EQ(s.MumID(), -1);
}

// Setting a delete mark other than -1 also switches visibility off, but taking the mark back
// leaves it off. Code that restores a symbol has to make it visible as a separate step.
TEST_F(Symbols, deletingHidesAndUndeletingDoesNotShow)
{
    TSymbol s;
    s.setDeleteSymbol(4);
    EXPECT_TRUE(s.isDeleted());
    EXPECT_FALSE(s.visible());
    s.setDeleteSymbol(-1);
    EXPECT_FALSE(s.isDeleted());
    EXPECT_FALSE(s.visible());
}

TEST_F(Symbols, surnamesGoIntoTheSettingsOnceAndSorted)
{
    // Three fields feed the list. "Smith" arrives through two of them and is listed once, "Brown"
    // is sorted ahead although it came later, and clearing the last name adds no empty entry.
    TSymbol s;
    s.setLastName(QStringLiteral("Smith"));
    s.setMaidenName(QStringLiteral("Brown"));
    s.setPreviousName(QStringLiteral("Smith"));
    s.setLastName(QString());
    s.setFirstName(QStringLiteral("Anna")); // not a surname
    EXPECT_EQ(fSettings.CurrentSurnames(),
              (QStringList{QStringLiteral("Brown"), QStringLiteral("Smith")}));
    EXPECT_TRUE(s.LastName().isEmpty());
    EXPECT_EQ(s.PreviousName(), QStringLiteral("Smith"));
}

TEST_F(Symbols, generalIdFallsBackToTheIndividualId)
{
    // The name wins as soon as a first name exists, and the individual id is used while there is
    // none. The blank between first and last name is written even when the last name is empty,
    // hence the two blanks in "Anna  [7]".
    TSymbol s;
    s.setPtNo(QStringLiteral("7"));
    s.setIndividualID(QStringLiteral("X12"));
    EXPECT_EQ(s.generalID(), QStringLiteral("X12 [7]"));
    s.setFirstName(QStringLiteral("Anna"));
    EXPECT_EQ(s.generalID(), QStringLiteral("Anna  [7]"));
    s.setLastName(QStringLiteral("Smith"));
    EXPECT_EQ(s.generalID(), QStringLiteral("Anna Smith [7]"));
}

TEST_F(Symbols, ageTextAndCodeAgree)
{
    TSymbol s;
    s.setAge(41);
    EXPECT_EQ(s.ageStr(), QStringLiteral("41"));
    EXPECT_EQ(s.age(), 41);
}

TEST_F(Symbols, clearDbIdsForgetsTheSymbolsAndItsDiagnosesIds)
{
    TSymbol s;
    s.setDBID(RezuzDB, QStringLiteral("R1"));
    s.setDBID(ExternalDB, QStringLiteral("E1"));
    s.setPedigreeDBID(12);
    int index = -1;
    bool changed = false;
    // The arguments are key position 2, ages 40 and 0, confirmation statuses 2 and 0, the two
    // outputs, and database id 55. The index written back is what the later lookups use.
    s.addManifestation(2, 40, 0, 2, 0, index, changed, 55);
    ASSERT_EQ(s.getManifestation(index)->IndManifestationDBID(), 55);
    s.clearDBIDs();
    EXPECT_TRUE(s.getDBID(RezuzDB).isEmpty());
    EXPECT_TRUE(s.getDBID(ExternalDB).isEmpty());
    EXPECT_EQ(s.PedigreeDBID(), -1);
    // The diagnosis itself stays at its index; only its database id goes back to -1.
    EXPECT_EQ(s.getManifestation(index)->IndManifestationDBID(), -1);
}

// ---- Texts ----

struct TInfoCase
{
    const char *name;
    const char *text;
    QStringList lines;
};

void PrintTo(const TInfoCase &c, std::ostream *os)
{
    *os << c.name;
}

class SymbolsInformation : public Symbols, public ::testing::WithParamInterface<TInfoCase>
{
};

// Both functions split in the same way and append. The list that already holds "kept" shows that
// earlier lines survive, and the popup list starts out empty.
TEST_P(SymbolsInformation, splitsAtCrLf)
{
    TSymbol s;
    s.AdditionalInfo() = QStringList{QStringLiteral("kept")};
    s.addInformation(QString::fromLatin1(GetParam().text));
    s.addPopupInformation(QString::fromLatin1(GetParam().text));
    const QStringList expected = QStringList{QStringLiteral("kept")} + GetParam().lines;
    EXPECT_EQ(s.AdditionalInfo(), expected);
    EXPECT_EQ(s.PopupInfo(), GetParam().lines);
}

// A CR LF ends a line rather than separating two, so text that finishes with one gives no extra
// empty line, while "\r\n" alone gives exactly one. Text left after the last break is added as a
// line of its own, and empty text adds none.
const TInfoCase kInfoCases[] = {
    {"twoEndedLines", "one\r\ntwo\r\n", {"one", "two"}},
    {"restAppended", "one\r\ntwo", {"one", "two"}},
    {"emptyLineInsideKept", "one\r\n\r\ntwo", {"one", "", "two"}},
    {"emptyTextAddsNothing", "", {}},
    {"loneLfIsNotABreak", "a\nb", {"a\nb"}},
    {"onlyCrLfAddsOneEmptyLine", "\r\n", {""}},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SymbolsInformation,
                         ::testing::ValuesIn(kInfoCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Mark tags ----

struct TTagCase
{
    const char *name;
    int tag;
    eSymbolTypes mark;
};

void PrintTo(const TTagCase &c, std::ostream *os)
{
    *os << c.name;
}

class SymbolsTags : public Symbols, public ::testing::WithParamInterface<TTagCase>
{
};

// Starting from an empty set, the first call must add exactly the expected mark and the second
// must take it out again.
TEST_P(SymbolsTags, toggleTheirOwnMark)
{
    TSymbol s;
    s.changeSymbolSet(GetParam().tag);
    EXPECT_EQ(s.SymbolSet(), TSymbolSets{GetParam().mark});
    s.changeSymbolSet(GetParam().tag);
    EXPECT_TRUE(s.SymbolSet().isEmpty());
}

// The tag is a plain number and the mark is written by name, so reordering the enumerators would
// not change what this table demands. A new tag needs a row here, and the test of unknown tags
// below uses 23 as its first unused number.
const TTagCase kTagCases[] = {
    {"t0UpperRight", 0, qUR},
    {"t1LowerRight", 1, qLR},
    {"t2LowerLeft", 2, qLL},
    {"t3UpperLeft", 3, qUL},
    {"t4Normal", 4, mNormal},
    {"t5Plus", 5, ePlus},
    {"t6Minus", 6, eMinus},
    {"t7O", 7, eO},
    {"t8Hearsay", 8, eHearsay},
    {"t9Carrier", 9, eCarrier},
    {"t10Query", 10, eQuery},
    {"t11SideBar", 11, eSideBar},
    {"t12BarAbove", 12, eBarAbove},
    {"t13Cross", 13, eCross},
    {"t14X", 14, eX},
    {"t15CrossAbove", 15, eCrossAbove},
    {"t16HalfLeft", 16, eHalfLeft},
    {"t17HalfRight", 17, eHalfRight},
    {"t18V", 18, eV},
    {"t19I", 19, eI},
    {"t20Question", 20, eQuestion},
    {"t21Presymptomatic", 21, ePresymptomatic},
    {"t22Filled", 22, eFilledSymbol},
};
INSTANTIATE_TEST_SUITE_P(Table, SymbolsTags, ::testing::ValuesIn(kTagCases), [](const auto &info) {
    return std::string(info.param.name);
});

TEST_F(Symbols, tagMinusOneEmptiesAndUnknownTagsChangeNothing)
{
    TSymbol s;
    const TSymbolSets marks{mNormal, stAffected, eCross};
    for (int tag : {23, -2, 100}) {
        // Restored before each tag, so that one tag's effect cannot hide another's.
        s.setSymbolSet(marks);
        s.changeSymbolSet(tag);
        EXPECT_EQ(s.SymbolSet(), marks) << tag;
    }
    // Tag 4 belongs to mNormal, which is in the set, so the toggle removes that mark and leaves
    // the other two.
    s.changeSymbolSet(4);
    EXPECT_EQ(s.SymbolSet(), (TSymbolSets{stAffected, eCross}));
    s.changeSymbolSet(-1);
    EXPECT_TRUE(s.SymbolSet().isEmpty());
}

// ---- Positions ----

TEST_F(Symbols, colAndRowPlaceByTheRadius)
{
    // Makes the separation unit differ from the radius so the two can be told apart: column 25
    // must give 300 * 25 / 10 = 750, where the separation unit would give 1250.
    fSettings.setSeparationUnits(500);
    TSymbol s;
    s.setCol(25);
    s.setRow(-7);
    EXPECT_EQ(s.col(), 25);
    EXPECT_EQ(s.row(), -7);
    EXPECT_EQ(s.pX(), 300 * 25 / 10);
    EXPECT_EQ(s.pY(), 300 * -7 / 10);
}

TEST_F(Symbols, colBeyondThirtyTwoBitsFallsBackToWholeTens)
{
    TSymbol s;
    // The column is 21474836. The exact product, 6442450800, does not fit, so the column is
    // divided by ten first: 300 * 2147483 = 644244900. That drops the last digit of the column and
    // lands 180 pixels short of the exact 644245080. The negative column truncates towards zero
    // and mirrors this.
    const int col = std::numeric_limits<int>::max() / 100; // 300 x col overflows 32 bits
    s.setCol(col);
    EXPECT_EQ(s.col(), col);
    EXPECT_EQ(s.pX(), 300 * (col / 10));
    s.setCol(-col);
    EXPECT_EQ(s.pX(), 300 * (-col / 10));
}

TEST_F(Symbols, positionBeyondThirtyTwoBitsIsARangeErrorAndKeepsTheSymbol)
{
    fSettings.setHalfSymWidth(30000); // 3000 tenths of a pixel
    TSymbol s;
    s.setCol(4);
    s.setRow(4);
    // Here even the product with the column already divided by ten is too large. The exception
    // must come before the new column or row is stored, which the unchanged values of 4 confirm.
    EXPECT_THROW(s.setCol(std::numeric_limits<int>::max()), std::range_error);
    EXPECT_THROW(s.setRow(std::numeric_limits<int>::max()), std::range_error);
    EXPECT_EQ(s.col(), 4);
    EXPECT_EQ(s.row(), 4);
}

TEST_F(Symbols, setScreenPositionPlacesBySeparationUnitsWithTheSymbolSquare)
{
    fSettings.setSeparationUnits(500);
    TSymbol s;
    s.setCol(20);
    s.setRow(10);
    // Setting the column had placed the symbol by the radius, at 300 * 20 / 10 = 600. This call
    // places it again by the separation unit, at 500 * 20 / 10 = 1000. The square still follows
    // the radius, 30 pixels to either side of the centre.
    s.setScreenPosition();
    EXPECT_EQ(s.pX(), 1000);
    EXPECT_EQ(s.pY(), 500);
    EXPECT_EQ(s.objectRect(), (TRect{970, 470, 1030, 530}));
}

struct TMoveCase
{
    const char *name;
    eDirections direction;
    int count;
    int col;
    int row;
};

void PrintTo(const TMoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class SymbolsMove : public Symbols, public ::testing::WithParamInterface<TMoveCase>
{
};

// A move steps whole cells and then updates the pixel position at 30 pixels a cell, so three cells
// left from column 10 gives column 7 and x 210.
TEST_P(SymbolsMove, stepsTheGridAndPlacesTheSymbol)
{
    TSymbol s;
    s.setCol(10);
    s.setRow(20);
    s.move(GetParam().direction, GetParam().count);
    EXPECT_EQ(s.col(), GetParam().col);
    EXPECT_EQ(s.row(), GetParam().row);
    if (GetParam().count != 0) {
        EXPECT_EQ(s.pX(), 30 * GetParam().col);
        EXPECT_EQ(s.pY(), 30 * GetParam().row);
    }
}

// Rows grow downwards, so moving up lowers the row. With dNone the count is ignored.
const TMoveCase kMoveCases[] = {
    {"left", dLeft, 3, 7, 20},
    {"right", dRight, 3, 13, 20},
    {"up", dUp, 5, 10, 15},
    {"down", dDown, 5, 10, 25},
    {"none", dNone, 5, 10, 20},
    {"zeroCount", dRight, 0, 10, 20},
};
INSTANTIATE_TEST_SUITE_P(Table, SymbolsMove, ::testing::ValuesIn(kMoveCases), [](const auto &info) {
    return std::string(info.param.name);
});

TEST_F(Symbols, moveOfZeroLeavesThePositionAlone)
{
    TSymbol s;
    s.setCol(10);
    // Puts x out of step with column 10, which would be at 300. If a zero move recalculated the
    // position, 1234 would be lost.
    s.setPX(1234);
    s.move(dRight, 0);
    EXPECT_EQ(s.pX(), 1234);
}

// ---- endMove ----

struct TEndMoveCase
{
    const char *name;
    int separationUnits; // the radius stays 300
    TPoint delta;
    bool soleSymToMove;
    int col;
    int row;
    int rowDiff;
};

void PrintTo(const TEndMoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class SymbolsEndMove : public Symbols, public ::testing::WithParamInterface<TEndMoveCase>
{
};

// The drag is divided by the pixels in one cell, truncated towards zero and added to the starting
// cell, column 10 and row 20. For a drag of {-59, 89} at 30 pixels a cell this gives -1 and 2, so
// column 9 and row 22.
TEST_P(SymbolsEndMove, snapsByTenthsOfTheSeparationUnit)
{
    const TEndMoveCase &c = GetParam();
    fSettings.setSeparationUnits(c.separationUnits);
    TSymbol s;
    s.setCol(10);
    s.setRow(20);
    s.setSoleSymToMove(c.soleSymToMove);
    s.endMove(fCanvas, c.delta);
    EXPECT_EQ(s.col(), c.col);
    EXPECT_EQ(s.row(), c.row);
    EXPECT_EQ(s.RowDiff(), c.rowDiff);
    if (c.rowDiff == 0) {
        // Placed where setScreenPosition puts it: the drop lands on its cell.
        EXPECT_EQ(s.pX(), c.separationUnits * c.col / 10);
        EXPECT_EQ(s.pY(), c.separationUnits * c.row / 10);
    }
}

// Cells stop at zero: -600 pixels is 20 columns left of column 10, which would be -10 and becomes
// 0. For a lone symbol the column still moves, but {60, 90} leaves row 20 in place and reports 3
// rows. A vertical drag shorter than a cell reports 0.
const TEndMoveCase kEndMoveCases[] = {
    // Aligned units: 30 pixels per tenth.
    {"alignedBelowATenthStays", 300, {29, -29}, false, 10, 20, 0},
    {"alignedWholeCells", 300, {60, 90}, false, 12, 23, 0},
    {"alignedLeftBeyondZeroStopsAtZero", 300, {-600, 0}, false, 0, 20, 0},
    {"alignedUpBeyondZeroStopsAtZero", 300, {0, -900}, false, 10, 0, 0},
    {"alignedPartCellsTruncate", 300, {-59, 89}, false, 9, 22, 0},
    // Unaligned: 50 pixels per tenth of a separation unit, whatever the radius.
    {"unalignedWholeCells", 500, {100, 150}, false, 12, 23, 0},
    {"unalignedRadiusStepIsNotACell", 500, {30, 30}, false, 10, 20, 0},
    // A lone symbol dragged vertically only reports the rows.
    {"soleVerticalKeepsRow", 300, {60, 90}, true, 12, 20, 3},
    {"soleHorizontalMoves", 300, {60, 10}, true, 12, 20, 0},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SymbolsEndMove,
                         ::testing::ValuesIn(kEndMoveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Symbols, endMoveWithoutASeparationUnitLeavesTheSymbol)
{
    // With a zero unit there is no cell size to divide the drag by, so the drop has to leave
    // column and row as they were.
    fSettings.setSeparationUnits(0);
    TSymbol s;
    s.setCol(10);
    s.endMove(fCanvas, {500, 500});
    EXPECT_EQ(s.col(), 10);
    EXPECT_EQ(s.row(), 0);
}

// ---- currentAge ----

class SymbolsAge : public Symbols
{
protected:
    // Holds today at 15 June 2026, so the ages expected for the living do not change with the day
    // the tests run.
    TFixedClock fClock{QDate(2026, 6, 15)};

    static std::unique_ptr<TRezuzDate> date(const QDate &d)
    {
        auto result = std::make_unique<TRezuzDate>();
        result->setAsDateTime(d);
        return result;
    }
    // Keeps a complete date, 1 January, and marks month and day as unknown. An age can still be
    // worked out from it, and the certainty flags decide how it is rounded.
    static std::unique_ptr<TRezuzDate> yearOnly(int year)
    {
        auto result = date(QDate(year, 1, 1));
        result->setCertainty({dcNoMonth, dcNoDay});
        return result;
    }
};

TEST_F(SymbolsAge, livingOnAFullDateIsRounded)
{
    TSymbol s;
    // 40.6 years of 365.25 days before the clock's day.
    s.setDOB(date(QDate(2026, 6, 15).addDays(-qint64(40.6 * 365.25))));
    EXPECT_EQ(s.currentAge(), 41);
    s.setAge(30);
    EXPECT_EQ(s.currentAge(), 30);
    s.setAge(50); // a larger recorded age does not win
    EXPECT_EQ(s.currentAge(), 41);
}

TEST_F(SymbolsAge, livingOnABirthYearAloneIsTruncated)
{
    TSymbol s;
    // 41.45 gives 41 whether rounded or truncated, so this date cannot separate the two rules. The
    // November date does: 40.62 years is 41 when rounded and 40 when truncated.
    s.setDOB(yearOnly(1985)); // 41.45 years
    EXPECT_EQ(s.currentAge(), 41);
    s.setDOB(date(QDate(1985, 1, 1))); // the same day, fully known: rounded
    EXPECT_EQ(s.currentAge(), 41);
    s.setDOB(date(QDate(1985, 11, 1))); // 40.62 years
    EXPECT_EQ(s.currentAge(), 41);
    s.setDOB(yearOnly(1985));
    s.DOB().setAsDateTime(QDate(1985, 11, 1));
    // The flags are set again after the date, so the check does not depend on whether setting a
    // date keeps them.
    s.DOB().setCertainty({dcNoMonth, dcNoDay});
    EXPECT_EQ(s.currentAge(), 40);
}

TEST_F(SymbolsAge, withoutABirthDateTheRecordedAgeCounts)
{
    TSymbol s;
    EXPECT_EQ(s.currentAge(), 0);
    s.setAge(52);
    EXPECT_EQ(s.currentAge(), 52);
    // Text that is not a plain number of years counts as age 0, not as a fraction of a year.
    s.setAgeStr(QStringLiteral("3mths"));
    EXPECT_EQ(s.currentAge(), 0);
}

TEST_F(SymbolsAge, deadWithoutADeathDateTakesTheRecordedAge)
{
    TSymbol s;
    // Counting to the clock's day would give 76. Without a date of death that span means nothing
    // for a dead person, so the recorded 60 is used.
    s.setDOB(date(QDate(1950, 1, 1)));
    s.setIndState(Deceased);
    s.setAge(60);
    EXPECT_EQ(s.currentAge(), 60);
}

TEST_F(SymbolsAge, bothDatesGiveTheRoundedSpanWhateverTheCertainty)
{
    TSymbol s;
    s.setIndState(Deceased);
    // A birth year alone would be truncated to 40 for the living. With both dates known the span
    // is rounded to 41, and the smaller recorded age of 20 does not replace it.
    s.setDOB(yearOnly(1950));
    s.setDOD(date(QDate(1990, 10, 1))); // 40.75 years
    s.setAge(20);
    EXPECT_EQ(s.currentAge(), 41);
}

// ---- Diagnoses ----

TEST_F(Symbols, addManifestationUpdatesTheExistingDiagnosis)
{
    TSymbol s;
    int index = -1;
    bool changed = false;
    s.addManifestation(3, 40, 0, 2, 0, index, changed, 11);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(changed);
    s.addManifestation(5, 30, 0, 0, 0, index, changed, 12);
    EXPECT_EQ(index, 1);
    // Cleared by the test so that the later true must come from the update itself.
    changed = false;
    s.addManifestation(3, 45, 50, 0, 2, index, changed, 99);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(changed);
    ASSERT_EQ(s.numManifestations(), 2);
    const TIndManifestation *d = s.getManifestation(0);
    EXPECT_EQ(d->ID(), 3);
    EXPECT_EQ(d->IndManifestationDBID(), 11);
    EXPECT_EQ(d->ManifestationStatus().getAgeDiagnosed(1), 45);
    EXPECT_EQ(d->ManifestationStatus().getAgeDiagnosed(2), 50);
    EXPECT_EQ(d->ManifestationStatus().getConfirmationStatus(1), 0);
    EXPECT_EQ(d->ManifestationStatus().getConfirmationStatus(2), 2);
}

TEST_F(Symbols, addManifestationWithStatusesCopiesThem)
{
    TSymbol s;
    TManifestationStatuses given;
    given.setAgeDiagnosed(3, 60);
    given.setHospital(3, QStringLiteral("General"));
    given.setConfirmationSource(2, QStringLiteral("Notes"));
    given.getDateDiagnosed(1)->setAsDateTime(QDate(2001, 2, 3));
    given.setComment(QStringLiteral("first"));
    int index = -1;
    bool changed = false;
    s.addManifestation(4, given, index, changed, 21, 77);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(changed);
    const TIndManifestation *d = s.getManifestation(0);
    EXPECT_EQ(d->ManifestationTableDBID(), 77);
    EXPECT_EQ(d->IndManifestationDBID(), 21);

    // Changes the source after the add, including the date behind its pointer. The stored
    // diagnosis must not follow, which proves that the dates are copied and not shared.
    given.setHospital(3, QStringLiteral("Other"));
    given.getDateDiagnosed(1)->setAsDateTime(QDate(2010, 1, 1));
    EXPECT_EQ(d->ManifestationStatus().getHospital(3), QStringLiteral("General"));
    EXPECT_EQ(d->ManifestationStatus().getDateDiagnosed(1)->toQDate(), QDate(2001, 2, 3));

    // The same disease again: everything is taken from the new statuses, in place.
    given.setComment(QStringLiteral("second"));
    // The update reuses the existing object, so the pointer d obtained earlier still shows the
    // result. The contents are replaced, but the table id stays 77 although 78 is passed.
    s.addManifestation(4, given, index, changed, 22, 78);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(s.numManifestations(), 1);
    EXPECT_EQ(d->ManifestationStatus().Comment(), QStringLiteral("second"));
    EXPECT_EQ(d->ManifestationStatus().getHospital(3), QStringLiteral("Other"));
    EXPECT_EQ(d->ManifestationStatus().getAgeDiagnosed(3), 60);
    EXPECT_EQ(d->ManifestationStatus().getConfirmationSource(2), QStringLiteral("Notes"));
    EXPECT_EQ(d->ManifestationStatus().getDateDiagnosed(1)->toQDate(), QDate(2010, 1, 1));
    EXPECT_NE(d->ManifestationStatus().getDateDiagnosed(1), given.getDateDiagnosed(1));
    EXPECT_EQ(d->ManifestationTableDBID(), 77);
}

TEST_F(Symbols, diagnosisLookupsAndDeletion)
{
    TSymbol s;
    int index = -1;
    bool changed = false;
    // Key positions 7, 2 and 9 become diagnosis indexes 0, 1 and 2. The order is that of adding,
    // not of the key.
    for (int position : {7, 2, 9})
        s.addManifestation(position, 0, 0, 0, 0, index, changed, -1);
    // The answer is a diagnosis index, with -1 for none. Index 0 is a hit, so the result must not
    // be used as a plain true or false.
    EXPECT_EQ(s.hasManifestation(2), 1);
    EXPECT_EQ(s.hasManifestation(8), -1);
    EXPECT_EQ(s.getManifestation(3), nullptr);
    EXPECT_EQ(s.getManifestation(-1), nullptr);

    s.deleteManifestation(-1);
    s.deleteManifestation(3);
    EXPECT_EQ(s.numManifestations(), 3);
    // Removing index 1 moves later diagnoses down: key position 9 goes from index 2 to 1, so
    // indexes kept from before a deletion may be out of date. The calls with -1 and 3 above are
    // out of range and do nothing.
    s.deleteManifestation(1);
    EXPECT_EQ(s.numManifestations(), 2);
    EXPECT_EQ(s.hasManifestation(2), -1);
    EXPECT_EQ(s.hasManifestation(9), 1);
    s.clearManifestations();
    EXPECT_EQ(s.numManifestations(), 0);
}

TEST_F(Symbols, symbolDiagnosesAreKeptPerMark)
{
    TSymbol s;
    s.setSymbolDiagnoses(eCarrier, {5, 40, 50, true, false});
    EXPECT_EQ(s.getSymbolDiagnoses(eCarrier).DBRecID, 5);
    EXPECT_EQ(s.getSymbolDiagnoses(eCarrier).AgeOfOnset2, 50);
    EXPECT_TRUE(s.getSymbolDiagnoses(eCarrier).Confirmed1);
    // A mark without a record reads as one with id 0, not the -1 used for missing ids elsewhere.
    EXPECT_EQ(s.getSymbolDiagnoses(eCross).DBRecID, 0);
}

// The shared disease key holds "Breast cancer" at 0 and "Ovarian cancer" at 1.
class SymbolsKey : public Symbols
{
protected:
    SymbolsKey()
    {
        Manifestations().addManifestation(QStringLiteral("Breast cancer"), clRed, 1, 10, {});
        Manifestations().addManifestation(QStringLiteral("Ovarian cancer"), clBlue, 2, 11, {});
        // This third entry, at key position 2, is exactly 72 characters long, the length to which
        // names are compared.
        Manifestations().addManifestation(QString(72, QLatin1Char('x')), clBlue, 3, 12, {});
        bool changed = false;
        int index = -1;
        // Added in the opposite order to the key, so key position 2 is diagnosis 0 and key
        // position 0 is diagnosis 1. A lookup that mixed up the two kinds of index would give a
        // different number.
        fSymbol.addManifestation(2, 40, 0, 0, 0, index, changed, -1);
        fSymbol.addManifestation(0, 40, 0, 0, 0, index, changed, -1);
    }

    // Takes effect before the constructor body runs, so the entries added there start at position
    // 0 of an empty key.
    TFreshInstance<TManifestations> fKey;
    TSymbol fSymbol;
};

TEST_F(SymbolsKey, isAffectedByAnswersTheKeyPosition)
{
    // No lookup answers -5, so a call that failed to write the position would show. The position
    // is also written when the answer is false: 1 for a disease in the key that the symbol lacks,
    // and -1 for one not in the key.
    int position = -5;
    EXPECT_TRUE(fSymbol.isAffectedBy(QStringLiteral("Breast cancer"), position));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(fSymbol.isAffectedBy(QStringLiteral("Ovarian cancer"), position));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(fSymbol.isAffectedBy(QStringLiteral("Bowel cancer"), position));
    EXPECT_EQ(position, -1);
    EXPECT_EQ(Manifestations().numManifestations(), 3); // nothing added
}

TEST_F(SymbolsKey, isAffectedByComparesTheFirst72Characters)
{
    int position = -5;
    // The 80 characters are cut to 72 before comparing, and so match the third entry.
    EXPECT_TRUE(fSymbol.isAffectedBy(QString(80, QLatin1Char('x')), position));
    EXPECT_EQ(position, 2);
}

TEST_F(SymbolsKey, findManifestationTruncatedGivesTheDiagnosisIndex)
{
    // "Breast" matches the start of a name at key position 0, but the answer is 1, its place among
    // the symbol's diagnoses. Case matters, and a disease in the key that the symbol lacks gives
    // -1 just like an unknown one.
    EXPECT_EQ(fSymbol.findManifestationTruncated(QStringLiteral("Breast")), 1);
    EXPECT_EQ(fSymbol.findManifestationTruncated(QStringLiteral("Ovarian")), -1);
    EXPECT_EQ(fSymbol.findManifestationTruncated(QStringLiteral("breast")), -1);
    EXPECT_EQ(fSymbol.findManifestationTruncated(QStringLiteral("Lung")), -1);
}

TEST_F(Symbols, parentsHaveMarkersWhenEitherIsGiven)
{
    TSymbol dad;
    TSymbol mum;
    EXPECT_FALSE(TSymbol::parentsHaveMarkers(nullptr, nullptr));
    EXPECT_TRUE(TSymbol::parentsHaveMarkers(nullptr, &mum));
    EXPECT_TRUE(TSymbol::parentsHaveMarkers(&dad, nullptr));
    // The father has no markers and still made the answer true: what counts is that a parent is
    // given, not how many markers that parent has.
    EXPECT_EQ(dad.Markers().numMarkers(), 0);
}

} // namespace
