#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPoint;
class QStackedWidget;
class QTabBar;
class QToolButton;

/** One place in a ribbon group: a button, a menu button or a widget of the form. */
struct TRibbonEntry
{
    enum Kind { Button, MenuButton, SplitButton, Widget };
    Kind kind = Button;
    QString name; // Button/SplitButton: the action's object name; MenuButton: the menu's object
                  // name; Widget: the widget's object name
    QString
        caption; // a MenuButton's text; on a Button or SplitButton, the text shown instead of its
                 // action's (the button's caption differs from the action's); empty: the action's
    int helpTopic = -1; // the button's dynamic property "tag"; -1: none
    QString iconName;   // freedesktop icon name (QIcon::fromTheme), empty: text alone
    QString menuName;   // SplitButton: the menu's object name
};

struct TRibbonGroup
{
    QString caption;
    std::vector<TRibbonEntry> entries;
};

struct TRibbonPage
{
    QString caption; // keeps its "&": Alt and the letter show the page
    std::vector<TRibbonGroup> groups;
};

/**
 * Tool-bar pages under tabs: a tab bar over a stack of pages, each page a row
 * of groups, each group a frame of auto-raise tool buttons (text under a
 * 32-pixel icon, or text alone when the icon theme has none) with its caption
 * below. The buttons run the form's own actions and menus; the ribbon owns
 * only its frames and buttons. Widgets of the form named in the table are
 * moved into their group and keep their own visibility.
 */
class TRibbon : public QWidget
{
    Q_OBJECT
public:
    /** How the names of a table reach the form's objects; an answer of nullptr leaves the entry
     * out. */
    struct TParts
    {
        std::function<QAction *(const QString &)> action;
        std::function<QMenu *(const QString &)> menu;
        std::function<QWidget *(const QString &)> widget;
    };

    explicit TRibbon(QWidget *parent = nullptr);
    ~TRibbon() override;

    /**
     * Makes the pages of the table, showing page 0, without currentPageChanged.
     * An entry whose action, menu or widget is unknown (or whose part has no
     * look-up) is left out; its group stays. A second build replaces the pages;
     * widgets placed by the first come back to the ribbon, hidden.
     */
    void build(const std::vector<TRibbonPage> &pages, const TParts &parts);
    /** The page shown; -1 before any page is built. */
    int currentPage() const;
    /** Shows the page; a page out of range shows page 0. */
    void setCurrentPage(int page);
    /** Tag of the ribbon button under the point (global coordinates) on the page shown; -1 none. */
    int helpTopicAt(const QPoint &globalPos) const;
    /**
     * The bars' look: the raised, classic bars of the standard style, or the flat bars the
     * ribbon starts with. Kept through later builds.
     */
    void setStandardStyle(bool standard);
    bool standardStyle() const { return fStandardStyle; }
    /** The button made for this entry name (an action's or a menu's); nullptr for none. */
    QToolButton *buttonFor(const QString &name) const;
    QTabBar *tabBar() const;

    /** The number of pages built. */
    int pageCount() const;
    /** The captions of a page's groups, in order; empty for a page out of range. */
    QStringList groupCaptions(int page) const;
    /** The buttons and widgets of one group, left to right; empty for a group out of range. */
    std::vector<QWidget *> groupEntries(int page, int group) const;

Q_SIGNALS:
    void currentPageChanged(int page);

private:
    QWidget *makeEntry(const TRibbonEntry &entry, const TParts &parts, QWidget *row);
    /** A button running the action, or without one (a menu button) showing the entry's caption. */
    QToolButton *makeButton(const TRibbonEntry &entry, QAction *action, QWidget *row);
    void releasePlacedWidgets();

    struct TBuiltGroup
    {
        QLabel *caption;
        QHBoxLayout *entries;
    };

    QTabBar *fTabBar;
    QStackedWidget *fStack;
    std::vector<std::vector<TBuiltGroup>> fGroups; // per page, its groups in order
    QHash<QString, QToolButton *> fButtons;
    std::vector<QPointer<QWidget>> fPlacedWidgets; // the form's widgets moved into groups
    /** The form's widgets a build took back, with whether each last showed in its group. */
    std::vector<std::pair<QPointer<QWidget>, bool>> fReleasedWidgets;
    bool fStandardStyle = false;
};

/**
 * Makes "breeze" the theme that supplies icons the current theme lacks (and
 * the theme itself when the system names none), so that ribbon buttons find
 * their freedesktop icons on a plain desktop.
 */
void useFallbackIconTheme();
