/*
 * Drives the user administration form end to end against a SQLite copy of the database, with
 * scripted answers in place of a user at the dialogs. A test queues the answers, shows the form
 * through `withForm`, calls the form's operations on rows found by user id, and then reads the
 * `Users` table directly, so that what is stored is checked and not only what the grid shows. The
 * fixture's recorder collects the statements that are not a SELECT, which lets a refusal be proved
 * by the absence of writes. Answers have to be queued before the call that needs them, because
 * that call does not return until its dialogs are answered.
 */
#include "../logon/TLogOnScript.h"
#include "TSQLiteSource.h"
#include "admin/forms/uLogOn.h"
#include "admin/forms/uStandInForms.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "admin/forms/uUserDetailsForms.h"
#include "database/uBoundQueryModel.h"
#include "database/uDatabaseSchema.h"
#include "database/uLibraryDBSource.h"
#include "database/uUserTables.h"
#include "foundation/forms/uApplicationStyles.h"
#include "foundation/uAttributes.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uRegistration.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>
#include <vector>

namespace {

// The fixture's pedigree database holds "adm1" (Ada Admin, role "Admin", `Deleted` null) and
// "ed2" (Ed O'Neill, "Editor"); the administrator "adm1" is logged on.
class UserAdministration : public TSQLiteSourceTest
{
protected:
    // The recorder starts last, so the statements that build the test database are not among
    // `fWrites`. The reset before it gives each test an empty script and empty message lists.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        logOnWith(44);
        ui().reset();
        // Anything that does not begin with SELECT counts as a write, in upper or lower case. The
        // test for "no writes" is therefore strict: an UPDATE that changes no row is still
        // recorded.
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            if (!sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                fWrites << sql;
            return true;
        });
    }
    // The recorder's lambda holds `this` and appends to `fWrites`, so it goes before the base
    // class takes the database down.
    void TearDown() override
    {
        fRecording.reset();
        TSQLiteSourceTest::TearDown();
    }

    // Replaces the rights of the logged-on user in memory only; the row of "adm1" in `Users` keeps
    // its own. A test can thus lower the rights while the form is open and raise them again with
    // 44, which is 0x2C, bits 2, 3 and 5.
    static void logOnWith(quint32 permissions)
    {
        TUserRow row;
        row.userID = QStringLiteral("adm1");
        row.fullName = QStringLiteral("Ada Admin");
        row.permissions = bitset::fromMask(permissions);
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
    }

    /** Shows the form and runs `work` on it while it is shown; the form's result. */
    int withForm(const std::function<void(TUserAdministrationForm &)> &work)
    {
        // The form is built here, before the modal answer runs, so it sees the rights and
        // registrations in force at this moment.
        TUserAdministrationForm form(nullptr);
        // `work` runs inside the form's own modal call. The lambda may hold it by reference
        // because `showModalForm` returns before `work` goes out of scope. Dialogs opened by
        // `work` take the answers queued after this one.
        ui().answerModal([&work](QDialog &dialog) {
            auto *form = dynamic_cast<TUserAdministrationForm *>(&dialog);
            EXPECT_NE(form, nullptr);
            if (form)
                work(*form);
            return int(mrOk);
        });
        return form.showModalForm();
    }

    // Gives -1 when the grid has no such user, which the tests also use to prove that a row is
    // hidden. Tests look the row up again after an operation instead of keeping the number, since
    // a reload or a new sort order can move it.
    static int rowOf(TUserAdministrationForm &form, const char *id)
    {
        return form.users().findRow(QStringLiteral("UserID"), QString::fromLatin1(id));
    }

    // Reads the stored value and bypasses the grid's model. The names go into the SQL text
    // unescaped, so both arguments must be plain literals without quotes.
    QVariant userField(const char *id, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Users WHERE UserID = '%2'")
                          .arg(QLatin1String(field), QLatin1String(id)));
    }

    // The instructions in the order shown, so comparing the whole list also proves that no further
    // message appeared.
    QStringList titles() const
    {
        QStringList list;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            list << message.instruction;
        return list;
    }

    /**
     * Logs the user on with the default password: the change must be made, and is made to
     * "fresh12". True when the user got in that way.
     */
    ::testing::AssertionResult logOnWithForcedChange(const char *id)
    {
        // Forgets earlier dialogs and messages, because the checks below compare the full list of
        // modals and look at the first message.
        ui().reset();
        // An empty row clears the administrator who was logged on, so that a failed log-on cannot
        // pass for a success with the old rights.
        UserDetails().fillFromLogOn(TUserRow{});
        // The fixture's source stands in for the application's only during the log-on. It sits in
        // an optional so that it can be taken away before the checks read the database.
        std::optional<TScopedInstance<TPedigreeDBSource>> sourceInPlace(std::in_place, *fSource);
        ui().answerMessage(mrOk); // the change is forced
        // Queued after the message above, in the order in which the log-on asks. Both fields get
        // the same text, so the change is accepted at the first try.
        logontest::typeNewPassword(QStringLiteral("fresh12"), QStringLiteral("fresh12"));
        bool valid = false;
        bool cancelled = false;
        // User id and password travel in one string with a bar between them, for example "ed2|"
        // followed by the default password.
        QString given = QString::fromLatin1(id) + QLatin1Char('|') + passwords::defaultPassword();
        logOnUser(valid, given, cancelled, TLogOnRoute::lrName);
        sourceInPlace.reset();
        // Getting in is not enough: the checks below also demand that the change dialog was the
        // one modal shown and that the message came first. On success the user stays logged on, so
        // the caller can go on to test that user's rights.
        if (!valid)
            return ::testing::AssertionFailure() << id << " did not get in";
        if (ui().modals != std::vector<QString>{QStringLiteral("TChangePasswordForm")}
            || ui().messages.empty()
            || ui().messages.front().instruction
                   != QStringLiteral("You must change your password from the default before "
                                     "continuing."))
            return ::testing::AssertionFailure() << id << " was not made to change the password";
        // The stored text is a hash, so it is checked with `verifyPassword` and not compared with
        // "fresh12".
        if (!passwords::verifyPassword(QStringLiteral("fresh12"),
                                       userField(id, "Password").toString()))
            return ::testing::AssertionFailure()
                   << "the new password of " << id << " is not stored";
        return ::testing::AssertionSuccess();
    }

    QStringList fWrites;
};

