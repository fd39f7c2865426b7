/*
 * Lets an administrator tick, untick and edit the database connections held in a TDBConnections
 * that the caller owns. A tick stands for a connection string that is not empty. Edited strings
 * are written straight into the caller's object, while unticked ones are emptied only in
 * CloseBtnClick, which then saves. Cancelling copies back the snapshot taken in the constructor.
 * Signals of the list lead to DBCheckListClick, so code that changes the list itself blocks them
 * first.
 */
#include "admin/forms/uConnectionsForm.h"

#include "database/forms/uConnectionStringForm.h"
#include "database/uConnectionString.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "ui_uConnectionsForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Editing database connections");
// Zero-based row, so the fourth entry in the order of the connections array.
constexpr int kVazeraLine = 3;

} // namespace

TConnectionsForm::TConnectionsForm(TDBConnections &connections, QWidget *parent)
    : TConnectionsForm(connections, vazeraSwitchGiven(QCoreApplication::arguments()), parent)
{}

// The snapshot in fStart is copied before the user can edit anything; reject depends on it.
TConnectionsForm::TConnectionsForm(TDBConnections &connections, bool vazeraAllowed, QWidget *parent)
    : QDialog(parent)
    , vazera(vazeraAllowed)
    , fConnections(connections)
    , fStart(connections.Connections)
    , fUi(std::make_unique<Ui::TConnectionsForm>())
{
    fUi->setupUi(this);
    DBCheckList = fUi->DBCheckList;
    ConnectionMemo = fUi->ConnectionMemo;
    EditBtn = fUi->EditBtn;
    GEDCOMCheckBox = fUi->GEDCOMCheckBox;
    Orvane2CheckBox = fUi->Orvane2CheckBox;

    connect(EditBtn, &QPushButton::clicked, this, &TConnectionsForm::EditBtnClick);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, &TConnectionsForm::HelpBtnClick);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &TConnectionsForm::CloseBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &TConnectionsForm::reject);
    // DBCheckListClick works on the current row, so the line whose box was clicked is made current
    // first. If that changes the row, the handler runs twice: after an untick the first run leaves
    // no current row, and the second returns at once.
    connect(DBCheckList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        DBCheckList->setCurrentItem(item);
        DBCheckListClick();
    });
    connect(
        DBCheckList, &QListWidget::currentRowChanged, this, [this](int) { DBCheckListClick(); });
    FormShow();
}

TConnectionsForm::~TConnectionsForm() = default;

