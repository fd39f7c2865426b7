/*
 * Lists the tests of the database in a grid and lets a user with the right to write add, describe,
 * classify and delete them. execute() runs FormShow(), which settles whether changes are allowed,
 * reads the kinds and opens the model, and then shows the dialog; done() closes the model again.
 * Kinds and descriptions are changed through the model, while adding and deleting go through
 * testResults and then read the list again. Each of these paths except the kind list checks
 * fReadOnly itself, so FormShow() has to run before them.
 */
#include "dataentry/forms/uTestAdministrationForm.h"

#include "database/uBoundQueryModel.h"
#include "database/uConnectionTransaction.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uTestResultQueries.h"
#include "dataentry/forms/uTestResultsPage.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uTestAdministrationForm.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <utility>
#include <vector>

namespace {

constexpr int kHelpContext = 1695;
const QString kTitle = QStringLiteral("Test descriptions and types");

// The numbers follow the order of the columns given to setColumns() in the constructor. The grid,
// the delegate and the form address cells by them, so both lists have to be changed together.
enum eTestColumn : int {
    tcTestID,
    tcKind,
    tcName,
    tcDescription,
    tcUnits,
    tcSensitivity,
    tcSpecificity,
};

// Prefers the connection of the open library's source, then that of the data module. The form
// keeps the address of the result, which is why the last resort is a static object that outlives
// the call.
TDataConnection &defaultConnection()
{
    if (TPedigreeDBSource *source = libraryDBSource(); source && source->pedigreeConnection())
        return *source->pedigreeConnection();
    if (TPedigreeDataModule *module = PedigreeDataModule())
        return module->PedigreeDBConnection;
    // Without a library there is no database: the form tells so when it shows.
    static TDataConnection none(QStringLiteral("TestListWithoutDatabase"));
    return none;
}

} // namespace

/**
 * The "Test kind" column: its number shown as the kind's description, and chosen from a list of
 * the kinds when the cell is edited. The description column is changed through its own
 * question, never in place.
 */
class TTestKindDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /** The kinds, by TestKindID, in table order. */
    std::vector<std::pair<int, QString>> kinds;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        bool isNumber = false;
        const int kind = value.toInt(&isNumber);
        for (const auto &[id, description] : kinds)
            if (isNumber && id == kind)
                return description;
        return QStyledItemDelegate::displayText(value, locale);
    }

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        // Returning null makes the view open no editor. That is how Description stays closed to
        // typing in the grid although its column is marked editable.
        if (index.column() != tcKind)
            return nullptr;
        auto *list = new QComboBox(parent);
        list->setObjectName(QStringLiteral("KindList"));
        // The id goes along as the entry's data, since the position in the list need not match it:
        // with the kinds 1, 2 and 5, kind 5 stands at position 2.
        for (const auto &[id, description] : kinds)
            list->addItem(description, id);
        // A choice is written at once, as the list's binding wrote it.
        connect(list, &QComboBox::activated, list, [this, list] {
            auto *self = const_cast<TTestKindDelegate *>(this);
            Q_EMIT self->commitData(list);
        });
        return list;
    }

    // A kind that is not in the list gives position -1, which leaves the list without a choice;
    // setModelData() then keeps the cell as it is.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor))
            list->setCurrentIndex(list->findData(index.data(Qt::EditRole).toInt()));
    }

    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *list = qobject_cast<QComboBox *>(editor);
        if (!list || list->currentIndex() < 0)
            return;
        const QString chosen = QString::number(list->currentData().toInt());
        // The editor is committed when an entry is chosen and again when it closes. The comparison
        // keeps the second commit, or the choice of the same kind, from writing once more.
        if (chosen != index.data(Qt::EditRole).toString())
            model->setData(index, chosen, Qt::EditRole);
    }

    // A cell at (100, 40) of 80 x 24 pixels gives an editor at (102, 42) of 78 x 24: the first
    // step takes two pixels off the width and the height, and the second gives the height back at
    // the bottom.
    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        // Two pixels in from the cell's left and top edges, at the cell's height.
        editor->setGeometry(option.rect.adjusted(2, 2, 0, 0).adjusted(0, 0, 0, 2));
    }
};

TTestAdministrationForm::TTestAdministrationForm(QWidget *parent)
    : TTestAdministrationForm(defaultConnection(), parent)
{}

