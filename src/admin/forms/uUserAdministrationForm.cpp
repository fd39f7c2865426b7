/*
 * Runs the administration dialog over two grids, the users and the checked-out pedigrees, each fed
 * by a bound query model on the pedigree connection. The constructor prepares models, delegates
 * and ribbon but reads no rows; showModalForm opens both queries and shows the dialog only if that
 * worked. Clicks, keys, context menus, the role combo and ribbon actions lead to row methods that
 * check the user's rights, write through the connection and read the grid again where its contents
 * may have changed. Both grids share one remembered sort column.
 */
#include "admin/forms/uUserAdministrationForm.h"

#include "admin/forms/uAdministrationTools.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uGroupsForm.h"
#include "admin/forms/uMessageMemoForm.h"
#include "admin/forms/uSetCloseDrawingOptions.h"
#include "admin/forms/uStandInForms.h"
#include "admin/forms/uUserLogsForm.h"
#include "admin/uUserAdministration.h"
#include "admin/uUserDetails.h"
#include "database/uBoundQueryModel.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"
#include "foundation/forms/uApplicationStyles.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uPresenter.h"
#include "ui_uUserAdministrationForm.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using useradmin::eAdminOperation;

namespace adminforms {

// Looks up the opener registered under an action's name. The result is an empty function both when
// no TAdministrationForms is installed and when the name has no entry, and buildRibbon treats the
// two alike.
TFormOpener formOpener(const QString &actionName)
{
    const auto *forms = TScopedInstance<TAdministrationForms>::installed();
    if (!forms)
        return {};
    const auto found = forms->openers.find(actionName);
    return found == forms->openers.end() ? TFormOpener() : found->second;
}

} // namespace adminforms

namespace {

// The users grid's columns, in the order of usersGridFields.
enum eUserColumn {
    // The values serve as grid column numbers and as indexes into the field and caption lists, so
    // all of these must change together. They run from 0 for ucUserID to 6 for ucDiseaseList.
    ucUserID,
    ucName,
    ucRole,
    ucPermissions,
    ucDescription,
    ucGroups,
    ucDiseaseList
};

const QString kNotAvailable = QStringLiteral("Not available yet");

// Tab positions 0 to 2, in the order in which buildRibbon adds the pages. addTool takes -1 for an
// action that belongs on no page.
enum eRibbonPage { rpDatabase, rpEdit, rpUser };

/** Shows the bit sets as lists of bits and the check-out dates in local time. */
class TUserGridDelegate : public QStyledItemDelegate
{
public:
    // The form is the Qt parent, which deletes the delegate, and also the receiver of role
    // changes. The flag tells which of the two grids is served, since the same column number means
    // different things in them.
    TUserGridDelegate(TUserAdministrationForm *form, bool checkedOut)
        : QStyledItemDelegate(form)
        , fForm(form)
        , fCheckedOut(checkedOut)
    {}

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The stored value is read and only the painted text or background is replaced, so editing
        // still starts from what the model holds.
        const QVariant value = index.data(Qt::EditRole);
        if (fCheckedOut) {
            if (index.column() == 2) {
                // Column 2 here is the check-out date. A value that gives no valid time keeps the
                // text set by the base class, so odd contents stay visible.
                const QDateTime when = lockTimeFromField(value);
                if (when.isValid())
                    option->text = shownDateTimeText(when.toLocalTime());
            }
        } else if (index.column() == ucPermissions || index.column() == ucGroups) {
            option->text = useradmin::bitListText(value);
        } else if (index.column() == ucUserID) {
            option->backgroundBrush = QColor(Qt::green);
        }
    }

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Only the role column of the users grid gets a combo. Its items follow the order of
        // useradmin::roles(), because the item's position is what later goes to roleOfItem.
        if (fCheckedOut || index.column() != ucRole)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("RolesCB"));
        for (const useradmin::TRole &role : useradmin::roles())
            combo->addItem(role.text);
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor's type, not the column, tells a role edit from the others, here and in
        // setModelData.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(useradmin::itemOfRole(index.data(Qt::EditRole).toString()));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const int item = combo->currentIndex();
            // An empty combo (-1) or a role that differs only in case is no change. Without this
            // test, opening the combo and leaving it would reset the user's permissions to the
            // role's standard set through changeRole.
            if (item >= 0
                && useradmin::roleOfItem(item).role.compare(index.data(Qt::EditRole).toString(),
                                                            Qt::CaseInsensitive)
                       != 0)
                fForm->changeRole(index.row(), item);
            // The model is not written here: changeRole stores the role together with the
            // permissions that go with it and then reads the grid again.
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TUserAdministrationForm *fForm;
    bool fCheckedOut;
};

} // namespace

