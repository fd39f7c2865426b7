/*
 * Builds tabbed tool-bar pages from a table and lets them run actions, menus and widgets that
 * belong to the form. build() clears the former pages, then makeEntry() looks up each entry's
 * object through TParts and makeButton() dresses the tool buttons. The tab bar leads and the stack
 * follows its currentChanged signal, so page changes go through the tab bar. fButtons and fGroups
 * hold plain pointers into the current pages and are emptied on each build, while fPlacedWidgets
 * and fReleasedWidgets carry the form's own widgets safely from one build to the next.
 */
#include "foundation/forms/uRibbon.h"

#include <QAction>
#include <QActionEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIconSize = 32;

// The caption as a tooltip shows it: "&&" is one ampersand, a lone "&" marks a mnemonic.
QString plainCaption(const QString &caption)
{
    // "Save && &Close" gives "Save & Close": the pair adds one ampersand and skips both
    // characters, the lone one before "Close" is dropped. A lone ampersand at the very end is
    // dropped too.
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&')
                text += caption.at(++i);
            continue;
        }
        text += caption.at(i);
    }
    return text;
}

// A tool button keeps following its default action (enabled state, tooltip,
// check state), but every change of the action also resets the button's text
// and icon to the action's. A ribbon button whose caption differs from its
// action's, or whose icon comes from the theme, puts its own back each time.
class TRibbonButton : public QToolButton
{
public:
    TRibbonButton(const QString &caption, const QIcon &icon, QWidget *parent)
        : QToolButton(parent)
        , fCaption(caption)
        , fIcon(icon)
    {}

    void keepLook()
    {
        // An empty caption leaves the text that the default action gave the button.
        if (!fCaption.isEmpty()) {
            setText(fCaption);
            // Only an empty tooltip is filled, so an action's own tooltip stays. A menu button has
            // no action to take one from and gets its caption here.
            if (toolTip().isEmpty())
                setToolTip(plainCaption(fCaption));
        }
        // Set even when it is null: a button whose theme icon was not found is laid out for text
        // alone, whatever icon its action has.
        setIcon(fIcon);
    }

protected:
    void actionEvent(QActionEvent *event) override
    {
        // The base class must run first: it copies the action's text and icon to the button, and
        // keepLook then replaces them. The other way round the action's look would win.
        QToolButton::actionEvent(event);
        if (event->type() == QEvent::ActionChanged)
            keepLook();
    }

private:
    QString fCaption;
    QIcon fIcon;
};

QIcon themeIcon(const QString &name)
{
    // fromTheme answers a null icon when no theme has the name; makeButton tests for that and
    // shows text alone.
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

} // namespace

TRibbon::TRibbon(QWidget *parent)
    : QWidget(parent)
    , fTabBar(new QTabBar(this))
    , fStack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fTabBar->setDrawBase(false);
    fTabBar->setExpanding(false);
    // A click on a tab, as on a ribbon button, must not take the keyboard focus from the field the
    // user is editing.
    fTabBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(fTabBar);
    layout->addWidget(fStack);
    // The height is fixed to the size hint, so spare height in the form goes to its other widgets.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The stack is switched before the signal goes out, so a listener already finds the new page
    // in place.
    connect(fTabBar, &QTabBar::currentChanged, this, [this](int page) {
        fStack->setCurrentIndex(page);
        Q_EMIT currentPageChanged(page);
    });
}

// Placed widgets are children of the ribbon's rows, or of the ribbon itself once taken back, so
// they are destroyed with it. One that must live longer needs another parent first.
TRibbon::~TRibbon() = default;

// Takes the form's widgets out of the pages before build() deletes those pages, which would delete
// their children too. A widget the form has destroyed meanwhile reads as null here and is passed
// over.
void TRibbon::releasePlacedWidgets()
{
    for (const QPointer<QWidget> &widget : fPlacedWidgets) {
        if (widget) {
            // isHidden tells whether the widget itself was hidden. isVisible would also be false
            // for a widget that merely sits on a page not shown, and it would then come back
            // hidden.
            const bool shown = !widget->isHidden();
            const auto known =
                std::find_if(fReleasedWidgets.begin(),
                             fReleasedWidgets.end(),
                             [&widget](const auto &released) { return released.first == widget; });
            // A widget taken back before keeps one entry, updated to its latest state; build()
            // reads it when the widget is placed again.
            if (known != fReleasedWidgets.end())
                known->second = shown;
            else
                fReleasedWidgets.emplace_back(widget, shown);
            // Must come after its state was read above, which it would otherwise falsify.
            widget->hide();
            widget->setParent(this);
        }
    }
    fPlacedWidgets.clear();
}

namespace {

void styleGroupFrame(QFrame &group, bool standard)
{
    group.setFrameShape(standard ? QFrame::Panel : QFrame::StyledPanel);
    group.setFrameShadow(standard ? QFrame::Raised : QFrame::Plain);
}

} // namespace

