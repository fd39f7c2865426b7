#pragma once

// A small Rezuz clinic database made by the tests: its tables and columns as the Rezuz source
// reads them (dates as dates: ISO text on SQLite, DATE on MariaDB; yes/no columns as integers)
// and family 52, a couple with two children, their diagnoses under the clinic's statuses and a
// test result. On SQLite the pair of files "smsData.mdb" and "smsRef.mdb"; on MariaDB one
// database holds both.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rezuzfixture {

struct TShape
{
    /** DISEASE_STATUS has the column of the marks the statuses draw. */
    bool pedigreeSymbol = true;
    /** PATIENT has PREVIOUS_FIRSTNAME. */
    bool previousFirstName = true;
};

/** Runs the statements in order; false with the failing statement and its error. */
bool run(const QSqlDatabase &db, const QStringList &statements, QString *error);

/** Makes the data tables in `data` and the reference tables in `reference` (may be the same). */
bool makeTables(const QSqlDatabase &data,
                const QSqlDatabase &reference,
                const TShape &shape,
                QString *error);
/** Fills family 52, PARAMETER and the reference rows. */
bool fillFamily(const QSqlDatabase &data,
                const QSqlDatabase &reference,
                const TShape &shape,
                QString *error);

/**
 * Makes "smsData.mdb" and "smsRef.mdb" in the folder with the tables and family 52; the data
 * file's full name, empty (with the error) on a failure.
 */
QString makeSQLitePair(const QString &folder, const TShape &shape, QString *error);

/** The connection string that names the data file as the connections file keeps it. */
QString jetConnection(const QString &file);

} // namespace rezuzfixture
