/*
 * Pins down how a set of three diagnosis entries, numbered 1 to 3, stores its values, answers
 * numbers outside that range, copies itself and turns itself into text. A shared filler writes
 * known values and a matching checker recomputes them, so the two have to change together. Tables
 * of cases drive the range answers and the two text forms. The last tests pass such a set into a
 * diagnosis object, which has to keep its own copy instead of sharing the caller's.
 */
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Entries 1..3 all set to distinct values, so a stray write to a neighbour
// shows.
void fillEntries(TManifestationStatuses &s)
{
    // Entry 2, for instance, gets age 42, status 2 and the date 1 January 2002. The date is
    // written through the pointer the getter returns, which works because a new object already
    // holds a date for each entry.
    for (int i = 1; i <= 3; ++i) {
        s.setAgeDiagnosed(i, 40 + i);
        s.setConfirmationSource(i, QStringLiteral("source %1").arg(i));
        s.setHospital(i, QStringLiteral("hospital %1").arg(i));
        s.setConfirmationStatus(i, i);
        s.getDateDiagnosed(i)->setAsDateTime(QDate(2000 + i, 1, 1));
    }
}

// Holds only for an object last filled by fillEntries, or for a copy of one. The EXPECT macros
// carry on after a mismatch, so one run shows how far a stray write reached. The comment text is
// outside this check, and tests that care about it compare it themselves.
void expectEntriesUntouched(const TManifestationStatuses &s)
{
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(s.getAgeDiagnosed(i), 40 + i);
        EXPECT_EQ(s.getConfirmationSource(i), QStringLiteral("source %1").arg(i));
        EXPECT_EQ(s.getHospital(i), QStringLiteral("hospital %1").arg(i));
        EXPECT_EQ(s.getConfirmationStatus(i), i);
        EXPECT_EQ(s.getDateDiagnosed(i)->toQDate(), QDate(2000 + i, 1, 1));
    }
}

struct OutOfRangeCase
{
    // Becomes part of the generated test's name, so it must be unique and made of letters, digits
    // and underscores.
    std::string name;
    int entry;
    // Runs the accessor on an entry outside 1..3 and checks its own answer.
    std::function<void(TManifestationStatuses &, int)> probe;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const OutOfRangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Crosses ten probes with three entry numbers, which gives 30 cases named like
// "ageReadsZeroEntry0".
std::vector<OutOfRangeCase> outOfRangeCases()
{
    using S = TManifestationStatuses;
    // The accessors answer a bad number in different ways: age and status read 0, the source reads
    // empty, the date reads null, and the hospital throws in both directions. Probes for ignored
    // writes hold no expectation of their own; they rely on the untouched check that follows in
    // the test body.
    const std::vector<std::pair<const char *, std::function<void(S &, int)>>> probes = {
        {"ageReadsZero", [](S &s, int i) { EXPECT_EQ(s.getAgeDiagnosed(i), 0); }},
        {"ageWriteIgnored", [](S &s, int i) { s.setAgeDiagnosed(i, 99); }},
        {"dateReadsNull", [](S &s, int i) { EXPECT_EQ(s.getDateDiagnosed(i), nullptr); }},
        {"dateWriteIgnored",
         [](S &s, int i) {
             // The setter takes ownership through the unique_ptr, even for an entry it does not
             // store. The year 1999 lies outside the filler's 2001 to 2003, so a date landing in a
             // real entry would be noticed.
             auto date = std::make_unique<TRezuzDate>();
             date->setAsDateTime(QDate(1999, 9, 9));
             s.setDateDiagnosed(i, std::move(date));
         }},
        {"sourceReadsEmpty",
         [](S &s, int i) { EXPECT_TRUE(s.getConfirmationSource(i).isEmpty()); }},
        {"sourceWriteIgnored",
         [](S &s, int i) { s.setConfirmationSource(i, QStringLiteral("stray")); }},
        {"hospitalReadThrows",
         [](S &s, int i) { EXPECT_THROW((void)s.getHospital(i), std::out_of_range); }},
        {"hospitalWriteThrows",
         [](S &s, int i) {
             EXPECT_THROW(s.setHospital(i, QStringLiteral("stray")), std::out_of_range);
         }},
        {"statusReadsZero", [](S &s, int i) { EXPECT_EQ(s.getConfirmationStatus(i), 0); }},
        {"statusWriteIgnored", [](S &s, int i) { s.setConfirmationStatus(i, 2); }},
    };
    std::vector<OutOfRangeCase> cases;
    // 0 and 4 sit just outside the two ends of the range, and -1 covers a negative number.
    for (const auto &probe : probes)
        for (const auto &[entry, entryName] :
             {std::pair{0, "Entry0"}, std::pair{4, "Entry4"}, std::pair{-1, "EntryMinus1"}})
            cases.push_back({std::string(probe.first) + entryName, entry, probe.second});
    return cases;
}

class ManifestationStatusesOutOfRange : public ::testing::TestWithParam<OutOfRangeCase>
{
};

} // namespace

