#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QListWidget;

namespace Ui {
class TShortcutsListForm;
}

/** One line of the shortcut list: the key, what it does, and the modified key's line. */
struct TShortcutsListItem
{
    QString key;
    QString text;
    QString secondLine; // empty: none
};

/** The pedigree window's keyboard shortcuts, in the order the list shows them. */
const std::vector<TShortcutsListItem> &shortcutsListItems();

/**
 * A stay-on-top list of the pedigree window's keyboard shortcuts, opened under the button that
 * was clicked. It only shows them; the window's key handling does what they say.
 */
class TShortcutsListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TShortcutsListForm(QWidget *parent = nullptr);
    ~TShortcutsListForm() override;

    /** Screen position of the button that opened the list: its left and bottom edges. */
    int btnLeft = 0;
    int btnBottom = 0;

    /** Places the list with its left at btnLeft and its top 3 pixels below btnBottom. */
    void FormShow();
    QListWidget *ShortcutsLB() const;

private:
    void FormCreate();

    std::unique_ptr<Ui::TShortcutsListForm> fUi;
};

/** Shows the shortcut list modally under a button whose bottom-left screen corner is given. */
int showShortcutsList(QWidget *owner, int btnLeft, int btnBottom);
