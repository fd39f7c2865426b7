#include "foundation/forms/uRibbon.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "window/forms/uCustomizeDlg.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPedigreeRibbon.h"

#include <QAction>
#include <QMenu>

// The customised toolbars: the ribbon's commands shown, hidden and ordered per toolbar, kept in
// "Stirpex.tab", and the bar styles.

QString TPedigreeForm::toolbarLayoutFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("Stirpex.tab");
}

void TPedigreeForm::readToolbarLayoutFile()
{
    QString reason;
    const std::optional<TToolbarLayout> stored =
        readToolbarLayout(toolbarLayoutFileName(), pedigreeRibbonPages(), &reason);
    if (stored) {
        fToolbarLayout = *stored;
        return;
    }
    // The file stays as it is until the toolbars are customised again.
    fToolbarLayout = defaultToolbarLayout(pedigreeRibbonPages());
    showMessageDialog(QStringLiteral("Customized toolbars"),
                      QStringLiteral("The customized toolbars could not be read."),
                      toolbarLayoutFileName() + QStringLiteral(": ") + reason
                          + QStringLiteral("\nThe standard toolbars are shown."),
                      cbOK,
                      0,
                      tiWarning);
}

void TPedigreeForm::rebuildRibbon()
{
    const int page = fRibbon->currentPage();
    fRibbon->build(customisedRibbonPages(pedigreeRibbonPages(), fToolbarLayout), fRibbonParts);
    fRibbon->setCurrentPage(page);
}

void TPedigreeForm::saveToolbarLayout()
{
    QString reason;
    if (!writeToolbarLayout(toolbarLayoutFileName(), fToolbarLayout, &reason))
        showMessageDialog(QStringLiteral("Customized toolbars"),
                          QStringLiteral("The customized toolbars could not be saved."),
                          toolbarLayoutFileName() + QStringLiteral(": ") + reason,
                          cbOK,
                          0,
                          tiError);
}

QHash<QString, QString> TPedigreeForm::ribbonCaptions() const
{
    // The controls of the ribbon have no action to name them.
    QHash<QString, QString> captions{
        {QStringLiteral("ScaleBar"), QStringLiteral("Scale bar")},
        {QStringLiteral("StyleBox"), QStringLiteral("Style box")},
        {QStringLiteral("ShowInitialsCB"), QStringLiteral("Show initials only")},
        {QStringLiteral("ChromosomeCB"), QStringLiteral("Chromosome box")}};
    for (const TRibbonPage &page : pedigreeRibbonPages())
        for (const TRibbonGroup &group : page.groups)
            for (const TRibbonEntry &entry : group.entries) {
                if (!entry.caption.isEmpty())
                    captions.insert(entry.name, entry.caption);
                else if (const QAction *item = action(entry.name))
                    captions.insert(entry.name, item->text());
            }
    return captions;
}

void TPedigreeForm::setupToolbarsMenu()
{
    fToolbarsMenu = newMenu(QStringLiteral("ToolbarsMenu"), QString());
    addTableActions(*fToolbarsMenu, {"CusomizeAction"});
    fToolbarsMenu->addSeparator();
    addTableActions(*fToolbarsMenu,
                    {"Standard",
                     "XPStyleAction",
                     "Office2003SilverAction",
                     "Office2003OliveAction",
                     "Office2003BlueAction",
                     "Office2003ClassicAction",
                     "Office2003AutoAction"});
    // The toolbars' own menu comes with the right button anywhere on the ribbon.
    fRibbon->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fRibbon, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        fToolbarsMenu->popup(fRibbon->mapToGlobal(at));
    });
}

void TPedigreeForm::CusomizeActionExecute()
{
    if (fCustomizeDlg) {
        fCustomizeDlg->show();
        fCustomizeDlg->raise();
        fCustomizeDlg->activateWindow();
        return;
    }
    auto *dialog = new TCustomizeDlg(pedigreeRibbonPages(), fToolbarLayout, ribbonCaptions(), this);
    dialog->setObjectName(QStringLiteral("CustomizeDlg"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    fCustomizeDlg = dialog;
    connect(dialog, &TCustomizeDlg::layoutChanged, this, [this, dialog] {
        fToolbarLayout = dialog->layout();
        rebuildRibbon();
        updateActions();
    });
    connect(dialog, &QDialog::finished, this, [this] { saveToolbarLayout(); });
    dialog->show();
}

void TPedigreeForm::StandardExecute()
{
    fRibbon->setStandardStyle(true);
    barStyle = bsStandard;
}
