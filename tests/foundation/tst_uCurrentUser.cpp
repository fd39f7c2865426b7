/*
 * Tests how the library finds its current user: currentUser() answers with the user that a
 * TScopedInstance has installed, or with a nobody when there is none. One test reads what that
 * nobody may do; the other nests two scopes and checks that the end of each brings back the state
 * before it.
 */
#include "foundation/uCurrentUser.h"
#include "foundation/uScopedInstance.h"

#include <gtest/gtest.h>

namespace {

/** A user of fixed facts: an editor ("ed", Ed) in group 2. */
class TTestUser final : public ICurrentUser
{
public:
    explicit TTestUser(QString id)
        : fID(std::move(id))
    {}
    QString userID() const override { return fID; }
    QString Name() const override { return QStringLiteral("Ed"); }
    int sessionID() const override { return 7; }
    bitset permissions() const override { return bitset::fromMask(1u << kEditor); }
    bitset GroupMembership() const override { return bitset::fromMask(1u << 2); }
    bool groupIsExclusive(int) const override { return false; }
    QString userName(const QString &userID) const override
    {
        // Knows its own ID only: "ed" asked of the user "ed" gives "Ed", but asked of "al" comes
        // back unchanged. The scope test tells the two users apart by this.
        return userID == fID ? Name() : userID;
    }

private:
    QString fID;
};

} // namespace

// This program links no user of its own: without a scope the library runs for nobody, who may
// read what no group keeps to itself and change nothing.
TEST(CurrentUser, nobodyIsTheUserWhenNoneIsInstalled)
{
    // The expectations below hold for the fallback alone, so the test stops here if a user is
    // installed.
    ASSERT_EQ(TScopedInstance<ICurrentUser>::installed(), nullptr);
    const ICurrentUser &user = currentUser();
    EXPECT_TRUE(user.userID().isEmpty());
    EXPECT_TRUE(user.Name().isEmpty());
    EXPECT_EQ(user.sessionID(), 0);
    EXPECT_EQ(user.permissionsMask(), 0u);
    EXPECT_EQ(user.groupMembershipMask(), 0u);
    EXPECT_TRUE(user.UserCanReadOnly());
    EXPECT_FALSE(user.canWritePedigree());
    EXPECT_FALSE(user.isAdministrator());
    EXPECT_FALSE(user.cannotEditSettings());
    EXPECT_TRUE(user.canReadGroup(bitset()));
    // 0x5 names groups 0 and 2; nobody belongs to neither and may still read.
    EXPECT_TRUE(user.canReadGroup(bitset::fromMask(0x5)));
    EXPECT_EQ(getUserName(QStringLiteral("ed")), QStringLiteral("ed"));
    EXPECT_EQ(getUserName(QString()), QString());
}

TEST(CurrentUser, scopesInstallTheirUserAndRestoreTheFormerOne)
{
    // Both users are declared before the scopes and outlive them. The scopes hand out these very
    // objects, as the address comparisons show.
    TTestUser outer(QStringLiteral("ed"));
    TTestUser inner(QStringLiteral("al"));
    {
        TScopedInstance<ICurrentUser> outerScope(outer);
        EXPECT_EQ(&currentUser(), &outer);
        EXPECT_EQ(getUserName(QStringLiteral("ed")), QStringLiteral("Ed"));
        EXPECT_FALSE(currentUser().UserCanReadOnly());
        EXPECT_EQ(currentUser().sessionID(), 7);
        {
            TScopedInstance<ICurrentUser> innerScope(inner);
            EXPECT_EQ(&currentUser(), &inner);
            EXPECT_EQ(getUserName(QStringLiteral("ed")), QStringLiteral("ed"));
        }
        EXPECT_EQ(&currentUser(), &outer);
    }
    EXPECT_EQ(TScopedInstance<ICurrentUser>::installed(), nullptr);
    EXPECT_TRUE(currentUser().userID().isEmpty());
}
