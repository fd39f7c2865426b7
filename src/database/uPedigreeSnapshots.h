#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class TDataConnection;

// The drawings stored as snapshots of a family (`pedigreeSnapshots`), as the snapshot browser
// reads them.

/** One stored snapshot: which it is, when and why it was taken, and by whom. */
struct TSnapshotRow
{
    int snapshotID = -1;
    /** `snapshotDate` as stored. */
    QVariant snapshotDate;
    QString comment;
    QString userID;
};

/**
 * The family's snapshots in date order, without their pictures (a large family's drawing runs
 * to tens of megabytes): nothing after a failure (a connection that is not open, a database
 * without the table), which is kept on the connection.
 */
std::optional<std::vector<TSnapshotRow>> readPedigreeSnapshots(TDataConnection &connection,
                                                               int pedigreeID);

/**
 * The picture of one snapshot (SVG as the pedigree window stores it; an empty one for none):
 * nothing when the row is gone or the read failed, which is kept on the connection.
 */
std::optional<QByteArray> readSnapshotPicture(TDataConnection &connection, int snapshotID);

/**
 * A snapshot's date as the workstation shows it. The writer stores the local day alone
 * (midnight), which is shown as that day; a stored time of day is a machine's stamp in UTC and
 * shows in local time. A text that is no date shows as it is.
 */
QString snapshotDateText(const QVariant &stored);
