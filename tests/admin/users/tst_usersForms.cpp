/*
 * Drives functions that show messages and dialogs without a person at the screen: answers are
 * queued on the scripted presenter, the function runs straight through, and the presenter's lists
 * of messages and modals tell afterwards what was shown. A table of cases covers the choice of
 * groups for a pedigree, from the user's permissions and groups to the resulting mask. Two further
 * tests call the user administration and the check-in and check-out of pedigrees, the latter on
 * two newly made database files. Answers have to be queued before the call that uses them.
 */
#include "../TUserRows.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uStandInForms.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/uUserDetails.h"
#include "database/uNewInstallation.h"

#include <QDialog>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One user with the answers they give and the groups that must result. The name also becomes part
// of the test's name, so it has to be unique and made of letters, digits or underscores.
struct GroupsCase
{
    const char *name;
    quint32 permissions;
    std::initializer_list<int> groups;
    /** The answer to the question; nothing when it must not be asked. */
    std::optional<int> answer;
    /** The groups dialog's result; nothing when it must not be shown. */
    std::optional<int> dialog;
    std::initializer_list<int> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GroupsCase. Without it a failure would print the case as raw bytes.
void PrintTo(const GroupsCase &c, std::ostream *os)
{
    *os << c.name;
}

// Permissions 1 and 4 give no groups and show nothing, even to a member. With 3 the question is
// skipped: one group is taken directly, several go to the dialog. With 10 and 12 a member is asked
// first, and anything but mrYes ends with no groups. Yes with group 6 gives {6} at once, while yes
// with 1 and 4 still needs the dialog, whose mrCancel empties the result.
const GroupsCase kCases[] = {
    {"editorInNoGroup", 12, {}, {}, {}, {}},
    {"groupReaderOnly", 1, {2, 5}, {}, {}, {}},
    {"readerInGroups", 4, {2}, {}, {}, {}},
    {"groupEditorInOneGroupIsNotAsked", 3, {6}, {}, {}, {6}},
    {"groupEditorChoosesFromSeveral", 3, {1, 4}, {}, mrOk, {1, 4}},
    {"editorSaysNo", 12, {1, 4}, mrNo, {}, {}},
    {"editorSaysYesForOneGroup", 12, {6}, mrYes, {}, {6}},
    {"editorSaysYesForSeveral", 12, {1, 4}, mrYes, mrOk, {1, 4}},
    {"editorCancelsTheDialog", 12, {1, 4}, mrYes, mrCancel, {}},
    {"closingTheQuestionIsNo", 10, {1, 4}, mrCancel, {}, {}},
};

class GroupsForPedigree : public ::testing::TestWithParam<GroupsCase>
{
};

TEST_P(GroupsForPedigree, followTheRightsTheQuestionAndTheDialog)
{
    const GroupsCase &c = GetParam();
    TScriptedPresenter &ui = scriptedPresenter();
    if (c.answer)
        ui.answerMessage(*c.answer);
    // The form's state is copied out while the dialog is being answered, because the form may no
    // longer exist when the checks below run.
    bitset shownUser;
    bitset shownOwner;
    std::optional<GroupsFormUsages> shownUsage;
    if (c.dialog) {
        const int result = *c.dialog;
        // The result is captured by value since it is local to this block, which ends before the
        // dialog is answered; the references point to variables that live as long as the test.
        ui.answerModal([&, result](QDialog &dialog) {
            auto *form = dynamic_cast<TGroupsForm *>(&dialog);
            // An ASSERT cannot be used here: it returns without a value, and this lambda returns
            // an int. Hence the separate test for null.
            EXPECT_NE(form, nullptr);
            if (form) {
                shownUser = form->userGroups;
                shownOwner = form->ownerGroups;
                shownUsage = form->usage;
            }
            return result;
        });
    }
    const TUserDetails user = userWith(c.permissions, c.groups);
    EXPECT_EQ(getGroupsForPedigree(user).mask(), groupsOf(c.expected).mask());

    // Fatal on a wrong count, because front() on an empty list would be undefined.
    ASSERT_EQ(ui.messages.size(), c.answer ? 1u : 0u);
    if (c.answer) {
        const TMessageRequest &question = ui.messages.front();
        EXPECT_EQ(question.title, QStringLiteral("Assigning pedigree groups"));
        EXPECT_EQ(question.instruction,
                  QStringLiteral("Do you want to assign this pedigree to the group(s) you belong "
                                 "to?"));
        EXPECT_EQ(question.icon, tiQuestion);
        EXPECT_EQ(question.commonButtons, TCommonButtons(cbYes | cbNo));
    }
    ASSERT_EQ(ui.modals.size(), c.dialog ? 1u : 0u);
    if (c.dialog) {
        EXPECT_EQ(ui.modals.front(), QStringLiteral("TGroupsForm"));
        // An optional that was never filled compares unequal, so this also fails if the form was
        // not the expected type.
        EXPECT_EQ(shownUsage, forPedigree);
        EXPECT_EQ(shownUser.mask(), groupsOf(c.groups).mask());
        // The dialog opens with the user's own groups both as the choice offered and as the
        // present choice.
        EXPECT_EQ(shownOwner.mask(), groupsOf(c.groups).mask());
    }
}

INSTANTIATE_TEST_SUITE_P(Users,
                         GroupsForPedigree,
                         ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The user belongs to 1 and 4, and the dialog leaves 4 alone selected. The result must be {4},
// which shows that it is read back from the form and not from the user.
TEST(GroupsForPedigreeDialog, theUsersChoiceIsTheResult)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto *form = dynamic_cast<TGroupsForm *>(&dialog);
        if (form)
            form->userGroups = groupsOf({4});
        return int(mrOk);
    });
    EXPECT_EQ(getGroupsForPedigree(userWith(3, {1, 4})).mask(), groupsOf({4}).mask());
}

