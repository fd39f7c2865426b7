/*
 * Checks what a user record answers once it has been set up. Create picks the folders and empties
 * the user, fillFromLogOn then copies a row of the users' table into it, and the rights and group
 * questions are answered from the permission mask and the group sets. Two parameterized suites
 * walk through tables of masks and groups, and the single tests cover folders, the disease list,
 * the published properties and the round trip of one name through the settings. Tests that change
 * the default disease list or the folder root, which the whole process shares, put the former
 * value back at their end.
 */
#include "TUserRows.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct RightsCase
{
    const char *name;
    quint32 permissions;
    const char *checkInOut;
    bool readOnly;
    bool administrator;
    bool cannotEditSettings;
    bool canCopy;
};

// GoogleTest finds this through the argument's namespace when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const RightsCase &c, std::ostream *os)
{
    *os << c.name;
}

// Writing needs a bit such as 3 or 1: 12 (8 + 4) and 3 (2 + 1) may write, while 4 and 1 may only
// read. Bit 6 (64) allows copying only together with a connection string and doesn't lift
// read-only. Bit 7 (128) closes the settings without touching the editor's right to write.
const RightsCase kRights[] = {
    // name             perms  check-in/out  readOnly admin  noSettings copy
    {"admin", 44, "", false, true, false, false},
    {"editor", 12, "", false, false, false, false},
    {"reader", 4, "", true, false, false, false},
    {"groupEditor", 3, "", false, false, false, false},
    {"groupReader", 1, "", true, false, false, false},
    {"nothing", 0, "", true, false, false, false},
    {"checkInOutWithoutConnection", 64, "", true, false, false, false},
    {"checkInOutWithConnection", 64, "Driver=x", true, false, false, true},
    {"editorWhoCannotEditSettings", 8 + 128, "", false, false, true, false},
    {"administratorReplyOnly", 16, "", true, false, false, false},
};

class UserRights : public ::testing::TestWithParam<RightsCase>
{
};

TEST_P(UserRights, followThePermissionBits)
{
    const RightsCase &c = GetParam();
    const TUserDetails user = userWith(c.permissions, {}, {}, QString::fromLatin1(c.checkInOut));
    EXPECT_EQ(user.UserCanReadOnly(), c.readOnly);
    // Writing and read-only must stay exact opposites for each mask in the table.
    EXPECT_EQ(user.canWritePedigree(), !c.readOnly);
    EXPECT_EQ(user.isAdministrator(), c.administrator);
    EXPECT_EQ(user.cannotEditSettings(), c.cannotEditSettings);
    EXPECT_EQ(user.CanCopyPedigrees(), c.canCopy);
    EXPECT_EQ(user.permissionsMask(), c.permissions);
}

INSTANTIATE_TEST_SUITE_P(Roles, UserRights, ::testing::ValuesIn(kRights), [](const auto &info) {
    return std::string(info.param.name);
});

// Copies of a case share the arrays behind its initializer lists. That holds because kGroups,
// which owns them, lives for the whole run; cases copied out of a local table would be left with
// dangling lists.
struct GroupCase
{
    const char *name;
    quint32 permissions;
    std::initializer_list<int> userGroups;
    std::initializer_list<int> exclusive;
    std::initializer_list<int> pedigreeGroups;
    bool visible;
};

void PrintTo(const GroupCase &c, std::ostream *os)
{
    *os << c.name;
}

// An administrator sees every pedigree here. For the others one shared group is enough, as 4 is in
// {1, 4} and {4, 9}. A user in groups who shares none sees nothing of a grouped pedigree. A user
// in no group is stopped only by an exclusive mark on one of the pedigree's own groups: 5 hides
// {2, 5}, 7 doesn't. Ungrouped pedigrees are hidden from the group reader who has groups, but not
// from the editor.
const GroupCase kGroups[] = {
    {"administratorSeesExclusiveGroups", 44, {}, {5}, {5}, true},
    {"administratorInOtherGroup", 44, {1}, {}, {2}, true},
    {"editorSeesUngroupedWhileInGroups", 12, {1}, {}, {}, true},
    {"groupReaderInGroupsMissesUngrouped", 1, {1}, {}, {}, false},
    {"groupReaderInNoGroupSeesUngrouped", 1, {}, {}, {}, true},
    {"sharedGroup", 3, {1, 4}, {}, {4, 9}, true},
    {"noSharedGroup", 12, {1, 4}, {}, {2, 9}, false},
    {"memberIgnoresExclusiveMarks", 3, {2}, {2}, {2}, true},
    {"outsiderAndAnExclusiveGroup", 12, {}, {5}, {2, 5}, false},
    {"outsiderAndNoExclusiveGroup", 12, {}, {}, {2, 5}, true},
    {"outsiderAndAnotherGroupExclusive", 4, {}, {7}, {2, 5}, true},
    {"group31", 1, {31}, {}, {31}, true},
};