// `Deleted` marks a removed user with -1, while both null and 0 mean present; the two rows
// inserted here and "adm1" cover all three values.
TEST_F(UserAdministration, theGridShowsUsersNotRemovedAndNeverReadsPasswords)
{
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Deleted) VALUES ('gone', 'Gone', -1)"));
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Deleted) VALUES ('kept', 'Kept', 0)"));
    withForm([](TUserAdministrationForm &form) {
        // The three are "adm1", "ed2" and "kept". A row "admin" may come with the new database, so
        // it is counted if it is there.
        EXPECT_EQ(form.users().rowCount(), 3 + (rowOf(form, "admin") >= 0 ? 1 : 0));
        EXPECT_GE(rowOf(form, "kept"), 0);
        EXPECT_EQ(rowOf(form, "gone"), -1);
        // The column must be absent from the statement itself. Hiding it in the view would still
        // load the hashes into the model.
        EXPECT_FALSE(
            form.users().statement().contains(QLatin1String("Password"), Qt::CaseInsensitive));
        EXPECT_EQ(form.ribbon()->tabText(form.ribbon()->currentIndex()), QStringLiteral("Edit..."));
    });
}

// The sort field ends up in the SQL text and cannot be bound as a value, so it has to be matched
// against the grid's own fields.
TEST_F(UserAdministration, sortingTakesOnlyTheGridsOwnFields)
{
    EXPECT_TRUE(usersGridStatement(QStringLiteral("Name"), true).endsWith(" ORDER BY Name DESC;"));
    // An unknown field is replaced by `Name` ascending, and nothing of the given text reaches the
    // end of the statement.
    EXPECT_TRUE(usersGridStatement(QStringLiteral("Password; DROP TABLE Users"))
                    .endsWith(" ORDER BY Name ASC;"));
    withForm([](TUserAdministrationForm &form) {
        // The first request for column 1 sorts ascending and the second on the same column turns
        // the order round. The first row then has to differ, as the table holds at least "Ada
        // Admin" and "Ed O'Neill".
        form.sortUsers(1);
        EXPECT_TRUE(form.users().statement().endsWith(QLatin1String("ORDER BY Name ASC;")));
        const QString first = form.users().fieldValue(0, QStringLiteral("Name")).toString();
        form.sortUsers(1);
        EXPECT_TRUE(form.users().statement().endsWith(QLatin1String("ORDER BY Name DESC;")));
        EXPECT_NE(form.users().fieldValue(0, QStringLiteral("Name")).toString(), first);
    });
}

// Each case lists the answers `addUser` will take and what must come of them. The one case that
// adds a user is last, so the earlier ones run without a "jo" in the table.
TEST_F(UserAdministration, addingAUserChecksTheIdAndStoresTheDefaultPasswordHashed)
{
    // Stored as "Gone" and tried below as "gone": a removed user still occupies the id, and letter
    // case does not make it free.
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Deleted) VALUES ('Gone', 'G', -1)"));
    const struct
    {
        const char *name;
        // An empty optional stands for a cancelled input box, for the id as well as for the full
        // name.
        std::optional<QString> id;
        bool asksName;
        std::optional<QString> fullName;
        const char *refusal; // empty: no message
        bool added;
    } cases[] = {
        {"cancel", std::nullopt, false, std::nullopt, "", false},
        {"too long",
         QStringLiteral("abcdefghi"),
         false,
         std::nullopt,
         "The User ID must be 1 to 8 letters or digits.",
         false},
        {"quote",
         QStringLiteral("o'x"),
         false,
         std::nullopt,
         "The User ID must be 1 to 8 letters or digits.",
         false},
        // A taken id is refused before the full name is asked for.
        {"taken in another case",
         QStringLiteral("ED2"),
         false,
         std::nullopt,
         "The User ID \"ED2\" is already in use.",
         false},
        {"taken by a removed user",
         QStringLiteral("gone"),
         false,
         std::nullopt,
         "The User ID \"gone\" is already in use.",
         false},
        {"name equal to the id",
         QStringLiteral("abc"),
         true,
         QStringLiteral("abc"),
         "The User ID and name must be different!",
         false},
        {"name cancelled", QStringLiteral("abc"), true, std::nullopt, "", false},
        {"added", QStringLiteral("jo"), true, QStringLiteral("Jo O'Smith"), "", true},
    };
    for (const auto &c : cases) {
        ui().reset();
        fWrites.clear();
        withForm([&](TUserAdministrationForm &form) {
            // The answers follow the order of the questions: id, full name, then the refusal. The
            // name is queued only where the id should get through, so an id accepted by mistake
            // would ask a question that has no answer here.
            ui().answerInput(c.id);
            if (c.asksName)
                ui().answerInput(c.fullName);
            if (*c.refusal)
                ui().answerMessage(mrOk);
            form.addUser();
            // "jo" must be in the open grid straight after the call, which proves that adding a
            // user refreshes the list without reopening the form.
            EXPECT_EQ(form.users().findRow(QStringLiteral("UserID"), QStringLiteral("jo")) >= 0,
                      c.added)
                << c.name;
        });
        EXPECT_EQ(titles(),
                  *c.refusal ? QStringList{QString::fromLatin1(c.refusal)} : QStringList())
            << c.name;
        // Nothing may be left over. A leftover answer would mean that a question expected by the
        // case was not asked, such as the full name after "abc".
        EXPECT_EQ(ui().pending(), 0u) << c.name;
        if (!c.added) {
            EXPECT_TRUE(fWrites.filter(QStringLiteral("INSERT")).isEmpty()) << c.name;
        }
    }
    // The apostrophe in "Jo O'Smith" has to arrive unchanged, which it would not if the name were
    // pasted into the SQL between quotes.
    EXPECT_EQ(userField("jo", "Name"), QStringLiteral("Jo O'Smith"));
    EXPECT_EQ(userField("jo", "Role"), QStringLiteral("Editor"));
    // A new user starts as "Editor", whose mask is 12, bits 2 and 3, and belongs to no group: the
    // membership is null and not 0.
    EXPECT_EQ(userField("jo", "Permissions").toInt(), 12);
    EXPECT_EQ(userField("jo", "Deleted").toInt(), 0);
    EXPECT_TRUE(userField("jo", "GroupMembership").isNull());
    const QString stored = userField("jo", "Password").toString();
    // First that the value has the form of a hash, then that it is the hash of the default
    // password; the second is what the log-on relies on to force a change.
    EXPECT_TRUE(passwords::isHashed(stored));
    EXPECT_TRUE(passwords::verifyPassword(passwords::defaultPassword(), stored));
}

