/*
 * Checks the table of ribbon pages against a second, hand-kept list of what the user should see.
 * The rows of kRows serve twice: TStandInWindow makes its actions, menus and widgets from them,
 * and expectedLine() turns them into the text expected of the built ribbon. One test builds the
 * ribbon and compares it line by line, and the others read the page table directly for Alt
 * letters, unique names and icons. A change to the ribbon therefore needs the same change here, in
 * the same place.
 */
#include "TRibbonInspection.h"
#include "window/forms/uPedigreeRibbon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The window's ribbon as the user sees it: page, group, kind, the name of the
// action (menu, widget), the caption the button shows when it is not its
// action's, and the help topic (-1: none).
struct TRibbonRow
{
    const char *page;
    const char *group;
    TRibbonEntry::Kind kind;
    const char *name;
    // Null when the button shows its action's own caption; expectedLine() then falls back on the
    // name.
    const char *caption;
    int topic;
    // Used by split buttons alone, which have an action in name and a menu here; the other rows
    // leave it empty.
    const char *menu = "";
};

// Short names keep most rows of the table on one line.
constexpr auto B = TRibbonEntry::Button;
constexpr auto M = TRibbonEntry::MenuButton;
constexpr auto S = TRibbonEntry::SplitButton;
constexpr auto W = TRibbonEntry::Widget;

