#pragma once

#include "database/uDBConnections.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TConnectionsForm;
}

/**
 * "Database connections": which of the six named connections users may reach, their
 * connection strings (shown without passwords), the external database's query file and the
 * two import switches. Changes reach the connections file only through OK.
 */
class TConnectionsForm : public QDialog
{
    Q_OBJECT
public:
    /** `vazera`: the VAZERA line may be used (by default, the host process's switches). */
    TConnectionsForm(TDBConnections &connections, QWidget *parent = nullptr);
    TConnectionsForm(TDBConnections &connections, bool vazera, QWidget *parent);
    ~TConnectionsForm() override;

    /** Whether one of the host process's arguments is "/WTOC", "/VAZERA" or "/WFC". */
    static bool vazeraSwitchGiven(const QStringList &arguments);

    QListWidget *DBCheckList = nullptr;
    QPlainTextEdit *ConnectionMemo = nullptr;
    QPushButton *EditBtn = nullptr;
    QCheckBox *GEDCOMCheckBox = nullptr;
    QCheckBox *Orvane2CheckBox = nullptr;

    QStringList connectionLabels;
    bool connectionsChanged = false;
    bool vazera = false;

    void FormShow();
    /** The selected line: shows its string when ticked; unticked, clears it. */
    void DBCheckListClick();
    /** Edits the selected, ticked line's string with the data-link dialog. */
    void EditBtnClick();
    /** Stores the choices; the dialog stays open when the connections file cannot be written. */
    void CloseBtnClick();
    void HelpBtnClick();

    void reject() override;

private:
    TConnection &connectionOfLine(int line);
    void showLine(int line);

    TDBConnections &fConnections;
    /** The strings as they were when the dialog opened: Cancel puts them back. */
    std::array<TConnection, enumCount<TDBs>> fStart;
    std::unique_ptr<Ui::TConnectionsForm> fUi;
};
