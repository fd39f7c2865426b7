#pragma once

#include "foundation/uEnumerations.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TDataConnection;

// What the pedigree information form reads of one stored family: whether it has snapshots, who
// updated it and when, and the risk results stored with it.

/** One row of a family's update history. */
struct TPedigreeUpdateRow
{
    /** The user's name; the stored user id when no user row has it (the batch user). */
    QString updatedBy;
    /** When, in local time; invalid when the stored text cannot be read. */
    QDateTime updated;
};

/** One risk result stored with a family (a drawn object of kind 4 holding "--"). */
struct TStoredResultRow
{
    double risk = 0;
    /** When it was stored, in local time, as the writer of results puts it. */
    QDateTime calculated;
    /** The text of the content before its first "--". */
    QString calculationType;
    QString content;
};

/** The update history's statement: every update of the family (":param0"), newest first. */
QString pedigreeUpdatesStatement();
/**
 * The stored results' statement for a database of that kind (":PedID" the family's id): SQL
 * Server's and Access's forms compute risk, date and type; the engines the program runs itself
 * (SQLite, MariaDB) get one plain select of x0, x1, pY and content, computed in code.
 */
QString storedResultsStatement(eDBTypes kind, bool plainSelect);
/** The stored results' statement that computes risk, date and type, as Access runs it. */
QString accessStoredResultsStatement();
/** The same for SQL Server. */
QString sqlServerStoredResultsStatement();

/** Whether the family has a snapshot; false after a failure, which is kept on the connection. */
bool pedigreeHasSnapshots(TDataConnection &connection, int pedigreeID);
/** The family's updates; nothing after a failure, which is kept on the connection. */
std::optional<std::vector<TPedigreeUpdateRow>> readPedigreeUpdates(TDataConnection &connection,
                                                                   int pedigreeID);
/**
 * The family's stored results, kind-4 rows without "--" (the marker box) left out; nothing after
 * a failure, which is kept on the connection.
 */
std::optional<std::vector<TStoredResultRow>> readStoredResults(TDataConnection &connection,
                                                               int pedigreeID);

/** The local date-time the writer of results means by whole days since 30 December 1899 and
 * ten-millionths of the day. */
QDateTime storedResultTime(qint64 days, qint64 dayPart);
/**
 * The lines of a stored result as the text window shows them: the content from its first "¬"
 * read as items delimited by "," and quoted by "¬"; a content without "¬" as one line.
 */
QStringList storedResultLines(const QString &content);
