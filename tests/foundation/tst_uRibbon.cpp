/*
 * Builds ribbons from tables of pages, groups and entries and checks what they show, run and
 * report. A form object makes actions, menus and widgets under object names and hands out look-ups
 * by name; the ribbon's build calls these, so whatever an entry names must exist before the build.
 * Fixtures wrap this for a two-page ribbon and for one shown in a window, where positions, clicks
 * and keys count. The results are read back as one text line per entry, or from the tool buttons
 * themselves. Icon theme settings belong to the whole process, so a guard object saves them and
 * puts them back.
 */
#include "TRibbonInspection.h"
#include "foundation/forms/uRibbon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Makes one table row from plain literals. The defaults stand for "not given": topic -1 is listed
// as "-", and an empty caption leaves the button with its action's text. The menu name comes last
// because among these tests only split buttons, which need an action and a menu, pass it.
TRibbonEntry entry(TRibbonEntry::Kind kind,
                   const char *name,
                   int topic = -1,
                   const char *caption = "",
                   const char *icon = "",
                   const char *menu = "")
{
    TRibbonEntry made;
    made.kind = kind;
    made.name = QString::fromUtf8(name);
    made.caption = QString::fromUtf8(caption);
    made.helpTopic = topic;
    made.iconName = QString::fromUtf8(icon);
    made.menuName = QString::fromUtf8(menu);
    return made;
}

// The form whose actions, menus and widgets a ribbon shows: each is found by
// its object name among the form's own children.
class TRibbonForm
{
public:
    // The object name is what the ribbon's tables refer to; the text is only what is shown. The
    // form owns the action, so the returned pointer holds as long as the form does.
    QAction *action(const char *name, const char *text)
    {
        auto *made = new QAction(QString::fromUtf8(text), &fForm);
        made->setObjectName(QString::fromUtf8(name));
        return made;
    }
    // The menu gets one entry so that it is not empty. A test that wants it greyed disables its
    // menuAction() itself.
    QMenu *menu(const char *name)
    {
        auto *made = new QMenu(&fForm);
        made->setObjectName(QString::fromUtf8(name));
        made->addAction(QStringLiteral("Entry"));
        return made;
    }
    // W needs a constructor that takes a parent widget. The form is only the first parent: once a
    // build has moved the widget into a group, the form's look-up no longer finds it.
    template <class W> W *widget(const char *name)
    {
        auto *made = new W(&fForm);
        made->setObjectName(QString::fromUtf8(name));
        return made;
    }
    // The look-ups capture this form, so it must live as long as they may be called. Each searches
    // by type as well as name and gives null when either differs: "KnownMenu" asked for as an
    // action finds nothing, although a menu has that name.
    TRibbon::TParts parts()
    {
        return {[this](const QString &name) {
                    return fForm.findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
                },
                [this](const QString &name) {
                    return fForm.findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
                },
                [this](const QString &name) {
                    return fForm.findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
                }};
    }

private:
    QWidget fForm;
};

// Two pages of every kind of entry, the second page without a mnemonic.
struct TTwoPages
{
    // Everything the table names is made first, since the build resolves the names through the
    // form. "PlainAction" is given no topic and the check box no caption, so the listing also
    // covers rows with parts left out.
    TTwoPages()
    {
        form.action("ExportAction", "Export...");
        form.action("ExitAction", "Exit");
        form.action("SubsetsAction", "Subset of pedigree");
        form.action("PlainAction", "Plain");
        form.menu("StyleMenu");
        form.menu("SubsetsMenu");
        form.widget<QCheckBox>("ShowInitialsCB");
        pages = {
            {QStringLiteral("&File"),
             {{QStringLiteral("File export"),
               {entry(TRibbonEntry::Button, "ExportAction", 60),
                entry(TRibbonEntry::MenuButton, "StyleMenu", 1760, "Application style"),
                entry(TRibbonEntry::Widget, "ShowInitialsCB")}},
              {QStringLiteral("Exit"), {entry(TRibbonEntry::Button, "ExitAction", 92)}}}},
            {QStringLiteral("Database"),
             {{QStringLiteral("Views"),
               {entry(TRibbonEntry::SplitButton, "SubsetsAction", 1980, "", "", "SubsetsMenu"),
                entry(TRibbonEntry::Button, "PlainAction")}}}},
        };
        ribbon.build(pages, form.parts());
    }