// One change in the combo writes up to three columns together. The group role comes first because
// the change to "Editor" clears the groups, after which there would be nothing left to keep.
TEST_F(UserAdministration, theRoleComboWritesRoleAndPermissionsAndGroupsOnlyForGroupRoles)
{
    // 6 is binary 110, so the user is in groups 1 and 2.
    exec(QStringLiteral("UPDATE Users SET GroupMembership = 6 WHERE UserID = 'ed2'"));
    withForm([this](TUserAdministrationForm &form) {
        // The number is the position in the role list: 3 is "Group editor" with mask 3, 1 is
        // "Editor" with mask 12.
        form.changeRole(rowOf(form, "ed2"), 3);
        EXPECT_EQ(userField("ed2", "Role"), QStringLiteral("Group editor"));
        EXPECT_EQ(userField("ed2", "Permissions").toInt(), 3);
        EXPECT_EQ(userField("ed2", "GroupMembership").toInt(), 6);
        form.changeRole(rowOf(form, "ed2"), 1);
        EXPECT_EQ(userField("ed2", "Role"), QStringLiteral("Editor"));
        EXPECT_EQ(userField("ed2", "Permissions").toInt(), 12);
        EXPECT_TRUE(userField("ed2", "GroupMembership").isNull());
    });
}

// The only administrator not removed ("adm1", whose `Deleted` is null; a removed one does not
// count) keeps the role through the combo, the permissions dialog and Remove.
TEST_F(UserAdministration, theOnlyAdministratorStaysThroughComboDialogAndRemove)
{
    // A new database may bring its own "admin", who would count as a second administrator and let
    // every path below succeed.
    exec(QStringLiteral("DELETE FROM Users WHERE UserID = 'admin'"));
    // Has the role and the full mask 44 but is removed, so a count that ignored `Deleted` would
    // find two administrators and allow the change.
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Role, Permissions, Deleted) "
                        "VALUES ('old', 'Old', 'Admin', 44, -1)"));
    // Each path scripts its own answers: the refusal comes after the dialog, before Remove asks.
    const std::vector<std::pair<const char *, std::function<void(TUserAdministrationForm &)>>>
        paths{{"combo",
               [this](TUserAdministrationForm &form) {
                   ui().answerMessage(mrOk);
                   form.changeRole(rowOf(form, "adm1"), 2);
               }},
              {"dialog",
               [this](TUserAdministrationForm &form) {
                   ui().answerModal([](QDialog &dialog) {
                       // 0x04 alone makes a "Reader", so pressing OK would take the role from the
                       // last administrator. The refusal can come only after the dialog, when the
                       // new mask is known.
                       dynamic_cast<TPermissionsSelectForm &>(dialog).permissions =
                           bitset::fromMask(0x04);
                       return int(mrOk);
                   });
                   ui().answerMessage(mrOk);
                   EXPECT_FALSE(form.editPermissions(rowOf(form, "adm1")));
               }},
              {"remove", [this](TUserAdministrationForm &form) {
                   // One answer is queued and one message is expected: the refusal replaces
                   // Remove's question and does not follow it.
                   ui().answerMessage(mrOk);
                   form.removeUser(rowOf(form, "adm1"));
               }}};
    for (const auto &[name, path] : paths) {
        ui().reset();
        fWrites.clear();
        // The init capture gives the lambda its own copy, because C++17 does not let a lambda
        // capture a structured binding by name.
        withForm([&, path = path](TUserAdministrationForm &form) { path(form); });
        EXPECT_EQ(titles(),
                  QStringList{QStringLiteral("You cannot remove the only Admin account.")})
            << name;
        EXPECT_EQ(userField("adm1", "Role"), QStringLiteral("Admin")) << name;
        EXPECT_TRUE(userField("adm1", "Deleted").isNull()) << name;
        // Looks for the attempt as well as the effect: an UPDATE that was made and then undone
        // would show here although both columns still look right.
        EXPECT_TRUE(fWrites.filter(QStringLiteral("UPDATE")).isEmpty()) << name;
    }

    // With a second administrator not removed, the first may go.
    exec(QStringLiteral("UPDATE Users SET Role = 'Admin', Deleted = 0 WHERE UserID = 'ed2'"));
    ui().reset();
    withForm([this](TUserAdministrationForm &form) {
        // Position 2 is "Reader". The stored role changes, yet the rights of the session still let
        // the same administrator use Remove in the next step.
        form.changeRole(rowOf(form, "adm1"), 2);
        EXPECT_EQ(userField("adm1", "Role"), QStringLiteral("Reader"));
        // This time the message answered is Remove's own question, since "ed2" now holds the
        // administrator's role.
        ui().answerMessage(mrOk);
        form.removeUser(rowOf(form, "adm1"));
    });
    // Remove marks the row with -1 and leaves it in the table, so the id stays taken.
    EXPECT_EQ(userField("adm1", "Deleted").toInt(), -1);
}

// Covers both directions of the dialog: what the form fills in before showing it, and what it
// stores after OK.
TEST_F(UserAdministration, thePermissionsDialogStoresTheRoleAndTheLaptopStrings)
{
    withForm([this](TUserAdministrationForm &form) {
        ui().answerModal([](QDialog &dialog) {
            auto &permissions = dynamic_cast<TPermissionsSelectForm &>(dialog);
            EXPECT_EQ(permissions.userID, QStringLiteral("ed2"));
            EXPECT_EQ(permissions.userName, QStringLiteral("Ed O'Neill"));
            EXPECT_EQ(permissions.copyCheck, 6);
            // 12 is the mask stored for "ed2"; the dialog starts from the row and not from the
            // rights of the administrator.
            EXPECT_EQ(permissions.permissions.mask(), 12u);
            // 0x48 is bits 3 and 6. The stored mask checked below is 0x4C, because bit 3 brings
            // bit 2 with it, and bits 2 and 3 together still make the role "Editor".
            permissions.permissions = bitset::fromMask(0x48);
            permissions.ConnectionChanged = true;
            permissions.DBConnectionStr = QStringLiteral("Data Source=laptopPedigreeDB.mdb");
            permissions.UserConnectionStr = QStringLiteral("Data Source=laptopUserDB.mdb");
            return int(mrOk);
        });
        EXPECT_TRUE(form.editPermissions(rowOf(form, "ed2")));
        // Cancel changes nothing.
        ui().answerModal(mrCancel);
        EXPECT_FALSE(form.editPermissions(rowOf(form, "ed2")));
    });
    EXPECT_EQ(userField("ed2", "Permissions").toInt(), 0x4C);
    EXPECT_EQ(userField("ed2", "Role"), QStringLiteral("Editor"));
    EXPECT_EQ(userField("ed2", "CheckInOutDBConnectionString"),
              QStringLiteral("Data Source=laptopPedigreeDB.mdb"));
    EXPECT_EQ(userField("ed2", "CheckInOutUserConnectionString"),
              QStringLiteral("Data Source=laptopUserDB.mdb"));
}