TUserAdministrationForm::TUserAdministrationForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TUserAdministrationForm>())
{
    fUi->setupUi(this);
    if (TPedigreeDataModule *module = PedigreeDataModule())
        fConnection = &module->PedigreeDBConnection;
    fRibbon = fUi->UserAdminToollBarPgr;
    fPages = fUi->UsersPageControl;
    fUserGrid = fUi->UserGrid;
    fCheckedGrid = fUi->CheckedGrid;

    // The pager's close button closes the form.
    auto *close = new QToolButton(fRibbon);
    close->setText(QStringLiteral("x"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    fRibbon->setCornerWidget(close);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(180); });
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] {
        // The attributes are written by OK alone; the corner button rejects the dialog without
        // writing them.
        settings().writeAttributes();
        accept();
    });

    if (fConnection) {
        fUsers = new TBoundQueryModel(*fConnection, this);
        fCheckedOut = new TBoundQueryModel(*fConnection, this);
    } else {
        // The models need a connection even when there is no data module. This one is static, so
        // it outlasts every form that hands it to its models. openGrids returns false in this
        // case, before either query is opened.
        static TDataConnection gNone(QStringLiteral("NoConnection"));
        fUsers = new TBoundQueryModel(gNone, this);
        fCheckedOut = new TBoundQueryModel(gNone, this);
    }
    using TColumn = TBoundQueryModel::TColumn;
    using eKind = TBoundQueryModel::eValueKind;
    const QStringList &fields = usersGridFields();
    const QStringList captions{QStringLiteral("User ID"),
                               QStringLiteral("Name"),
                               QStringLiteral("Role"),
                               QStringLiteral("Permissions"),
                               QStringLiteral("Description"),
                               QStringLiteral("Groups"),
                               QStringLiteral("Disease list")};
    std::vector<TColumn> columns;
    // Fields and captions are paired by index, so a field added to usersGridFields needs a caption
    // at the same place; without it captions[i] would run past the end of its list.
    for (int i = 0; i < fields.size(); ++i) {
        // Name and description are edited in place (one bound UPDATE each); the role through its
        // combo; the other columns through their dialogs.
        const bool inPlace = i == ucName || i == ucDescription || i == ucRole;
        columns.push_back({fields[i], captions[i], inPlace, eKind::vkText});
    }
    fUsers->setColumns(std::move(columns));
    // UserID is the key that identifies the row for the in-place updates of the Users table.
    fUsers->setTarget(QStringLiteral("Users"), {QStringLiteral("UserID")});
    fUsers->setMessageTitle(QStringLiteral("Posting to usersDataSet"));
    fUserGrid->setModel(fUsers);
    fUserGrid->setItemDelegate(new TUserGridDelegate(this, false));
    fUserGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    fUserGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid handles key presses itself; the filter lets eventFilter see them first and open a
    // dialog for the columns that have one.
    fUserGrid->installEventFilter(this);
    // One click is enough for the three columns edited through dialogs. Name, role and description
    // wait for a double click or a key, as set by the edit triggers above.
    connect(fUserGrid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        switch (index.column()) {
        case ucPermissions:
            editPermissions(index.row());
            break;
        case ucGroups:
            editUserGroups(index.row());
            break;
        case ucDiseaseList:
            changeDiseaseList(index.row());
            break;
        default:
            break;
        }
    });
    connect(fUserGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = fUserGrid->indexAt(at);
        // A right click outside the rows gives an invalid index, and there is no user for a menu
        // to act on.
        if (!index.isValid())
            return;
        QMenu menu(this);
        // The column decides the menu: Groups and Disease list both offer their two dialogs, while
        // the other five columns offer the password reset.
        if (index.column() == ucGroups || index.column() == ucDiseaseList) {
            menu.addAction(QStringLiteral("Edit user groups"), this, [this, index] {
                editUserGroups(index.row());
            });
            menu.addAction(QStringLiteral("Change disease list"), this, [this, index] {
                changeDiseaseList(index.row());
            });
        } else {
            menu.addAction(QStringLiteral("Reset password"), this, [this, index] {
                resetPassword(index.row());
            });
        }
        // The position arrives in viewport coordinates, so it is mapped from the viewport and not
        // from the grid, whose header would shift it. exec returns only when the menu has closed,
        // which is why the menu can live on the stack.
        menu.exec(fUserGrid->viewport()->mapToGlobal(at));
    });
    connect(fUserGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortUsers(column);
    });

    std::vector<TColumn> checked;
    const QStringList checkedCaptions{QStringLiteral("Pedigree number"),
                                      QStringLiteral("Pedigree name"),
                                      QStringLiteral("Date checked out"),
                                      QStringLiteral("Checked out by"),
                                      QStringLiteral("Status")};
    // The captions are again paired by index and must keep the order of checkedOutFields().
    for (int i = 0; i < checkedOutFields().size(); ++i)
        checked.push_back({checkedOutFields()[i], checkedCaptions[i]});
    fCheckedOut->setColumns(std::move(checked));
    // Nothing in this grid is edited in place; a row is changed through setCheckedIn.
    fCheckedOut->setReadOnly(true);
    fCheckedGrid->setModel(fCheckedOut);
    fCheckedGrid->setItemDelegate(new TUserGridDelegate(this, true));
    connect(fCheckedGrid->horizontalHeader(),
            &QHeaderView::sectionClicked,
            this,
            [this](int column) { sortCheckedOut(column); });

    // The ribbon is built last because it adds pages to fRibbon and an action to fCheckedGrid, so
    // both must be set by now.
    buildRibbon();
}

