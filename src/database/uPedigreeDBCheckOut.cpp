#include "database/uConnectionString.h"
#include "database/uPedigreeDB.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "model/uPedigree.h"

#include <QStringList>

#include <optional>

namespace {

// The two characters between the connection strings of a mark.
const QString kConnectionSeparator = QStringLiteral("\u00ac\u00ac");

// The state a copy kind leaves in `CheckedOut`; nothing for a kind without a mark.
std::optional<int> checkOutState(eCopyKinds kind)
{
    switch (kind) {
    case ckCheckOut:
        return 1;
    case ckCheckedOut:
        return 2;
    case ckJustCopy:
    case ckCheckIn:
    case ckCheckedIn:
    case ckJustCheckIn:
        return 0;
    case ckCopyAndDelete:
        break;
    }
    return std::nullopt;
}

// The connection strings as the mark keeps them: no password item in any of them.
QString connectionsWithoutPasswords(const QString &connectionStrs)
{
    QStringList parts = connectionStrs.split(kConnectionSeparator);
    for (QString &part : parts)
        part = withoutPasswordItems(part);
    return parts.join(kConnectionSeparator);
}

} // namespace

bool TPedigreeDBSource::CheckPedigreeOut(TPedigree &pedigree,
                                         eCopyKinds kind,
                                         const QString &connectionStrs)
{
    const std::optional<int> state = checkOutState(kind);
    if (!state || pedigree.DBPedigreeID() < 0 || pedigree.IsReadOnlyPedigree())
        return false;
    const QStringList values{QString::number(*state),
                             currentUser().userID(),
                             lockTimeText(clockNow()),
                             connectionsWithoutPasswords(connectionStrs)};
    const int failuresBefore = writeFailuresNotPassedOn();
    refreshPedigreeData(pedigree, setPedInfo{piCIO, piCIOBy, piCIODate, piCIOConnections}, values);
    return writeFailuresNotPassedOn() == failuresBefore;
}
