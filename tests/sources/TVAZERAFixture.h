#pragma once

// A small VAZERA clinic database made by the tests: the tables and the patient view the VAZERA
// source reads (dates as dates: ISO text on SQLite, DATE on MariaDB), with these patients:
//
// - 1001 (file number "F-77"): Jane Ann Smith, born Brown, sex "f", her own diagnoses, a
//   history and a family of twelve relatives on both sides, one of each kind of row the source
//   must read: a mother with a month-and-year birth date and a confirmed ovarian cancer, a
//   father with dates of birth and death, grandparents, a sister, a daughter, a paternal
//   half-sibling, a maternal aunt, an unlinked code 16, an unknown code 22 and two relatives
//   whose ages are no whole numbers.
// - 1002 and 1003 (both file number "F-88"): a man and a patient of unknown sex, each with a
//   mother of his own.
// - 1004 (no file number): a man whose height and weight are kept in feet and stones.
//
// On SQLite one file "vazera.mdb".

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vazerafixture {

/** Runs the statements in order; false with the failing statement and its error. */
bool run(const QSqlDatabase &db, const QStringList &statements, QString *error);

/** Makes the tables and the patient view. */
bool makeTables(const QSqlDatabase &db, QString *error);
/** Fills the patients above and the lists. */
bool fillPatients(const QSqlDatabase &db, QString *error);
/**
 * Adds patient `id` (file number "BIG") with `relatives` relatives of codes 2 to 13 on both
 * sides and `diagnoses` diagnoses among them, seeded: the same figures give the same rows.
 */
bool addLargePatient(const QSqlDatabase &db, const QString &id, int relatives, int diagnoses,
                     QString *error);

/** Makes "vazera.mdb" in the folder with the tables and patients; its name, empty on failure. */
QString makeSQLiteDatabase(const QString &folder, QString *error);

/** The connection string that names the file as the connections file keeps it. */
QString jetConnection(const QString &file);

} // namespace vazerafixture
