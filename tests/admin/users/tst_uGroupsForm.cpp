/*
 * Checks the text lines in which user groups are listed and the dialog that shows them, in its
 * three usages: defining groups, choosing one user's groups and choosing a pedigree's groups. The
 * fixture replaces the stored groups with a set of edge cases, and each row number in the list is
 * the group's number. Work on an open dialog happens inside a callback queued before the dialog is
 * shown. What it leaves behind is then read from the form, from the recorded messages and from the
 * UserGroups table.
 */
#include "../TUserRows.h"
#include "TSQLiteSource.h"
#include "admin/forms/uGroupsForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>

#include <optional>
#include <vector>

namespace {

// A line has fixed columns: the number fills 4 characters, the name 10 and a blank, and the
// description starts at position 15 counted from 0. Longer names are cut, so "TwelveLetter"
// becomes "TwelveLett" and reads back in that shorter form. Reading relies on positions and not on
// blanks as separators.
TEST(GroupLines, keepTheirColumnsAtTheLimits)
{
    const struct
    {
        int group;
        QString name;
        QString description;
        QString line;
        QString readName;
        QString readDescription;
    } cases[] = {
        {7,
         "Cardiac",
         "Heart families",
         "7   Cardiac    Heart families",
         "Cardiac",
         "Heart families"},
        {31, "TenLetters", "x", "31  TenLetters x", "TenLetters", "x"},
        {3, "TwelveLetter", "d", "3   TwelveLett d", "TwelveLett", "d"},
        {5, "Onc", "", "5   Onc        ", "Onc", ""},
        {0, "A", "O'Brien's kin", "0   A          O'Brien's kin", "A", "O'Brien's kin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(groupLine(c.group, c.name, c.description), c.line);
        const TGroupLine read = readGroupLine(c.line);
        EXPECT_EQ(read.name, c.readName);
        EXPECT_EQ(read.description, c.readDescription);
    }
    // An undefined group's line is its bare number, and a line may end after the name.
    EXPECT_TRUE(readGroupLine(QStringLiteral("12")).name.isEmpty());
    EXPECT_EQ(readGroupLine(QStringLiteral("2   Beta")).name, QStringLiteral("Beta"));
    EXPECT_TRUE(readGroupLine(QStringLiteral("2   Beta")).description.isEmpty());
}

// The groups: 1 Alpha, 2 Beta without a description, 3 Gamma (exclusive), 5 named "5" (not
// defined), 6 with an empty name, 9 Eye, and 40 outside the list.
class GroupsForm : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // The fixtures' own groups are removed first, so that the ticks and counts expected below
        // depend on these seven rows alone.
        exec(QStringLiteral("DELETE FROM UserGroups"));
        exec(QStringLiteral(
            "INSERT INTO UserGroups (GroupID, Name, Exclusive, GroupDescription) VALUES "
            "(1, 'Alpha', 0, 'First'), (2, 'Beta', 0, NULL), (3, 'Gamma', -1, 'Third'), "
            "(5, '5', 0, 'not one'), (6, '', 0, ''), (9, 'Eye', 0, 'Eyes'), "
            "(40, 'Big', 0, 'out')"));
    }

    /** The form set for its usage, with the user's and the owner's groups. */
    template <typename Case> static void prepare(TGroupsForm &form, const Case &c)
    {
        // The usage and both group sets have to be in place before the form is shown, as they
        // decide its ticks and greyed lines. The case tables are unnamed local structs, hence a
        // template that asks only for members called usage, user and owner.
        form.usage = c.usage;
        form.userGroups = groupsOf(c.user);
        form.ownerGroups = groupsOf(c.owner);
    }

    /** Shows a form and lets `act` work on it while it is open; answers the form's result. */
    template <typename Act> int show(TGroupsForm &form, Act act)
    {
        // The callback has to be queued before showModalForm, which runs it while the dialog is
        // open. It may hold references to act and form because both outlive that call.
        ui().answerModal([&](QDialog &) { return act(form); });
        return form.showModalForm();
    }