    // Declared before the ribbon and so destroyed after it: the actions and menus behind the
    // buttons are still there while the ribbon goes.
    TRibbonForm form;
    std::vector<TRibbonPage> pages;
    TRibbon ribbon;
};

// A line reads page / group / kind and name / caption / topic. "ExportAction" has the text
// "Export..." and is expected as "Export", without the dots; topic -1 of "PlainAction" becomes
// "-"; a widget's line ends after its name; a split button lists its action and menu joined by a
// plus sign.
TEST(Ribbon, buildsPagesGroupsAndEntriesInTableOrder)
{
    TTwoPages built;
    const std::vector<std::string> expected = {
        "&File / File export / Button ExportAction / Export / 60",
        "&File / File export / MenuButton StyleMenu / Application style / 1760",
        "&File / File export / Widget ShowInitialsCB",
        "&File / Exit / Button ExitAction / Exit / 92",
        "Database / Views / SplitButton SubsetsAction+SubsetsMenu / Subset of pedigree / 1980",
        "Database / Views / Button PlainAction / Plain / -",
    };
    EXPECT_EQ(ribbonLines(built.ribbon), expected);
    EXPECT_EQ(built.ribbon.pageCount(), 2);
    EXPECT_EQ(built.ribbon.currentPage(), 0);
}

