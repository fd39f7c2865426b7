#pragma once

// Saved queries: the general-SQL page's statements kept with their report layout in the table
// `UserQueries`, one owner each, and the statements that save, replace, list and delete them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class TDataConnection;
struct TReportLayout;

/** One saved query between the table and the wizard. */
class TUserQuery
{
public:
    QString QueryText;
    /** True = landscape. */
    bool QueryOrientation = false;
    int NumCols = 0;
    QVector<int> ColLengths;
    QVector<int> ColStartPositions;
    QString Description;
    int ID = 0;
    QString name;
    bool ShowSQL = false;
    QString owner;

    /** The first `NumCols` widths, each followed by ";". */
    QString colLengthString() const;
    /**
     * Reads the widths of a stored text; a width that is not a number reads as 95 and the
     * answer is false (the caller names the query in a message).
     */
    bool colLengthsFromString(const QString &text);
    /** The query's layout for the wizard's report (the sub-heading left empty). */
    TReportLayout layout() const;
    /** Takes the statement and a layout from the wizard. */
    static TUserQuery fromWizard(const QString &queryText, const TReportLayout &layout);
};

/**
 * The statements on `UserQueries`. Every value is bound, so a name, description or statement
 * with apostrophes is stored as typed on every engine; flags are written -1 and 0. Each answers
 * whether it ran; a failure is left on the connection for the error report.
 */
namespace userQueries {

/** The queries of one owner, or of every user, ordered by name. */
QString listStatement(bool ownOnly);
/** The new query's row: id, owner, name, description, statement and report settings. */
QString insertStatement();
/** The statement and report settings of one query; its name, description and owner stay. */
QString replaceStatement();

/** Stores the query as a new row under its `ID`, owned by its `owner`. */
bool insert(TDataConnection &connection, const TUserQuery &query);
/** Puts the query's statement and report settings into the row `id`. */
bool replace(TDataConnection &connection, int id, const TUserQuery &query);

/** The rows read by `list`, and the names of those whose stored widths were not numbers. */
struct TListed
{
    bool ok = false;
    QList<TUserQuery> queries;
    QStringList badWidths;
};
/** The queries of `ownerID` (`ownOnly`), or every user's, ordered by name. */
TListed list(TDataConnection &connection, bool ownOnly, const QString &ownerID);

} // namespace userQueries