// The administrator who sets up their own laptop may check pedigrees in and out at once; another
// user's row leaves the administrator's rights as they were.
TEST_F(UserAdministration, theOwnCopyRightAndLaptopFollowAtOnce)
{
    // Adds 0x40 to whatever mask the dialog shows, so the role stays as it is: 12 becomes 0x4C for
    // "ed2" and 44 becomes 0x6C for "adm1".
    const auto giveLaptop = [](QDialog &dialog) {
        auto &permissions = dynamic_cast<TPermissionsSelectForm &>(dialog);
        permissions.permissions = bitset::fromMask(permissions.permissions.mask() | 0x40);
        permissions.ConnectionChanged = true;
        permissions.DBConnectionStr = QStringLiteral("Data Source=laptopPedigreeDB.mdb");
        permissions.UserConnectionStr = QStringLiteral("Data Source=laptopUserDB.mdb");
        return int(mrOk);
    };
    // The mask 44 lacks 0x40. Without this check the last expectations could hold from the start
    // and prove nothing.
    ASSERT_FALSE(UserDetails().CanCopyPedigrees());
    withForm([&](TUserAdministrationForm &form) {
        // The other user goes first. Once the administrator's own row has been changed the right
        // is there, and a leak from another row could no longer be seen.
        ui().answerModal(giveLaptop);
        EXPECT_TRUE(form.editPermissions(rowOf(form, "ed2")));
        EXPECT_FALSE(UserDetails().CanCopyPedigrees());
        ui().answerModal(giveLaptop);
        EXPECT_TRUE(form.editPermissions(rowOf(form, "adm1")));
    });
    // Asked of the logged-on user in memory without a new log-on, so the change has to reach the
    // session as well as the table.
    EXPECT_TRUE(UserDetails().CanCopyPedigrees());
    EXPECT_EQ(UserDetails().CheckInOutDBConnectionStr(),
              QStringLiteral("Data Source=laptopPedigreeDB.mdb"));
}

TEST_F(UserAdministration, aWriteByAnotherProgramWhileThePermissionsDialogIsOpenKeepsTheChange)
{
    // The laptop set-up program writes the user's row while the dialog waits for it.
    const QString name = QStringLiteral("outsideProgram");
    {
        // A second named connection to the same file acts as the other program. It has its own
        // handle, so SQLite's locking between connections applies to it.
        QSqlDatabase outside = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        outside.setDatabaseName(fDir.filePath(QStringLiteral("PedigreeDatabase.mdb")));
        ASSERT_TRUE(outside.open());
        withForm([&](TUserAdministrationForm &form) {
            ui().answerModal([&](QDialog &dialog) {
                QSqlQuery write(outside);
                // Written while the form is waiting inside `editPermissions`. A read or
                // transaction that the form kept open could block this write or make the form's
                // own write fail later.
                EXPECT_TRUE(write.exec(QStringLiteral(
                    "UPDATE Users SET Description = 'laptop' WHERE UserID = 'ed2'")))
                    << write.lastError().text().toStdString();
                dynamic_cast<TPermissionsSelectForm &>(dialog).permissions =
                    bitset::fromMask(0x48);
                return int(mrOk);
            });
            EXPECT_TRUE(form.editPermissions(rowOf(form, "ed2")));
        });
        outside.close();
    }
    // Comes after the inner block because Qt wants no `QSqlDatabase` handle of a connection alive
    // when the connection is removed.
    QSqlDatabase::removeDatabase(name);
    EXPECT_TRUE(titles().isEmpty()) << titles().join(QLatin1Char('|')).toStdString();
    // Both changes survive. The form writes its own columns and does not restore the `Description`
    // it had read before the dialog opened.
    EXPECT_EQ(userField("ed2", "Permissions").toInt(), 0x4C);
    EXPECT_EQ(userField("ed2", "Description"), QStringLiteral("laptop"));
}

// "ed2" first gets a group role, as the groups dialog is refused to other roles.
TEST_F(UserAdministration, groupsAndDiseaseListAreWrittenByTheirDialogs)
{
    exec(QStringLiteral("UPDATE Users SET Role = 'Group editor', Permissions = 3 WHERE UserID = "
                        "'ed2'"));
    {
        adminforms::TAdministrationForms forms;
        // Takes the place of the file choice for the disease list. It is handed the present value,
        // empty for "ed2", and its answer is what must be stored.
        forms.diseaseListChooser = [](QWidget *, const QString &current) {
            EXPECT_TRUE(current.isEmpty());
            return std::optional<QString>(QStringLiteral("Cardiac.dsl"));
        };
        // In force before the form is made and until after it closes, because a form takes over
        // the registered functions when it is constructed.
        const TScopedInstance<adminforms::TAdministrationForms> formsInPlace(forms);
        withForm([this](TUserAdministrationForm &form) {
            ui().answerModal([](QDialog &dialog) {
                auto &groups = dynamic_cast<TGroupsForm &>(dialog);
                EXPECT_EQ(groups.usage, oneUser);
                // Groups 0, 2 and 31. The last sets the top bit of a 32-bit mask, the one that a
                // signed conversion could spoil.
                groups.userGroups = bitset::fromMask(0x80000005u);
                return int(mrOk);
            });
            form.editUserGroups(rowOf(form, "ed2"));
            form.changeDiseaseList(rowOf(form, "ed2"));
        });
    }
    // Read as 64 bits and then cut to 32, so the check holds whether the column contains
    // 2147483653 or the same bits as the negative number -2147483643.
    EXPECT_EQ(quint32(userField("ed2", "GroupMembership").toLongLong()), 0x80000005u);
    EXPECT_EQ(userField("ed2", "diseaseList"), QStringLiteral("Cardiac.dsl"));
}