TEST(Ribbon, buttonsAreAutoRaisedAndRunTheirActionOrMenu)
{
    TTwoPages built;
    // One button of each kind that has one. A split button is looked up by its action's name, a
    // menu button by its menu's name.
    for (const char *name : {"ExportAction", "StyleMenu", "SubsetsAction"}) {
        SCOPED_TRACE(name);
        QToolButton *button = built.ribbon.buttonFor(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
    }
    // The button carries the form's action as its default action, so a click on the button has to
    // reach the action's own signal, exactly once.
    QAction *exportAction = built.ribbon.buttonFor(QStringLiteral("ExportAction"))->defaultAction();
    QSignalSpy triggered(exportAction, &QAction::triggered);
    built.ribbon.buttonFor(QStringLiteral("ExportAction"))->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(built.ribbon.buttonFor(QStringLiteral("ExportAction"))->menu(), nullptr);

    // A split button runs its action on the button and opens its menu on the arrow.
    QToolButton *split = built.ribbon.buttonFor(QStringLiteral("SubsetsAction"));
    EXPECT_EQ(split->defaultAction()->objectName(), QStringLiteral("SubsetsAction"));
    EXPECT_EQ(split->menu()->objectName(), QStringLiteral("SubsetsMenu"));
    EXPECT_EQ(split->popupMode(), QToolButton::MenuButtonPopup);
    // A menu button has no action to run, so a press anywhere on it opens the menu, unlike the
    // split button with its separate arrow.
    EXPECT_EQ(built.ribbon.buttonFor(QStringLiteral("StyleMenu"))->popupMode(),
              QToolButton::InstantPopup);
    // Widgets and unknown names have no button.
    EXPECT_EQ(built.ribbon.buttonFor(QStringLiteral("ShowInitialsCB")), nullptr);
    EXPECT_EQ(built.ribbon.buttonFor(QStringLiteral("NoSuchAction")), nullptr);
}

TEST(Ribbon, widgetsMoveIntoTheirGroupAndComeBackHiddenOnANewBuild)
{
    TRibbonForm form;
    // These pointers turn null by themselves if the widget is deleted, which lets the test tell a
    // widget handed back from one destroyed together with its group.
    QPointer<QComboBox> box = form.widget<QComboBox>("StyleBox");
    QPointer<QCheckBox> hiddenBox = form.widget<QCheckBox>("ChromosomeCB");
    // Hidden explicitly, which Qt keeps apart from a widget that is merely not shown yet: showing
    // the parent later leaves it hidden.
    hiddenBox->setVisible(false);
    TRibbon ribbon;
    ribbon.build({{QStringLiteral("&View"),
                   {{QStringLiteral("Styles"),
                     {entry(TRibbonEntry::Widget, "StyleBox"),
                      entry(TRibbonEntry::Widget, "ChromosomeCB")}}}}},
                 form.parts());
    // isVisible() is true only when the ancestors are shown too, so the ribbon has to be shown
    // before either check means anything.
    ribbon.show();
    EXPECT_TRUE(ribbon.isAncestorOf(box));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(hiddenBox->isVisible()) << "a hidden widget keeps its visibility";

    // The new table names neither widget. The old group goes away, yet both must survive it, so
    // they have to leave the group before it is deleted. They end as hidden children of the
    // ribbon, not of the form.
    ribbon.build({{QStringLiteral("&View"), {{QStringLiteral("Styles"), {}}}}}, form.parts());
    ASSERT_FALSE(box.isNull());
    ASSERT_FALSE(hiddenBox.isNull());
    EXPECT_EQ(box->parentWidget(), &ribbon);
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(ribbonLines(ribbon), std::vector<std::string>{"&View / Styles / (empty)"});
}

TEST(Ribbon, entriesWithUnknownNamesAreLeftOutAndTheirGroupStays)
{
    struct TCase
    {
        const char *what;
        TRibbonEntry entry;
    };
    // A split button is tried with each half missing in turn: one known name is not enough to keep
    // it. The last row has a name that exists, but for a menu and not for an action.
    const TCase cases[] = {
        {"unknown action", entry(TRibbonEntry::Button, "NoSuchAction", 60)},
        {"unknown menu", entry(TRibbonEntry::MenuButton, "NoSuchMenu", 95, "Demonstrations")},
        {"split button, unknown action",
         entry(TRibbonEntry::SplitButton, "NoSuchAction", 1, "", "", "KnownMenu")},
        {"split button, unknown menu",
         entry(TRibbonEntry::SplitButton, "KnownAction", 1, "", "", "NoSuchMenu")},
        {"unknown widget", entry(TRibbonEntry::Widget, "NoSuchWidget")},
        {"a menu's name as an action", entry(TRibbonEntry::Button, "KnownMenu")},
    };
    TRibbonForm form;
    form.action("KnownAction", "Known");
    form.menu("KnownMenu");
    // A valid button follows the bad entry in the same group. The single expected line therefore
    // shows both that the bad entry is gone and that the build went on after it.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        TRibbon ribbon;
        ribbon.build(
            {{QStringLiteral("&Page"),
              {{QStringLiteral("Group"), {c.entry, entry(TRibbonEntry::Button, "KnownAction")}}}}},
            form.parts());
        EXPECT_EQ(ribbonLines(ribbon),
                  std::vector<std::string>{"&Page / Group / Button KnownAction / Known / -"});
    }

    // A form that offers no look-up for a kind leaves every entry of that kind out.
    TRibbon ribbon;
    // With only the action look-up left, the menu button drops out, and so does the split button,
    // though its action can be found. The group itself remains and is listed as empty.
    TRibbon::TParts actionsOnly = form.parts();
    actionsOnly.menu = nullptr;
    actionsOnly.widget = nullptr;
    ribbon.build({{QStringLiteral("&Page"),
                   {{QStringLiteral("Group"),
                     {entry(TRibbonEntry::MenuButton, "KnownMenu", -1, "Menu"),
                      entry(TRibbonEntry::SplitButton, "KnownAction", -1, "", "", "KnownMenu")}}}}},
                 actionsOnly);
    EXPECT_EQ(ribbonLines(ribbon), std::vector<std::string>{"&Page / Group / (empty)"});
}