bool TConnectionsForm::vazeraSwitchGiven(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        for (const char *name : {"/WTOC", "/VAZERA", "/WFC"}) {
            if (argument.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// Goes from row to label to id instead of using the row as an index. The result refers into the
// caller's object, so writing to it changes the live connection.
TConnection &TConnectionsForm::connectionOfLine(int line)
{
    const TDBs id = fConnections.connectionID(connectionLabels.value(line));
    return fConnections.Connections[static_cast<size_t>(id)];
}

void TConnectionsForm::FormShow()
{
    GEDCOMCheckBox->setChecked(settings().AllowGEDCOM());
    Orvane2CheckBox->setChecked(settings().AllowOrvane2());
    connectionsChanged = false;
    // Filling the list would otherwise fire itemChanged, and an unticked new entry would be taken
    // for the user's own untick and set connectionsChanged. Since the row change below is silent
    // too, showLine is called by hand.
    const QSignalBlocker blocker(DBCheckList);
    DBCheckList->clear();
    connectionLabels.clear();
    for (const TConnection &connection : fConnections.Connections) {
        connectionLabels << connection.cLabel;
        auto *item = new QListWidgetItem(connection.description, DBCheckList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(connection.connectionStr.isEmpty() ? Qt::Unchecked : Qt::Checked);
    }
    // Without the switch this line can be neither selected nor ticked. Its check state stays as
    // loaded, so a string it already has survives CloseBtnClick.
    if (!vazera && DBCheckList->count() > kVazeraLine)
        DBCheckList->item(kVazeraLine)->setFlags(Qt::NoItemFlags);
    DBCheckList->setFocus();
    DBCheckList->setCurrentRow(0);
    showLine(0);
}

void TConnectionsForm::showLine(int line)
{
    // The row is tested first because a negative one has no item to ask.
    const bool ticked = line >= 0 && DBCheckList->item(line)->checkState() == Qt::Checked;
    ConnectionMemo->setPlainText(ticked ? withoutPassword(connectionOfLine(line).connectionStr)
                                        : QString());
    EditBtn->setEnabled(ticked);
}

void TConnectionsForm::DBCheckListClick()
{
    const int line = DBCheckList->currentRow();
    if (line < 0)
        return;
    QListWidgetItem *item = DBCheckList->item(line);
    if (item->checkState() == Qt::Checked) {
        showLine(line);
        return;
    }
    // Both branches below change the list, which would call this handler again from within itself.
    const QSignalBlocker blocker(DBCheckList);
    // Every workstation reaches its families through the pedigree database.
    if (connectionOfLine(line).cLabel == QLatin1String("PedigreeDB")) {
        item->setCheckState(Qt::Checked);
        showMessageDialog(kTitle,
                          QStringLiteral("The pedigree database is always needed."),
                          QStringLiteral("Edit its connection instead."),
                          cbOK,
                          0,
                          tiError);
        showLine(line);
        return;
    }
    // The string itself is left alone until CloseBtnClick, so ticking the line again before then
    // shows it again.
    DBCheckList->setCurrentRow(-1);
    ConnectionMemo->clear();
    EditBtn->setEnabled(false);
    connectionsChanged = true;
}

void TConnectionsForm::EditBtnClick()
{
    const int line = DBCheckList->currentRow();
    if (line < 0 || DBCheckList->item(line)->checkState() != Qt::Checked)
        return;
    TConnection &connection = connectionOfLine(line);
    // The editor gets the full string, whereas the memo shows it without the password.
    const QString edited = editConnectionString(connection.cLabel, connection.connectionStr);
    if (edited != connection.connectionStr) {
        connection.connectionStr = edited;
        connectionsChanged = true;
        showLine(line);
    }
    // Only the external database has a query file as well. It is asked for whether or not the
    // string changed, and an empty answer keeps the present file name.
    if (connection.cLabel != QLatin1String("ExternalDB"))
        return;
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("SQL Queries for external database");
    request.filter = QStringLiteral("*.txt (*.txt)");
    request.fileName = settings().extDBQueryFileName();
    request.folder = QFileInfo(request.fileName).path();
    const QString chosen = presenter().chooseFile(request);
    if (!chosen.isEmpty())
        settings().setExtDBQueryFileName(chosen);
}

void TConnectionsForm::CloseBtnClick()
{
    // Runs before saving, so that the file receives empty strings for the unticked lines.
    for (int line = 0; line < DBCheckList->count(); ++line) {
        if (DBCheckList->item(line)->checkState() != Qt::Checked)
            connectionOfLine(line).connectionStr.clear();
    }
    if (connectionsChanged) {
        // Save tells the user why the file could not be written; the choices stay on screen.
        if (!fConnections.Save())
            return;
        showMessageDialog(kTitle,
                          QStringLiteral("If you have changed any connections, \r\nrestart the "
                                         "program before continuing."),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
    }
    // Reached only when there was nothing to save or the save worked, so a failed save leaves both
    // switches as they were.
    settings().setAllowGEDCOM(GEDCOMCheckBox->isChecked());
    settings().setAllowOrvane2(Orvane2CheckBox->isChecked());
    accept();
}

void TConnectionsForm::HelpBtnClick()
{
    showHelpTopic(190);
}

void TConnectionsForm::reject()
{
    // Edits were made in place, so they must be undone here. Escape and the window's close button
    // also come through this override.
    fConnections.Connections = fStart;
    QDialog::reject();
}