// On a new installation no group has a name. The groups dialog of a user shows the stored
// membership, a nameless group's too; OK with a nameless group ticked says that the group needs
// a name first and changes nothing, so that what is stored is always what the dialog showed.
// Reopened, the dialog shows the groups stored.
TEST_F(UserAdministration, aGroupWithoutANameIsGivenToNobodyWithoutAWord)
{
    // Leaves group 2 as the one group with a name, so the rows for 1 and 7 used below are
    // nameless.
    exec(QStringLiteral("DELETE FROM UserGroups"));
    exec(QStringLiteral("INSERT INTO UserGroups (GroupID, Name, Exclusive, GroupDescription) "
                        "VALUES (2, 'Cardiac', 0, 'Heart families')"));
    const struct
    {
        const char *label;
        quint32 stored;
        std::vector<int> tick;
        const char *refusal; // nullptr: OK is taken
        // The mask expected afterwards: unchanged where OK is refused, otherwise just the ticked
        // groups, such as {2} giving 0x4.
        quint32 storedAfter;
    } cases[] = {
        {"nameless group 1 ticked", 0, {1}, "Group 1 has no name yet.", 0},
        {"nameless groups 1 and 7 with a named one",
         0,
         {1, 2, 7},
         "Groups 1, 7 have no name yet.",
         0},
        {"the named group ticked", 0, {2}, nullptr, 0x4},
        {"a nameless group stored before, kept ticked", 0x2, {1}, "Group 1 has no name yet.", 0x2},
        {"a nameless group stored before, unticked", 0x2, {2}, nullptr, 0x4},
    };
    // Turns a mask into the list rows it should tick, lowest first: 0x4 gives {2} and 0x2 gives
    // {1}. The unsigned 1u keeps the shift by 31 well defined.
    const auto groupsIn = [](quint32 mask) {
        std::vector<int> groups;
        for (int group = 0; group < 32; ++group)
            if (mask & (1u << group))
                groups.push_back(group);
        return groups;
    };
    // Row n of the list stands for group n, so the result can be compared directly with that of
    // `groupsIn`.
    const auto ticked = [](const TGroupsForm &groups) {
        std::vector<int> rows;
        for (int row = 0; row < groups.GroupsList->count(); ++row)
            if (groups.GroupsList->item(row)->checkState() == Qt::Checked)
                rows.push_back(row);
        return rows;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ui().reset();
        // Writes the role in each round too, because the dialog opens for group roles only.
        exec(QStringLiteral("UPDATE Users SET Role = 'Group editor', Permissions = 3, "
                            "GroupMembership = %1 WHERE UserID = 'ed2'")
                 .arg(c.stored));
        std::vector<int> shown;
        bool refused = false;
        QString editGroupsCaption;
        withForm([&](TUserAdministrationForm &form) {
            // The caption is taken from the toolbar button on screen and not from a literal, so
            // renaming the button without changing the message makes the test fail.
            const auto *tools = form.findChild<QToolBar *>(QStringLiteral("EditsPage"));
            const auto *button = tools ? qobject_cast<QToolButton *>(tools->widgetForAction(
                                             form.findChild<QAction *>(QStringLiteral("EditGroupsAction"))))
                                       : nullptr;
            // Inside a lambda this leaves only the lambda. The dialog is then not opened and the
            // checks after `withForm` report the case.
            ASSERT_NE(button, nullptr);
            editGroupsCaption = button->text();
            ui().answerModal([&](QDialog &dialog) {
                auto &groups = dynamic_cast<TGroupsForm &>(dialog);
                // Noted before any box is touched, since this is the state that must match the
                // stored mask.
                shown = ticked(groups);
                // Everything is cleared first, so the ticks after the next loop are those of the
                // case and nothing stored remains among them.
                for (int row = 0; row < groups.GroupsList->count(); ++row)
                    groups.GroupsList->item(row)->setCheckState(Qt::Unchecked);
                for (int row : c.tick)
                    groups.GroupsList->item(row)->setCheckState(Qt::Checked);
                // Queued before the click, because the click handler shows the message and waits
                // for its answer before it returns.
                if (c.refusal)
                    ui().answerMessage(mrOk);
                groups.OKBtn->click();
                // A refused OK leaves the dialog open; the user then cancels it.
                refused = groups.result() != mrOk;
                return refused ? int(mrCancel) : groups.result();
            });
            form.editUserGroups(rowOf(form, "ed2"));
        });
        EXPECT_EQ(shown, groupsIn(c.stored)) << "the dialog shows the stored groups";
        EXPECT_EQ(refused, c.refusal != nullptr);
        if (c.refusal) {
            // An assertion and not an expectation, since the lines below index the first message.
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].instruction, QString::fromUtf8(c.refusal));
            // The message names the button as the user administration shows it.
            EXPECT_TRUE(ui().messages[0].content.contains(QLatin1Char('"') + editGroupsCaption
                                                          + QLatin1Char('"')))
                << ui().messages[0].content.toStdString();
        } else {
            EXPECT_TRUE(ui().messages.empty());
        }
        EXPECT_EQ(quint32(userField("ed2", "GroupMembership").toLongLong()), c.storedAfter);

        // Opened again, the dialog shows what is stored.
        std::vector<int> reopened;
        // A new form and a new dialog, so the ticks come from the database and not from widgets
        // that remember the last choice.
        withForm([&](TUserAdministrationForm &form) {
            ui().answerModal([&](QDialog &dialog) {
                reopened = ticked(dynamic_cast<TGroupsForm &>(dialog));
                return int(mrCancel);
            });
            form.editUserGroups(rowOf(form, "ed2"));
        });
        EXPECT_EQ(reopened, groupsIn(c.storedAfter));
    }
}

// Only group editors and group readers belong to groups: the grid offers the groups dialog to
// them alone, and permissions that give any other role drop the groups.
TEST_F(UserAdministration, onlyTheGroupRolesKeepGroups)
{
    // Both halves of the test use "ed2": first who may open the groups dialog, then which
    // permissions let an existing membership stay.
    const QString refusal =
        QStringLiteral("Only group editors and group readers belong to groups.");
    const struct
    {
        const char *role;
        int permissions;
        bool offered;
    } roles[] = {{"Admin", 44, false},
                 {"Editor", 12, false},
                 {"Reader", 4, false},
                 {"", 0, false},
                 {"Group editor", 3, true},
                 {"Group reader", 1, true}};
    for (const auto &c : roles) {
        // The membership starts as null, so a value afterwards can only come from the dialog. 0
        // would not do, as it could be taken for a stored empty choice.
        exec(QStringLiteral("UPDATE Users SET Role = '%1', Permissions = %2, GroupMembership = "
                            "NULL WHERE UserID = 'ed2'")
                 .arg(QLatin1String(c.role))
                 .arg(c.permissions));
        ui().reset();
        fWrites.clear();
        withForm([&](TUserAdministrationForm &form) {
            // Exactly one answer is queued in either branch, the dialog or the refusal. The check
            // that none is pending then shows that the right one of the two appeared.
            if (c.offered)
                ui().answerModal([](QDialog &dialog) {
                    dynamic_cast<TGroupsForm &>(dialog).userGroups = bitset::fromMask(0x6);
                    return int(mrOk);
                });
            else
                ui().answerMessage(mrOk);
            form.editUserGroups(rowOf(form, "ed2"));
        });
        EXPECT_EQ(titles(), c.offered ? QStringList() : QStringList{refusal}) << c.role;
        EXPECT_EQ(ui().pending(), 0u) << c.role;
        EXPECT_EQ(userField("ed2", "GroupMembership").isNull(), !c.offered) << c.role;
        // The recorder was cleared after the set-up statement, so even an UPDATE that wrote the
        // same values again would be caught here.
        if (!c.offered) {
            EXPECT_TRUE(fWrites.isEmpty()) << c.role;
        }
    }

    // A group reader in groups 1 and 2 given new permissions in the dialog.
    const struct
    {
        quint32 ticked;
        const char *role;
        bool kept;
    } changes[] = {{0x41, "Group reader", true},
                   {0x02, "Group editor", true},
                   {0x04, "Reader", false},
                   {0x08, "Editor", false},
                   {0x00, "", false}};
    for (const auto &c : changes) {
        // Restored in each round, because a round that drops the groups would leave the next one
        // nothing to keep.
        exec(QStringLiteral("UPDATE Users SET Role = 'Group reader', Permissions = 1, "
                            "GroupMembership = 6 WHERE UserID = 'ed2'"));
        ui().reset();
        withForm([&](TUserAdministrationForm &form) {
            ui().answerModal([&c](QDialog &dialog) {
                dynamic_cast<TPermissionsSelectForm &>(dialog).permissions =
                    bitset::fromMask(c.ticked);
                return int(mrOk);
            });
            EXPECT_TRUE(form.editPermissions(rowOf(form, "ed2"))) << c.role;
        });
        EXPECT_EQ(userField("ed2", "Role").toString(), QLatin1String(c.role));
        const QVariant groups = userField("ed2", "GroupMembership");
        // Null is mapped to -1, which keeps it apart from 0: a membership of 0 would fail in both
        // kinds of case.
        EXPECT_EQ(groups.isNull() ? -1 : groups.toInt(), c.kept ? 6 : -1) << c.role;
    }
}