const TRibbonRow kRows[] = {
    {"&File operations", "File export", B, "BitmapAction", nullptr, 60},
    {"&File operations", "File export", B, "JPEGAction", nullptr, 70},
    {"&File operations", "File export", B, "MetafileAction", nullptr, 80},
    {"&File operations", "File export", B, "ExportGEDCOMAction", nullptr, 85},
    {"&File operations", "File export", B, "AnonGEDCOMAction", nullptr, 10080},
    {"&File operations", "File export", B, "CSVAction", nullptr, 75},
    {"&File operations", "File export", B, "PNGAction", nullptr, 4070},
    {"&File operations", "Printing", B, "PrinterSetupAction", nullptr, 90},
    {"&File operations", "Printing", B, "PrintAction", nullptr, 350},
    {"&File operations", "Printing", B, "ResetPrinterAction", nullptr, 87},
    {"&File operations", "Exit", B, "ExitAction", nullptr, 92},
    {"Database", "Managing checkpoints", B, "CheckPointStartAction", nullptr, 4050},
    {"Database", "Managing checkpoints", B, "CheckPointPostAction", nullptr, 4050},
    {"Database", "Managing checkpoints", B, "CheckPointClearAction", nullptr, 4050},
    {"Database", "Read only status", B, "ROAction", nullptr, 4080},
    {"Database", "Read only status", B, "ResetROAction", nullptr, 4080},
    {"Database", "Drawing", B, "SaveDrawingAction", nullptr, -1},
    {"&Editing", "Editing functions", B, "UndoAction", nullptr, 107},
    {"&Editing", "Editing functions", B, "SymbolsMeaningAction", nullptr, 1710},
    {"&Editing", "Editing functions", B, "DefMeaningsAction", nullptr, 1720},
    {"&Editing", "Editing functions", B, "PedigreeAction", nullptr, 175},
    {"&Editing", "Editing functions", B, "EditCopyAction", nullptr, 110},
    {"&Editing", "Editing functions", B, "EditManifestationColoursAction", nullptr, 250},
    {"&Individuals", "Individual editing functions", B, "FindIndividualAction", nullptr, 100},
    {"&Individuals",
     "Individual editing functions",
     B,
     "EditIndManifestationsAction",
     nullptr,
     450},
    {"&Individuals", "Individual editing functions", B, "IndEditAction", nullptr, 440},
    {"&Individuals", "Individual editing functions", B, "BreakPedigreeLinksAction", nullptr, 345},
    {"&Individuals", "Individual editing functions", B, "HideInfoAction", nullptr, 1730},
    {"&Individuals", "Individual editing functions", B, "HideSymbolAction", nullptr, 340},
    {"&Individuals",
     "Individual editing functions",
     B,
     "HideUnhideAction",
     "Hide|Show symbols...",
     340},
    {"&View", "Drawing views", B, "PedigreeGraphAction", nullptr, 230},
    {"&View", "Drawing views", B, "ShowAllAction", "Show all symbols", 340},
    {"&View", "Scaling the drawing", B, "ScaleAction", nullptr, 280},
    {"&View", "Scaling the drawing", B, "Scale100Action", nullptr, 280},
    {"&View", "Scaling the drawing", B, "FitScreenAction", nullptr, 280},
    {"&View", "Scaling the drawing", W, "ScaleBar", nullptr, -1},
    {"&View", "Styles", B, "StyleAction", nullptr, 1740},
    {"&View", "Styles", W, "StyleBox", nullptr, -1},
    {"&View", "Styles", W, "ShowInitialsCB", nullptr, -1},
    {"Ma&nagement", "Management functions", B, "AttributesAction", nullptr, 130},
    {"Ma&nagement", "Management functions", B, "UpdateSettingsAction", nullptr, 1750},
    {"Ma&nagement", "Management functions", M, "StyleMenu", "Application style", 1760},
    {"Ma&nagement", "Management functions", B, "RemoveAnchorsAction", nullptr, 140},
    {"Ma&nagement", "Management functions", S, "SubsetsAction", nullptr, 1980, "SubsetsMenu"},
    {"Layout", "Layout functions", B, "SetPositionsAction", nullptr, 310},
    {"Layout", "Layout functions", B, "RedrawPositionsAction", "Layout using GraphViz", 1770},
    {"Layout", "Layout functions", B, "actResetPlain", nullptr, -1},
    {"&Tools", "Tools", B, "EmailAction", nullptr, 1780},
    {"&Tools", "Tools", B, "AnnotationAction", nullptr, 120},
    {"&Tools", "Tools", M, "InsertMenu", "Insert pedigree...", 1790},
    {"&Tools", "Tools", B, "ReportsAction", nullptr, 305},
    {"&Tools", "Tools", B, "ResetGenerationsAction", nullptr, 315},
    {"&Tools", "Tools", B, "ActionMoveToOrigin", nullptr, -1},
    {"Genetic markers", "Genetic marker functions", B, "PasteMrkrsAction", nullptr, 1810},
    {"Genetic markers", "Genetic marker functions", B, "IndAllelesAction", nullptr, 1820},
    {"Genetic markers", "Genetic marker functions", W, "ChromosomeCB", nullptr, -1},
    {"&Calculations", "Calculations on pedigrees", B, "EditRisksAction", nullptr, 177},
    {"&Calculations", "Calculations on pedigrees", M, "CalculationsMenu", "Calculations...", 510},
    {"&Calculations", "Calculations on symbols", B, "KinshipAction", nullptr, 435},
    {"&Help", "Help on using Stirpex", B, "HelpAction", nullptr, -1},
    {"&Help", "Help on using Stirpex", M, "DemonstrationsMenu", "Demonstrations", 95},
    {"&Help", "Help on using Stirpex", M, "PDFMenu", "PDF files...", 1840},
    {"&Help", "Help on using Stirpex", B, "HintsAction", "Hints && Tips", 1835},
    {"&Help", "Help on using Stirpex", B, "ShortcutListAction", nullptr, 4040},
    {"&Help", "Help on using Stirpex", B, "ProblemHelpAction", nullptr, 4030},
    {"&Help", "Reporting", B, "AboutAction", nullptr, 1850},
    {"&Help", "Reporting", B, "ReportErrorAction", nullptr, -1},
    {"&Help", "Debug", B, "DocPedAction", nullptr, 4090},
};

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// The line TRibbonInspection gives for the row, the stand-in actions
// captioned with their own names.
QString expectedLine(const TRibbonRow &row)
{
    const QString prefix =
        text(row.page) + QStringLiteral(" / ") + text(row.group) + QStringLiteral(" / ");
    // A widget has neither a caption nor a help topic to show, so its line ends with its name:
    // "&View / Scaling the drawing / Widget ScaleBar".
    if (row.kind == W)
        return prefix + QStringLiteral("Widget ") + text(row.name);
    const QString shown = row.caption ? text(row.caption) : text(row.name);
    // A topic of -1 is written as a dash, so SaveDrawingAction's line ends in " / -".
    const QString tail = QStringLiteral(" / ") + shown + QStringLiteral(" / ")
                         + (row.topic >= 0 ? QString::number(row.topic) : QStringLiteral("-"));
    switch (row.kind) {
    case M:
        return prefix + QStringLiteral("MenuButton ") + text(row.name) + tail;
    case S:
        // Names both parts of the button, as in "SplitButton SubsetsAction+SubsetsMenu /
        // SubsetsAction / 1980".
        return prefix + QStringLiteral("SplitButton ") + text(row.name) + u'+' + text(row.menu)
               + tail;
    default:
        return prefix + QStringLiteral("Button ") + text(row.name) + tail;
    }
}