TUserAdministrationForm::~TUserAdministrationForm() = default;

// Creates an action owned by the form and returns it, so that the caller can still disable or hide
// it. An empty function gives a visible but disabled action with the "Not available yet" tip. The
// help tag is kept as the action's data, where keyPressEvent finds it for F1.
QAction *TUserAdministrationForm::addTool(
    const QString &name, const QString &caption, int page, int helpTag, std::function<void()> run)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setData(helpTag);
    if (run)
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    else {
        action->setEnabled(false);
        action->setToolTip(kNotAvailable);
    }
    // The page's widget is the tool bar that buildRibbon put there, so the pages must exist before
    // the first tool is added. An action with page -1 is on no bar but can still be found by name
    // through action().
    if (page >= 0)
        qobject_cast<QToolBar *>(fRibbon->widget(page))->addAction(action);
    return action;
}

void TUserAdministrationForm::buildRibbon()
{
    // Both arrays follow eRibbonPage. Index 1, for example, is rpEdit: a bar named EditsPage,
    // titled "Editing functions", under the tab "Edit...".
    const struct
    {
        const char *name;
        const char *title;
    } pages[] = {{"DBPage", "Database"}, {"EditsPage", "Edit..."}, {"UsersPage", "User..."}};
    const char *const bars[] = {
        "Database functions", "Editing functions", "User-related functions"};
    for (int i = 0; i < 3; ++i) {
        auto *bar = new QToolBar(QString::fromLatin1(bars[i]), fRibbon);
        bar->setObjectName(QString::fromLatin1(pages[i].name));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        fRibbon->addTab(bar, QString::fromLatin1(pages[i].title));
    }
    // A tool runs only for a user who may use the tools.
    const auto tool = [](std::function<void()> run) -> std::function<void()> {
        // The right is checked at each click and not while the ribbon is built, so the action
        // stays enabled and a refusal comes when it is used.
        return [run = std::move(run)] {
            if (useradmin::checkRights(eAdminOperation::aoTool))
                run();
        };
    };
    // A form of a higher library, when the main library registered it.
    const auto opener = [this, tool](const QString &name) -> std::function<void()> {
        // The name is resolved once, while the ribbon is built, so the forms must be registered
        // before this dialog is created. A name without an opener gives an empty function, which
        // addTool turns into a disabled action.
        adminforms::TFormOpener open = adminforms::formOpener(name);
        if (!open)
            return {};
        return tool([this, open] { open(this); });
    };
    // A form that may change what the grids show: both are read again after it.
    const auto rereading = [this](std::function<void()> run) -> std::function<void()> {
        // An empty function has to stay empty: wrapped in the lambda below it would count as
        // runnable, and addTool would enable an action with nothing behind it.
        if (!run)
            return {};
        return [this, run = std::move(run)] {
            // The grids are read again whatever happened in here, even when the right was refused
            // or the form was cancelled.
            run();
            fUsers->reopen();
            fCheckedOut->reopen();
        };
    };
    // A batch result is available only if the forms are installed, they carry a
    // batchLoadsAvailable function and that function accepts the number. If any of these fails,
    // the button is disabled.
    const auto batchReady = [](int result) {
        const auto *forms = TScopedInstance<adminforms::TAdministrationForms>::installed();
        return forms && forms->batchLoadsAvailable && forms->batchLoadsAvailable(result);
    };

    addTool(QStringLiteral("ConnectionAction"),
            QStringLiteral("Database connections..."),
            rpDatabase,
            190,
            tool([this] { admintools::editConnections(this); }));
    QAction *batch = addTool(QStringLiteral("OrvaneBatchInputAction"),
                             QStringLiteral("Orvane2 batch"),
                             rpDatabase,
                             220,
                             tool([this] {
                                 QString folder;
                                 if (!admintools::chooseBatchFolder(this, folder))
                                     return;
                                 // The folder is stored before done, because done ends the modal
                                 // run and the caller learns of the choice from the result 55.
                                 // Without a chosen folder the dialog simply stays open.
                                 OrvaneFolder = folder;
                                 done(55);
                             }));
    // This overrides the enabled state set by addTool. The number asked about must stay the one
    // passed to done above, as it must for 57 below.
    batch->setEnabled(batchReady(55));
    QAction *orvane3 = addTool(QStringLiteral("Orvane3BatchAction"),
                               QStringLiteral("Orvane3 DB"),
                               rpDatabase,
                               225,
                               tool([this] { done(57); }));
    // This button also needs a connection string for Orvane3DB. Both conditions are judged while
    // the ribbon is built, not at the click.
    orvane3->setEnabled(batchReady(57)
                        && !DBConnections().Connections[Orvane3DB].connectionStr.isEmpty());
    addTool(QStringLiteral("CopyPedigreesAction"),
            QStringLiteral("Copy pedigrees..."),
            rpDatabase,
            1620,
            tool([this] { admintools::copyPedigrees(this); }));
    addTool(QStringLiteral("DelFamAction"),
            QStringLiteral("Erase family..."),
            rpDatabase,
            1640,
            tool([this] { admintools::eraseFamily(this); }));
    addTool(QStringLiteral("CompactAction"),
            QStringLiteral("Compact/repair..."),
            rpDatabase,
            1630,
            tool([this] { admintools::compactDatabase(this); }));
    // No function is given, so the action appears disabled with the "Not available yet" tip.
    addTool(
        QStringLiteral("CopyToSQLAction"), QStringLiteral("Copy to SQL..."), rpDatabase, 4060, {});
    addTool(QStringLiteral("EditPedsAction"),
            QStringLiteral("Edit pedigree details..."),
            rpDatabase,
            0,
            rereading(tool([this] { editPedigreeDetails(this); })));
    addTool(QStringLiteral("DeleteRelAction"),
            QStringLiteral("Delete Relationships"),
            rpDatabase,
            0,
            tool([this] { admintools::deleteRelationships(this); }));
    addTool(QStringLiteral("EDLAction"),
            QStringLiteral("Get database disease list"),
            rpDatabase,
            0,
            opener(QStringLiteral("EDLAction")));
    addTool(QStringLiteral("ExcelDiseaseListAction"),
            QStringLiteral("Get Excel disease list"),
            rpDatabase,
            0,
            opener(QStringLiteral("ExcelDiseaseListAction")));

    addTool(QStringLiteral("EditDiseaseListAction"),
            QStringLiteral("Edit disease lists..."),
            rpEdit,
            35,
            tool([this] { admintools::editDiseaseLists(this); }));
    addTool(QStringLiteral("EditEthnicitiesAction"),
            QStringLiteral("Edit ethnicities..."),
            rpEdit,
            260,
            opener(QStringLiteral("EditEthnicitiesAction")));
    addTool(QStringLiteral("EditColoursAction"),
            QStringLiteral("Edit colours..."),
            rpEdit,
            250,
            opener(QStringLiteral("EditColoursAction")));
    addTool(QStringLiteral("EditListOfTestsAction"),
            QStringLiteral("Edit list of tests..."),
            rpEdit,
            1695,
            opener(QStringLiteral("EditListOfTestsAction")));
    addTool(QStringLiteral("EditAnalysesAction"),
            QStringLiteral("Edit analyses..."),
            rpEdit,
            240,
            opener(QStringLiteral("EditAnalysesAction")));
    // The leading :: selects the free function that edits the groups themselves. Without it the
    // name would find the member editUserGroups, which takes a grid row and edits one user's
    // membership.
    addTool(QStringLiteral("EditGroupsAction"),
            QStringLiteral("Edit groups..."),
            rpEdit,
            160,
            tool([this] { ::editUserGroups(this); }));
    addTool(QStringLiteral("EditMarkersAction"),
            QStringLiteral("Edit markers..."),
            rpEdit,
            1690,
            opener(QStringLiteral("EditMarkersAction")));
    QAction *sources = addTool(QStringLiteral("InformationSourcesAction"),
                               QStringLiteral("Edit information sources"),
                               -1,
                               1970,
                               opener(QStringLiteral("InformationSourcesAction")));
    // The action is on no bar and hidden as well, but it remains a child of the form, so action()
    // can return it.
    sources->setVisible(false);
    addTool(QStringLiteral("AttributesAction"),
            QStringLiteral("Attributes..."),
            rpEdit,
            130,
            rereading(tool([this] { admintools::editAttributes(this); })));
    addTool(QStringLiteral("EditDiseasesAction"),
            QStringLiteral("Edit database diseases"),
            rpEdit,
            930,
            opener(QStringLiteral("EditDiseasesAction")));
    addTool(QStringLiteral("SymbolMeaningsAction"),
            QStringLiteral("Edit symbol..."),
            rpEdit,
            1710,
            tool([this] { admintools::editSymbolMeanings(this); }));
    addTool(QStringLiteral("SaveDrawingAction"),
            QStringLiteral("Draw on close"),
            rpEdit,
            130,
            tool([this] { editCloseDrawingOptions(this); }));

    // Adding and removing users are not wrapped in tool: the methods make their own check for
    // aoChangeUser, a different operation from aoTool.
    addTool(QStringLiteral("AddUserAction"), QStringLiteral("Add user..."), rpUser, 182, [this] {
        addUser();
    });
    addTool(
        QStringLiteral("RemoveUserAction"), QStringLiteral("Remove user..."), rpUser, 183, [this] {
            // The row is taken at the moment of the click. It is -1 when no cell is current, and
            // removeUser then depends on mayChangeRow finding no user ID for it.
            removeUser(fUserGrid->currentIndex().row());
        });
    addTool(QStringLiteral("UserLogsAction"),
            QStringLiteral("User.logs..."),
            rpUser,
            270,
            tool([this] { showUserLogs(this); }));
    addTool(QStringLiteral("CreateMemoAction"),
            QStringLiteral("Create log-in memo..."),
            rpUser,
            1680,
            tool([this] { editLoginMemo(this); }));
    addTool(QStringLiteral("iniFileAction"),
            QStringLiteral("Upload settings"),
            rpUser,
            1670,
            tool([this] { admintools::uploadSettings(this); }));
    // Kept for its place in the list; it does nothing.
    addTool(QStringLiteral("ChangeDiseaseListsAction"),
            QStringLiteral("Change disease lists..."),
            -1,
            0,
            [] {})
        ->setVisible(false);
    QAction *checkIn =
        addTool(QStringLiteral("CheckedInAction"), QStringLiteral("Set checked in"), -1, 0, [this] {
            setCheckedIn(fCheckedGrid->currentIndex().row());
        });
    // The action is attached to the checked-out grid instead of the ribbon, since it works on that
    // grid's current row.
    fCheckedGrid->addAction(checkIn);
    fRibbon->setCurrentIndex(rpEdit);
}

