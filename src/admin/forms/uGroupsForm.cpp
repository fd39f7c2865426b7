/*
 * Lists 32 numbered groups with tick boxes for one of three uses: defining the groups, giving them
 * to a user or giving them to a pedigree. The lines' text itself holds names and descriptions
 * while the form is open: groupLine builds it and readGroupLine takes it apart, so the two must
 * agree on the column widths. Usage and the group sets have to be in place before showModalForm,
 * which fills the list from the database. OK then either stores the named groups or leaves the
 * ticked ones in userGroups.
 */
#include "admin/forms/uGroupsForm.h"

#include "admin/forms/uAdministratorRight.h"
#include "admin/uUserAdministration.h"
#include "database/uUserTables.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uGroupsForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Groups run from 0 to 31, and a group's number is also its row in the list. Sorting the list or
// inserting rows would break this throughout the form.
constexpr int kGroupCount = 32;
// The width of the name column in a line, and so also the limit of the name's input box.
constexpr int kNameLength = 10;
constexpr int kDescriptionLength = 50;

bool isDefined(const TUserGroupRow &row)
{
    // A row named only by its own number, such as group 7 with the name "7", counts as not
    // defined. An empty name does count as defined and is dealt with in FormShow.
    return row.name != QString::number(row.groupID);
}

} // namespace

// Builds a line from four characters for the number, ten for the name, a blank and the
// description. Group 3 with "Staff" has the name at positions 4 to 13, counted from 0, and the
// description from 15. A longer name is cut to ten characters, so it cannot push the description
// out of its place.
QString groupLine(int group, const QString &name, const QString &description)
{
    // A blank keeps a name of the full width apart from the description.
    return QString::number(group).leftJustified(4, QLatin1Char(' '))
           + name.leftJustified(kNameLength, QLatin1Char(' '), true) + QLatin1Char(' ')
           + description;
}

// The description is read from position 14, and trimming removes the separating blank there. A
// line that is only a number, such as "12", gives two empty parts; the other methods recognise a
// group without a name by this.
TGroupLine readGroupLine(const QString &line)
{
    // A group without a description has a line that ends after its name: both parts are read as
    // far as the line goes.
    return {line.mid(4, kNameLength).trimmed(), line.mid(4 + kNameLength).trimmed()};
}

