/*
 * Stores a search statement among the logged-on user's queries, either as a new row or over an
 * existing one. The constructor sets up a four-column drop-down and fills it from the database; OK
 * then picks the write path from the tab page that is showing. Both paths take the statement from
 * `userQuery`, so it has to be filled before OK is clicked. Database errors are shown to the user,
 * and a failed write still closes the form.
 */
#include "dataentry/forms/uSaveQueryForm.h"

#include "database/uPedigreeDataModule.h"
#include "database/uTestResultQueries.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "ui_uSaveQueryForm.h"

#include <QStandardItemModel>
#include <QTreeView>

namespace {

constexpr int kHelpContext = 306;

// Column order of the drop-down's model: loadOwnQueries appends its items in this order and
// `widths` is indexed by it. qcCount is the number of columns, so it has to stay last.
enum eQueryColumn { qcName, qcDescription, qcOwner, qcID, qcCount };

} // namespace

TSaveQueryForm::TSaveQueryForm(TDataConnection &connection, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TSaveQueryForm>())
    , fConnection(connection)
{
    fUi->setupUi(this);
    // The drop-down shows each query's four columns; the closed box shows its name.
    auto *model = new QStandardItemModel(0, qcCount, this);
    auto *view = new QTreeView(fUi->QueriesCB);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    fUi->QueriesCB->setModel(model);
    fUi->QueriesCB->setView(view);
    const int widths[qcCount] = {120, 200, 75, 50};
    // Widths can be set only now: the tree gets its columns from the model that setView hands it,
    // and resizing a column that does not exist has no effect.
    for (int column = 0; column < qcCount; ++column)
        view->setColumnWidth(column, widths[column]);
    // 120 + 200 + 75 + 50 = 445 pixels, so the list shows all columns even where the box itself is
    // narrower.
    view->setMinimumWidth(widths[0] + widths[1] + widths[2] + widths[3]);
    loadOwnQueries();

    connect(fUi->OKBtn, &QPushButton::clicked, this, &TSaveQueryForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] {
        cancelled = true;
        reject();
    });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TSaveQueryForm::~TSaveQueryForm() = default;

QComboBox *TSaveQueryForm::queriesBox() const
{
    return fUi->QueriesCB;
}

void TSaveQueryForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fUi->IdentifierEdit->setFocus();
}

void TSaveQueryForm::loadOwnQueries()
{
    // The cast relies on the constructor having installed a QStandardItemModel before this call.
    auto *model = static_cast<QStandardItemModel *>(fUi->QueriesCB->model());
    model->removeRows(0, model->rowCount());
    const userQueries::TListed listed =
        userQueries::list(fConnection, true, currentUser().userID());
    // The old rows are already gone here, so after a failed read the box is empty and
    // replaceChosen finds nothing to replace.
    if (!listed.ok) {
        showDBErrors(fConnection.connection());
        return;
    }
    for (const TUserQuery &query : listed.queries) {
        QList<QStandardItem *> row;
        auto *name = new QStandardItem(query.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        // The id sits on the first column's item because that is the column the combo box's
        // itemData reads in replaceChosen.
        name->setData(query.ID, Qt::UserRole);
        row << name << new QStandardItem(query.Description) << new QStandardItem(query.owner)
            << new QStandardItem(QString::number(query.ID));
        for (QStandardItem *item : row)
            item->setEditable(false);
        model->appendRow(row);
    }
    fUi->QueriesCB->setCurrentIndex(model->rowCount() > 0 ? 0 : -1);
}

void TSaveQueryForm::OKBtnClick()
{
    if (fUi->PageControl1->currentWidget() == fUi->NewQuerySheet)
        saveAsNew();
    else
        replaceChosen();
}

void TSaveQueryForm::saveAsNew()
{
    const QString name = fUi->IdentifierEdit->text();
    const QString description = fUi->DescriptionEdit->text();
    if (name.isEmpty() || description.isEmpty()) {
        showMessageDialog(
            QStringLiteral("Saving a query"),
            QStringLiteral(
                "The query cannot be closed as either the name or the description are missing."),
            QStringLiteral("Ensure there is a name and a description for the query."),
            cbOK,
            0,
            tiInformation,
            this);
        return;
    }
    // Works on a copy, so `userQuery` keeps what the caller put in; the statement and layout
    // travel along unchanged.
    TUserQuery query = userQuery;
    query.name = name;
    query.Description = description;
    query.owner = currentUser().userID();
    // A failed draw has been reported where the key was drawn.
    const std::optional<int> key = testResults::newKey(
        PedigreeDataModule(), QStringLiteral("QueryID"), QStringLiteral("UserQueries"));
    // Without a key nothing is inserted, yet the form closes as after a write.
    if (key) {
        query.ID = *key;
        if (!userQueries::insert(fConnection, query))
            showDBErrors(fConnection.connection());
    }
    done(mrClose);
}

void TSaveQueryForm::replaceChosen()
{
    const int chosen = fUi->QueriesCB->currentIndex();
    // No row is chosen when the user has no queries; the form then stays open.
    if (chosen < 0)
        return;
    const int id = fUi->QueriesCB->itemData(chosen, Qt::UserRole).toInt();
    if (!userQueries::replace(fConnection, id, userQuery))
        showDBErrors(fConnection.connection());
    done(mrClose);
}
