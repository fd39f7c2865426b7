/*
 * Builds the demonstration's main window, a set of tabs over the foundation library, and keeps its
 * settings when it closes. The constructor adds the pages in a fixed order, because the services
 * page reads the settings object that the settings page opens, and only then restores the window's
 * place. Closing goes the other way: values in memory go into the settings files' objects first,
 * and the files are written last. The message page is built here and passes whatever is typed in
 * its fields to the library's message and input dialogs.
 */
#include "demoWindow.h"

#include "datesPage.h"
#include "servicesPage.h"
#include "settingsPage.h"

#include "foundation/forms/uFormPlacement.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

TDemoWindow::TDemoWindow(QWidget *parent)
    : QMainWindow(parent)
    , fTabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Lineacor foundation demonstration"));
    fTabs->addTab(messagePage(), QStringLiteral("Messages"));
    fTabs->addTab(createDatesPage(fTabs), QStringLiteral("Dates and ages"));
    // The settings page opens the demonstration's settings files and settings
    // object; the pages after it and the window's place use them.
    fTabs->addTab(createSettingsPage(fTabs), QStringLiteral("Settings files"));
    fTabs->addTab(createServicesPage(fTabs), QStringLiteral("Foundation services"));
    setCentralWidget(fTabs);
    // This size is set before the stored place is restored, so it only counts when there is no
    // kept place to override it.
    resize(760, 560);
    // fMainForm is empty up to here, so the pages above are built before this window is installed
    // as the main form.
    fMainForm.emplace(TMainForm{this});
    // Only the files the settings page opened: the stand-in has no file to keep a place in.
    if (TSettingsFiles *files = TScopedInstance<TSettingsFiles>::installed())
        restoreFormPlacement(&files->userSettings(), this);
}

void TDemoWindow::closeEvent(QCloseEvent *event)
{
    // With no settings files installed there is nothing to keep, and the window simply closes.
    if (TSettingsFiles *files = TScopedInstance<TSettingsFiles>::installed()) {
        // What the services page changed (e-mail texts, analysis folders) lives in the
        // settings object until it is written out, as the library does when it closes.
        settings().writeAttributes();
        settings().writeDialogCloseSettings(false);
        // The place must be stored before writeAll below, or it would miss this write. A failed
        // write only logs a warning: the window closes all the same.
        saveFormPlacement(&files->userSettings(), this);
        if (!files->writeAll())
            qWarning("The settings files were not written: %s", qPrintable(files->errorString()));
    }
    QMainWindow::closeEvent(event);
}

// Returns a page without a parent; addTab in the constructor gives it to the tab widget, which
// then owns it and the fields on it.
QWidget *TDemoWindow::messagePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    auto *title = new QLineEdit(QStringLiteral("Saving the pedigree"), page);
    auto *instruction = new QLineEdit(QStringLiteral("The pedigree could not be saved"), page);
    auto *content = new QLineEdit(QStringLiteral("Check the database connection and try again."),
                                  page);
    auto *custom = new QLineEdit(QStringLiteral("OK;Send Email"), page);
    auto *radio = new QLineEdit(QStringLiteral("Selected symbol;Proband;"), page);
    auto *verification = new QLineEdit(QStringLiteral("Do not show this again"), page);
    auto *commandLinks = new QCheckBox(QStringLiteral("Command links"), page);
    auto *icon = new QComboBox(page);
    // Each entry carries its icon constant as an int, so the order and wording of the list can
    // change without affecting what the dialog is given.
    icon->addItem(QStringLiteral("blank"), int(tiBlank));
    icon->addItem(QStringLiteral("warning"), int(tiWarning));
    icon->addItem(QStringLiteral("question"), int(tiQuestion));
    icon->addItem(QStringLiteral("error"), int(tiError));
    icon->addItem(QStringLiteral("information"), int(tiInformation));
    auto *result = new QLabel(page);
    form->addRow(QStringLiteral("Title"), title);
    form->addRow(QStringLiteral("Instruction"), instruction);
    form->addRow(QStringLiteral("Content"), content);
    form->addRow(QStringLiteral("Custom buttons"), custom);
    form->addRow(QStringLiteral("Radio buttons"), radio);
    form->addRow(QStringLiteral("Verification"), verification);
    form->addRow(QStringLiteral("Icon"), icon);
    form->addRow(QString(), commandLinks);
    auto *show = new QPushButton(QStringLiteral("Show message"), page);
    auto *ask = new QPushButton(QStringLiteral("Show input dialog"), page);
    form->addRow(show, ask);
    form->addRow(QStringLiteral("Result"), result);
    // The lambda copies the field pointers, not their texts, so each click reads what is typed at
    // that moment. With the page as context, the connection ends when the page is destroyed.
    connect(show, &QPushButton::clicked, page, [=, this] {
        const int code = showMessageDialog(title->text(),
                                           instruction->text(),
                                           content->text(),
                                           cbOK | cbCancel,
                                           0,
                                           icon->currentData().toInt(),
                                           this,
                                           custom->text(),
                                           radio->text(),
                                           verification->text(),
                                           commandLinks->isChecked() ? unsigned(doCommandLinks)
                                                                     : 0u);
        result->setText(QStringLiteral("button code %1").arg(code));
    });
    connect(ask, &QPushButton::clicked, page, [=, this] {
        const QString text = inputDialog(title->text(), instruction->text(), content->text());
        result->setText(QStringLiteral("text \"%1\"").arg(text));
    });
    return page;
}