TEST(Ribbon, buttonsFollowTheirActionButKeepACaptionOfTheirOwn)
{
    TRibbonForm form;
    QAction *undo = form.action("UndoAction", "Undo");
    QAction *showAll = form.action("ShowAllAction", "Unhide all symbols");
    QAction *hints = form.action("HintsAction", "Hints & Tips");
    QMenu *films = form.menu("DemonstrationsMenu");
    TRibbon ribbon;
    // Only the undo entry has no caption, so only its text may change with the action. In a
    // button's text a single ampersand marks a mnemonic, hence the doubled one in the caption for
    // "Hints & Tips".
    ribbon.build(
        {{QStringLiteral("&Page"),
          {{QStringLiteral("Group"),
            {entry(TRibbonEntry::Button, "UndoAction"),
             entry(TRibbonEntry::Button, "ShowAllAction", 340, "Show all symbols"),
             entry(TRibbonEntry::Button, "HintsAction", 1835, "Hints && Tips"),
             entry(TRibbonEntry::MenuButton, "DemonstrationsMenu", 95, "Demonstrations")}}}}},
        form.parts());
    QToolButton *undoButton = ribbon.buttonFor(QStringLiteral("UndoAction"));
    QToolButton *showAllButton = ribbon.buttonFor(QStringLiteral("ShowAllAction"));
    QToolButton *hintsButton = ribbon.buttonFor(QStringLiteral("HintsAction"));
    QToolButton *filmsButton = ribbon.buttonFor(QStringLiteral("DemonstrationsMenu"));
    EXPECT_EQ(showAllButton->text(), QStringLiteral("Show all symbols"));
    EXPECT_EQ(hintsButton->text(), QStringLiteral("Hints && Tips")) << "one ampersand shown";
    EXPECT_EQ(filmsButton->text(), QStringLiteral("Demonstrations"));
    EXPECT_EQ(filmsButton->toolTip(), QStringLiteral("Demonstrations"));

    // The undo manager renames its action; the enabling greys actions out.
    undo->setText(QStringLiteral("Undo move"));
    showAll->setText(QStringLiteral("Unhide all"));
    showAll->setEnabled(false);
    hints->setToolTip(QStringLiteral("Hints & Tips (F9)"));
    // A menu is enabled through its menuAction(), and that is what the menu button has to watch,
    // having no action from the table.
    films->menuAction()->setEnabled(false);
    EXPECT_EQ(undoButton->text(), QStringLiteral("Undo move"));
    EXPECT_EQ(showAllButton->text(), QStringLiteral("Show all symbols"));
    EXPECT_FALSE(showAllButton->isEnabled());
    EXPECT_EQ(hintsButton->text(), QStringLiteral("Hints && Tips"));
    EXPECT_EQ(hintsButton->toolTip(), QStringLiteral("Hints & Tips (F9)"));
    EXPECT_FALSE(filmsButton->isEnabled()) << "an empty menu's button is greyed with its menu";
    EXPECT_TRUE(undoButton->isEnabled());

    // What the menu's tooltip says of it (why it is greyed) shows on its button; without one
    // the caption comes back.
    films->menuAction()->setToolTip(QStringLiteral("Demonstrations\nNo films are installed."));
    EXPECT_EQ(filmsButton->toolTip(), QStringLiteral("Demonstrations\nNo films are installed."));
    films->menuAction()->setToolTip(QString());
    EXPECT_EQ(filmsButton->toolTip(), QStringLiteral("Demonstrations"));
}

// A theme of one icon in a folder of its own, current while the guard lives.
class TOneIconTheme
{
public:
    // The current settings are read in the initialisers, before the body replaces them. Only one
    // guard should be changing them at a time, as each puts back what it found.
    TOneIconTheme()
        : fSearchPaths(QIcon::themeSearchPaths())
        , fTheme(QIcon::themeName())
        , fFallback(QIcon::fallbackThemeName())
    {
        const QString themeFolder = fFolder.path() + QStringLiteral("/lineacor-test");
        QDir().mkpath(themeFolder + QStringLiteral("/32x32/actions"));
        QFile index(themeFolder + QStringLiteral("/index.theme"));
        // Qt takes a folder for a theme only if it holds an index.theme. The directory listed
        // there must match the folder made above, or the icon in it is not found.
        if (index.open(QIODevice::WriteOnly)) {
            index.write("[Icon Theme]\nName=lineacor-test\nDirectories=32x32/actions\n\n"
                        "[32x32/actions]\nSize=32\nType=Fixed\n");
        }
        // The picture itself does not matter. The icon is known by the file's name without its
        // ending, and its 32 pixels agree with the size given in the index.
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::darkBlue);
        image.save(themeFolder + QStringLiteral("/32x32/actions/lineacor-export.png"));
        // The search path is replaced, not extended, so icons installed on the machine cannot
        // stand in for the one that is meant to be missing.
        QIcon::setThemeSearchPaths({fFolder.path()});
        QIcon::setThemeName(QStringLiteral("lineacor-test"));
    }
    // A destructor's body runs before the members are destroyed, so Qt stops searching the
    // temporary folder before that folder is removed.
    ~TOneIconTheme()
    {
        QIcon::setThemeSearchPaths(fSearchPaths);
        QIcon::setThemeName(fTheme);
        QIcon::setFallbackThemeName(fFallback);
    }

private:
    QTemporaryDir fFolder;
    QStringList fSearchPaths;
    QString fTheme;
    QString fFallback;
};

