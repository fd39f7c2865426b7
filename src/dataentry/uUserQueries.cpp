/*
 * Carries a saved query between a database row, a TUserQuery and the layout of the wizard's
 * report. Of the column layout only the widths are stored, as one text; the start positions are
 * computed again when a row is read. The writers and the reader pass their values by position, so
 * each value list must keep the order of the parameters in its statement.
 */
#include "dataentry/uUserQueries.h"

#include "database/uPedigreeDataModule.h"
#include "dataentry/uWizardReport.h"

#include <QSqlRecord>

#include <algorithm>

namespace {

// A width the report cannot read is drawn as wide as a column without a width.
constexpr int kFallbackWidth = 95;
// The report leaves this much room between one column and the next.
constexpr int kColumnGap = 5;

// Both report flags are written through here, and list turns them back into bool with asBool.
int flagValue(bool on)
{
    return on ? -1 : 0;
}

} // namespace

QString TUserQuery::colLengthString() const
{
    QString text;
    // NumCols and ColLengths can be set separately, so the smaller count bounds the loop. Widths
    // 110, 100 and 40 with NumCols 2 give "110;100;".
    const int count = std::min<int>(NumCols, ColLengths.size());
    for (int i = 0; i < count; ++i)
        text += QString::number(ColLengths[i]) + QLatin1Char(';');
    return text;
}

bool TUserQuery::colLengthsFromString(const QString &text)
{
    // Each width ends with ";": a last part without one was never a whole width, and is dropped.
    QStringList parts = text.split(QLatin1Char(';'));
    // split returns at least one part even for an empty text, so there is always one to remove. An
    // empty text thus gives no columns and still answers true.
    parts.removeLast();
    NumCols = int(parts.size());
    ColLengths.clear();
    ColStartPositions.clear();
    bool allRead = true;
    int position = 0;
    for (const QString &part : parts) {
        bool ok = false;
        int width = part.trimmed().toInt(&ok);
        if (!ok) {
            width = kFallbackWidth;
            allRead = false;
        }
        ColLengths << width;
        ColStartPositions << position;
        // An unreadable width moves the position on by its fallback, so later columns keep their
        // places. "110;100;40;" gives the starts 0, 115 and 220.
        position += width + kColumnGap;
    }
    return allRead;
}

TReportLayout TUserQuery::layout() const
{
    TReportLayout layout;
    // Despite its name, PortraitMode 1 means landscape: TWizardReport::setUpPage turns the page on
    // that value.
    layout.PortraitMode = QueryOrientation ? 1 : 0;
    layout.showingSQL = ShowSQL ? 1 : 0;
    layout.numCols = NumCols;
    // mid stops at the end of a shorter list, so a NumCols that is too large reads nothing out of
    // range.
    layout.colLengths = ColLengths.mid(0, NumCols);
    layout.tabPositions = ColStartPositions.mid(0, NumCols);
    return layout;
}

TUserQuery TUserQuery::fromWizard(const QString &queryText, const TReportLayout &layout)
{
    // ID, name, Description and owner keep their defaults; the caller has to fill them before
    // insert.
    TUserQuery query;
    QStringList lines = queryText.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Runs after the carriage returns are cut, so a blank line ending in CR LF is dropped too.
    // Lines holding only spaces stay.
    lines.removeAll(QString());
    query.QueryText = lines.join(QLatin1Char('\n'));
    query.QueryOrientation = layout.PortraitMode == 1;
    query.ShowSQL = layout.showingSQL == 1;
    query.NumCols = layout.numCols;
    query.ColLengths = layout.colLengths;
    query.ColStartPositions = layout.tabPositions;
    return query;
}

namespace userQueries {

// The parameter exists only when ownOnly is set, so list must bind one value then and none
// otherwise.
QString listStatement(bool ownOnly)
{
    return QStringLiteral("SELECT * FROM UserQueries ")
           + (ownOnly ? QStringLiteral("WHERE UserQueries.UserID=:param0 ") : QString())
           + QStringLiteral("ORDER BY UserQueries.QueryName;");
}

QString insertStatement()
{
    return QStringLiteral("INSERT INTO UserQueries (QueryID, UserID, QueryName, QueryDescription, "
                          "Query, reportLandscape, reportShowSQL, reportFieldPositions) VALUES "
                          "(:param0, :param1, :param2, :param3, :param4, :param5, :param6, "
                          ":param7);");
}

QString replaceStatement()
{
    return QStringLiteral("UPDATE UserQueries  SET Query=:param0, reportLandscape=:param1, "
                          "reportShowSQL=:param2, reportFieldPositions=:param3 WHERE "
                          "QueryID=:param4;");
}

bool insert(TDataConnection &connection, const TUserQuery &query)
{
    // The start positions are not written, since colLengthsFromString derives them from the
    // widths.
    return connection
        .run(insertStatement(),
             {query.ID,
              query.owner,
              query.name,
              query.Description,
              query.QueryText,
              flagValue(query.QueryOrientation),
              flagValue(query.ShowSQL),
              query.colLengthString()})
        .ok();
}

bool replace(TDataConnection &connection, int id, const TUserQuery &query)
{
    // The id comes last because the WHERE clause holds the last parameter. SQL treats an update
    // that matches no row as a success, so true does not prove that the row exists.
    return connection
        .run(replaceStatement(),
             {query.QueryText,
              flagValue(query.QueryOrientation),
              flagValue(query.ShowSQL),
              query.colLengthString(),
              id})
        .ok();
}

TListed list(TDataConnection &connection, bool ownOnly, const QString &ownerID)
{
    TListed listed;
    TStatementResult read = connection.run(listStatement(ownOnly),
                                           ownOnly ? QVariantList{ownerID} : QVariantList{},
                                           eStatementUse::suForwardOnly);
    // ok is still false here, which tells a failed read from an owner without queries.
    if (!read.ok())
        return listed;
    while (read.query.next()) {
        // Fields are taken by name, so the column order behind SELECT * does not matter.
        const QSqlRecord row = read.query.record();
        TUserQuery query;
        query.ID = row.value(QStringLiteral("QueryID")).toInt();
        query.owner = row.value(QStringLiteral("UserID")).toString();
        query.name = row.value(QStringLiteral("QueryName")).toString();
        query.Description = row.value(QStringLiteral("QueryDescription")).toString();
        query.QueryText = row.value(QStringLiteral("Query")).toString();
        query.QueryOrientation =
            TPedigreeDataModule::asBool(row.value(QStringLiteral("reportLandscape")));
        query.ShowSQL = TPedigreeDataModule::asBool(row.value(QStringLiteral("reportShowSQL")));
        // A query with unreadable widths is still listed, using the fallback widths; its name must
        // already be set, as it is what badWidths reports.
        if (!query.colLengthsFromString(
                row.value(QStringLiteral("reportFieldPositions")).toString()))
            listed.badWidths << query.name;
        listed.queries << query;
    }
    listed.ok = true;
    return listed;
}

} // namespace userQueries
