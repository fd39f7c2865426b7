#pragma once

// A seeded pedigree database of many small families for the find dialog's benchmark and for
// trying the dialog by hand: about ten individuals a family over three generations, with names,
// birth dates, health numbers, identifiers, diagnoses, test results, locks, check-outs and
// groups. The same
// seed and size give the same rows on every engine; the rows go in within one transaction,
// many to a statement.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace findbench {

/** Raised whenever the rows a plan gives change, so that databases kept of older ones go unused. */
inline constexpr int kRowsVersion = 2;

/** What to generate. */
struct TFamiliesPlan
{
    int families = 100000;
    std::uint32_t seed = 20261213u;
};

/** What was written. */
struct TFamiliesWritten
{
    int families = 0;
    int individuals = 0;
    int diagnoses = 0;
    int testResults = 0;
};

/** The user the benchmark searches as: an editor in the groups 0 and 1, no administrator. */
inline constexpr const char *kSearchingUser = "clin01";
inline constexpr std::uint32_t kSearchingUserGroups = 0x3;

/** The diseases of the generated diagnoses, ids 1 upwards; the name of one (by its id). */
QString diseaseName(int id);
/** How many diseases there are. */
int diseaseCount();
/** The tests of the generated results, ids 1 upwards: their names. */
QStringList testNames();
/**
 * The first three letters of the surnames of a typical frequency: about as many families bear
 * them as any three letters on average.
 */
QString typicalSurnamePrefix();

/**
 * Writes the users, groups, diseases and the families of the plan into a pedigree database
 * whose tables exist and hold no families yet; false with the reason in `error`, nothing
 * written then.
 */
bool writeFamilies(QSqlDatabase &db,
                   const TFamiliesPlan &plan,
                   TFamiliesWritten *written = nullptr,
                   QString *error = nullptr);

} // namespace findbench