class GroupVisibility : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(GroupVisibility, followsTheGroupRules)
{
    const GroupCase &c = GetParam();
    const TUserDetails user = userWith(c.permissions, c.userGroups, c.exclusive);
    EXPECT_EQ(user.canReadGroup(groupsOf(c.pedigreeGroups)), c.visible);
}

INSTANTIATE_TEST_SUITE_P(Pedigrees,
                         GroupVisibility,
                         ::testing::ValuesIn(kGroups),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(UserDetails, createChoosesTheCommonDataFolder)
{
    const QString common = folders::commonDataFolder();
    // A shared library keeps the data beside itself. Otherwise the library's folder counts only
    // when it equals the third argument apart from the closing slash; a folder below it, such as
    // bin, gets the common folder.
    EXPECT_EQ(TUserDetails::commonDataPathFor("/opt/lineacor/lib", false, "/home/u/Lineacor/"),
              common);
    EXPECT_EQ(TUserDetails::commonDataPathFor("/mnt/share/lineacor", true, "/home/u/Lineacor/"),
              "/mnt/share/lineacor/");
    EXPECT_EQ(TUserDetails::commonDataPathFor("/home/u/Lineacor", false, "/home/u/Lineacor/"),
              "/home/u/Lineacor/");
    EXPECT_EQ(TUserDetails::commonDataPathFor("/home/u/Lineacor/bin", false, "/home/u/Lineacor/"),
              common);

    // The fields are filled first so that the checks below prove that Create empties them and
    // doesn't merely find them empty.
    TUserDetails user = userWith(44);
    user.setSessionID(7);
    user.setRezuzUserName("rz");
    user.Create("/opt/lineacor/lib", false, "/home/u/Lineacor/");
    EXPECT_EQ(user.dllPathname(), "/opt/lineacor/lib/");
    EXPECT_EQ(user.CommonDataPathName(), common);
    EXPECT_EQ(user.userID(), "");
    EXPECT_EQ(user.permissionsMask(), 0u);
    EXPECT_EQ(user.sessionID(), 0);
    EXPECT_EQ(user.RezuzUserName(), "");
    EXPECT_FALSE(user.isValid());
    EXPECT_TRUE(user.UserCanReadOnly());
}

TEST(UserDetails, createTakesTheRunningLibrarysFolder)
{
    TUserDetails user;
    user.Create();
    EXPECT_EQ(user.dllPathname(), folders::libraryFolder());
    EXPECT_TRUE(user.CommonDataPathName().endsWith('/'));
}

TEST(UserDetails, theExternalDiseaseListNeedsItsFileInTheCommonDataFolder)
{
    QTemporaryDir library;
    TUserDetails user;
    // A library on a shared drive keeps the common data beside itself.
    user.Create(library.path(), true, QString());
    EXPECT_FALSE(user.ExtDiseaseListAvailable());
    // The file stays empty, since its presence alone makes the list available.
    QFile file(library.filePath("extDiseaseList.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(user.extDiseaseListFile(), library.filePath("extDiseaseList.xml"));
    EXPECT_TRUE(user.ExtDiseaseListAvailable());
    // An installed library's folder is not where the list is looked for.
    user.Create(library.path(), false, QString());
    EXPECT_NE(user.extDiseaseListFile(), library.filePath("extDiseaseList.xml"));
}

TEST(UserDetails, diseaseListFallsBackToTheDefault)
{
    // The default list is shared by the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const QString former = defaultDiseaseList();
    setDefaultDiseaseList("/common/RidozaRovoVudu.dsl");
    TUserDetails user = userWith(12);
    EXPECT_EQ(user.diseaseList(), "/common/RidozaRovoVudu.dsl");
    TUserRow row;
    row.diseaseList = "Mine.dsl";
    // A list in the user's own row takes precedence over the default.
    user.fillFromLogOn(row);
    EXPECT_EQ(user.diseaseList(), "Mine.dsl");
    setDefaultDiseaseList(former);
}

TEST(UserDetails, fillKeepsTheFoldersAndTheLogOnFields)
{
    TUserDetails user;
    // Create has to come before fillFromLogOn, because it would empty the fields that the log-on
    // fills; the log-on in turn leaves the folders alone.
    user.Create("/opt/lineacor/lib", false, QString());
    TUserRow row;
    row.userID = "ab";
    row.fullName = "A B";
    row.role = "Group editor";
    row.permissions = bitset::fromMask(3);
    // Groups 0 and 31 are the two ends of the mask: 1 + 0x80000000 gives the 0x80000001 expected
    // below.
    row.groupMembership = groupsOf({0, 31});
    row.groupsExclusive[3] = true;
    row.computerName = "ws1";
    row.windowsUserName = "ab";
    row.checkInOutUserConnectionStr = "user db";
    row.isValid = true;
    user.fillFromLogOn(row);
    EXPECT_EQ(user.dllPathname(), "/opt/lineacor/lib/");
    EXPECT_EQ(user.userID(), "ab");
    EXPECT_EQ(user.Name(), "A B");
    EXPECT_EQ(user.role(), "Group editor");
    EXPECT_EQ(user.groupMembershipMask(), 0x80000001u);
    EXPECT_TRUE(user.groupIsExclusive(3));
    // Group 32 lies past the last bit of the mask, and asking for it must answer false.
    EXPECT_FALSE(user.groupIsExclusive(32));
    EXPECT_EQ(user.ComputerName(), "ws1");
    EXPECT_EQ(user.CheckInOutUserConnectionStr(), "user db");
    EXPECT_TRUE(user.isValid());
}

TEST(UserDetails, publishesItsPropertiesInOrder)
{
    // The meta-object lists properties in the order of their declaration, so adding, renaming or
    // moving one in the class means changing this list too.
    const QStringList expected = {"Name",
                                  "ComputerName",
                                  "userID",
                                  "permissions",
                                  "UserCanReadOnly",
                                  "CheckInOutDBConnectionStr",
                                  "CheckInOutUserConnectionStr",
                                  "isAdministrator",
                                  "GroupMembership",
                                  "diseaseList",
                                  "isValid",
                                  "sessionID",
                                  "cannotEditSettings",
                                  "dllPathname",
                                  "CommonDataPathName",
                                  "CanCopyPedigrees",
                                  "ExternalConnectionStr",
                                  "ExternalUserConnectionStr",
                                  "ExtDiseaseListAvailable",
                                  "EDLConnectionString",
                                  "EDLTableName",
                                  "EDLFieldName",
                                  "RezuzUserName"};
    const QMetaObject &meta = TUserDetails::staticMetaObject;
    QStringList names;
    // Starting at the offset leaves out properties that a base class would contribute.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names.append(QString::fromLatin1(meta.property(i).name()));
    EXPECT_EQ(names, expected);

    TUserDetails user = userWith(44);
    const QMetaProperty rezuz = meta.property(meta.indexOfProperty("RezuzUserName"));
    // The class is a gadget and not a QObject, so properties are read and written through the
    // gadget calls on a plain pointer.
    ASSERT_TRUE(rezuz.writeOnGadget(&user, QStringLiteral("rz01")));
    EXPECT_EQ(user.RezuzUserName(), "rz01");
    EXPECT_EQ(meta.property(meta.indexOfProperty("isAdministrator")).readOnGadget(&user).toBool(),
              true);
}

TEST(UserDetails, holdsTheRezuzNameTheSettingsKeep)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString formerRoot = folders::folderRoot();
    // The settings files are to be created below the temporary folder, so the root must be moved
    // before TSettingsFiles is constructed.
    folders::setFolderRoot(root.path());
    TUserDetails &user = UserDetails();
    // The user is shared by the whole process; emptying the name first proves that the value
    // checked below came from the settings.
    user.setRezuzUserName(QString());
    {
        // The block ends the life of the settings objects before the root is put back and the
        // temporary folder is deleted.
        TSettingsFiles files;
        files.userSettings().WriteString("User item", "Rezuz user name", "JSMITH");
        TViewAttributes attributes(&files);
        // Loading carries the name from the settings into the shared user, and writeAttributes
        // carries the changed name back.
        attributes.loadAttributes(true);
        EXPECT_EQ(user.RezuzUserName(), "JSMITH");
        user.setRezuzUserName("AJONES");
        attributes.writeAttributes();
        EXPECT_EQ(files.userSettings().ReadString("User item", "Rezuz user name", {}), "AJONES");
    }
    user.setRezuzUserName(QString());
    folders::setFolderRoot(formerRoot);
}

} // namespace
