/*
 * Fills a test database with three small families and offers a set of ready-made searches to run
 * over them. The rows are chosen so that neighbouring values fall on different sides of a search's
 * limits. Insert the families first: the diagnosis search names an id that exists only once they
 * are stored.
 */
#pragma once

// Three families beside the fixture's, under the numbers "FQ1", "fq2" and "FQ3" (no groups,
// group 1, group 2), whose individuals the find searches tell apart by name, birth date,
// health number, identifier and diagnosis ("Qz syndrome", id 9201).

#include "TFixtureFamilies.h"
#include "dataentry/uFindPedigreeSearch.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace findfixtures {

// Returns false at the first insert that fails and skips the rest; nothing here undoes the rows
// already written. The fixed ids must be free in the database, so call it once per database.
inline bool insertFindFamilies(QSqlDatabase &db, QString *error)
{
    using fixtures::insertRow;
    // The groups are a variant so that a family can store NULL instead of a number. Otherwise the
    // value is a bit mask: 2 is bit 1 for group 1, 4 is bit 2 for group 2.
    const auto family = [&](int id, const char *number, const QVariant &groups) {
        return insertRow(db,
                         "Pedigrees",
                         {{"PedigreeID", id},
                          {"UserPedigreeID", QString::fromLatin1(number)},
                          {"PedigreeName", QStringLiteral("Family ") + QLatin1String(number)},
                          {"GroupMembership", groups},
                          {"PedigreeSize", 3},
                          {"Author", QStringLiteral("tester")},
                          {"IsInUse", 0},
                          {"CheckedOut", 0}},
                         error);
    };
    // One number feeds three columns: "1" gives IDNum 1, health number HN1 and identifier UQ-1.
    // Birth dates are text, year first, so 19800115 is 15 January 1980.
    const auto person = [&](int id,
                            int pedigree,
                            const char *number,
                            const char *surname,
                            const char *forename,
                            const char *born) {
        return insertRow(db,
                         "Individuals",
                         {{"InternalIndividualID", id},
                          {"PedigreeID", pedigree},
                          {"IDNum", QString::fromLatin1(number)},
                          {"Surname", QString::fromLatin1(surname)},
                          {"Forenames", QString::fromLatin1(forename)},
                          {"BirthDate", QString::fromLatin1(born)},
                          {"HealthNumber", QStringLiteral("HN") + QLatin1String(number)},
                          {"UserIndividualID", QStringLiteral("UQ-") + QLatin1String(number)}},
                         error);
    };
    // Parents come before the rows that name their ids. Bert and Dan were born exactly 31 days
    // after and before Anna, Carl 32 days after, so a 31-day window around her date separates
    // them. Surnames starting with Qz vary in case, and only families FQ1 and FQ3 have the
    // diagnosis.
    return family(9001, "FQ1", QVariant()) && family(9002, "fq2", 2) && family(9003, "FQ3", 4)
           && person(9101, 9001, "1", "Qzabc", "Anna", "19800115")
           && person(9102, 9002, "2", "QZABD", "Bert", "19800215")
           && person(9103, 9003, "3", "qzx", "Carl", "19800216")
           && person(9104, 9002, "4", "Other", "Dan", "19791215")
           && insertRow(db,
                        "Manifestations",
                        {{"ManifestationID", 9201}, {"Name", QStringLiteral("Qz syndrome")}},
                        error)
           && insertRow(db,
                        "IndividualManifestations",
                        {{"IndividualManiestationsfID", 9301},
                         {"InternalIndividualID", 9101},
                         {"ManifestationID", 9201}},
                        error)
           && insertRow(db,
                        "IndividualManifestations",
                        {{"IndividualManiestationsfID", 9302},
                         {"InternalIndividualID", 9103},
                         {"ManifestationID", 9201}},
                        error);
}

/** Each kind of search by a beginning, a window or a diagnosis, as the criteria it fills. */
inline std::vector<std::function<void(TFindCriteria &)>> indexedSearches()
{
    // Each function sets only its own fields, so pass it fresh criteria; values left from another
    // search would remain.
    return {
        [](TFindCriteria &c) { c.surname = QStringLiteral("Qz"); },
        [](TFindCriteria &c) { c.forename = QStringLiteral("An"); },
        [](TFindCriteria &c) { c.healthNumber = QStringLiteral("HN1"); },
        [](TFindCriteria &c) { c.userIdentifier = QStringLiteral("UQ"); },
        [](TFindCriteria &c) { c.birthDate = QDate(1980, 1, 1); },
        [](TFindCriteria &c) {
            c.diagnosisText = QStringLiteral("Qz syndrome");
            // Must equal the ManifestationID inserted above, as the text and the id describe the
            // same diagnosis.
            c.diagnosisID = 9201;
        },
        [](TFindCriteria &c) {
            c.pedigreeNumber = QStringLiteral("FQ");
            // Nobody was born on this day. The nearest are Anna, 14 days later, and Dan, 17 days
            // earlier, so only a search with a tolerance finds them.
            c.birthDate = QDate(1980, 1, 1);
        },
        [](TFindCriteria &c) { c.pedigreeNumber = QStringLiteral("FQ"); },
    };
}

} // namespace findfixtures