TEST_P(ManifestationStatusesOutOfRange, answersItsOwnWayAndLeavesEntriesAlone)
{
    TManifestationStatuses statuses;
    // Filling has to come before the probe, since an ignored write can only be told from a stray
    // one when the neighbours hold known values.
    fillEntries(statuses);
    GetParam().probe(statuses, GetParam().entry);
    expectEntriesUntouched(statuses);
}

INSTANTIATE_TEST_SUITE_P(Accessors,
                         ManifestationStatusesOutOfRange,
                         ::testing::ValuesIn(outOfRangeCases()),
                         [](const auto &info) { return info.param.name; });

TEST(ManifestationStatuses, hospitalRangeErrorCanBeCaughtAndTheObjectStaysUsable)
{
    TManifestationStatuses statuses;
    // A plain try block shows that a caller can catch the error by its standard type and go on.
    // FAIL() leaves the test at once if nothing is thrown.
    try {
        statuses.setHospital(4, QStringLiteral("x"));
        FAIL() << "no range error";
    } catch (const std::out_of_range &) {
    }
    // Entry 3 is the last valid one, so this also checks the upper bound from the inside.
    statuses.setHospital(3, QStringLiteral("General"));
    EXPECT_EQ(statuses.getHospital(3), QStringLiteral("General"));
}

TEST(ManifestationStatuses, newObjectHasThreeEmptyDatesAndNoEntries)
{
    TManifestationStatuses statuses;
    for (int i = 1; i <= 3; ++i) {
        // ASSERT is needed here because the next line dereferences the pointer. An unset date is
        // an object whose isNull() is true, whereas a null pointer is the answer for an entry out
        // of range.
        ASSERT_NE(statuses.getDateDiagnosed(i), nullptr);
        EXPECT_TRUE(statuses.getDateDiagnosed(i)->isNull());
        EXPECT_EQ(statuses.getAgeDiagnosed(i), 0);
        EXPECT_EQ(statuses.getConfirmationStatus(i), 0);
        EXPECT_TRUE(statuses.getHospital(i).isEmpty());
    }
    // Were the entries to share one date object, setting one diagnosis date would change another.
    EXPECT_NE(statuses.getDateDiagnosed(1), statuses.getDateDiagnosed(2));
    EXPECT_TRUE(statuses.Comment().isEmpty());
}

TEST(ManifestationStatuses, dateSetterPutsTheGivenObjectInPlace)
{
    TManifestationStatuses statuses;
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(QDate(2010, 5, 6));
    // The raw pointer is taken before the move, because the unique_ptr is null afterwards.
    // Comparing addresses shows that the given object itself was put in place, not a copy of its
    // value.
    TRezuzDate *given = date.get();
    statuses.setDateDiagnosed(2, std::move(date));
    EXPECT_EQ(statuses.getDateDiagnosed(2), given);
    EXPECT_TRUE(statuses.getDateDiagnosed(1)->isNull());
}