void TRibbon::setStandardStyle(bool standard)
{
    // Remembered for the frames of later builds; the loop below restyles those already there. The
    // caption label's parent is the group's frame, so no separate list of frames is needed.
    fStandardStyle = standard;
    for (const std::vector<TBuiltGroup> &groups : fGroups)
        for (const TBuiltGroup &group : groups)
            if (auto *frame = qobject_cast<QFrame *>(group.caption->parentWidget()))
                styleGroupFrame(*frame, standard);
}

void TRibbon::build(const std::vector<TRibbonPage> &pages, const TParts &parts)
{
    // Removing and adding tabs would emit currentChanged for pages half torn down or half made.
    // While the block lasts neither the stack nor any listener follows the tab bar.
    const QSignalBlocker blockTabs(fTabBar);
    // Has to precede the deletion of the pages below, or the form's widgets would die with them.
    releasePlacedWidgets();
    // These hold plain pointers to buttons, labels and layouts inside the pages about to be
    // deleted.
    fButtons.clear();
    fGroups.clear();
    while (fTabBar->count() > 0)
        fTabBar->removeTab(fTabBar->count() - 1);
    while (fStack->count() > 0) {
        // removeWidget only takes the page out of the stack and leaves it alive, so it is deleted
        // explicitly, along with its frames and buttons.
        QWidget *page = fStack->widget(fStack->count() - 1);
        fStack->removeWidget(page);
        delete page;
    }

    for (const TRibbonPage &pageDef : pages) {
        auto *page = new QWidget(fStack);
        auto *pageLayout = new QHBoxLayout(page);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        pageLayout->setSpacing(4);
        std::vector<TBuiltGroup> groups;
        for (const TRibbonGroup &groupDef : pageDef.groups) {
            auto *group = new QFrame(page);
            styleGroupFrame(*group, fStandardStyle);
            auto *groupLayout = new QVBoxLayout(group);
            groupLayout->setContentsMargins(2, 2, 2, 2);
            groupLayout->setSpacing(2);
            auto *row = new QWidget(group);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(2);
            for (const TRibbonEntry &entry : groupDef.entries) {
                // Null means that the action, menu or widget is unknown. The entry is skipped, but
                // its group is still made and counted, so group numbers keep matching the table.
                QWidget *made = makeEntry(entry, parts, row);
                if (!made)
                    continue;
                rowLayout->addWidget(made);
                // A widget placed again shows as it did in its group before; moving it into
                // the row hid it.
                for (const auto &[released, shown] : fReleasedWidgets)
                    if (released == made)
                        made->setVisible(shown);
            }
            // The row takes the spare height, which keeps the captions on one line at the bottom
            // of groups of different heights.
            groupLayout->addWidget(row, 1);
            auto *caption = new QLabel(groupDef.caption, group);
            caption->setTextFormat(Qt::PlainText);
            caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            groupLayout->addWidget(caption);
            pageLayout->addWidget(group);
            groups.push_back({caption, rowLayout});
        }
        // The stretch at the end gathers the groups at the left instead of spreading them over the
        // width.
        pageLayout->addStretch(1);
        // Pages, stack and tabs are filled in step, so one index serves fGroups, fStack and
        // fTabBar alike.
        fGroups.push_back(std::move(groups));
        fStack->addWidget(page);
        fTabBar->addTab(pageDef.caption);
    }
    fTabBar->setCurrentIndex(0);
    // Done by hand, as the signal that normally moves the stack is still blocked. With an empty
    // table the tab bar's index is -1.
    fStack->setCurrentIndex(fTabBar->currentIndex());
}

// Answers the widget to put in the row, or null to leave the entry out. Look-ups that are not set
// count as finding nothing. Each look-up is tested before a button is made, so a refused entry
// leaves no stray button in the row.
QWidget *TRibbon::makeEntry(const TRibbonEntry &entry, const TParts &parts, QWidget *row)
{
    QAction *action = nullptr;
    QMenu *menu = nullptr;
    switch (entry.kind) {
    case TRibbonEntry::Button:
        action = parts.action ? parts.action(entry.name) : nullptr;
        if (!action)
            return nullptr;
        return makeButton(entry, action, row);
    case TRibbonEntry::SplitButton: {
        action = parts.action ? parts.action(entry.name) : nullptr;
        menu = parts.menu ? parts.menu(entry.menuName) : nullptr;
        if (!action || !menu)
            return nullptr;
        QToolButton *button = makeButton(entry, action, row);
        button->setMenu(menu);
        // The button's face runs the action and only its arrow opens the menu; a MenuButton below
        // opens its menu from the whole face.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        return button;
    }
    case TRibbonEntry::MenuButton: {
        menu = parts.menu ? parts.menu(entry.name) : nullptr;
        if (!menu)
            return nullptr;
        QToolButton *button = makeButton(entry, nullptr, row);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        // The button follows its menu's enabled state, so that disabling the
        // menu (an empty one) greys its button, and shows the menu's tooltip,
        // which says why, in place of its caption.
        QAction *menuAction = menu->menuAction();
        // Taken before the first follow(), while the tooltip is still the plain caption that
        // keepLook set. It is what the button falls back to when the menu has no tooltip of its
        // own.
        const QString caption = button->toolTip();
        const auto follow = [button, menuAction, caption] {
            button->setEnabled(menuAction->isEnabled());
            // An action without a tooltip answers one made from its text, equal to its iconText.
            // That equality therefore means that none was set, and the caption is used.
            const QString tip = menuAction->toolTip();
            button->setToolTip(tip.isEmpty() || tip == menuAction->iconText() ? caption : tip);
        };
        // Called once now, since changed only reports later changes. The button is the
        // connection's context, so the link ends when a rebuild deletes the button, though the
        // menu lives on.
        follow();
        connect(menuAction, &QAction::changed, button, follow);
        return button;
    }
    case TRibbonEntry::Widget: {
        QWidget *widget = parts.widget ? parts.widget(entry.name) : nullptr;
        if (!widget)
            return nullptr;
        // Noted so that the next build can rescue it. The widget gets its new parent when build()
        // adds it to the row, and it is not entered in fButtons.
        fPlacedWidgets.emplace_back(widget);
        return widget;
    }
    }
    return nullptr;
}

