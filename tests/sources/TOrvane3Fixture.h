#pragma once

// A small version-3 database of the earlier program, made by the tests: its tables and the
// columns the source reads (dates as the program's "YYYYMMDD" texts), and two families. Family
// "V3-1" (PedID 1, the first row) is a couple with a daughter, her partner without children and
// a son; family "V3-2" (PedID 2) is a lone woman. Five user-defined fields, of every format.

#include "TRezuzFixture.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orvane3fixture {

/** Makes the tables in `db`. */
bool makeTables(const QSqlDatabase &db, QString *error);
/** Fills both families, the diseases and the user fields. */
bool fillClinic(const QSqlDatabase &db, QString *error);
/** Makes the SQLite file with the tables and both families; false with the error. */
bool makeSQLiteFile(const QString &file, QString *error);
/** Runs the statements in order; false with the failing statement and its error. */
using rezuzfixture::run;

/** The connection string that names the file as the connections file keeps it. */
QString jetConnection(const QString &file);

} // namespace orvane3fixture
