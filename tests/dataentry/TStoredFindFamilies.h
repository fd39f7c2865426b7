#pragma once

// The fixture families and the find searches' own three (TFindFamilies.h) in a new
// installation's SQLite databases, with the ways the find tests log on and lock a family.

#include "TFindFamilies.h"
#include "TSQLiteSource.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <initializer_list>

class TStoredFindFamilies : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlDatabase db = pedigreeDB();
        QString error;
        ASSERT_TRUE(findfixtures::insertFindFamilies(db, &error)) << error.toStdString();
    }

    /** Logs "tester" on with the permissions and the groups given. */
    static void logOnAs(std::initializer_list<int> permissions, bitset groups = {})
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        for (const int permission : permissions)
            row.permissions.include(permission);
        row.groupMembership = groups;
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
    }
    /**
     * Writes a lock of the kind into the family's row, held by `by` since `at` in `session`;
     * the logged-on user's lock is this session's unless another is named.
     */
    void setLock(const char *number,
                 int kind,
                 const QString &by,
                 const QDateTime &at,
                 const QString &session = QString())
    {
        const bool ours = by.compare(currentUser().userID(), Qt::CaseInsensitive) == 0;
        QSqlQuery q(pedigreeDB());
        q.prepare(QStringLiteral("UPDATE Pedigrees SET IsInUse=?, LockedBy=?, LockDateTime=?, "
                                 "LockSession=? WHERE UserPedigreeID=?"));
        q.addBindValue(kind);
        q.addBindValue(by);
        q.addBindValue(lockTimeText(at));
        q.addBindValue(!session.isEmpty() ? QVariant(session)
                       : ours             ? QVariant(lockSessionText())
                                          : QVariant());
        q.addBindValue(QString::fromLatin1(number));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
};