// Stand-ins for the window's actions, menus and controls, named from the rows
// (never from the table under test), each action captioned with its own name.
class TStandInWindow
{
public:
    TStandInWindow()
    {
        for (const TRibbonRow &row : kRows) {
            switch (row.kind) {
            case B:
                addAction(row.name);
                break;
            // A split button needs two objects: the action for its face and the menu for its
            // arrow.
            case S:
                addAction(row.name);
                addMenu(row.menu);
                break;
            case M:
                addMenu(row.name);
                break;
            case W: {
                auto *widget = new QWidget(&fWindow);
                widget->setObjectName(text(row.name));
                break;
            }
            }
        }
    }
    // Gives the ribbon three ways to look up a part by name, for actions, menus and widgets.
    // findChild() returns null for a name it does not know. The functions hold on to this object,
    // so it must live as long as they are used.
    TRibbon::TParts parts()
    {
        return {[this](const QString &name) { return fWindow.findChild<QAction *>(name); },
                [this](const QString &name) { return fWindow.findChild<QMenu *>(name); },
                [this](const QString &name) { return fWindow.findChild<QWidget *>(name); }};
    }

private:
    void addAction(const char *name)
    {
        // Using the name as the caption lets the test tell apart a button showing its action's
        // text from one with a caption of its own.
        auto *action = new QAction(text(name), &fWindow);
        action->setObjectName(text(name));
    }
    void addMenu(const char *name)
    {
        auto *menu = new QMenu(&fWindow);
        menu->setObjectName(text(name));
    }

    QWidget fWindow;
};

TEST(PedigreeRibbon, showsEveryPageGroupEntryAndHelpTopicInOrder)
{
    // Declared before the ribbon, so the actions, menus and widgets outlive the ribbon built on
    // them.
    TStandInWindow window;
    TRibbon ribbon;
    ribbon.build(pedigreeRibbonPages(), window.parts());
    std::vector<std::string> expected;
    for (const TRibbonRow &row : kRows)
        expected.push_back(expectedLine(row).toStdString());
    // Whole lists are compared, so a missing, extra or misplaced entry fails as surely as a wrong
    // caption or topic.
    EXPECT_EQ(ribbonLines(ribbon), expected);
    // Counts pages, not rows; the table above names eleven different ones.
    EXPECT_EQ(ribbon.pageCount(), 11);
}

TEST(PedigreeRibbon, altLettersOfThePagesAreDistinct)
{
    // Gathers one letter from each caption with an ampersand, in page order. "Ma&nagement" gives
    // N, while Database, Layout and Genetic markers have none and add nothing. No letter occurs
    // twice in the expected text, so a match also proves them distinct.
    QString letters;
    for (const TRibbonPage &page : pedigreeRibbonPages()) {
        const qsizetype amp = page.caption.indexOf(u'&');
        if (amp >= 0)
            letters += page.caption.at(amp + 1).toUpper();
    }
    EXPECT_EQ(letters, QStringLiteral("FEIVNTCH"));
}

TEST(PedigreeRibbon, everyButtonNameIsUniqueAndHasAnIcon)
{
    // One set for all pages, so a name used again on another page is caught too. Widgets count
    // here as well.
    QSet<QString> names;
    for (const TRibbonPage &page : pedigreeRibbonPages()) {
        for (const TRibbonGroup &group : page.groups) {
            for (const TRibbonEntry &entry : group.entries) {
                SCOPED_TRACE(entry.name.toStdString());
                EXPECT_FALSE(names.contains(entry.name));
                names.insert(entry.name);
                // Works in both directions: a button without an icon fails, and so does a widget
                // with one.
                EXPECT_EQ(entry.iconName.isEmpty(), entry.kind == TRibbonEntry::Widget);
            }
        }
    }
}

TEST(PedigreeRibbon, everyIconIsFoundInTheFallbackTheme)
{
    // The icon theme belongs to the whole process. The members read the current settings when the
    // object is made, and its destructor puts them back however the test ends, including the early
    // return of GTEST_SKIP().
    struct TRestoreIconTheme
    {
        QStringList searchPaths = QIcon::themeSearchPaths();
        QString theme = QIcon::themeName();
        ~TRestoreIconTheme()
        {
            QIcon::setThemeSearchPaths(searchPaths);
            QIcon::setThemeName(theme);
        }
    } const restore;
    // Looks for the "icons" folders in the system's shared data places. LocateDirectory is needed
    // because the search otherwise looks for files.
    QIcon::setThemeSearchPaths(QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                         QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory));
    QIcon::setThemeName(QStringLiteral("breeze"));
    // Tries one common icon first: if even that is missing, the theme is taken to be absent and
    // the test is skipped instead of failing for each button.
    if (QIcon::fromTheme(QStringLiteral("document-save")).isNull()) {
        GTEST_SKIP() << "the breeze icon theme is not installed";
    }
    for (const TRibbonPage &page : pedigreeRibbonPages()) {
        for (const TRibbonGroup &group : page.groups) {
            for (const TRibbonEntry &entry : group.entries) {
                // Widgets have no icon name and are passed over; the test before this one checks
                // that nothing else lacks one.
                if (!entry.iconName.isEmpty()) {
                    EXPECT_FALSE(QIcon::fromTheme(entry.iconName).isNull())
                        << entry.iconName.toStdString();
                }
            }
        }
    }
}

} // namespace