namespace {

// One set of entries with both of its texts: the short form with marks and the form in words.
struct StatusStrCase
{
    const char *name;
    std::function<void(TManifestationStatuses &)> setup;
    const char *expected;
    const char *inWords; // what the diagnosis list shows
};

void PrintTo(const StatusStrCase &c, std::ostream *os)
{
    *os << c.name;
}

// A later entry writes " & " and then the blank every age gets, hence two
// blanks before it.
const StatusStrCase kStatusStrCases[] = {
    {"nothingRecordedReadsNotConfirmed",
     [](TManifestationStatuses &) {},
     " [n]",
     "not confirmed"},
    {"confirmedDatedFirstEntry",
     [](TManifestationStatuses &s) {
         // Traced: the age gives "@ 41", status 2 gives " [c]", and the date adds " (01/02/2003)",
         // which is 1 February with the day first.
         s.setAgeDiagnosed(1, 41);
         s.setConfirmationStatus(1, 2);
         s.getDateDiagnosed(1)->setAsDateTime(QDate(2003, 2, 1));
     },
     "@ 41 [c] (01/02/2003)",
     "age 41, confirmed, diagnosed 01/02/2003"},
    {"statusOtherThanTwoIsNotConfirmed",
     [](TManifestationStatuses &s) {
         s.setAgeDiagnosed(1, 41);
         s.setConfirmationStatus(1, 1);
     },
     "@ 41 [n]",
     "age 41, not confirmed"},
    {"unconfirmedSecondEntryHasNoMark",
     [](TManifestationStatuses &s) {
         // The two forms differ here: the short one leaves out the mark for an unconfirmed second
         // entry, while the words still say "not confirmed".
         s.setAgeDiagnosed(1, 41);
         s.setAgeDiagnosed(2, 52);
     },
     "@ 41 [n] &  52",
     "age 41, not confirmed; age 52, not confirmed"},
    {"threeEntriesConfirmedAndDated",
     [](TManifestationStatuses &s) {
         for (int i = 1; i <= 3; ++i) {
             s.setAgeDiagnosed(i, 40 + i);
             s.setConfirmationStatus(i, 2);
         }
         // Only the third entry has a date, so only its part ends in brackets.
         s.getDateDiagnosed(3)->setAsDateTime(QDate(2020, 12, 31));
     },
     "@ 41 [c] &  42 [c] &  43 [c] (31/12/2020)",
     "age 41, confirmed; age 42, confirmed; age 43, confirmed, diagnosed 31/12/2020"},
    {"secondEntryWithoutFirst",
     [](TManifestationStatuses &s) {
         // The first entry is written even when it is empty, as " [n]"; entry 2 then follows with
         // its separator and age.
         s.setAgeDiagnosed(2, 52);
         s.setConfirmationStatus(2, 2);
     },
     " [n] &  52 [c]",
     "not confirmed; age 52, confirmed"},
    {"ageRangeWrittenAsText",
     [](TManifestationStatuses &s) { s.setAgeDiagnosed(1, textToAgeCode(QStringLiteral("40s"))); },
     "@ 40s [n]",
     "age 40s, not confirmed"},
    {"negativeAgeCodeCountsAsNone",
     [](TManifestationStatuses &s) { s.setAgeDiagnosed(1, -2); },
     " [n]",
     "not confirmed"},
};

class ManifestationStatusText : public ::testing::TestWithParam<StatusStrCase>
{
};

} // namespace

