#include "database/uPedigreeSnapshots.h"

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDateDisplay.h"

#include <QDateTime>
#include <QSqlQuery>

std::optional<std::vector<TSnapshotRow>> readPedigreeSnapshots(TDataConnection &connection,
                                                               int pedigreeID)
{
    TStatementResult result = connection.run(
        QStringLiteral("SELECT pedigreeSnapshotID, snapshotDate, Comment, UserID FROM "
                       "pedigreeSnapshots WHERE pedigreeID=:param0 ORDER BY snapshotDate;"),
        {pedigreeID},
        eStatementUse::suForwardOnly);
    if (!result)
        return std::nullopt;
    std::vector<TSnapshotRow> rows;
    while (result.query.next()) {
        TSnapshotRow row;
        row.snapshotID = result.query.value(0).toInt();
        row.snapshotDate = result.query.value(1);
        row.comment = result.query.value(2).toString();
        row.userID = result.query.value(3).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<QByteArray> readSnapshotPicture(TDataConnection &connection, int snapshotID)
{
    TStatementResult result = connection.run(
        QStringLiteral("SELECT EMF FROM pedigreeSnapshots WHERE pedigreeSnapshotID=:param0;"),
        {snapshotID},
        eStatementUse::suForwardOnly);
    if (!result || !result.query.next())
        return std::nullopt;
    return result.query.value(0).toByteArray();
}

QString snapshotDateText(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    if (stored.typeId() == QMetaType::QDate)
        return shownDateText(stored.toDate());
    const QDateTime when = lockTimeFromField(stored);
    if (!when.isValid())
        return stored.toString();
    // The writer stores the local day at midnight: shown as that day, not moved from UTC.
    if (when.time() == QTime(0, 0))
        return shownDateText(when.date());
    return shownDateTimeText(when.toLocalTime());
}