// The connection is kept by address and has to outlive the form. The model is not opened here but
// in FormShow(), so building the form reads no tests.
TTestAdministrationForm::TTestAdministrationForm(TDataConnection &connection, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TTestAdministrationForm>())
    , fConnection(&connection)
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TTestAdministrationForm"));
    fModel = new TBoundQueryModel(connection, this);
    fModel->setMessageTitle(kTitle);
    fModel->setTarget(QStringLiteral("Tests"), {QStringLiteral("TestID")});
    const auto column = [](const char *field,
                           const char *caption,
                           bool editable,
                           TBoundQueryModel::eValueKind kind) {
        TBoundQueryModel::TColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromLatin1(caption);
        c.editable = editable;
        c.kind = kind;
        return c;
    };
    using K = TBoundQueryModel::eValueKind;
    // Test kind and Description are the two columns open to change; the others are listed as they
    // are.
    fModel->setColumns({column("TestID", "TestID", false, K::vkWholeNumber),
                        column("TestKind", "Test kind", true, K::vkWholeNumber),
                        column("Name", "Name", false, K::vkText),
                        column("Description", "Description", true, K::vkText),
                        column("Units", "Units", false, K::vkText),
                        column("Sensitivity", "Sensitivity", false, K::vkNumber),
                        column("Specificity", "Specificity", false, K::vkNumber)});
    // A view does not take ownership of its delegate, so the form is made its parent and deletes
    // it.
    fKinds = new TTestKindDelegate(this);
    QTableView &grid = *fUi->TestsGrid;
    grid.setModel(fModel);
    grid.setItemDelegate(fKinds);
    // Hidden but still part of the model, because reopenAt() and deleteTest() identify a test by
    // this column.
    grid.setColumnHidden(tcTestID, true);
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setStretchLastSection(true);
    // The names always show whole: as the list opens, and after it is read again with a test
    // added.
    grid.horizontalHeader()->setSectionResizeMode(tcName, QHeaderView::ResizeToContents);
    // CurrentChanged opens the kind list as soon as its cell becomes current. DoubleClicked is
    // left out, as a double-click on a description asks for the new text instead.
    grid.setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                         | QAbstractItemView::AnyKeyPressed);
    grid.installEventFilter(this);
    connect(&grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == tcDescription)
            editDescription(index.row());
    });
    connect(fUi->AddBtn, &QPushButton::clicked, this, &TTestAdministrationForm::addTest);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TTestAdministrationForm::~TTestAdministrationForm() = default;

QTableView *TTestAdministrationForm::grid() const
{
    return fUi->TestsGrid;
}

