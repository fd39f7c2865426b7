#pragma once

// Saved queries: the general-SQL page's statements kept with their report layout in the table
// `UserQueries`, one owner each, and the statements that save, replace, list and delete them.

#include <QList>
#include <QString>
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