// Follows a reset to its purpose: a user with a password of their own is put back to the default
// and then meets the forced change.
TEST_F(UserAdministration, aResetPasswordMustBeChangedAtTheNextLogOn)
{
    const QString before = passwords::hashPassword(QStringLiteral("own secret"));
    exec(QStringLiteral("UPDATE Users SET Password = '%1' WHERE UserID = 'ed2'").arg(before));
    withForm([](TUserAdministrationForm &form) { form.resetPassword(rowOf(form, "ed2")); });
    const QString stored = userField("ed2", "Password").toString();
    // Compared with the old hash first, so that a reset which did nothing is told apart from one
    // which stored a wrong value.
    EXPECT_NE(stored, before);
    EXPECT_TRUE(passwords::verifyPassword(passwords::defaultPassword(), stored));
    // Must be checked before the log-on below, which clears the message list and then shows a
    // message of its own.
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(logOnWithForcedChange("ed2"));
}

// Whatever the widgets show, an operation refuses a user without the right and writes nothing.
TEST_F(UserAdministration, aRefusalShowsTheMessageAndWritesNothing)
{
    const struct
    {
        const char *who;
        quint32 permissions;
        bool users;
        // 0x3C is 44 with bit 4 added. That bit takes away the work on users but leaves the tools,
        // so the last operation asks its question instead of refusing.
        bool tools;
    } cases[] = {{"administrator with bit 4", 0x3C, false, true},
                 {"bit 4 alone", 0x10, false, false},
                 {"editor", 0x0C, false, false},
                 {"group editor", 0x03, false, false},
                 {"reader", 0x04, false, false},
                 {"nobody", 0x00, false, false}};
    // Puts a row in the list of checked-out pedigrees, so that `setCheckedIn(0)` has something to
    // act on and cannot stop at "No row selected."
    exec(QStringLiteral("UPDATE Pedigrees SET CheckedOut = 1"));
    for (const auto &c : cases) {
        withForm([&](TUserAdministrationForm &form) {
            // Lowered only after the form has been built and shown for an administrator. The
            // widgets were set up for full rights, so the refusals have to come from the
            // operations themselves.
            logOnWith(c.permissions);
            ui().reset();
            fWrites.clear();
            const int row = rowOf(form, "ed2");
            // The form's operations on users; each must ask for the right on its own account,
            // before any input box or dialog appears.
            const std::vector<std::function<void()>> userOperations{
                [&] { form.addUser(); },
                [&] { form.removeUser(row); },
                [&] { form.resetPassword(row); },
                [&] { form.changeRole(row, 0); },
                [&] { form.editPermissions(row); },
                [&] { form.editUserGroups(row); },
                [&] { form.changeDiseaseList(row); }};
            for (const auto &operation : userOperations) {
                ui().answerMessage(mrOk);
                operation();
            }
            // A refusal, or for a user of the tools the check-in question.
            ui().answerMessage(c.tools ? mrCancel : mrOk);
            form.setCheckedIn(0);
            // Given back before the form closes, so that closing it and building the next one
            // happen with the administrator's rights.
            logOnWith(44);
        });
        EXPECT_TRUE(fWrites.isEmpty()) << c.who << fWrites.join(QLatin1Char('\n')).toStdString();
        const auto &messages = ui().messages;
        const size_t refusals = std::count_if(messages.begin(), messages.end(), [](const auto &m) {
            return m.instruction
                   == QStringLiteral("You do not have the rights for this operation.");
        });
        // Seven operations on users, plus the check-in for everyone who has no right to the tools.
        EXPECT_EQ(refusals, c.tools ? 7u : 8u) << c.who;
    }
}

TEST_F(UserAdministration, aPedigreeSetCheckedInLeavesTheList)
{
    exec(QStringLiteral("UPDATE Pedigrees SET CheckedOut = 1, CheckedOutDate = "
                        "'2020-01-20T09:30:00Z'"));
    withForm([this](TUserAdministrationForm &form) {
        ASSERT_GT(form.checkedOut().rowCount(), 0);
        // Kept before the check-in, because the row is gone from the list afterwards and the
        // message text needs its number.
        const QString number =
            form.checkedOut().fieldValue(0, QStringLiteral("UserPedigreeID")).toString();
        // The list shows the full name of the user who holds the pedigree, not the id.
        EXPECT_EQ(form.checkedOut().fieldValue(0, QStringLiteral("Name")),
                  QStringLiteral("Ed O'Neill"));
        const int before = form.checkedOut().rowCount();
        ui().answerMessage(mrYes);
        form.setCheckedIn(0);
        // Exactly one row goes, without the form being reopened.
        EXPECT_EQ(form.checkedOut().rowCount(), before - 1);
        EXPECT_EQ(ui().messages.back().instruction,
                  QStringLiteral("Pedigree \"") + number
                      + QStringLiteral("\". Do you want to check this pedigree back in?"));
        ui().answerMessage(mrOk);
        // -1 is the row number when nothing is selected. It gets a message and must not be used as
        // an index.
        form.setCheckedIn(-1);
        EXPECT_EQ(ui().messages.back().instruction, QStringLiteral("No row selected."));
    });
}

