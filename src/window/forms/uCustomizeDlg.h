#pragma once

#include "foundation/forms/uRibbon.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TCustomizeDlg;
}

class QListWidget;
class QPushButton;

/** One command of a toolbar: its action's, menu's or control's object name, shown or not. */
struct TBarEntryLayout
{
    QString name;
    bool shown = true;
    bool operator==(const TBarEntryLayout &) const = default;
};

/** One toolbar (a group of the ribbon, named by its caption) with its commands in order. */
struct TBarLayout
{
    QString bar;
    std::vector<TBarEntryLayout> entries;
    bool operator==(const TBarLayout &) const = default;
};

/** The toolbars in the ribbon's order. */
using TToolbarLayout = std::vector<TBarLayout>;

/** Every toolbar of the pages with all its commands shown, in the table's order. */
TToolbarLayout defaultToolbarLayout(const std::vector<TRibbonPage> &pages);

/** The pages with each toolbar's commands in the layout's order; hidden ones are left out. */
std::vector<TRibbonPage> customisedRibbonPages(const std::vector<TRibbonPage> &pages,
                                               const TToolbarLayout &layout);

/**
 * The layout kept in the file, laid over the pages' own: commands in the stored order with their
 * stored state, then the commands the file does not know (newer ones), shown. Toolbars and
 * commands the pages no longer have are passed over. A missing file gives the pages' own layout.
 * Nothing, with the reason, when the file cannot be read or is not a layout written by
 * writeToolbarLayout.
 */
std::optional<TToolbarLayout> readToolbarLayout(const QString &fileName,
                                                const std::vector<TRibbonPage> &pages,
                                                QString *reason = nullptr);

/** Writes the layout whole or not at all, private to the user (0600); false with the reason. */
bool writeToolbarLayout(const QString &fileName,
                        const TToolbarLayout &layout,
                        QString *reason = nullptr);

/**
 * "Customize...": shows, hides and orders the commands of each toolbar of the window's ribbon.
 * Shown on top of the window and without blocking it; each change is announced at once
 * (layoutChanged) so that the ribbon follows while the dialog is open.
 */
class TCustomizeDlg : public QDialog
{
    Q_OBJECT
public:
    /**
     * `captions` names each command as the user knows it (by its object name); a command without
     * one shows its object name.
     */
    TCustomizeDlg(const std::vector<TRibbonPage> &pages,
                  TToolbarLayout layout,
                  QHash<QString, QString> captions,
                  QWidget *parent = nullptr);
    ~TCustomizeDlg() override;

    const TToolbarLayout &layout() const { return fLayout; }

    void ToolbarsLBClick(int row);
    void ActionsLBClick(int row);
    void MoveUpBtnClick();
    void MoveDownBtnClick();
    void CloseBtnClick();

    QListWidget *ToolbarsLB = nullptr;
    QListWidget *ActionsLB = nullptr;
    QPushButton *MoveUpBtn = nullptr;
    QPushButton *MoveDownBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

Q_SIGNALS:
    void layoutChanged();

private:
    void fillActions(int current);
    void moveCurrent(int step);
    TBarLayout *currentBar();

    std::unique_ptr<Ui::TCustomizeDlg> fUi;
    TToolbarLayout fLayout;
    QHash<QString, QString> fCaptions;
    bool fFilling = false;
};
