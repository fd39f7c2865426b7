/*
 * Works out what a user may read and write from permission bits and groups, and finds the user in
 * force. Callers of currentUser get a usable reference even when none is installed: a shared
 * object with empty sets answers then. Rights are computed afresh at each call, so a changed
 * permission or group counts at once.
 */
#include "foundation/uCurrentUser.h"

#include "foundation/uScopedInstance.h"

namespace {

/** Nobody logged on: no id, no name, no session, no permission bit, no group. */
class TNoUser final : public ICurrentUser
{
public:
    QString userID() const override { return QString(); }
    QString Name() const override { return QString(); }
    int sessionID() const override { return 0; }
    bitset permissions() const override { return bitset(); }
    bitset GroupMembership() const override { return bitset(); }
    bool groupIsExclusive(int) const override { return false; }
    QString userName(const QString &userID) const override { return userID; }
};

} // namespace

bool ICurrentUser::canWritePedigree() const
{
    const bitset rights = permissions();
    return rights.contains(kGroupEditor) || rights.contains(kEditor);
}

bool ICurrentUser::canReadGroup(bitset groups) const
{
    if (isAdministrator())
        return true;
    const bitset membership = GroupMembership();
    // A member of group 2 without the kEditor bit is refused here.
    if (groups.isEmpty())
        return permissions().contains(kEditor) || membership.isEmpty();
    // One shared group is enough: membership {2, 5} reads {5, 7} but not {7}.
    if (!membership.isEmpty())
        return !(membership * groups).isEmpty();
    // Outside every group, a user sees what no exclusive group keeps to itself.
    for (int group = 0; group < 32; ++group) {
        if (groups.contains(group) && groupIsExclusive(group))
            return false;
    }
    return true;
}

ICurrentUser &currentUser()
{
    if (ICurrentUser *user = TScopedInstance<ICurrentUser>::installed())
        return *user;
    static TNoUser nobody;
    return nobody;
}

QString getUserName(const QString &userID)
{
    return currentUser().userName(userID);
}
