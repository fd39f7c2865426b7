/*
 * Turns permission bits into role names and back, and decides who may administer users. One fixed
 * table of five roles drives the lookups by item, by role name and by permissions, so its order is
 * shared by all of them. Apart from that constant table nothing is kept here; the rights check
 * takes the current user's permissions at each call and shows a dialog only on refusal.
 */
#include "admin/uUserAdministration.h"

#include "foundation/uCurrentUser.h"
#include "foundation/uMessageDialog.h"

namespace useradmin {

const std::array<TRole, 5> &roles()
{
    // Positions matter: the fallback role and the rule table below refer to entries by index. The
    // numbers are bit masks, so 44 is 32 + 8 + 4, bits 2, 3 and 5.
    static const std::array<TRole, 5> kRoles{
        {{QStringLiteral("Administrator"), administratorRole(), 44},
         {QStringLiteral("Editor"), QStringLiteral("Editor"), 12},
         {QStringLiteral("Reader"), QStringLiteral("Reader"), 4},
         {QStringLiteral("Group editor"), QStringLiteral("Group editor"), 3},
         {QStringLiteral("Group reader"), QStringLiteral("Group reader"), 1}}};
    return kRoles;
}

TRole roleOfItem(int item)
{
    // The -1 that itemOfRole gives for an unknown role also ends here and becomes entry 1.
    if (item < 0 || item >= int(roles().size()))
        return roles()[1];
    return roles()[size_t(item)];
}

int itemOfRole(const QString &role)
{
    for (size_t i = 0; i < roles().size(); ++i)
        if (roles()[i].role.compare(role, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString roleForPermissions(bitset &permissions)
{
    struct TRule
    {
        int bit;
        quint32 impliedMask;
        int roleItem;
    };
    static const TRule kRules[] = {{ICurrentUser::kAdministrator, 0b1100, 0},
                                   {ICurrentUser::kEditor, 0b0100, 1},
                                   {ICurrentUser::kReader, 0, 2},
                                   {ICurrentUser::kGroupEditor, 0b0001, 3},
                                   {ICurrentUser::kGroupReader, 0, 4}};
    for (const TRule &rule : kRules) {
        if (!permissions.contains(rule.bit))
            continue;
        // Bits are only added, so other ticked ones survive; without a match the set stays
        // untouched.
        permissions = bitset::fromMask(permissions.mask() | rule.impliedMask);
        return roles()[size_t(rule.roleItem)].role;
    }
    return QString();
}

bool keepsGroups(int permissions)
{
    // Compares the whole mask, not single bits: 5 (bits 0 and 2) keeps no groups.
    return permissions == 1 || permissions == 3;
}

bool roleKeepsGroups(const QString &role)
{
    const int item = itemOfRole(role);
    return item >= 0 && keepsGroups(roles()[size_t(item)].permissions);
}

QString bitListText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number == 0)
        return QString();
    QStringList bits;
    // Bits above 31 are left out; 44 gives "2,3,5".
    for (int bit = 0; bit < 32; ++bit)
        if ((quint64(number) >> bit) & 1u)
            bits << QString::number(bit);
    return bits.join(QLatin1Char(','));
}

bool isValidUserID(const QString &id)
{
    if (id.isEmpty() || id.size() > 8)
        return false;
    for (const QChar c : id)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

bool mayRun(eAdminOperation operation, bitset permissions)
{
    if (!permissions.contains(ICurrentUser::kAdministrator))
        return false;
    // An administrator who also holds the reply bit sees the users read only.
    return operation != eAdminOperation::aoChangeUser
           || !permissions.contains(ICurrentUser::kAdministratorReply);
}

bool checkRights(eAdminOperation operation)
{
    if (mayRun(operation, currentUser().permissions()))
        return true;
    showMessageDialog(QStringLiteral("User administration"),
                      QStringLiteral("You do not have the rights for this operation."),
                      QString(),
                      cbOK,
                      0,
                      tiError);
    return false;
}

} // namespace useradmin
