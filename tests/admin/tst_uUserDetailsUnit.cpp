/*
 * Exercises the parts of the user record that reach beyond it: the hooks through which names are
 * read from the users' table and disease lists written to it, and the closing that empties the
 * shared state. The fixture puts an empty set of hooks in place, and a test then assigns lambdas
 * to it, which take effect at once. The logged-on user is one object for the whole process, so the
 * fixture empties it after each of its tests.
 */
#include "admin/uUserDetails.h"
#include "foundation/uSaveOptions.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Puts the users' table hooks back whatever the test installed.
class UserTableHooks : public ::testing::Test
{
protected:
    void TearDown() override
    {
        fHooks = {}; // they hold the test's own variables
        // Logging on an empty row leaves no user behind for the next test.
        UserDetails().fillFromLogOn(TUserRow{});
    }
    static void logOn(const QString &id, const QString &name)
    {
        TUserRow row;
        row.userID = id;
        row.fullName = name;
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
    }
    // None until a test puts its own in place.
    TUserTableHooks fHooks;
    // The instance refers to fHooks, so it must be declared after it: members are destroyed in
    // reverse order, which takes the hooks out of use before they go.
    TScopedInstance<TUserTableHooks> fHooksInPlace{fHooks};
};

TEST_F(UserTableHooks, userNamesComeFromTheTableOnceItCanBeRead)
{
    logOn(QStringLiteral("jdoe"), QStringLiteral("Jane Doe"));
    // Without the table: the logged-on user's own name, any other id itself.
    EXPECT_EQ(getUserName(QStringLiteral("jdoe")), QStringLiteral("Jane Doe"));
    EXPECT_EQ(getUserName(QStringLiteral("ab")), QStringLiteral("ab"));

    bool readable = true;
    // An unreadable table and an unknown id both answer nullopt, and getUserName then falls back
    // to the logged-on user's name or the id itself.
    fHooks.userName = [&readable](const QString &id) -> std::optional<QString> {
        if (!readable || id != QLatin1String("ab"))
            return std::nullopt;
        return QStringLiteral("Al Bee");
    };
    EXPECT_EQ(getUserName(QStringLiteral("ab")), QStringLiteral("Al Bee"));
    EXPECT_EQ(getUserName(QStringLiteral("zz")), QStringLiteral("zz"));
    EXPECT_EQ(getUserName(QStringLiteral("jdoe")), QStringLiteral("Jane Doe"));
    readable = false;
    EXPECT_EQ(getUserName(QStringLiteral("jdoe")), QStringLiteral("Jane Doe"));
    EXPECT_EQ(getUserName(QStringLiteral("ab")), QStringLiteral("ab"));
}

TEST_F(UserTableHooks, aDiseaseListIsKeptAndWrittenForTheUser)
{
    logOn(QStringLiteral("jdoe"), QStringLiteral("Jane Doe"));
    QStringList written;
    bool fail = false;
    fHooks.writeDiseaseList = [&](const QString &id, const QString &file) {
        if (fail)
            throw std::runtime_error("refused");
        written << id + QLatin1Char('=') + file;
    };

    // An empty list must not reach the table.
    UserDetails().setDiseaseList(QString());
    EXPECT_TRUE(written.isEmpty());

    // Through the published property, as the settings dialog writes it.
    const QMetaObject &meta = TUserDetails::staticMetaObject;
    const QMetaProperty property = meta.property(meta.indexOfProperty("diseaseList"));
    ASSERT_TRUE(property.isWritable());
    ASSERT_TRUE(property.writeOnGadget(&UserDetails(), QStringLiteral("Cardiac.dsl")));
    EXPECT_EQ(UserDetails().diseaseList(), QStringLiteral("Cardiac.dsl"));
    EXPECT_EQ(written, QStringList{QStringLiteral("jdoe=Cardiac.dsl")});

    fail = true;
    // An error from the hook must reach the caller and not be swallowed.
    EXPECT_THROW(UserDetails().setDiseaseList(QStringLiteral("Eye.dsl")), std::runtime_error);
}

TEST(UserDetailsUnit, closingEmptiesTheUserTheOptionsAndTheDefaultList)
{
    TUserRow row;
    row.userID = QStringLiteral("jdoe");
    row.permissions = bitset::fromMask(44);
    row.isValid = true;
    UserDetails().Create(QStringLiteral("/opt/lineacor"), false, QString());
    UserDetails().fillFromLogOn(row);
    SaveOptions().spacer = QStringLiteral("_");
    SaveOptions().saveOption = soAlways;
    setDefaultDiseaseList(QStringLiteral("/common/RidozaRovoVudu.dsl"));
    // Closing has to empty the object in place, so that references to it held elsewhere stay
    // valid.
    const TUserDetails *const before = &UserDetails();

    closeUserDetails();

    EXPECT_EQ(&UserDetails(), before);
    EXPECT_EQ(UserDetails().userID(), QString());
    EXPECT_FALSE(UserDetails().isValid());
    EXPECT_EQ(UserDetails().permissionsMask(), 0u);
    EXPECT_EQ(UserDetails().dllPathname(), QString());
    // Comparing with a fresh object keeps the test right when a default changes.
    EXPECT_EQ(SaveOptions().spacer, TSaveOptions().spacer);
    EXPECT_EQ(SaveOptions().saveOption, TSaveOptions().saveOption);
    EXPECT_EQ(defaultDiseaseList(), QString());
}

} // namespace