TEST(Ribbon, buttonsShowTextUnderTheirThemeIconOrTextAlone)
{
    struct TCase
    {
        const char *icon;
        Qt::ToolButtonStyle style;
    };
    // An icon the theme has, one it lacks, and none asked for. The last two must look the same:
    // text alone, with no gap for a picture.
    const TCase cases[] = {
        {"lineacor-export", Qt::ToolButtonTextUnderIcon},
        {"lineacor-missing", Qt::ToolButtonTextOnly},
        {"", Qt::ToolButtonTextOnly},
    };
    // Must be current before the first build, as the buttons' icons come from the theme.
    const TOneIconTheme theme;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.icon);
        TRibbonForm form;
        QAction *action = form.action("ExportAction", "Export");
        TRibbon ribbon;
        ribbon.build({{QStringLiteral("&Page"),
                       {{QStringLiteral("Group"),
                         {entry(TRibbonEntry::Button, "ExportAction", 60, "", c.icon)}}}}},
                     form.parts());
        QToolButton *button = ribbon.buttonFor(QStringLiteral("ExportAction"));
        EXPECT_EQ(button->toolButtonStyle(), c.style);
        EXPECT_EQ(button->icon().isNull(), c.style == Qt::ToolButtonTextOnly);
        // The action has no icon of its own. A tool button takes over its default action's
        // properties when that action changes, which would blank the theme's icon unless the
        // ribbon keeps it.
        action->setEnabled(false);
        EXPECT_EQ(button->icon().isNull(), c.style == Qt::ToolButtonTextOnly)
            << "the icon stays when the action changes";
    }
}

// The ribbon in a window of its own, shown and laid out.
struct TShownRibbon
{
    // Pages 0 to 3 are File operations, Editing, Database and Calculations; the tests use these
    // numbers. Three have a mnemonic (F, E and C) and Database has none. The two middle pages have
    // no groups, and "KinshipAction" is on page 3 alone, so its visibility tells whether that page
    // is shown.
    TShownRibbon()
    {
        form.action("ExportAction", "Export");
        form.action("PlainAction", "Plain");
        form.action("ExitAction", "Exit");
        form.action("KinshipAction", "Kinship");
        ribbon = new TRibbon(&window);
        ribbon->build(
            {{QStringLiteral("&File operations"),
              {{QStringLiteral("File export"),
                {entry(TRibbonEntry::Button, "ExportAction", 60),
                 entry(TRibbonEntry::Button, "PlainAction")}},
               {QStringLiteral("Exit"), {entry(TRibbonEntry::Button, "ExitAction", 92)}}}},
             {QStringLiteral("&Editing"), {}},
             {QStringLiteral("Database"), {}},
             {QStringLiteral("&Calculations"),
              {{QStringLiteral("Calculations on symbols"),
                {entry(TRibbonEntry::Button, "KinshipAction", 435)}}}}},
            form.parts());
        // The ribbon gets the size it asks for and the window a little more, so no button is cut
        // off. Showing comes last, and then positions and visibility are real.
        ribbon->resize(ribbon->sizeHint());
        window.resize(ribbon->sizeHint() + QSize(20, 40));
        window.show();
    }
    // Gives global coordinates, which is what the help look-up takes. The name must belong to a
    // button in the table, and its page should be the one shown for the point to be meaningful.
    QPoint centreOf(const char *name) const
    {
        const QToolButton *button = ribbon->buttonFor(QString::fromUtf8(name));
        return button->mapToGlobal(button->rect().center());
    }

    TRibbonForm form;
    QWidget window;
    // Owned by the window as its child, so it is not deleted here.
    TRibbon *ribbon;
};