TEST_P(ManifestationStatusText, buildsEntryByEntry)
{
    // The expected texts hold dates as day, month and year with slashes, so the format is fixed
    // before any text is built.
    TDateFormatGuard format(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    TManifestationStatuses statuses;
    GetParam().setup(statuses);
    EXPECT_EQ(statuses.StatusStr(), QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(statuses.statusInWords(), QString::fromUtf8(GetParam().inWords));
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ManifestationStatusText,
                         ::testing::ValuesIn(kStatusStrCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ManifestationStatuses, assignCopiesEveryEntryAndTheDatesContents)
{
    TManifestationStatuses source;
    fillEntries(source);
    // A date given as text with a question mark puts more than a plain day into the source, so the
    // certainty compared below has something to carry over.
    source.getDateDiagnosed(2)->setAsString(QStringLiteral("1980?"));
    source.setComment(QStringLiteral("bilateral"));

    TManifestationStatuses copy;
    copy.Assign(source);

    EXPECT_EQ(copy.Comment(), QStringLiteral("bilateral"));
    EXPECT_EQ(copy.StatusStr(), source.StatusStr());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(copy.getAgeDiagnosed(i), source.getAgeDiagnosed(i));
        EXPECT_EQ(copy.getConfirmationSource(i), source.getConfirmationSource(i));
        EXPECT_EQ(copy.getHospital(i), source.getHospital(i));
        EXPECT_EQ(copy.getConfirmationStatus(i), source.getConfirmationStatus(i));
        // The addresses must differ while the contents agree: Assign copies into the target's own
        // date objects.
        EXPECT_NE(copy.getDateDiagnosed(i), source.getDateDiagnosed(i));
        EXPECT_EQ(copy.getDateDiagnosed(i)->AsDateTime(), source.getDateDiagnosed(i)->AsDateTime());
    }
    EXPECT_EQ(copy.getDateDiagnosed(2)->certainty(), source.getDateDiagnosed(2)->certainty());

    // Changing the source after the copy proves the separation; the copy keeps the filler's 1
    // January 2001.
    source.getDateDiagnosed(1)->setAsDateTime(QDate(1950, 1, 1));
    EXPECT_EQ(copy.getDateDiagnosed(1)->toQDate(), QDate(2001, 1, 1));
}

TEST(ManifestationStatuses, assignFromItselfKeepsEverything)
{
    TManifestationStatuses statuses;
    fillEntries(statuses);
    // A copy that cleared its target before reading the source would lose the entries here.
    statuses.Assign(statuses);
    expectEntriesUntouched(statuses);
}

TEST(IndManifestation, firstConstructorSetsTwoEntriesAndKeepsNoUncertainty)
{
    // The record id comes first and the ID second, followed by two ages and then their two
    // statuses. Although au10Yrs is passed, the first age reads back as exactly 41.
    const TIndManifestation diagnosis(17, 3, 41, 52, 2, 1, au10Yrs);
    EXPECT_EQ(diagnosis.ID(), 3);
    EXPECT_EQ(diagnosis.IndManifestationDBID(), 17);
    EXPECT_EQ(diagnosis.ManifestationTableDBID(), 0);
    const TManifestationStatuses &s = diagnosis.ManifestationStatus();
    EXPECT_EQ(s.getAgeDiagnosed(1), 41);
    EXPECT_EQ(s.getAgeDiagnosed(2), 52);
    EXPECT_EQ(s.getAgeDiagnosed(3), 0);
    EXPECT_EQ(s.getConfirmationStatus(1), 2);
    EXPECT_EQ(s.getConfirmationStatus(2), 1);
    EXPECT_EQ(s.StatusStr(), QStringLiteral("@ 41 [c] &  52"));
}

TEST(IndManifestation, copiedStatusesStayIndependentOfTheCallers)
{
    TManifestationStatuses callers;
    fillEntries(callers);
    callers.setComment(QStringLiteral("first"));

    TIndManifestation diagnosis(-1, 0, callers);
    // Age, hospital, comment and date are each changed in the caller's object after construction;
    // a shared date pointer would let the last change through.
    callers.setAgeDiagnosed(1, 70);
    callers.setHospital(1, QStringLiteral("changed"));
    callers.setComment(QStringLiteral("changed"));
    callers.getDateDiagnosed(1)->setAsDateTime(QDate(1960, 6, 6));

    expectEntriesUntouched(diagnosis.ManifestationStatus());
    EXPECT_EQ(diagnosis.ManifestationStatus().Comment(), QStringLiteral("first"));
    EXPECT_EQ(diagnosis.IndManifestationDBID(), -1);

    // and the other way: the diagnosis's changes do not reach the caller
    diagnosis.ManifestationStatus().setConfirmationSource(2, QStringLiteral("letter"));
    EXPECT_EQ(callers.getConfirmationSource(2), QStringLiteral("source 2"));
}
