#pragma once

#include "admin/forms/uDiseaseColumnChoice.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDataModule.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

/**
 * "External Disease List Form": where a disease list lies in another database and which columns
 * hold the name and the codes. The caller sets the description's connection string, table and
 * name field; OK (1) and "Update" (4) both give back the description. The connection string is
 * shown without its password and changed only through "Edit connection".
 */
class TExtDiseaseListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TExtDiseaseListForm(QWidget *parent = nullptr);
    ~TExtDiseaseListForm() override;

    /** Where the list lies and which columns hold what. */
    TExtDiseaseListDefinition description;

    /**
     * The showing: the memo, then the tables and columns of the database the string opens. Any
     * failure leaves the lists as far as they were filled, without a message.
     */
    void prepare();
    /** "Edit connection": the data-link dialog; Cancel keeps the string. */
    void editConnection();
    /** A table chosen: the column lists are filled with its columns. */
    void tableChosen();

    // The controls, for the tests.
    QPlainTextEdit *ConnectionMemo = nullptr;
    QPushButton *EditConnectionBtn = nullptr;
    QComboBox *TablesCombo = nullptr;
    std::unique_ptr<TDiseaseColumnChoice> Columns;
    QPushButton *UpdateBtn = nullptr;
    QPushButton *OKBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillTables();
    void enableUpdate();
    void takeDescription();

    TDataConnection fConnection{QStringLiteral("ExtDiseaseListFormConnection")};
    bool fPrepared = false;
};

/**
 * The data module's external disease list as the user object reaches it: closed, filled from
 * the list's file or from a definition's source (writing the file), connection strings shown
 * without their passwords.
 */
TExtDiseaseListStore extDiseaseListStore(TPedigreeDataModule &module);

/**
 * "Get database disease list": the dialog prefilled from the user, and on OK or "Update" the
 * user takes the definition (settings, the list read into its file and loaded).
 */
void getDatabaseDiseaseList(QWidget *owner);
