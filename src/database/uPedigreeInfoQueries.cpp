/*
 * Reads what is stored beside a family: its update history, its risk results and whether it has
 * snapshots. Each reader runs one parameterised, forward-only statement on the caller's connection
 * and turns the rows into plain structs. Stored results come by one of two routes: a plain select
 * whose risk and time are worked out here, or a statement that has the server compute them. The
 * dialect picks the route, and both must scale and date the stored numbers alike. The content text
 * is later split for display without another query.
 */
#include "database/uPedigreeInfoQueries.h"

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uDelimitedText.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

namespace {

// Divides a result's content into the calculation type before it and the result lines after it.
// The Access and SQL Server statements spell the same mark out, so they have to change together
// with it.
const QString kResultsMark = QStringLiteral("--");
constexpr QChar kLineQuote = QChar(0x00AC);

// Stored risks count hundred-thousandths: 1250 becomes 0.0125. The computing statements divide by
// the same number.
double riskOf(const QVariant &storedRisk)
{
    return storedRisk.toDouble() / 100000.0;
}

// readStoredResults takes x0, x1 and pY by position, so their order here is fixed. Sorting by day,
// then part of the day, gives oldest first, with ObjectID settling ties.
QString plainStoredResultsStatement()
{
    return QStringLiteral("SELECT x0, x1, pY, content FROM PedigreeObjects "
                          "WHERE (objectType = 4) AND (PedigreeID = :PedID) "
                          "ORDER BY x1, pY, ObjectID;");
}

} // namespace

QString pedigreeUpdatesStatement()
{
    // Updates by an id without a user row (the batch user) are listed under that id.
    return QStringLiteral(
        "SELECT PedigreeUpdates.UpdateUserName, Users.Name, PedigreeUpdates.PedigreeUpdateDate "
        "FROM PedigreeUpdates LEFT JOIN Users ON Users.UserID = PedigreeUpdates.UpdateUserName "
        "WHERE PedigreeUpdates.PedigreeID = :param0 "
        "ORDER BY PedigreeUpdates.PedigreeUpdateDate DESC;");
}

QString storedResultsStatement(eDBTypes kind, bool plainSelect)
{
    // With plainSelect set, kind plays no part.
    return plainSelect ? plainStoredResultsStatement()
                       : TSqlDialect::ofKind(kind).computedStoredResultsStatement();
}

QString accessStoredResultsStatement()
{
    // The type ends before the "--"; rows without one (the marker box) are not results.
    return QStringList{
        QStringLiteral("SELECT [x0]/100000 AS CalculatedRisk, "),
        QStringLiteral(" CDate([PedigreeObjects].[x1]+[PedigreeObjects].[pY]/10000000) AS "
                       "CalcDate, "),
        QStringLiteral(" Left(PedigreeObjects!content,InStr(1,PedigreeObjects!content,\"--\",0)-1)"
                       " AS CalculationType,"),
        QStringLiteral("content"),
        QStringLiteral("FROM PedigreeObjects"),
        QStringLiteral("WHERE (PedigreeObjects.objectType=4) AND "),
        QStringLiteral("               (InStr(1,PedigreeObjects!content,\"--\",0)>0) AND "),
        QStringLiteral("               (PedigreeObjects.PedigreeID=:PedID);")}
        .join(QLatin1Char('\n'));
}

QString sqlServerStoredResultsStatement()
{
    // As Access's. SQL Server divides whole numbers as whole numbers, and its day 0 is
    // 1 January 1900, two days after the writer's.
    return QStringList{
        QStringLiteral("SELECT [x0]/100000.0 AS CalculatedRisk, "),
        QStringLiteral("CAST([PedigreeObjects].[x1]-2+[PedigreeObjects].[pY]/10000000.0 AS "
                       "DATETIME) AS CalcDate, "),
        QStringLiteral("CAST(SUBSTRING(PedigreeObjects.content, 1, "
                       "CHARINDEX('--', PedigreeObjects.content)-1) AS nvarchar(50)) AS "
                       "CalculationType, "),
        QStringLiteral("content "),
        QStringLiteral("FROM PedigreeObjects "),
        QStringLiteral("WHERE (PedigreeObjects.objectType=4) AND "),
        QStringLiteral("(CHARINDEX('--', PedigreeObjects.content) > 0) AND "),
        QStringLiteral("(PedigreeObjects.PedigreeID=:PedID);")}
        .join(QLatin1Char('\n'));
}

