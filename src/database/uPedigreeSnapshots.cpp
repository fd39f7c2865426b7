#include "database/uPedigreeSnapshots.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uDateDisplay.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTimeZone>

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
    QDateTime when;
    QString text;
    if (stored.typeId() == QMetaType::QDateTime) {
        when = stored.toDateTime();
    } else {
        text = stored.toString().trimmed();
        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid())
            when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid()) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            return day.isValid() ? shownDateText(day) : text;
        }
    }
    if (!when.isValid())
        return text;
    const bool withZone = when.timeSpec() != Qt::LocalTime;
    if (!withZone && when.time() == QTime(0, 0))
        return shownDateText(when.date());
    const QDateTime utc = withZone ? when : QDateTime(when.date(), when.time(), QTimeZone::utc());
    return shownDateTimeText(utc.toLocalTime());
}