TGroupsForm::TGroupsForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TGroupsForm>())
{
    fUi->setupUi(this);
    GroupsList = fUi->GroupsList;
    EditBtn = fUi->EditBtn;
    EditLabel = fUi->EditLabel;
    PedLabel = fUi->PedLabel;
    OKBtn = fUi->OKBtn;
    CancelBtn = fUi->CancelBtn;
    HelpBtn = fUi->HelpBtn;
    // The lines are columns of fixed width: the name starts at the fifth character.
    QFont fixed(QStringLiteral("Liberation Mono"));
    // If the font is not installed, the hint makes Qt look for another of fixed width, so the
    // columns still line up.
    fixed.setStyleHint(QFont::Monospace);
    GroupsList->setFont(fixed);
    // The rows are created once, in the order of the group numbers; FormShow only resets and
    // refills them.
    for (int group = 0; group < kGroupCount; ++group) {
        auto *item = new QListWidgetItem(QString::number(group), GroupsList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    connect(EditBtn, &QPushButton::clicked, this, &TGroupsForm::EditBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TGroupsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        // The usage is read at the click, since callers set it after construction.
        showHelpTopic(usage == oneUser ? 170 : 160);
    });
}

TGroupsForm::~TGroupsForm() = default;

int TGroupsForm::showModalForm()
{
    // FormShow reads usage, userGroups and ownerGroups, so a caller has to set them before this
    // call.
    FormShow();
    return presenter().execModal(*this);
}

TDataConnection *TGroupsForm::connection()
{
    return pedigreeDBConnection();
}

void TGroupsForm::FormShow()
{
    EditBtn->setVisible(usage == editGroups);
    EditLabel->setVisible(usage == editGroups);
    PedLabel->setVisible(usage == forPedigree);
    recCount = 0;
    // Each line goes back to its bare number, unticked and enabled. An earlier showing for a
    // pedigree may have greyed out lines, and these would otherwise stay so.
    for (int group = 0; group < kGroupCount; ++group) {
        QListWidgetItem *item = GroupsList->item(group);
        item->setText(QString::number(group));
        item->setFlags(item->flags() | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }

    TDataConnection *db = connection();
    // Without a connection, or without a result from the read, the loop below has no rows and the
    // lines remain bare numbers.
    const std::optional<QList<TUserGroupRow>> rows =
        db ? readUserGroups(*db) : std::optional<QList<TUserGroupRow>>();
    for (const TUserGroupRow &row : rows.value_or(QList<TUserGroupRow>())) {
        // The range is tested before the number is used as a row: a stored group 32 or -1 has no
        // line here.
        if (row.groupID < 0 || row.groupID >= kGroupCount || !isDefined(row))
            continue;
        // Counted before the nameless rows are passed over, so recCount includes them.
        ++recCount;
        const int group = int(row.groupID);
        // Only the administrator's list goes on with a defined group that has no name; for the
        // other uses its line stays a bare number.
        if (row.name.isEmpty() && usage != editGroups)
            continue;
        QListWidgetItem *item = GroupsList->item(group);
        const QString name = row.name.isEmpty() ? QStringLiteral(" ") : row.name;
        item->setText(groupLine(group, name, row.description));
        const bool member = userGroups.contains(group);
        switch (usage) {
        case editGroups:
            // In this use the tick stands for the group's exclusive flag, which OK stores again
            // from the tick.
            item->setCheckState(row.exclusive || member ? Qt::Checked : Qt::Unchecked);
            break;
        case oneUser:
            item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
            break;
        case forPedigree:
            item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
            // A group the user may not give to the pedigree is greyed out: it cannot be ticked.
            if (!member && !ownerGroups.contains(group))
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            break;
        }
    }
    // A group without a name is still a group of the stored membership: it shows ticked, so
    // that OK neither drops it unseen nor stores it (see OKBtnClick).
    for (int group = 0; group < kGroupCount; ++group)
        if (userGroups.contains(group)
            && (usage == editGroups
                || readGroupLine(GroupsList->item(group)->text()).name.isEmpty()))
            GroupsList->item(group)->setCheckState(Qt::Checked);
}

// Gathers the ticked groups without a name and tells them in one message. True means that OK must
// stop and leave the form open.
bool TGroupsForm::refuseNamelessTicks()
{
    QStringList nameless;
    for (int row = 0; row < kGroupCount; ++row)
        if (GroupsList->item(row)->checkState() == Qt::Checked
            && readGroupLine(GroupsList->item(row)->text()).name.isEmpty())
            nameless << QString::number(row);
    if (nameless.isEmpty())
        return false;
    showMessageDialog(
        QStringLiteral("Groups"),
        (nameless.size() == 1
             ? QStringLiteral("Group ") + nameless.front() + QStringLiteral(" has no name yet.")
             : QStringLiteral("Groups ") + nameless.join(QStringLiteral(", "))
                   + QStringLiteral(" have no name yet.")),
        QStringLiteral("Only a group with a name can be given. The administrator names a group "
                       "with \"Edit groups\" in the user administration first; until then, "
                       "untick it. Nothing has been changed."),
        cbOK,
        0,
        tiWarning);
    return true;
}

// A greyed line counts as ticked although its box is empty. For a pedigree OKBtnClick therefore
// also asks ownerGroups before it takes a group.
bool TGroupsForm::lineTicked(int row) const
{
    const QListWidgetItem *item = GroupsList->item(row);
    return item->checkState() == Qt::Checked || !(item->flags() & Qt::ItemIsEnabled);
}

void TGroupsForm::EditBtnClick()
{
    // The button is hidden in the other uses, but the method is guarded on its own as well.
    if (usage != editGroups)
        return;
    const QList<QListWidgetItem *> selected = GroupsList->selectedItems();
    int row = -1;
    // The selection is not promised in row order, so the topmost row is sought: with rows 9 and 4
    // selected, group 4 is edited.
    for (QListWidgetItem *item : selected)
        if (row < 0 || GroupsList->row(item) < row)
            row = GroupsList->row(item);
    if (row < 0) {
        showMessageDialog(QStringLiteral("Editing groups"),
                          QStringLiteral("No item selected in the list box"),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return;
    }
    QListWidgetItem *item = GroupsList->item(row);
    const TGroupLine line = readGroupLine(item->text());
    const bool ticked = item->checkState() == Qt::Checked;
    const QString number = QString::number(row);
    // Each box takes no more than its column holds.
    const QString name = inputDialog(QStringLiteral("Group name"),
                                     QStringLiteral("Name (<=10 characters) ") + number,
                                     line.name,
                                     kNameLength);
    // An empty answer leaves the line as it was.
    if (name.isEmpty())
        return;
    const QString description =
        inputDialog(QStringLiteral("Group description"),
                    QStringLiteral("Description (<=50 characters) ") + number,
                    line.description,
                    kDescriptionLength);
    // An empty description gives up the new name too, since the line is written only after both
    // answers.
    if (description.isEmpty())
        return;
    // Only the line changes here; the database is written when OK is clicked.
    item->setText(groupLine(row, name.left(kNameLength), description.left(kDescriptionLength)));
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    GroupsList->update();
}

void TGroupsForm::OKBtnClick()
{
    bitset result;
    if (usage == editGroups) {
        // Defining groups is the administrator's: without the right nothing is written.
        if (!useradmin::checkRights(useradmin::eAdminOperation::aoTool)) {
            // The form ends as after Cancel, with userGroups unchanged.
            reject();
            return;
        }
        TDataConnection *db = connection();
        for (int row = 0; row < kGroupCount && db; ++row) {
            const TGroupLine line = readGroupLine(GroupsList->item(row)->text());
            // A line without a name is not written, so whatever the database holds for that group
            // is left alone.
            if (line.name.isEmpty())
                continue;
            // A failure is reported by the statement, and the next line follows.
            storeUserGroup(*db, {row, line.name, lineTicked(row), line.description});
        }
    } else {
        // A nameless group would be left out of the result unseen: the form stays open instead.
        if (refuseNamelessTicks())
            return;
        // The ticked lines all have names by now; the name test still passes over unticked bare
        // lines.
        for (int row = 0; row < kGroupCount; ++row) {
            if (readGroupLine(GroupsList->item(row)->text()).name.isEmpty() || !lineTicked(row))
                continue;
            // For a user each ticked group is taken. For a pedigree it must also be in
            // ownerGroups, which keeps the greyed lines out of the result.
            if (usage == oneUser || ownerGroups.contains(row))
                result.include(row);
        }
    }
    // After defining groups the result is still empty, so userGroups is emptied as well.
    userGroups = result;
    done(mrOk);
}

void editUserGroups(QWidget *parent)
{
    // The right is asked for before the form appears, and again in OKBtnClick before anything is
    // written.
    if (!useradmin::checkRights(useradmin::eAdminOperation::aoTool))
        return;
    TGroupsForm form(parent);
    // Must be set before the form is shown, because FormShow chooses the visible controls and the
    // meaning of the ticks by it.
    form.usage = editGroups;
    form.showModalForm();
}
