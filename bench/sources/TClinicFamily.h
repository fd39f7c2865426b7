#pragma once

// The generated family the benchmarks of the sources read from outside: the seeded pedigree of
// the tests' generator (parents, spouses who marry in) with what a clinic records of each
// individual: names, a date of birth, diagnoses (two on average) with the age at each; and the
// rows of a clinic's tables written with it.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <vector>

namespace sourcesbench {

/** A diagnosis: the disease (an index into diseaseName) and the age it was made at. */
struct TClinicDiagnosis
{
    int disease = 0;
    int age = 0;
};

/** One individual; parents and spouses are indexes into the family, -1 for none. */
struct TClinicPerson
{
    int father = -1;
    int mother = -1;
    bool male = false;
    QString firstName;
    QString lastName;
    QDate born;
    std::vector<TClinicDiagnosis> diagnoses;
    /** The partners of the individual's partnerships, in the order they were made. */
    std::vector<int> spouses;
};

/** The number of diseases the diagnoses name. */
constexpr int kClinicDiseases = 12;
/** The name of a disease of the diagnoses. */
QString diseaseName(int disease);

/**
 * A family of about `persons` individuals over eight generations from twelve founder couples,
 * parents before their children; the same seed gives the same family.
 */
std::vector<TClinicPerson> generatedClinicFamily(int persons, std::uint32_t seed);

/**
 * Runs the prepared statement, its values bound by position, once for each list of values;
 * false with the statement and its error.
 */
bool insertRows(const QSqlDatabase &db,
                const QString &sql,
                const std::vector<QVariantList> &rows,
                QString *error);

} // namespace sourcesbench