TEST_F(UserAdministration, actionsWithoutTheirFormWaitAndBatchLoadsNeedARealSource)
{
    // Made but not shown: its actions can be triggered all the same, and the list of modals then
    // holds only the dialogs they open.
    TUserAdministrationForm form(nullptr);
    for (const char *name : {"EditColoursAction",
                             "EditAnalysesAction",
                             "EditEthnicitiesAction",
                             "EditDiseasesAction",
                             "EDLAction",
                             "ExcelDiseaseListAction",
                             "EditMarkersAction"}) {
        QAction *action = form.action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
        EXPECT_EQ(action->toolTip(), QStringLiteral("Not available yet")) << name;
    }
    EXPECT_TRUE(form.action(QStringLiteral("SaveDrawingAction"))->isEnabled());
    // "Copy pedigrees..." asks for the external pair; "Copy to SQL..." stays disabled.
    EXPECT_FALSE(form.action(QStringLiteral("CopyToSQLAction"))->isEnabled());
    int pairsAsked = 0;
    // The function counts its calls and returns no pair, as if the user had cancelled, so nothing
    // is copied.
    TExternalConnectionRun externalRun{[&pairsAsked] {
                                           ++pairsAsked;
                                           return std::optional<TExternalPair>();
                                       },
                                       {}};
    {
        // Registered for this block only, which shows that an existing form looks for the
        // connections when it needs them.
        const TRegistration<TExternalConnectionRun> inPlace(QStringLiteral("external connections"),
                                                            externalRun);
        QAction *copy = form.action(QStringLiteral("CopyPedigreesAction"));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->isEnabled());
        copy->trigger();
    }
    EXPECT_EQ(pairsAsked, 1);

    // The simple tools open their forms; a user without the right gets the refusal only.
    ui().answerModal(mrCancel);
    form.action(QStringLiteral("EditGroupsAction"))->trigger();
    ui().answerModal(mrCancel);
    form.action(QStringLiteral("SaveDrawingAction"))->trigger();
    EXPECT_EQ(ui().modals.size(), 2u);
    EXPECT_EQ(ui().modals.front(), QStringLiteral("TGroupsForm"));
    // 12 are an editor's rights. The form was made for an administrator, so its action is still
    // enabled and the refusal comes when it is triggered.
    logOnWith(12);
    ui().answerMessage(mrOk);
    form.action(QStringLiteral("EditGroupsAction"))->trigger();
    // Still two, so the refusal came instead of the dialog and not after it.
    EXPECT_EQ(ui().modals.size(), 2u);
    EXPECT_EQ(titles().back(), QStringLiteral("You do not have the rights for this operation."));
    logOnWith(44);
    EXPECT_FALSE(form.action(QStringLiteral("OrvaneBatchInputAction"))->isEnabled());

    bool opened = false;
    adminforms::TAdministrationForms forms;
    // Says yes to 55 alone, so of the two batch actions checked below one is enabled and the other
    // is not.
    forms.batchLoadsAvailable = [](int result) { return result == 55; };
    forms.openers[QStringLiteral("EditMarkersAction")] = [&](QWidget *) { opened = true; };
    std::optional<TScopedInstance<adminforms::TAdministrationForms>> formsInPlace(std::in_place,
                                                                                  forms);
    // Made while the registered functions are in place; the form above was made without them and
    // keeps "EditMarkersAction" disabled.
    TUserAdministrationForm ready(nullptr);
    // The form keeps what it found when it was made.
    formsInPlace.reset();
    EXPECT_TRUE(ready.action(QStringLiteral("OrvaneBatchInputAction"))->isEnabled());
    EXPECT_FALSE(ready.action(QStringLiteral("Orvane3BatchAction"))->isEnabled());
    ready.action(QStringLiteral("EditMarkersAction"))->trigger();
    EXPECT_TRUE(opened);
}

TEST_F(UserAdministration, newAndEmptyDatabasesGetTheRolesAndPermissionNames)
{
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserRoles")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT RoleDescription FROM UserRoles WHERE RoleID = "
                                    "'Admin'")),
              QStringLiteral("Administrator"));
    // 255 is 1 + 2 + 4 and so on up to 128, one row for each of the eight permission bits.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(PermissionsID) FROM userPermissions")).toInt(),
              255);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Description FROM userPermissions WHERE PermissionsID "
                                    "= 128")),
              QStringLiteral("Settings imposed by the administrator"));

    // At the next opening an empty table gets its rows, the index lost comes back, and a table
    // that holds rows is left as it is.
    exec(QStringLiteral("DELETE FROM UserRoles"));
    // One row is left on purpose. The table is then not empty and must not be filled up, in
    // contrast to `UserRoles`, which has lost all its rows.
    exec(QStringLiteral("DELETE FROM userPermissions WHERE PermissionsID > 1"));
    // The name is looked up in SQLite's own catalogue, so the test does not depend on how the
    // schema names its indexes.
    const QString lostIndex =
        scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name "
                              "= 'UserActionLog' AND sql LIKE '%UserSessionID%'"))
            .toString();
    ASSERT_FALSE(lostIndex.isEmpty());
    exec(QStringLiteral("DROP INDEX \"%1\"").arg(lostIndex));
    // Closed and opened again through the module, because the repair belongs to the opening of the
    // connection.
    fModule->PedigreeDBConnection.Close();
    ASSERT_TRUE(
        fModule->openNamedConnection(fModule->PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserRoles")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM userPermissions")).toInt(), 1);

    const struct
    {
        const char *table;
        const char *column;
    } indexes[] = {{"UserSessionLog", "UserID"},
                   {"UserSessionLog", "Logon"},
                   {"UserActionLog", "UserSessionID"}};
    for (const auto &index : indexes)
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                        "AND tbl_name = '%1' AND sql LIKE '%(\"%2\"%'")
                             .arg(QLatin1String(index.table), QLatin1String(index.column)))
                      .toInt(),
                  1)
            << index.table << "." << index.column;
}

// The export's batch loads: the form's result and folder go back to the caller.
TEST_F(UserAdministration, theExportGetsTheFormsResultAndFolder)
{
    const struct
    {
        int result;
        QString folder;
    } cases[] = {{55, QStringLiteral("/data/orvane/")}, {57, QString()}, {mrCancel, QString()}};
    for (const auto &c : cases) {
        ui().reset();
        // Answers the form directly and not through `withForm`, which would end it with mrOk,
        // while here the result itself is under test.
        ui().answerModal([&c](QDialog &dialog) {
            if (auto *form = dynamic_cast<TUserAdministrationForm *>(&dialog))
                form->OrvaneFolder = c.folder;
            return c.result;
        });
        // A value that no case expects, so the caller's string is seen to be overwritten after
        // Cancel as well, where it becomes empty.
        QString folder = QStringLiteral("before");
        EXPECT_EQ(showUserAdministration(folder), c.result);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(ui().modals, std::vector<QString>{QStringLiteral("TUserAdministrationForm")});
    }
}