// Prepares the form for showing and returns false, with the reason told, when the kinds or the
// tests cannot be read. The kinds come before the tests so that their descriptions are at hand
// once the grid has rows.
bool TTestAdministrationForm::FormShow()
{
    // 1, 2. Permission 4 lists without changing, as does a user who may only read.
    fReadOnly = currentUser().permissions().contains(up4) || currentUser().UserCanReadOnly();
    fModel->setReadOnly(fReadOnly);
    fUi->AddBtn->setVisible(!fReadOnly);
    // 3.
    fKinds->kinds.clear();
    TStatementResult kinds = fConnection->run(
        QStringLiteral("SELECT TestKindID, TestDescription FROM TestKinds ORDER BY TestKindID;"),
        {},
        eStatementUse::suForwardOnly);
    // Kept apart from the loop because a failed statement and an empty table both give no kinds,
    // and just the failure ends the form. When it failed, the model is not opened at all.
    const bool kindsRead = kinds.ok();
    while (kindsRead && kinds.query.next())
        fKinds->kinds.emplace_back(kinds.query.value(0).toInt(), kinds.query.value(1).toString());
    if (!kindsRead || !fModel->open(testListStatement())) {
        // The message below stands for the connection's own errors, so these are dropped instead
        // of being left for a later showDBErrors().
        fConnection->connection().clearErrors();
        showMessageDialog(QStringLiteral("Test administration"),
                          QStringLiteral("A table has been opened exclusively by another user!"),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    fUi->TestsGrid->resizeColumnsToContents();
    // 5.
    if (!NewTestID.isEmpty()) {
        // addTest() takes NewTestID as the name and asks just for the description. It is cleared
        // afterwards, even when that question was cancelled, so that the Add button asks for a
        // name again.
        addTest();
        NewTestID.clear();
    }
    return true;
}

// A refusal skips FormShow(). In both failing cases the model is closed and the dialog does not
// appear, so the caller gets the same answer as after a cancel.
int TTestAdministrationForm::execute()
{
    if (refuseAndTellBesideCheckPoint(QStringLiteral("Test descriptions and types"))
        || !FormShow()) {
        fModel->close();
        return QDialog::Rejected;
    }
    return presenter().execModal(*this);
}

// Accepting, rejecting and closing the window all end here, which makes it the one place to close
// the model after the dialog was shown.
void TTestAdministrationForm::done(int result)
{
    fModel->close();
    QDialog::done(result);
}

// When the test is not found the current cell is left alone. The Name column is chosen because it
// has no editor, whereas making the kind cell current would open its list.
void TTestAdministrationForm::reopenAt(int testID)
{
    if (!fModel->reopen())
        showDBErrors(fConnection->connection());
    const int row = fModel->findRow(QStringLiteral("TestID"), testID);
    if (row >= 0)
        fUi->TestsGrid->setCurrentIndex(fModel->index(row, tcName));
}

void TTestAdministrationForm::addTest()
{
    if (fReadOnly)
        return;
    // 4.1
    QString name = NewTestID;
    // A cancelled question and an empty answer both become an empty name and end the adding. The
    // description is treated differently: cancelling it adds nothing, but an empty one is
    // accepted.
    if (name.isEmpty())
        name = inputDialogOrCancel(QStringLiteral("Test name"),
                                   QStringLiteral("Please input the test name"),
                                   QString())
                   .value_or(QString());
    if (name.isEmpty())
        return;
    // 4.2 Cancel adds nothing.
    const std::optional<QString> description =
        inputDialogOrCancel(QStringLiteral("Description"),
                            QStringLiteral("Please enter a description of the test"),
                            name);
    if (!description)
        return;
    // 4.3
    const std::optional<int> id = testResults::newKey(
        PedigreeDataModule(), QStringLiteral("TestID"), QStringLiteral("Tests"));
    if (!id)
        return;
    if (!testResults::insertTest(*fConnection, *id, name, *description)) {
        showDBErrors(fConnection->connection());
        return;
    }
    // The insert went past the model, so the list has to be read again before the new test has a
    // row to go to.
    reopenAt(*id);
}

void TTestAdministrationForm::editDescription(int row)
{
    if (fReadOnly || row < 0 || row >= fModel->rowCount())
        return;
    const QModelIndex cell = fModel->index(row, tcDescription);
    const QString current = cell.data(Qt::EditRole).toString();
    const std::optional<QString> answer = inputDialogOrCancel(
        QStringLiteral("Description"), QStringLiteral("Please enter the new description"), current);
    // An unchanged text is not written. An empty answer is not a cancel: it replaces the
    // description with an empty one.
    if (answer && *answer != current)
        fModel->setData(cell, *answer, Qt::EditRole);
}

// Refuses a test that is in use, then asks, then deletes. The row is -1 when the grid has no
// current cell, which the first check turns away.
void TTestAdministrationForm::deleteTest(int row)
{
    if (fReadOnly || row < 0 || row >= fModel->rowCount())
        return;
    const int testID = fModel->fieldValue(row, QStringLiteral("TestID")).toInt();
    const QString name = fModel->fieldValue(row, QStringLiteral("Name")).toString();
    // Deleting a test that individuals have results of would hide those results.
    const int used = testResults::resultsOfTest(*fConnection, testID);
    // A negative number means that the results could not be counted. It is handled apart from 0,
    // since taking it for "no results" would let the deletion go on.
    if (used < 0) {
        showDBErrors(fConnection->connection());
        return;
    }
    if (used > 0) {
        showMessageDialog(
            kTitle,
            QStringLiteral("This test has results of individuals and cannot be deleted."),
            QString(),
            cbOK,
            0,
            tiInformation);
        return;
    }
    if (showMessageDialog(kTitle,
                          QStringLiteral("Delete the test ") + name + QStringLiteral("?"),
                          QString(),
                          cbYes | cbNo,
                          0,
                          tiQuestion)
        != mrYes)
        return;
    if (!testResults::deleteTest(*fConnection, testID))
        showDBErrors(fConnection->connection());
    // Read again after a failed deletion too, so that the grid shows what the table holds now.
    if (!fModel->reopen())
        showDBErrors(fConnection->connection());
    fUi->TestsGrid->viewport()->update();
}

bool TTestAdministrationForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fUi->TestsGrid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Delete deletes the current test, also with further modifiers held. Returning true
        // keeps the key from the grid, where AnyKeyPressed could start an edit; Delete alone is
        // passed on.
        if (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier)) {
            deleteTest(fUi->TestsGrid->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