    // The test is a plain function pointer, so only lambdas without captures can be passed. The
    // rows found are at the same time group numbers, in ascending order.
    static std::vector<int> rowsWhere(const TGroupsForm &form, bool (*test)(QListWidgetItem *))
    {
        std::vector<int> rows;
        for (int row = 0; row < form.GroupsList->count(); ++row)
            if (test(form.GroupsList->item(row)))
                rows.push_back(row);
        return rows;
    }
    static std::vector<int> ticked(const TGroupsForm &form)
    {
        return rowsWhere(form,
                         [](QListWidgetItem *item) { return item->checkState() == Qt::Checked; });
    }
    /** Ticks exactly the given lines, as the user would. */
    static void tickOnly(TGroupsForm &form, std::initializer_list<int> rows)
    {
        // Every line is cleared first, so ticks that the form set itself do not leak into the
        // case. setCheckState ignores the item's flags, which is how a greyed line can be ticked
        // here.
        for (int row = 0; row < form.GroupsList->count(); ++row)
            form.GroupsList->item(row)->setCheckState(Qt::Unchecked);
        for (int row : rows)
            form.GroupsList->item(row)->setCheckState(Qt::Checked);
    }
    static std::vector<int> greyed(const TGroupsForm &form)
    {
        return rowsWhere(
            form, [](QListWidgetItem *item) { return !(item->flags() & Qt::ItemIsEnabled); });
    }
};