bool pedigreeHasSnapshots(TDataConnection &connection, int pedigreeID)
{
    // The key alone: the pictures stay on the server.
    TStatementResult result = connection.run(
        QStringLiteral(
            "SELECT pedigreeSnapshotID FROM pedigreeSnapshots WHERE pedigreeID = :param0"),
        {pedigreeID},
        eStatementUse::suForwardOnly);
    // A failed statement stops the test before its query is touched, so failure and no rows both
    // give false.
    return result && result.query.next();
}

std::optional<std::vector<TPedigreeUpdateRow>> readPedigreeUpdates(TDataConnection &connection,
                                                                   int pedigreeID)
{
    TStatementResult result =
        connection.run(pedigreeUpdatesStatement(), {pedigreeID}, eStatementUse::suForwardOnly);
    // Failure gives no list at all, while a family without updates gives an empty one; callers can
    // tell the two apart.
    if (!result)
        return std::nullopt;
    std::vector<TPedigreeUpdateRow> rows;
    while (result.query.next()) {
        TPedigreeUpdateRow row;
        const QString name = result.query.value(1).toString();
        // The left join leaves the name null for an id without a user row, and null reads as an
        // empty string, so the id is shown instead.
        row.updatedBy = name.isEmpty() ? result.query.value(0).toString() : name;
        const QDateTime stamped = lockTimeFromField(result.query.value(2));
        // An unreadable time leaves the field invalid, but the update is still listed.
        if (stamped.isValid())
            row.updated = stamped.toLocalTime();
        rows.push_back(row);
    }
    return rows;
}

std::optional<std::vector<TStoredResultRow>> readStoredResults(TDataConnection &connection,
                                                               int pedigreeID)
{
    // A connection without a dialect is treated as Access.
    const TSqlDialect &dialect =
        connection.dialect() ? *connection.dialect() : TSqlDialect::ofKind(dbtMSAccess);
    // The engines this program runs read the plain columns; SQL Server computes its own.
    const bool plain = !dialect.computesStoredResults();
    TStatementResult result = connection.run(plain ? plainStoredResultsStatement()
                                                   : dialect.computedStoredResultsStatement(),
                                             {pedigreeID},
                                             eStatementUse::suForwardOnly);
    if (!result)
        return std::nullopt;
    std::vector<TStoredResultRow> rows;
    while (result.query.next()) {
        const QSqlRecord record = result.query.record();
        TStoredResultRow row;
        row.content = record.value(QStringLiteral("content")).toString();
        const qsizetype mark = row.content.indexOf(kResultsMark);
        // The plain select also returns rows without the mark; they are dropped here, before a
        // type is cut from them.
        if (mark < 0)
            continue;
        row.calculationType = row.content.left(mark);
        if (plain) {
            row.risk = riskOf(record.value(0));
            row.calculated =
                storedResultTime(record.value(1).toLongLong(), record.value(2).toLongLong());
        } else {
            row.risk = record.value(QStringLiteral("CalculatedRisk")).toDouble();
            row.calculated = record.value(QStringLiteral("CalcDate")).toDateTime();
        }
        rows.push_back(row);
    }
    return rows;
}

QDateTime storedResultTime(qint64 days, qint64 dayPart)
{
    const QDate date = QDate(1899, 12, 30).addDays(days);
    // Multiplying first keeps the fraction in whole-number arithmetic: 5000000 gives 43200000 ms,
    // which is noon. The product outgrows 32 bits, hence qint64; dayPart must stay from 0 to
    // 9999999 for the result to be a time within the day.
    const qint64 msecs = dayPart * 86400000 / 10000000;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QStringList storedResultLines(const QString &content)
{
    const qsizetype quote = content.indexOf(kLineQuote);
    if (quote < 0)
        return delimitedItems(content, QLatin1Char(','), kLineQuote);
    // The lines start after the type's "--"; a first line that needed no quotes starts there too.
    const qsizetype mark = content.indexOf(kResultsMark);
    // For "AB--x,¬y¬" the mark is at 2 and the first quote at 6, so reading starts at 4 and keeps
    // the unquoted x. A mark found only after the first quote belongs to the quoted text, so
    // reading starts at the quote.
    const qsizetype start = mark >= 0 && mark < quote ? mark + kResultsMark.size() : quote;
    return delimitedItems(content.mid(start), QLatin1Char(','), kLineQuote);
}