// The administrator adds a user with a group role and groups; that user must change the default
// password at the log-on and then reads only the families of those groups.
TEST_F(UserAdministration, anAddedUserChangesTheDefaultPasswordAndSeesOnlyTheirGroups)
{
    withForm([this](TUserAdministrationForm &form) {
        ui().answerInput(QStringLiteral("jo"));
        ui().answerInput(QStringLiteral("Jo Smith"));
        form.addUser();
        const int row = rowOf(form, "jo");
        ASSERT_GE(row, 0);
        // The role has to come before the groups: a new user is an "Editor", and the groups dialog
        // is refused to that role.
        form.changeRole(row, 3);
        ui().answerModal([](QDialog &dialog) {
            // 0x04 is group 2. The checks below allow that group and deny 0x10, which is group 4.
            dynamic_cast<TGroupsForm &>(dialog).userGroups = bitset::fromMask(0x04);
            return int(mrOk);
        });
        form.editUserGroups(rowOf(form, "jo"));
    });
    EXPECT_EQ(ui().pending(), 0u);

    // An assertion, since the rights checked next are those of "jo" only if this log-on succeeded.
    ASSERT_TRUE(logOnWithForcedChange("jo"));
    EXPECT_EQ(UserDetails().permissions().mask(), 3u);
    EXPECT_TRUE(currentUser().canReadGroup(bitset::fromMask(0x04)));
    EXPECT_FALSE(currentUser().canReadGroup(bitset::fromMask(0x10)));
}

// A cell of the grid is one bound UPDATE of its column by `UserID`; an administrator who also
// holds bit 4 sees the grid read only.
TEST_F(UserAdministration, gridCellsAreWrittenByIdOrReadOnly)
{
    QStringList statements;
    withForm([&](TUserAdministrationForm &form) {
        // Leaves out whatever showing the form may have recorded, so the count of two below
        // belongs to the two cells.
        fWrites.clear();
        TBoundQueryModel &users = form.users();
        const int row = rowOf(form, "ed2");
        // Column 1 is `Name` and column 4 is `Description`; column 0, the id, is not editable
        // because it is the key by which the rows are written.
        EXPECT_TRUE(users.setData(users.index(row, 1), QStringLiteral("Ed O'Neill-Ray")));
        EXPECT_TRUE(users.setData(users.index(row, 4), QStringLiteral("night shift")));
        EXPECT_FALSE(users.flags(users.index(row, 0)).testFlag(Qt::ItemIsEditable));
        // Copied while the form is still open, so statements made when it closes do not enter the
        // count.
        statements = fWrites;
    });
    EXPECT_EQ(statements.size(), 2);
    for (const QString &sql : statements)
        EXPECT_TRUE(sql.startsWith(QLatin1String("UPDATE Users SET")) && sql.contains("UserID"))
            << sql.toStdString();
    EXPECT_EQ(userField("ed2", "Name"), QStringLiteral("Ed O'Neill-Ray"));
    EXPECT_EQ(userField("ed2", "Description"), QStringLiteral("night shift"));

    logOnWith(0x3C);
    withForm([](TUserAdministrationForm &form) {
        const QModelIndex name = form.users().index(rowOf(form, "ed2"), 1);
        EXPECT_FALSE(form.users().flags(name).testFlag(Qt::ItemIsEditable));
        // Called directly, past the view: the missing edit flag only keeps the view from opening
        // an editor, so the model has to refuse the value itself.
        EXPECT_FALSE(form.users().setData(name, QStringLiteral("Other")));
    });
    EXPECT_EQ(userField("ed2", "Name"), QStringLiteral("Ed O'Neill-Ray"));
}

// The groups column holds a number that is chosen in a dialog, so typing there opens the dialog
// and starts no cell editor.
TEST_F(UserAdministration, aKeyInADialogColumnOpensItsDialog)
{
    exec(QStringLiteral("UPDATE Users SET Role = 'Group editor', Permissions = 3 WHERE UserID = "
                        "'ed2'"));
    withForm([this](TUserAdministrationForm &form) {
        QTableView *grid = form.usersGrid();
        // Column 5 holds the groups. The key acts on the current cell, so it has to be set before
        // the events are sent.
        grid->setCurrentIndex(form.users().index(rowOf(form, "ed2"), 5));
        ui().answerModal(mrCancel);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(grid, &key);
        // Tab must go on moving through the grid. Only one answer is queued, and the list below
        // would show a second "TGroupsForm" if Tab opened the dialog too.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCoreApplication::sendEvent(grid, &tab);
    });
    EXPECT_EQ(ui().modals,
              (std::vector<QString>{QStringLiteral("TUserAdministrationForm"),
                                    QStringLiteral("TGroupsForm")}));
}

TEST_F(UserAdministration, aCellStillBeingEditedIsWrittenWhenTheFormCloses)
{
    withForm([](TUserAdministrationForm &form) {
        QTableView *grid = form.usersGrid();
        const QModelIndex name = form.users().index(rowOf(form, "ed2"), 1);
        grid->setCurrentIndex(name);
        grid->edit(name);
        // The open editor is a child of the grid's viewport. Setting its text does not commit it,
        // so the model still holds the old name when the form is closed.
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("Edwin"));
        // Closes the form with the editor open, as a click on its button would. The text is lost
        // unless the form commits the cell before it goes.
        form.done(mrOk);
    });
    EXPECT_EQ(userField("ed2", "Name"), QStringLiteral("Edwin"));
}

} // namespace

// The first and the last style are tried, so a ribbon that kept one fixed colour would fail
// wherever the two palettes differ.
TEST_F(UserAdministration, theRibbonWearsTheStyleOfTheSettingsAsThePedigreeWindowsDoes)
{
    TViewAttributes &attributes = settings();
    // The settings are shared with the other tests, so both values are kept here and put back at
    // the end.
    const int formerStyler = attributes.Styler();
    const int formerStyle = attributes.Style();
    for (const TApplicationStyle &style :
         {applicationStyles().front(), applicationStyles().back()}) {
        SCOPED_TRACE(style.caption.toStdString());
        // Set before the form is made, as each round builds a new one that takes its look from the
        // settings.
        attributes.setStyler(style.styler);
        attributes.setStyle(style.style);
        QColor shown;
        withForm([&shown](TUserAdministrationForm &form) {
            shown = form.ribbon()->palette().color(QPalette::Window);
            // Without this flag Qt need not paint the palette's window colour behind the widget,
            // and the colour compared below would be right but not visible.
            EXPECT_TRUE(form.ribbon()->autoFillBackground());
        });
        EXPECT_EQ(shown,
                  applicationStylePalette(style.styler, style.style).color(QPalette::Window));
    }
    attributes.setStyler(formerStyler);
    attributes.setStyle(formerStyle);
}