TEST(UserAdministrationExport, withoutTheTablesTheFormIsNotShown)
{
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    // Starts with a text so that the empty string afterwards proves that the call cleared it.
    QString folder = QStringLiteral("before");
    EXPECT_EQ(showUserAdministration(folder), mrCancel);
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().instruction,
              QStringLiteral("A table is held open exclusively by another user!"));
}

TEST(CopyPedigreesExport, showsTheCheckInAndOutDialog)
{
    // The user's laptop pair: two new embedded databases, nothing checked out yet.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList connections;
    // The order matters: connections[0] becomes the pedigree database and connections[1] the user
    // database. The growing list also numbers the files, laptop0.mdb and laptop1.mdb.
    for (const auto kind : {eSchemaDatabase::sdPedigree, eSchemaDatabase::sdUser}) {
        const QString file = dir.filePath(QStringLiteral("laptop%1.mdb").arg(connections.size()));
        ASSERT_TRUE(createEmbeddedDatabase(file, kind));
        connections << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    }
    // An editor who may check pedigrees in and out.
    const TUserDetails before = UserDetails();
    TUserRow row;
    row.userID = QStringLiteral("jdoe");
    row.permissions =
        bitset::fromMask((1u << TUserDetails::kEditor) | (1u << TUserDetails::kCheckInOut));
    row.isValid = true;
    UserDetails().fillFromLogOn(row);
    UserDetails().setCheckInOutDBConnectionStr(connections[0]);
    UserDetails().setCheckInOutUserConnectionStr(connections[1]);

    scriptedPresenter().answerModal([](QDialog &dialog) {
        // The real dialog, filled before it is shown: it opens on the check-out page.
        const auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("CheckInOutPageCtl"));
        // The check for null comes first, so a dialog without the page control gives a failed
        // expectation and not a crash.
        EXPECT_TRUE(pages && pages->currentWidget()->objectName() == QStringLiteral("CheckOutTS"));
        return int(mrOk);
    });
    checkPedigreesInOut();
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TCheckInOutForm")});
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    UserDetails() = before;
}

} // namespace