TEST_F(GroupsForm, showsEachUsagesTicksAndGreyedLines)
{
    const struct
    {
        const char *label;
        GroupsFormUsages usage;
        std::initializer_list<int> user;
        std::initializer_list<int> owner;
        std::vector<int> ticked;
        std::vector<int> greyed;
    } cases[] = {
        {"editing marks the exclusive groups", editGroups, {}, {}, {3}, {}},
        {"editing adds the given groups", editGroups, {1, 12}, {}, {1, 3, 12}, {}},
        // Group 7 has no name: its line is the bare number, ticked as stored.
        {"one user's groups", oneUser, {1, 9, 7}, {}, {1, 7, 9}, {}},
        {"a user in no group", oneUser, {}, {}, {}, {}},
        {"a pedigree's groups from the owner's", forPedigree, {1}, {1, 3}, {1}, {2, 9}},
        {"a pedigree outside the owner's groups", forPedigree, {9}, {1}, {9}, {2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ui().reset();
        TGroupsForm form(nullptr);
        prepare(form, c);
        // Ticks and flags are copied while the dialog is open, since that is the state the user
        // would see.
        std::vector<int> shownTicks;
        std::vector<int> shownGreyed;
        show(form, [&](TGroupsForm &shown) {
            shownTicks = ticked(shown);
            shownGreyed = greyed(shown);
            return int(mrCancel);
        });
        EXPECT_EQ(shownTicks, c.ticked);
        EXPECT_EQ(shownGreyed, c.greyed);
        // 1, 2, 3, 6 and 9 are defined; "5" is not, 40 is out of the list.
        EXPECT_EQ(form.recCount, 5);
        // A group whose name is just its own number counts as undefined and shows as the bare
        // number, without the stored description "not one".
        EXPECT_EQ(form.GroupsList->item(5)->text(), QStringLiteral("5"));
        EXPECT_EQ(form.GroupsList->item(1)->text(), QStringLiteral("1   Alpha      First"));
        // A group stored with an empty name keeps its padded columns while groups are being
        // defined, and is cut to the bare number in the other usages.
        EXPECT_EQ(form.GroupsList->item(6)->text(),
                  c.usage == editGroups ? QStringLiteral("6              ") : QStringLiteral("6"));
        // isVisibleTo asks whether the widget would show if the form did. isVisible would be false
        // for both widgets once the dialog is closed.
        EXPECT_EQ(form.EditBtn->isVisibleTo(&form), c.usage == editGroups);
        EXPECT_EQ(form.PedLabel->isVisibleTo(&form), c.usage == forPedigree);
    }
}

TEST_F(GroupsForm, okHandsBackTheTickedGroupsOfItsUsage)
{
    const struct
    {
        const char *label;
        GroupsFormUsages usage;
        std::initializer_list<int> user;
        std::initializer_list<int> owner;
        std::initializer_list<int> tick;
        std::initializer_list<int> expected;
    } cases[] = {
        {"nothing ticked", oneUser, {1}, {}, {}, {}},
        // Beta has no description: the lines after it still count.
        {"a group without a description", oneUser, {}, {}, {2, 3, 9}, {2, 3, 9}},
        {"a greyed line ticked anyway", forPedigree, {1}, {1, 3}, {1, 3, 9}, {1, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TGroupsForm form(nullptr);
        prepare(form, c);
        const int result = show(form, [&](TGroupsForm &shown) {
            tickOnly(shown, c.tick);
            shown.OKBtn->click();
            // The click has set the dialog's result by now. Handing it on keeps the scripted
            // answer from overriding what OK decided.
            return shown.result();
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(form.userGroups.mask(), groupsOf(c.expected).mask());
    }
}

// A group without a name (none, "5" or an empty one) cannot be given: OK with one ticked names
// it, keeps the form open and hands back nothing new. A pedigree's nameless group shows ticked.
TEST_F(GroupsForm, okWithANamelessGroupTickedSaysItNeedsANameAndStaysOpen)
{
    // Besides the ticks to set, each case gives those expected on opening and the exact refusal.
    // Ticking 1, 5 and 7 names just 5 and 7, because 1 is Alpha, and the wording changes between
    // one group and several.
    const struct
    {
        const char *label;
        GroupsFormUsages usage;
        std::initializer_list<int> user;
        std::initializer_list<int> owner;
        std::vector<int> shown;
        std::initializer_list<int> tick;
        const char *refusal;
    } cases[] = {
        {"undefined lines", oneUser, {}, {}, {}, {1, 5, 7}, "Groups 5, 7 have no name yet."},
        {"an empty name", oneUser, {}, {}, {}, {6}, "Group 6 has no name yet."},
        {"a pedigree's nameless group",
         forPedigree,
         {4},
         {1, 4},
         {4},
         {1, 4},
         "Group 4 has no name yet."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ui().reset();
        TGroupsForm form(nullptr);
        prepare(form, c);
        std::vector<int> shown;
        int afterOK = -1;
        const int result = show(form, [&](TGroupsForm &open) {
            shown = ticked(open);
            tickOnly(open, c.tick);
            // The refusal appears during the click, so its answer has to be queued before it.
            ui().answerMessage(mrOk);
            open.OKBtn->click();
            // Read straight after the click, as this shows whether OK closed the form. The
            // mrCancel returned next only ends the scripted dialog.
            afterOK = open.result();
            return int(mrCancel);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_NE(afterOK, mrOk) << "the form stays open";
        EXPECT_EQ(result, mrCancel);
        // The groups must be the ones handed in, even where some of the ticked lines did have a
        // name.
        EXPECT_EQ(form.userGroups.mask(), groupsOf(c.user).mask());
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].instruction, QString::fromUtf8(c.refusal));
    }
}

TEST_F(GroupsForm, editingWritesEveryDefinedGroupWithItsTextsBound)
{
    logOn(TUserDetails::kAdministrator);
    // The usage is left at its default, which is the one for defining groups.
    TGroupsForm form(nullptr);
    form.userGroups = groupsOf({4});
    show(form, [this](TGroupsForm &shown) {
        // Group 7 gets a name of twelve letters and a description with apostrophes.
        ui().answerInput(QStringLiteral("Seventeen12x"));
        ui().answerInput(QStringLiteral("O'Neill's 'kin'"));
        // The edit button works on the selected line, not on the ticked ones. Group 7 is selected
        // but never ticked, so it is stored with Exclusive 0.
        shown.GroupsList->item(7)->setSelected(true);
        shown.EditBtn->click();
        shown.GroupsList->item(9)->setCheckState(Qt::Checked);
        shown.OKBtn->click();
        return shown.result();
    });
    ASSERT_EQ(ui().inputs.size(), 2u);
    EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Name (<=10 characters) 7"));
    EXPECT_EQ(ui().inputs[1].instruction, QStringLiteral("Description (<=50 characters) 7"));
    EXPECT_EQ(ui().inputs[0].maxLength, 10) << "the name's box takes no more than its column";
    EXPECT_EQ(ui().inputs[1].maxLength, 50);
    // In this usage the ticks mean "exclusive" and go to the table, so no groups are handed back.
    // Even the group 4 given at the start is gone.
    EXPECT_TRUE(form.userGroups.isEmpty());

    QSqlQuery rows(pedigreeDB());
    ASSERT_TRUE(rows.exec(QStringLiteral(
        "SELECT GroupID, Name, Exclusive, GroupDescription FROM UserGroups ORDER BY GroupID")));
    QStringList stored;
    // A NULL column and an empty text both come out as nothing between the bars, as for the
    // description of Beta.
    while (rows.next())
        stored << QStringLiteral("%1|%2|%3|%4")
                      .arg(rows.value(0).toString(),
                           rows.value(1).toString(),
                           rows.value(2).toString(),
                           rows.value(3).toString());
    // The ticked groups (Gamma and Eye) are exclusive; the given group 4 has no name, nor has
    // the line of group 6: both are left alone, as are the rows the list does not show.
    EXPECT_EQ(stored,
              QStringList({"1|Alpha|0|First",
                           "2|Beta|0|",
                           "3|Gamma|-1|Third",
                           "5|5|0|not one",
                           "6||0|",
                           "7|Seventeen1|0|O'Neill's 'kin'",
                           "9|Eye|-1|Eyes",
                           "40|Big|0|out"}));
}

TEST_F(GroupsForm, editingAsksForASelectedLineAndKeepsACancelledName)
{
    logOn(TUserDetails::kAdministrator);
    TGroupsForm form(nullptr);
    show(form, [this](TGroupsForm &shown) {
        // The answers match the two clicks: the message belongs to the first, made with no line
        // selected, and the cancelled input to the second.
        ui().answerMessage(mrOk);
        ui().answerInput(std::nullopt);
        shown.EditBtn->click();
        shown.GroupsList->item(1)->setSelected(true);
        shown.EditBtn->click();
        return int(mrCancel);
    });
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("No item selected in the list box"));
    // One input shows that cancelling the name ends the edit before the description is asked for.
    EXPECT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("Alpha"));
    EXPECT_EQ(form.GroupsList->item(1)->text(), QStringLiteral("1   Alpha      First"));
}

TEST_F(GroupsForm, definingGroupsWithoutTheRightWritesNothing)
{
    for (const int permission : {TUserDetails::kAdministratorReply, TUserDetails::kEditor}) {
        SCOPED_TRACE(permission);
        ui().reset();
        logOn(permission);
        std::vector<QString> statements;
        // The recorder sits in an optional so that it can be ended by hand before the test runs
        // queries of its own.
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [&](const QString &sql, const QVariantList &) {
                statements.push_back(sql);
                return true;
            });
        TGroupsForm form(nullptr);
        show(form, [this](TGroupsForm &shown) {
            ui().answerMessage(mrOk);
            // Had OK been carried out, this tick would have made Alpha exclusive. The 0 read from
            // the table below shows that it was not.
            shown.GroupsList->item(1)->setCheckState(Qt::Checked);
            shown.OKBtn->click();
            return shown.result();
        });
        recording.reset();
        // Reading is allowed, as the form has to load its groups. A statement that begins with
        // anything but SELECT counts as a write.
        for (const QString &sql : statements)
            EXPECT_TRUE(sql.startsWith(QLatin1String("SELECT"))) << sql.toStdString();
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("User administration"));
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("You do not have the rights for this operation."));
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT Exclusive FROM UserGroups WHERE GroupID = 1")).toInt(),
            0);

        // The entry point does not even show the dialog.
        ui().reset();
        // The refusal comes from the entry point itself this time, so it needs its own answer, and
        // no modal dialog is scripted.
        ui().answerMessage(mrOk);
        editUserGroups(nullptr);
        EXPECT_TRUE(ui().modals.empty());
    }
}

TEST_F(GroupsForm, theAdministratorsEntryOpensTheDialogForDefiningGroups)
{
    logOn(TUserDetails::kAdministrator);
    // Stays empty if no dialog is opened, so the comparison below also fails in that case. The
    // cast to a reference throws if a dialog of another class appears.
    std::optional<GroupsFormUsages> usage;
    ui().answerModal([&usage](QDialog &dialog) {
        usage = dynamic_cast<TGroupsForm &>(dialog).usage;
        return int(mrCancel);
    });
    editUserGroups(nullptr);
    EXPECT_EQ(usage, editGroups);
    EXPECT_TRUE(ui().messages.empty());
}

} // namespace