// accept and reject both end in done, as do the batch tools with 55 and 57, so this one override
// covers every one of these ways of closing.
void TUserAdministrationForm::done(int result)
{
    // A cell still being edited is written, not lost.
    const QModelIndex current = fUserGrid->currentIndex();
    // indexWidget returns the editor open on the current cell, or null if there is none. The
    // delegate is called directly, so a role still in its combo goes through changeRole, rights
    // check and messages included, before the dialog closes.
    if (QWidget *editor = current.isValid() ? fUserGrid->indexWidget(current) : nullptr)
        fUserGrid->itemDelegateForIndex(current)->setModelData(editor, fUsers, current);
    QDialog::done(result);
}

bool TUserAdministrationForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fUserGrid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex index = fUserGrid->currentIndex();
        // A key in the columns kept by dialogs opens the dialog and goes no further; Tab passes.
        if (index.isValid() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab
            && !key->text().isEmpty()) {
            // Keys without text, such as the arrows, do not get this far, so moving across these
            // columns opens nothing. A letter, Space or Enter in the Groups column opens the
            // groups dialog.
            switch (index.column()) {
            case ucPermissions:
                editPermissions(index.row());
                return true;
            case ucGroups:
                editUserGroups(index.row());
                return true;
            case ucDiseaseList:
                changeDiseaseList(index.row());
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TUserAdministrationForm::keyPressEvent(QKeyEvent *event)
{
    // F1 over a tool button: the help of its action.
    if (event->key() == Qt::Key_F1) {
        for (QToolButton *button : fRibbon->findChildren<QToolButton *>()) {
            // Buttons not made from an action have no default action. The corner close button is
            // one of them, so F1 over it falls through to the form's own topic, 180.
            if (button->underMouse() && button->defaultAction()) {
                // The data is the help tag given to addTool: F1 over "Add user..." asks for topic
                // 182. A missing tag reads as 0, and a negative one is raised to 0.
                showHelpTopic(qMax(0, button->defaultAction()->data().toInt()));
                return;
            }
        }
        showHelpTopic(180);
        return;
    }
    QDialog::keyPressEvent(event);
}

QAction *TUserAdministrationForm::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

bool TUserAdministrationForm::openGrids()
{
    if (!fConnection)
        return false;
    // Whether the users grid may be edited is settled before its rows are read. A user without the
    // right to change users can still look at it.
    fUsers->setReadOnly(
        !useradmin::mayRun(eAdminOperation::aoChangeUser, UserDetails().permissions()));
    // The users come first; if their query fails, the checked-out query is not tried and the whole
    // opening counts as failed.
    return fUsers->open(usersGridStatement()) && fCheckedOut->open(checkedOutStatement());
}

int TUserAdministrationForm::showModalForm()
{
    if (!openGrids()) {
        // The message below takes the place of a database error report, so the errors are dropped
        // here and do not linger on the connection for a later report.
        if (fConnection)
            fConnection->connection().clearErrors();
        showMessageDialog(QStringLiteral("User administration"),
                          QStringLiteral("A table is held open exclusively by another user!"),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return mrCancel;
    }
    applyRibbonStyle(*fRibbon, settings().Styler(), settings().Style());
    // Each showing starts on the first page and the Edit tab, whichever were open when the form
    // was last closed.
    fPages->setCurrentIndex(0);
    fRibbon->setCurrentIndex(rpEdit);
    return presenter().execModal(*this);
}

QString TUserAdministrationForm::rowUserID(int row) const
{
    return fUsers->fieldValue(row, QStringLiteral("UserID")).toString();
}

void TUserAdministrationForm::reportDatabaseError(const QString &context)
{
    if (fConnection)
        showDBErrors(fConnection->connection(), context);
}

void TUserAdministrationForm::reloadUsers(int keepRow)
{
    // The ID is read before the query runs again, because afterwards the same row number may
    // belong to another user. If a user in row 3 comes back in row 0, the search by ID still finds
    // the right one; if the user is gone, no cell is selected here.
    const QString id = rowUserID(keepRow);
    fUsers->reopen();
    const int row = fUsers->findRow(QStringLiteral("UserID"), id);
    if (row >= 0)
        fUserGrid->setCurrentIndex(fUsers->index(row, fUserGrid->currentIndex().column()));
}

namespace {

void tellLastAdministrator()
{
    showMessageDialog(QStringLiteral("Deleting users"),
                      QStringLiteral("You cannot remove the only Admin account."),
                      QString(),
                      cbOK,
                      0,
                      tiError);
}

} // namespace

// Only the two outcomes that need a message are handled; the others, success among them, pass in
// silence.
void TUserAdministrationForm::tellOutcome(eUserWrite outcome)
{
    if (outcome == eUserWrite::uwLastAdministrator)
        tellLastAdministrator();
    else if (outcome == eUserWrite::uwFailed)
        reportDatabaseError();
}

// The common guard of the methods that change one user. It tests the right first and then that the
// row has a user ID, so a row of -1 or an empty grid never leads to a write without a user.
bool TUserAdministrationForm::mayChangeRow(int row)
{
    return useradmin::checkRights(eAdminOperation::aoChangeUser) && !rowUserID(row).isEmpty();
}

void TUserAdministrationForm::changeRole(int row, int item)
{
    if (!mayChangeRow(row))
        return;
    const useradmin::TRole role = useradmin::roleOfItem(item);
    TRightsChange change;
    change.role = role.role;
    // A role brings its own permission set, so choosing one replaces permissions that were ticked
    // individually in editPermissions.
    change.permissions = role.permissions;
    // Group membership survives only if the new role's permissions keep groups; otherwise the same
    // call is asked to clear it.
    change.clearGroups = !useradmin::keepsGroups(role.permissions);
    tellOutcome(changeUserRights(*fConnection, rowUserID(row), change));
    // The grid is read again after a refusal or failure too, so the cell returns to the role that
    // is really stored.
    reloadUsers(row);
}

bool TUserAdministrationForm::editPermissions(int row)
{
    if (!mayChangeRow(row))
        return false;
    // The ID is taken once, before the dialog, and then serves the read, the write and the
    // comparison with the logged-on user.
    const QString id = rowUserID(row);
    TPermissionsSelectForm form(this);
    // The column is read as 64 bits and cut down to 32, so a mask stored as a negative number
    // keeps its bits: -1 becomes 4294967295, with all 32 bits set.
    form.permissions = bitset::fromMask(
        quint32(fUsers->fieldValue(row, QStringLiteral("Permissions")).toLongLong()));
    {
        // The read ends before the dialog shows: a statement left open would hold on to the
        // database as it was, and the write below would fail once another program (the laptop
        // set-up the dialog starts) had changed it meanwhile.
        TStatementResult strings = fConnection->run(
            QStringLiteral("SELECT CheckInOutDBConnectionString, CheckInOutUserConnectionString "
                           "FROM Users WHERE (UserID = :param0);"),
            {id});
        // If the read fails or finds no row, the dialog still opens and its two strings keep their
        // initial values.
        if (strings.ok() && strings.query.next()) {
            form.DBConnectionStr = strings.query.value(0).toString();
            form.UserConnectionStr = strings.query.value(1).toString();
        }
        strings.query.finish();
    }
    form.userName = fUsers->fieldValue(row, QStringLiteral("Name")).toString();
    form.userID = id;
    form.copyCheck = ICurrentUser::kCheckInOut;
    if (form.showModalForm() != mrOk)
        return false;
    bitset permissions = form.permissions;
    TRightsChange change;
    // The direction is the reverse of changeRole: here the ticked permissions decide the role, and
    // the role then decides whether the groups are kept.
    change.role = useradmin::roleForPermissions(permissions);
    // The mask is passed as a signed int. With only the top bit set, 2147483648 becomes
    // -2147483648, and the conversion through quint32 above restores it at the next reading.
    change.permissions = int(permissions.mask());
    change.clearGroups = !useradmin::roleKeepsGroups(change.role);
    // The strings are always handed over; this flag says whether the dialog changed them.
    change.connectionsChanged = form.ConnectionChanged;
    change.dbConnectionStr = form.DBConnectionStr;
    change.userConnectionStr = form.UserConnectionStr;
    const eUserWrite written = changeUserRights(*fConnection, id, change);
    if (written == eUserWrite::uwLastAdministrator) {
        tellLastAdministrator();
        return false;
    }
    if (written != eUserWrite::uwDone) {
        const auto &errors = fConnection->connection().errors();
        // Only the last error is shown. The test for an empty list is needed because constLast may
        // not be called on one.
        showMessageDialog(QStringLiteral("Posting to usersDataSet"),
                          errors.isEmpty() ? QString() : errors.constLast().description,
                          QString(),
                          cbCancel,
                          0,
                          tiError);
        // The errors are cleared after the message, since the reference above may point into the
        // connection's own list.
        fConnection->connection().clearErrors();
        reloadUsers(row);
        return false;
    }
    // The logged-on administrator's own copy right and laptop strings follow when it is their
    // own row, so that checking in and out is offered without logging on again.
    if (id.compare(UserDetails().userID(), Qt::CaseInsensitive) == 0) {
        // The session's set is copied and one right in it is changed, because setPermissions takes
        // a whole set. Other permissions the administrator changed on their own row do not reach
        // the running session here.
        bitset own = UserDetails().permissions();
        if (permissions.contains(ICurrentUser::kCheckInOut))
            own.include(ICurrentUser::kCheckInOut);
        else
            own.exclude(ICurrentUser::kCheckInOut);
        UserDetails().setPermissions(own);
        if (form.ConnectionChanged) {
            UserDetails().setCheckInOutDBConnectionStr(form.DBConnectionStr);
            UserDetails().setCheckInOutUserConnectionStr(form.UserConnectionStr);
        }
    }
    reloadUsers(row);
    return true;
}

void TUserAdministrationForm::editUserGroups(int row)
{
    if (!mayChangeRow(row))
        return;
    // Only the two group roles belong to groups; any other role sees pedigrees by its own rights.
    if (!useradmin::roleKeepsGroups(fUsers->fieldValue(row, QStringLiteral("Role")).toString())) {
        // Other roles have no membership to edit: changeRole and editPermissions ask for the
        // groups to be cleared as soon as the role stops keeping them.
        showMessageDialog(QStringLiteral("Editing user groups"),
                          QStringLiteral("Only group editors and group readers belong to groups."),
                          QStringLiteral("Give ") + rowUserID(row)
                              + QStringLiteral(" the role \"Group editor\" or \"Group reader\" "
                                               "first."),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    TGroupsForm form(this);
    form.usage = oneUser;
    form.userGroups = bitset::fromMask(
        quint32(fUsers->fieldValue(row, QStringLiteral("GroupMembership")).toLongLong()));
    if (form.showModalForm() != mrOk)
        return;
    if (!storeUserGroups(*fConnection, rowUserID(row), form.userGroups))
        reportDatabaseError();
    reloadUsers(row);
}

void TUserAdministrationForm::changeDiseaseList(int row)
{
    if (!mayChangeRow(row))
        return;
    // The chooser is registered from outside this form. Without it, a click or key in the disease
    // list column has no effect.
    const auto *forms = TScopedInstance<adminforms::TAdministrationForms>::installed();
    if (!forms || !forms->diseaseListChooser)
        return;
    const std::optional<QString> chosen = forms->diseaseListChooser(
        this, fUsers->fieldValue(row, QStringLiteral("diseaseList")).toString());
    // No value means the choice was cancelled. An empty text is a value of its own and is stored.
    if (!chosen)
        return;
    if (!storeUserDiseaseList(*fConnection, rowUserID(row), *chosen))
        reportDatabaseError();
    reloadUsers(row);
}

// Asks for an ID and then a name, and inserts the user with the hash of the default password. Each
// check on the way can end the method before anything is written.
void TUserAdministrationForm::addUser()
{
    if (!useradmin::checkRights(eAdminOperation::aoChangeUser))
        return;
    const QString title = QStringLiteral("Adding new user");
    const QString id = inputDialog(QStringLiteral("User ID"),
                                   QStringLiteral("Please input the UserID - up to 8 characters"),
                                   QString())
                           .trimmed();
    // An answer that is empty after trimming ends the addition without a message; the name below
    // is treated the same way.
    if (id.isEmpty())
        return;
    const auto refuse = [&title](const QString &why) {
        showMessageDialog(title, why, QString(), cbOK, 0, tiError);
    };
    if (!useradmin::isValidUserID(id)) {
        refuse(QStringLiteral("The User ID must be 1 to 8 letters or digits."));
        return;
    }
    const auto refuseTaken = [&refuse, &id] {
        refuse(QStringLiteral("The User ID \"") + id + QStringLiteral("\" is already in use."));
    };
    // A taken id is refused before the full name is asked for; the insert checks again.
    const std::optional<bool> taken = userIDTaken(*fConnection, id);
    // The optional has three states: no value is a failed query, true a taken ID and false a free
    // one.
    if (!taken) {
        reportDatabaseError();
        return;
    }
    if (*taken) {
        refuseTaken();
        return;
    }
    const QString name = inputDialog(QStringLiteral("User name"),
                                     QStringLiteral("Please input the full name of this user"),
                                     id)
                             .trimmed();
    if (name.isEmpty())
        return;
    // The comparison is exact, so for the ID abc the name abc is refused while Abc passes.
    if (name == id) {
        refuse(QStringLiteral("The User ID and name must be different!"));
        return;
    }
    // The leading :: calls the free function instead of this method. It can still answer uwIdTaken
    // although the ID was free above, as another program may have used it while the name was being
    // typed.
    switch (
        ::addUser(*fConnection, id, name, passwords::hashPassword(passwords::defaultPassword()))) {
    case eUserWrite::uwIdTaken:
        refuseTaken();
        return;
    case eUserWrite::uwDone:
        break;
    default:
        // After a reported failure the method goes on to read the grid again, so it shows what the
        // table holds.
        reportDatabaseError();
        break;
    }
    fUsers->reopen();
    const int row = fUsers->findRow(QStringLiteral("UserID"), id);
    if (row >= 0)
        fUserGrid->setCurrentIndex(fUsers->index(row, ucName));
}

void TUserAdministrationForm::removeUser(int row)
{
    if (!mayChangeRow(row))
        return;
    const QString id = rowUserID(row);
    // The only administrator is refused before the question is asked. The removal can still give
    // the same answer through tellOutcome, because other accounts may change while the question is
    // open.
    if (isSoleAdministrator(*fConnection, id)) {
        tellLastAdministrator();
        return;
    }
    if (showMessageDialog(QStringLiteral("Removing user"),
                          QStringLiteral("Really remove ") + id + QStringLiteral("?"),
                          QString(),
                          cbOK | cbCancel,
                          0,
                          tiQuestion)
        != mrOk)
        return;
    tellOutcome(::removeUser(*fConnection, id));
    // The grid is simply reopened, without reloadUsers, because the user whose row would be sought
    // is normally gone.
    fUsers->reopen();
}

// Replaces the stored password hash with that of the default password. The grid has no password
// column, so it is not read again.
void TUserAdministrationForm::resetPassword(int row)
{
    if (!mayChangeRow(row))
        return;
    // The default password must be changed at the next log-on.
    storePasswordHash(
        *fConnection, rowUserID(row), passwords::hashPassword(passwords::defaultPassword()));
}

void TUserAdministrationForm::sortGrid(TBoundQueryModel &grid,
                                       const QStringList &fields,
                                       QString (*statement)(const QString &, bool),
                                       int column)
{
    // The column comes from a header click and indexes the field list, so anything outside the
    // list is turned away.
    if (column < 0 || column >= fields.size())
        return;
    // The same title twice in a row, in either grid, sorts descending.
    const bool descending = column == PreviousColumnIndex;
    PreviousColumnIndex = column;
    // A sort that fails is passed over without a message, and its errors are cleared so that a
    // later report does not show them.
    if (!grid.open(statement(fields[column], descending)))
        fConnection->connection().clearErrors();
}

void TUserAdministrationForm::sortUsers(int column)
{
    sortGrid(*fUsers, usersGridFields(), usersGridStatement, column);
}

void TUserAdministrationForm::setCheckedIn(int row)
{
    // Checking in is treated as a tool, so it needs the right for aoTool and not the one for
    // changing users.
    if (!useradmin::checkRights(eAdminOperation::aoTool))
        return;
    const QString title = QStringLiteral("Checking pedigrees in and out");
    const QString number =
        fCheckedOut->fieldValue(row, QStringLiteral("UserPedigreeID")).toString();
    // An empty number also covers the case of no current row, where the action passes -1.
    if (number.isEmpty()) {
        showMessageDialog(title,
                          QStringLiteral("No row selected."),
                          QStringLiteral("Cannot check a pedigree back in."),
                          cbOK,
                          0,
                          tiError);
        return;
    }
    if (showMessageDialog(title,
                          QStringLiteral("Pedigree \"") + number
                              + QStringLiteral("\". Do you want to check this pedigree back in?"),
                          QStringLiteral("No changes will be made to the pedigree."),
                          cbYes | cbCancel,
                          0,
                          tiQuestion)
        != mrYes)
        return;
    // The leading :: calls the free function, which takes the connection and the pedigree number;
    // the member of this name takes a row.
    if (!::setCheckedIn(*fConnection, number))
        reportDatabaseError();
    // The list is read again after a failure too, so it shows the stored state.
    fCheckedOut->reopen();
}

void TUserAdministrationForm::sortCheckedOut(int column)
{
    // The field list and the statement function must belong to the same grid, because the column
    // picks a field from the one and the other builds the query with it.
    sortGrid(*fCheckedOut, checkedOutFields(), checkedOutStatement, column);
}