TEST(Ribbon, helpTopicIsTheTagOfTheButtonUnderThePointOnThePageShown)
{
    TShownRibbon shown;
    const QLabel *caption = nullptr;
    // A group's caption is found by its text among the ribbon's labels. Without it there would be
    // no point to test, so the test stops if none matches.
    for (const QLabel *label : shown.ribbon->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("File export"))
            caption = label;
    }
    ASSERT_NE(caption, nullptr);
    struct TCase
    {
        const char *where;
        QPoint point;
        int topic;
    };
    // -1 is the answer both for a button without a topic and for a place with no button. The
    // corner case, local point (0, 0), checks that a button's edge counts as part of it.
    const TCase cases[] = {
        {"over a button with a topic", shown.centreOf("ExportAction"), 60},
        {"over the button's top left corner",
         shown.ribbon->buttonFor(QStringLiteral("ExitAction"))->mapToGlobal(QPoint(0, 0)),
         92},
        {"over a button without a topic", shown.centreOf("PlainAction"), -1},
        {"over a group's caption", caption->mapToGlobal(caption->rect().center()), -1},
        {"over the tab bar", shown.ribbon->tabBar()->mapToGlobal(QPoint(2, 2)), -1},
        {"outside the ribbon", shown.window.mapToGlobal(QPoint(-50, -50)), -1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(shown.ribbon->helpTopicAt(c.point), c.topic);
    }

    // Taken while page 0 is shown, because the same screen point is asked again after the switch.
    // The check there is "not 60" and not -1, since a button of the new page may lie at that
    // point.
    const QPoint exportCentre = shown.centreOf("ExportAction");
    shown.ribbon->setCurrentPage(3);
    EXPECT_NE(shown.ribbon->helpTopicAt(exportCentre), 60) << "a button of a page not shown";
    EXPECT_EQ(shown.ribbon->helpTopicAt(shown.centreOf("KinshipAction")), 435);
}

TEST(Ribbon, setCurrentPageShowsThePageAndTellsTheChange)
{
    struct TCase
    {
        int asked;
        int shown;
    };
    // The rows run in order on one ribbon, each starting from the page the row before left. With
    // four pages, 4, -1 and 99 are out of range and leave page 0 shown.
    const TCase cases[] = {{2, 2}, {3, 3}, {0, 0}, {4, 0}, {-1, 0}, {99, 0}};
    TShownRibbon shown;
    QSignalSpy changed(shown.ribbon, &TRibbon::currentPageChanged);
    int before = shown.ribbon->currentPage();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.asked);
        changed.clear();
        shown.ribbon->setCurrentPage(c.asked);
        EXPECT_EQ(shown.ribbon->currentPage(), c.shown);
        EXPECT_EQ(shown.ribbon->tabBar()->currentIndex(), c.shown);
        EXPECT_EQ(shown.ribbon->buttonFor(QStringLiteral("KinshipAction"))->isVisible(),
                  c.shown == 3);
        // One signal for a real change and none otherwise: going from 0 to 2 tells once, while
        // asking for 99 on page 0 tells nothing.
        EXPECT_EQ(changed.count(), c.shown != before ? 1 : 0);
        // The signal's argument is read only if there is exactly one signal; otherwise at(0) could
        // reach into an empty list after the count check has already failed.
        if (c.shown != before && changed.count() == 1) {
            EXPECT_EQ(changed.at(0).at(0).toInt(), c.shown);
        }
        before = c.shown;
    }

    // Clicking a tab tells the change as well.
    changed.clear();
    // Page 1 is not the current one, as the table ended on page 0, so the click is a real change.
    const QRect tab = shown.ribbon->tabBar()->tabRect(1);
    QTest::mouseClick(shown.ribbon->tabBar(), Qt::LeftButton, {}, tab.center());
    EXPECT_EQ(shown.ribbon->currentPage(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
}

TEST(Ribbon, buildingTellsNoChangeAndShowsTheFirstPage)
{
    TRibbonForm form;
    TRibbon ribbon;
    // Before any build there is no page, which reads as -1 and not as 0.
    EXPECT_EQ(ribbon.currentPage(), -1);
    QSignalSpy changed(&ribbon, &TRibbon::currentPageChanged);
    ribbon.build({{QStringLiteral("&One"), {}}, {QStringLiteral("&Two"), {}}}, form.parts());
    EXPECT_EQ(ribbon.currentPage(), 0);
    EXPECT_EQ(changed.count(), 0);
    ribbon.setCurrentPage(1);
    // This build moves from page 1 of the old table to page 0 of the new one. That is still not
    // told: the count stays at the one signal from setCurrentPage.
    ribbon.build({{QStringLiteral("&Three"), {}}}, form.parts());
    EXPECT_EQ(ribbon.currentPage(), 0);
    EXPECT_EQ(ribbon.pageCount(), 1);
    EXPECT_EQ(changed.count(), 1) << "only the page set between the builds";
    // Page 1 went with the old table, and page 0 has no groups. Both questions are out of range
    // and must give empty answers.
    EXPECT_TRUE(ribbon.groupCaptions(1).isEmpty());
    EXPECT_TRUE(ribbon.groupEntries(0, 0).empty());
}

TEST(Ribbon, altAndTheUnderlinedLetterShowAPage)
{
    struct TCase
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from;
        int shown;
    };
    // Each row sets its own starting page, so that a key without effect can be told from one that
    // works. The letter alone, or with Control, must leave the page as it is.
    const TCase cases[] = {
        {Qt::Key_E, Qt::AltModifier, 0, 1},
        {Qt::Key_C, Qt::AltModifier, 1, 3},
        {Qt::Key_F, Qt::AltModifier, 3, 0},
        {Qt::Key_D, Qt::AltModifier, 1, 1}, // "Database" has no underlined letter
        {Qt::Key_E, Qt::NoModifier, 0, 0},
        {Qt::Key_E, Qt::ControlModifier, 0, 0},
    };
    TShownRibbon shown;
    shown.window.activateWindow();
    // Shortcuts work only in the active window, and activation may take a while, so the test waits
    // for it and stops if it does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    for (const TCase &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        shown.ribbon->setCurrentPage(c.from);
        // The key goes to the window and not to the ribbon, as the letters must work wherever the
        // focus is within the window.
        QTest::keyClick(&shown.window, c.key, c.modifiers);
        EXPECT_EQ(shown.ribbon->currentPage(), c.shown);
    }
}