QToolButton *TRibbon::makeButton(const TRibbonEntry &entry, QAction *action, QWidget *row)
{
    const QIcon icon = themeIcon(entry.iconName);
    auto *button = new TRibbonButton(entry.caption, icon, row);
    // An entry named "Print" gives a button named "PrintRibbonButton", distinct from the action or
    // menu it runs.
    button->setObjectName(entry.name + QStringLiteral("RibbonButton"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                             : Qt::ToolButtonTextUnderIcon);
    if (action)
        button->setDefaultAction(action);
    // setDefaultAction has just copied the action's text and icon; this puts the entry's own back
    // without waiting for the action's next change.
    button->keepLook();
    // A negative topic leaves the property unset, which helpTopicAt reports as -1.
    if (entry.helpTopic >= 0)
        button->setProperty("tag", entry.helpTopic);
    // A later entry of the same name takes over this place, so buttonFor and helpTopicAt then know
    // the later button only.
    fButtons.insert(entry.name, button);
    return button;
}

int TRibbon::currentPage() const
{
    return fTabBar->currentIndex();
}

void TRibbon::setCurrentPage(int page)
{
    if (page < 0 || page >= fTabBar->count())
        page = 0;
    fTabBar->setCurrentIndex(page);
}

int TRibbon::helpTopicAt(const QPoint &globalPos) const
{
    for (const QToolButton *button : fButtons) {
        // Buttons on the pages not shown are not visible. Without this test they could answer for
        // a point which they would cover on their own page.
        if (!button->isVisible())
            continue;
        if (!QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(globalPos))
            continue;
        bool ok = false;
        // A button without a "tag" converts an invalid value, so ok is false and the answer is -1.
        const int topic = button->property("tag").toInt(&ok);
        return ok ? topic : -1;
    }
    return -1;
}

QToolButton *TRibbon::buttonFor(const QString &name) const
{
    return fButtons.value(name, nullptr);
}

QTabBar *TRibbon::tabBar() const
{
    return fTabBar;
}

int TRibbon::pageCount() const
{
    return fTabBar->count();
}

QStringList TRibbon::groupCaptions(int page) const
{
    QStringList captions;
    if (page < 0 || page >= static_cast<int>(fGroups.size()))
        return captions;
    for (const TBuiltGroup &group : fGroups[page])
        captions << group.caption->text();
    return captions;
}

std::vector<QWidget *> TRibbon::groupEntries(int page, int group) const
{
    std::vector<QWidget *> entries;
    if (page < 0 || page >= static_cast<int>(fGroups.size()) || group < 0
        || group >= static_cast<int>(fGroups[page].size()))
        return entries;
    const QHBoxLayout *row = fGroups[page][group].entries;
    // Reads the layout itself, so entries that build() left out do not appear, and a group with
    // none left gives an empty list.
    for (int i = 0; i < row->count(); ++i) {
        if (QWidget *widget = row->itemAt(i)->widget())
            entries.push_back(widget);
    }
    return entries;
}

void useFallbackIconTheme()
{
    // Some platforms (offscreen among them) search no system folder for
    // themes; the freedesktop folders are added so that the themes installed
    // there can be found at all.
    QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList systemFolders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                QStringLiteral("icons"),
                                                                QStandardPaths::LocateDirectory);
    for (const QString &folder : systemFolders) {
        // System folders go behind the paths already known and are not repeated, so themes found
        // in the earlier paths keep precedence.
        if (!searchPaths.contains(folder))
            searchPaths << folder;
    }
    const QString fallback = QStringLiteral("breeze");
    QIcon::setFallbackThemeName(fallback);
    // The fallback theme is consulted only behind a current theme.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(fallback);
    // A theme looked up before now (a message box's icon at the first start, say) keeps the
    // fallback it was read with until the search paths are set again.
    QIcon::setThemeSearchPaths(searchPaths);
}
