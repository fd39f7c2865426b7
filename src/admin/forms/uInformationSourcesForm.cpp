/*
 * Shows the InformationSources table in a modal dialog where rows can be edited, added, deleted
 * and read again. Rows pass from the pedigree connection through a bound model and a sorting proxy
 * to the grid, so a grid position must be mapped through the proxy before it is used on the model,
 * and back again. Adding and deleting run their own SQL on the connection and then reopen the
 * model to bring the grid up to date. Without a data module there is neither model nor proxy, and
 * the public actions check for that before they touch either.
 */
#include "admin/forms/uInformationSourcesForm.h"

#include "database/uBoundQueryModel.h"
#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Sources of information about individuals");
const QString kTable = QStringLiteral("InformationSources");
const QString kKey = QStringLiteral("InformationSourceID");

// The value kind follows from editability: an editable column is text, a read-only one a whole
// number. So "Name" with true gives vkText and the key with false gives vkWholeNumber; a read-only
// text column would need another parameter.
TBoundQueryModel::TColumn column(const char *field, bool editable)
{
    TBoundQueryModel::TColumn shown;
    shown.field = QLatin1String(field);
    shown.editable = editable;
    shown.kind = editable ? TBoundQueryModel::eValueKind::vkText
                          : TBoundQueryModel::eValueKind::vkWholeNumber;
    return shown;
}

QPushButton *
navigatorButton(QWidget *parent, const QString &text, const char *name, const char *hint)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QLatin1String(hint));
    return button;
}

} // namespace

TInformationSourcesForm::TInformationSourcesForm(TPedigreeDataModule *module, QWidget *parent)
    : QDialog(parent)
    , fModule(module)
{
    setObjectName(QStringLiteral("TInformationSourcesForm"));
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("List of information sources:"), this));
    auto *navigator = new QHBoxLayout;
    QPushButton *add = navigatorButton(this, QStringLiteral("+"), "InsertBtn", "Insert record");
    QPushButton *remove = navigatorButton(this, QStringLiteral("-"), "DeleteBtn", "Delete record");
    QPushButton *reread =
        navigatorButton(this, QStringLiteral("Refresh"), "RefreshBtn", "Refresh data");
    navigator->addWidget(add);
    navigator->addWidget(remove);
    navigator->addWidget(reread);
    navigator->addStretch();
    layout->addLayout(navigator);
    fGrid = new QTableView(this);
    fGrid->setObjectName(QStringLiteral("SourcesGrid"));
    fGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    fGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(fGrid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The lambdas drop the returned id or bool.
    connect(add, &QPushButton::clicked, this, [this] { addSource(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteCurrent(); });
    connect(reread, &QPushButton::clicked, this, [this] { refresh(); });

    if (fModule) {
        fModel = new TBoundQueryModel(fModule->PedigreeDBConnection, this);
        fModel->setColumns({column("InformationSourceID", false),
                            column("Name", true),
                            column("Address", true),
                            column("Comments", true)});
        fModel->setTarget(kTable, {kKey});
        fModel->setMessageTitle(kTitle);
        fSorted = new QSortFilterProxyModel(this);
        fSorted->setSourceModel(fModel);
        fSorted->setSortCaseSensitivity(Qt::CaseInsensitive);
        fGrid->setModel(fSorted);
        // Hiding the key affects the view only. It remains column 0 of the model, which makes Name
        // column 1 and Address column 2 wherever an index is built.
        fGrid->setColumnHidden(0, true);
        openSources();
    }
    // With a null module the form still opens, with an empty grid and these three buttons
    // disabled. A failed open leaves them enabled, because the model exists by then.
    add->setEnabled(fModel != nullptr);
    remove->setEnabled(fModel != nullptr);
    reread->setEnabled(fModel != nullptr);
}

// The model is a child of the form, so it is still alive here; Qt deletes children only later, in
// the base destructor.
TInformationSourcesForm::~TInformationSourcesForm()
{
    if (fModel)
        fModel->close();
}

// Uses the model, proxy and module unchecked, so it may be called only once the constructor has
// made them.
bool TInformationSourcesForm::openSources()
{
    if (!fModel->open(QStringLiteral("SELECT * FROM InformationSources ORDER BY Name;"))) {
        showDBErrors(fModule->PedigreeDBConnection.connection(), kTitle);
        return false;
    }
    // The grid is sorted by its third column.
    fSorted->sort(2, Qt::AscendingOrder);
    return true;
}

bool TInformationSourcesForm::refresh()
{
    return fModel && fModel->reopen();
}

// The row is stored before the user types anything: it is inserted with a new key and an empty
// name, then the name is opened for editing. Abandoning that edit does not remove the row.
int TInformationSourcesForm::addSource()
{
    if (!fModel)
        return -1;
    int id = -1;
    try {
        id = fModule->nextRecordID(kKey, kTable);
    } catch (const TDatabaseError &) {
        return -1; // told where the key was drawn
    }
    if (!fModule->PedigreeDBConnection.run(
            QStringLiteral("INSERT INTO InformationSources (InformationSourceID, Name) "
                           "VALUES (:param0, :param1);"),
            {id, QString()})) {
        showDBErrors(fModule->PedigreeDBConnection.connection(), kTitle);
        return -1;
    }
    fModel->reopen();
    // The position is looked up by key after the reopen. It is a model row, and sorting may show
    // it elsewhere: model row 0 can be grid row 5, hence the mapping. If the key is not found, no
    // editor opens but the id is still returned.
    const int row = fModel->findRow(kKey, id);
    if (row >= 0) {
        const QModelIndex shown = fSorted->mapFromSource(fModel->index(row, 1));
        fGrid->setCurrentIndex(shown);
        fGrid->edit(shown);
    }
    return id;
}

bool TInformationSourcesForm::deleteCurrent()
{
    if (!fModel)
        return false;
    // With no current cell the grid gives an invalid index, which maps to an invalid one and ends
    // the call before the question is asked.
    const QModelIndex current = fSorted->mapToSource(fGrid->currentIndex());
    if (!current.isValid())
        return false;
    // Any answer other than Yes keeps the row and returns false, the same result as a failed
    // statement.
    if (showMessageDialog(
            kTitle, QStringLiteral("Delete record?"), QString(), cbYes | cbNo, 0, tiQuestion, this)
        != mrYes)
        return false;
    // The key is read before the reopen, while the row number still refers to the record the user
    // confirmed.
    const QVariant id = fModel->fieldValue(current.row(), kKey);
    if (!fModule->PedigreeDBConnection.run(
            QStringLiteral("DELETE FROM InformationSources WHERE InformationSourceID=:param0;"),
            {id})) {
        showDBErrors(fModule->PedigreeDBConnection.connection(), kTitle);
        return false;
    }
    fModel->reopen();
    return true;
}

void editInformationSources(QWidget *owner)
{
    // When this returns true the form is never built, so the table is not opened.
    if (refuseAndTellBesideCheckPoint(kTitle))
        return;
    // The form lives on the stack for the length of the modal call, so its dataset is closed
    // before this function returns.
    TInformationSourcesForm form(PedigreeDataModule(), owner);
    presenter().execModal(form);
}