TEST(Ribbon, theFallbackIconThemeIsBreezeOverTheSystemFolders)
{
    // Used here for its destructor: the test changes the theme name, fallback and search paths
    // freely, and they are put back at the end.
    const TOneIconTheme restoreAfterwards;
    QIcon::setThemeName(QString());
    // Only the resource folder is left, so the system folders checked below can have come only
    // from the call that follows.
    QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
    useFallbackIconTheme();
    EXPECT_EQ(QIcon::fallbackThemeName(), QStringLiteral("breeze"));
    EXPECT_FALSE(QIcon::themeName().isEmpty()) << "the fallback is read only behind a theme";
    const QStringList systemFolders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                QStringLiteral("icons"),
                                                                QStandardPaths::LocateDirectory);
    // If the machine has no such folders the loop checks nothing, and the test still passes.
    for (const QString &folder : systemFolders)
        EXPECT_TRUE(QIcon::themeSearchPaths().contains(folder)) << folder.toStdString();
    EXPECT_TRUE(QIcon::themeSearchPaths().contains(QStringLiteral(":/icons")));

    // A theme the desktop chose stays current.
    QIcon::setThemeName(QStringLiteral("lineacor-test"));
    // The second call must not pile up paths: the resource folder was there before both calls and
    // is still listed once.
    useFallbackIconTheme();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("lineacor-test"));
    EXPECT_EQ(QIcon::themeSearchPaths().count(QStringLiteral(":/icons")), 1);
}

// An icon looked up before the fallback was named, as a message box's is at the first start,
// does not keep the fallback's icons from the ribbon built after it.
TEST(Ribbon, theFallbackThemeServesAfterAnEarlierLookUp)
{
    const TOneIconTheme restoreAfterwards;
    const QStringList systemFolders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                QStringLiteral("icons"),
                                                                QStandardPaths::LocateDirectory);
    // The icons come from the machine and not from the test, so without an installed breeze there
    // is nothing to find. An empty folder list also leads to the skip.
    if (std::none_of(systemFolders.cbegin(), systemFolders.cend(), [](const QString &folder) {
            return QFileInfo::exists(folder + QStringLiteral("/breeze/index.theme"));
        }))
        GTEST_SKIP() << "the breeze icon theme is not installed";
    // What an X11 desktop without a theme of its own starts with.
    QIcon::setThemeSearchPaths(systemFolders + QStringList{QStringLiteral(":/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // This is the earlier look-up itself as well as a check of the start: the icon must be missing
    // now, or finding it later would prove nothing.
    ASSERT_TRUE(QIcon::fromTheme(QStringLiteral("image-x-generic")).isNull());

    useFallbackIconTheme();
    // The same name again, so an answer remembered from the failed look-up would show up here as a
    // null icon.
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("image-x-generic")).isNull());
}

} // namespace
