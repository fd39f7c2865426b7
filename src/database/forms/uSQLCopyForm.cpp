/*
 * Fills a check list with the pedigree numbers of one database connection and, on a button press,
 * writes each checked pedigree to its own file in the temporary folder. The constructor does the
 * reading from the list's side; the button handler then works from the rows alone, so a pedigree
 * stored after the form was made is not offered. Without a connection the form still opens, with
 * an empty list and a copy button that just empties the record of written files.
 */
#include "database/forms/uSQLCopyForm.h"

#include "database/forms/uCopyEntries.h"
#include "database/forms/uPedigreeCopyForm.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uSQLCopyForm.h"

#include <QListWidget>
#include <QPushButton>

#include <exception>

namespace {

TDataConnection *libraryPedigreeConnection()
{
    // The module may be absent, and the form then gets a null connection, which its methods test
    // for.
    TPedigreeDataModule *module = PedigreeDataModule();
    return module ? &module->PedigreeDBConnection : nullptr;
}

} // namespace

TSQLCopyForm::TSQLCopyForm(QWidget *parent)
    : TSQLCopyForm(libraryPedigreeConnection(), parent)
{}

TSQLCopyForm::TSQLCopyForm(TDataConnection *pedigreeConnection, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TSQLCopyForm>())
    , fConnection(pedigreeConnection)
{
    fUi->setupUi(this);
    localLB = fUi->localLB;
    connect(fUi->CopyToSQLBtn, &QPushButton::clicked, this, &TSQLCopyForm::CopyToSQLBtnClick);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, &TSQLCopyForm::HelpBtnClick);
    // The buttons are connected before this return, so Close and Help work without a database too.
    if (!fConnection)
        return;
    TStatementResult version =
        fConnection->run(QStringLiteral("SELECT DBVersion FROM DatabaseInformation;"));
    // A failed query is shown and the list is still filled; a table without rows leaves fDBVersion
    // empty with no message.
    if (!version)
        showDBErrors(fConnection->connection());
    else if (version.query.next())
        fDBVersion = version.query.value(0).toString();
    for (const QString &number : listPedigreeNumbers(*fConnection))
        addCheckItem(*localLB, number, false);
}

TSQLCopyForm::~TSQLCopyForm() = default;

int TSQLCopyForm::execute()
{
    return presenter().execModal(*this);
}

void TSQLCopyForm::CopyToSQLBtnClick()
{
    fWritten.clear();
    if (!fConnection)
        return;
    const QString folder = tempFolder();
    for (int row = 0; row < localLB->count(); ++row) {
        const QListWidgetItem *item = localLB->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString number = item->text();
        // Declared outside the try, so that the message below can use what the writer had set
        // before it threw.
        QString fileName;
        QString reason;
        bool written = false;
        try {
            written = writePedigreeSQLFile(*fConnection, number, folder, &fileName, &reason);
        } catch (const std::exception &error) {
            // The statements collected before the failure are in the file.
            reason = QString::fromLocal8Bit(error.what());
        }
        if (written) {
            fWritten << fileName;
            continue;
        }
        // Reached by a false answer and by an exception alike; the loop then goes on, so one
        // failed family does not stop the others.
        showMessageDialog(QStringLiteral("Copy to SQL"),
                          QStringLiteral("Pedigree ") + number
                              + QStringLiteral(" has not been completely written to ") + fileName,
                          reason,
                          cbOK,
                          0,
                          tiWarning);
    }
}

void TSQLCopyForm::HelpBtnClick()
{
    showHelpTopic(4060);
}
