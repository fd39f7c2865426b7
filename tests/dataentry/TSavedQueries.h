#pragma once

// Saved queries on the fixture database: rows written as they stand in the table, whoever owns
// them, and a log-on as any user, with or without the administrator's right.

#include "TSQLiteSource.h"
#include "dataentry/uUserQueries.h"

#include <QSqlQuery>

class TSavedQueriesTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        ui().reset();
    }

    /** A row as stored, the widths as their text. */
    void storeRow(int id,
                  const QString &owner,
                  const QString &name,
                  const QString &description,
                  const QString &statement,
                  const QString &widths = QStringLiteral("95;95;"),
                  int landscape = -1,
                  int showSQL = 0)
    {
        QSqlQuery q(pedigreeDB());
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO UserQueries (QueryID, UserID, QueryName, QueryDescription, Query, "
            "reportLandscape, reportShowSQL, reportFieldPositions) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?)")));
        for (const QVariant &value :
             QVariantList{id, owner, name, description, statement, landscape, showSQL, widths})
            q.addBindValue(value);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    /** Three queries of "tester" (not in name order) and one of "other". */
    void storeFourQueries()
    {
        storeRow(11,
                 QStringLiteral("tester"),
                 QStringLiteral("Ovarian"),
                 QStringLiteral("Two or more"),
                 QStringLiteral("SELECT 2"));
        storeRow(12,
                 QStringLiteral("tester"),
                 QStringLiteral("Breast"),
                 QStringLiteral("Before 40"),
                 QStringLiteral("SELECT 1"));
        storeRow(13,
                 QStringLiteral("other"),
                 QStringLiteral("Colon"),
                 QStringLiteral("Lynch"),
                 QStringLiteral("SELECT 3"));
        storeRow(14,
                 QStringLiteral("tester"),
                 QStringLiteral("Prostate"),
                 QStringLiteral("Men"),
                 QStringLiteral("SELECT 4"));
    }
    /** Logs `userID` on, as an editor or an administrator. */
    static void logOnAs(const QString &userID, bool administrator = false)
    {
        TUserRow row;
        row.userID = userID;
        row.permissions.include(TUserDetails::kEditor);
        if (administrator)
            row.permissions.include(TUserDetails::kAdministrator);
        UserDetails().fillFromLogOn(row);
    }
    QVariant field(const char *column, int id)
    {
        return scalar(QStringLiteral("SELECT %1 FROM UserQueries WHERE QueryID=%2")
                          .arg(QLatin1String(column))
                          .arg(id));
    }
    int rows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM UserQueries")).toInt(); }
};
