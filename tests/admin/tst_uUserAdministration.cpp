/*
 * Pins the plain rules of user administration: the role and permissions behind a combo item, the
 * role and implied bits that ticked permissions give, the text form of a bit mask, the accepted
 * user IDs and the rights that a mask grants. The table tests loop over their rows with EXPECT
 * checks and stream the row's key, so one failing row is named and doesn't hide the rows after it.
 * The tests share no state and can run in any order.
 */
#include "admin/uUserAdministration.h"

#include <gtest/gtest.h>

using namespace useradmin;

namespace {

TEST(UserAdministrationRules, theComboItemsWriteTheirRoleAndPermissions)
{
    // Items outside 0 to 4 must give a usable role, so both -1 and 5 fall back to Editor with 12
    // (bits 2 and 3).
    const struct
    {
        int item;
        const char *role;
        int permissions;
        bool keepsGroups;
    } cases[] = {{0, "Admin", 44, false},
                 {1, "Editor", 12, false},
                 {2, "Reader", 4, false},
                 {3, "Group editor", 3, true},
                 {4, "Group reader", 1, true},
                 {-1, "Editor", 12, false},
                 {5, "Editor", 12, false}};
    for (const auto &c : cases) {
        const TRole role = roleOfItem(c.item);
        EXPECT_EQ(role.role, QString::fromLatin1(c.role)) << c.item;
        EXPECT_EQ(role.permissions, c.permissions) << c.item;
        EXPECT_EQ(keepsGroups(role.permissions), c.keepsGroups) << c.item;
    }
    // The lookup ignores case, and an unknown role gives -1, which roleOfItem would turn into
    // Editor.
    EXPECT_EQ(itemOfRole(QStringLiteral("group EDITOR")), 3);
    EXPECT_EQ(itemOfRole(QStringLiteral("tinker")), -1);
}

TEST(UserAdministrationRules, thePermissionsGiveTheRoleAndTheBitsItImplies)
{
    // The highest role bit decides what is added: 0x20 adds 0x0C, 0x08 adds 0x04 and 0x02 adds
    // 0x01. With 0x22 the admin bit wins, so the result is 0x2E: bit 1 stays but doesn't bring in
    // bit 0. Bits without a role, such as 0x40, are kept.
    const struct
    {
        quint32 ticked;
        const char *role;
        quint32 stored;
    } cases[] = {{0x08, "Editor", 0x0C},
                 {0x20, "Admin", 0x2C},
                 {0x04, "Reader", 0x04},
                 {0x02, "Group editor", 0x03},
                 {0x01, "Group reader", 0x01},
                 {0x00, "", 0x00},
                 {0x40, "", 0x40},
                 {0x22, "Admin", 0x2E},
                 {0x8A, "Editor", 0x8E}};
    for (const auto &c : cases) {
        bitset permissions = bitset::fromMask(c.ticked);
        // This call also adds the implied bits to its argument, so the mask may only be compared
        // after it.
        EXPECT_EQ(roleForPermissions(permissions), QString::fromLatin1(c.role)) << c.ticked;
        EXPECT_EQ(permissions.mask(), c.stored) << c.ticked;
    }
}

TEST(UserAdministrationRules, bitSetsShowAsListsOfTheirBits)
{
    EXPECT_EQ(bitListText(12), QStringLiteral("2,3"));
    EXPECT_EQ(bitListText(44), QStringLiteral("2,3,5"));
    EXPECT_EQ(bitListText(qint64(0x80000001u)), QStringLiteral("0,31"));
    // The smallest int has only its sign bit set, which must read as bit 31 and not as a negative
    // number.
    EXPECT_EQ(bitListText(-2147483647 - 1), QStringLiteral("31"));
    EXPECT_EQ(bitListText(0), QString());
    EXPECT_EQ(bitListText(QVariant()), QString());
    EXPECT_EQ(bitListText(QVariant(QMetaType(QMetaType::Int))), QString());
}

TEST(UserAdministrationRules, userIdsAreOneToEightAsciiLettersOrDigits)
{
    const struct
    {
        const char *id;
        bool valid;
    } cases[] = {{"jo", true},
                 {"A1b2C3d4", true},
                 {"7", true},
                 {"", false},
                 {"abcdefghi", false},
                 {"jo smith", false},
                 {"o'x", false},
                 {"j\xc3\xb6", false},
                 {"a_b", false}};
    for (const auto &c : cases)
        EXPECT_EQ(isValidUserID(QString::fromUtf8(c.id)), c.valid) << c.id;
}

TEST(UserAdministrationRules, oneDecisionTableGivesTheRights)
{
    // Bit 4 takes the right to change users away: 0x2C grants it, 0x3C doesn't, while the tools
    // stay open to both.
    const struct
    {
        const char *who;
        quint32 permissions;
        bool tools;
        bool users;
    } cases[] = {{"administrator", 0x2C, true, true},
                 {"administrator with bit 4", 0x3C, true, false},
                 {"bit 4 alone", 0x10, false, false},
                 {"editor", 0x0C, false, false},
                 {"group editor", 0x03, false, false},
                 {"reader", 0x04, false, false},
                 {"nobody", 0x00, false, false}};
    for (const auto &c : cases) {
        const bitset permissions = bitset::fromMask(c.permissions);
        EXPECT_EQ(mayRun(eAdminOperation::aoTool, permissions), c.tools) << c.who;
        EXPECT_EQ(mayRun(eAdminOperation::aoChangeUser, permissions), c.users) << c.who;
    }
}

} // namespace
