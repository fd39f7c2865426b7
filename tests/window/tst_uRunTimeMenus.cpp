/*
 * Checks menus filled at run time from provider callbacks, the menu of PDF manuals, and the
 * finding and opening of manuals, documents and demonstration films. ProviderBench feeds
 * buildRunTimeMenu with providers that count how they are used, and the tests compare the finished
 * menu by caption and by its "tag" numbers. findRunTimeShortcut is tested on bare key sequences,
 * without a menu. DocumentsFixture writes small files into a temporary folder and puts its own
 * opener in place, so openDocumentFile asks the test rather than the desktop.
 */
#include "TMenuCaptions.h"
#include "TScriptedPresenter.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"
#include "window/forms/uRunTimeMenus.h"
#include "window/uHelpFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Reads the number each entry carries in its "tag" property, in menu order. An entry without that
// property reads as 0, so a missing number shows as a mismatch in the comparisons.
QList<int> tags(const QMenu &menu)
{
    QList<int> numbers;
    for (const QAction *action : menu.actions())
        numbers.append(action->property("tag").toInt());
    return numbers;
}

/**
 * Providers of actions captioned "<name> <n>", owned by one object; each counts how often it
 * was asked and how often each of its actions ran.
 */
class ProviderBench
{
public:
    struct Provider
    {
        QString name;
        int offered = 0; // the count the provider answers
        int made = 0;    // the actions it puts in the list (-1: as many as offered)
        int asked = 0;
        QList<QAction *> actions;
    };

    // The provider is held by pointer, so the returned reference stays good when later calls make
    // the vector grow. A negative made means as many actions as offered, while 0 is a real count;
    // add("Short", 3, 1) answers 3 but lists one action.
    Provider &add(const QString &name, int offered, int made = -1)
    {
        fProviders.push_back(std::make_unique<Provider>());
        Provider &provider = *fProviders.back();
        provider.name = name;
        provider.offered = offered;
        provider.made = made < 0 ? offered : made;
        for (int i = 1; i <= provider.made; ++i) {
            auto *action = new QAction(name + QLatin1Char(' ') + QString::number(i), &fOwner);
            // The action is also the context of the connection, so a test may delete it and the
            // connection goes with it.
            QObject::connect(
                action, &QAction::triggered, action, [this, action] { ++fRuns[action->text()]; });
            provider.actions.append(action);
        }
        return provider;
    }

    // The callbacks hold plain pointers into the bench, so the bench must outlive the list. They
    // read the provider when called, not when the list is made.
    std::vector<TMenuActionProvider> providers()
    {
        std::vector<TMenuActionProvider> list;
        for (const auto &p : fProviders) {
            Provider *provider = p.get();
            list.push_back([provider](TPedigree *, int &count, QList<QAction *> &actions) {
                ++provider->asked;
                count = provider->offered;
                actions.append(provider->actions);
            });
        }
        return list;
    }

    int runs(const QString &caption) const
    {
        const auto found = fRuns.find(caption);
        return found == fRuns.end() ? 0 : found->second;
    }

private:
    QObject fOwner;
    std::vector<std::unique_ptr<Provider>> fProviders;
    std::map<QString, int> fRuns;
};

} // namespace

TEST(RunTimeMenu, EntriesFollowTheProvidersInOrderNumberedAcrossThem)
{
    ProviderBench bench;
    // The entries from a provider number the smaller of what it offers and what it gives: 2 for
    // Risk, none for Empty, 1 for Short (3 offered, 1 given) and 1 for Long (1 offered, 4 given).
    // The numbering runs on across them without gaps, hence 1 to 4.
    bench.add(QStringLiteral("Risk"), 2);
    bench.add(QStringLiteral("Empty"), 0);
    bench.add(QStringLiteral("Short"), 3, 1); // offers more than it gives
    bench.add(QStringLiteral("Long"), 1, 4);  // gives more than it offers
    QMenu menu;
    menu.addAction(QStringLiteral("left from before"));
    const auto shortcuts = buildRunTimeMenu(menu, bench.providers(), nullptr, QStringLiteral("T"));
    EXPECT_EQ(menuCaptions(menu), (QStringList{"Risk 1", "Risk 2", "Short 1", "Long 1"}));
    EXPECT_EQ(tags(menu), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(shortcuts.empty());
}

TEST(RunTimeMenu, HoldsAtMost64EntriesAndStillAsksEveryProvider)
{
    struct Case
    {
        const char *name;
        std::vector<int> offered;
        int most;
        QStringList firstAndLast;
        qsizetype entries;
    };
    // With 60 and 5 offered, the second provider has room for 4, so its fifth action is dropped.
    // With 70 and 3, the first fills the room up to "P0 64" and the second adds nothing, yet it is
    // still asked once. With a limit of 3, two providers of 2 give two entries and one.
    const Case cases[] = {
        {"exactly the room", {60, 4}, kMostRunTimeMenuEntries, {"P0 1", "P1 4"}, 64},
        {"one over", {60, 5}, kMostRunTimeMenuEntries, {"P0 1", "P1 4"}, 64},
        {"room filled by the first", {70, 3}, kMostRunTimeMenuEntries, {"P0 1", "P0 64"}, 64},
        {"a smaller room", {2, 2}, 3, {"P0 1", "P1 1"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProviderBench bench;
        std::vector<ProviderBench::Provider *> made;
        for (std::size_t i = 0; i < c.offered.size(); ++i)
            made.push_back(&bench.add(QStringLiteral("P%1").arg(i), c.offered[i]));
        QMenu menu;
        buildRunTimeMenu(menu, bench.providers(), nullptr, QString(), c.most);
        const QStringList all = menuCaptions(menu);
        ASSERT_EQ(all.size(), c.entries);
        EXPECT_EQ((QStringList{all.first(), all.last()}), c.firstAndLast);
        EXPECT_EQ(tags(menu).last(), c.entries);
        for (const ProviderBench::Provider *provider : made)
            EXPECT_EQ(provider->asked, 1);
    }
}

// Covers two null cases as well: the null action among the three takes neither an entry nor a
// number, so the tags are 1 and 2, and the null provider at the end of the list is passed over.
TEST(RunTimeMenu, AnActionWithoutCaptionTakesTheTemplateCaption)
{
    QObject owner;
    auto *blank = new QAction(&owner);
    auto *named = new QAction(QStringLiteral("BRCA risk"), &owner);
    const std::vector<TMenuActionProvider> providers = {
        [&](TPedigree *, int &count, QList<QAction *> &actions) {
            count = 3;
            actions = {blank, nullptr, named};
        },
        nullptr,
    };
    QMenu menu;
    buildRunTimeMenu(menu, providers, nullptr, QStringLiteral("&PlaceMarkerAction"));
    EXPECT_EQ(menuCaptions(menu), (QStringList{"&PlaceMarkerAction", "BRCA risk"}));
    EXPECT_EQ(tags(menu), (QList<int>{1, 2}));
}

TEST(RunTimeMenu, AnEntryRunsItsActionAndFollowsItsEnabledState)
{
    ProviderBench bench;
    ProviderBench::Provider &provider = bench.add(QStringLiteral("Model"), 2);
    QMenu menu;
    buildRunTimeMenu(menu, bench.providers(), nullptr, QString());
    // This is the menu's entry, not the provider's action; the run is counted on the action, which
    // shows that the entry passes the trigger on.
    QAction *second = menu.actions().at(1);
    second->trigger();
    EXPECT_EQ(bench.runs(QStringLiteral("Model 2")), 1);
    EXPECT_EQ(bench.runs(QStringLiteral("Model 1")), 0);

    // The state is changed after the menu was built, so the entry has to follow the action's
    // changes rather than copy its state once.
    provider.actions.at(1)->setEnabled(false);
    EXPECT_FALSE(second->isEnabled());
    provider.actions.at(1)->setEnabled(true);
    EXPECT_TRUE(second->isEnabled());

    // An action that goes before the menu leaves a dead entry, never a dangling one.
    delete provider.actions.at(0);
    // The entry is a separate object: had the provider's own action been put in the menu, deleting
    // it would have removed it there, and position 0 would hold the enabled "Model 2".
    QAction *first = menu.actions().at(0);
    EXPECT_FALSE(first->isEnabled());
    first->trigger();
}

TEST(RunTimeMenu, ShortcutsAreShownAndHandedBackToRunThroughTheKeyTable)
{
    ProviderBench bench;
    ProviderBench::Provider &provider = bench.add(QStringLiteral("Calc"), 3);
    provider.actions.at(0)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    provider.actions.at(2)->setShortcut(QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F9));
    QMenu menu;
    const auto shortcuts = buildRunTimeMenu(menu, bench.providers(), nullptr, QString());
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts[0].key, QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(shortcuts[1].key, QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F9));
    EXPECT_EQ(menu.actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(menu.actions().at(0)->shortcutContext(), Qt::WidgetShortcut)
        << "the menu's own shortcut would run the entry a second time";

    shortcuts[1].run();
    EXPECT_EQ(bench.runs(QStringLiteral("Calc 3")), 1);
    provider.actions.at(2)->setEnabled(false);
    // The same stored callback now does nothing, so the enabled state is looked at on running, not
    // on building.
    shortcuts[1].run();
    EXPECT_EQ(bench.runs(QStringLiteral("Calc 3")), 1) << "a disabled action does not run";
}

TEST(RunTimeMenu, AShortcutMatchesOnlyItsKeyWithExactlyItsModifiers)
{
    // The answer is an index into this list, or -1. Ctrl+Shift+K must reach index 3 although index
    // 0 has the same key, so the modifiers take part in the match. The keypad flag does not: F9
    // with it still finds index 1. The sequence at index 2 needs two strokes, so its first stroke
    // alone finds nothing.
    const QList<QKeySequence> shortcuts = {
        QKeySequence(Qt::CTRL | Qt::Key_K),
        QKeySequence(Qt::Key_F9),
        QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_X), QKeyCombination(Qt::Key_Y)),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
    };
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int found;
    };
    const Case cases[] = {
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, 0},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {"K alone", Qt::Key_K, Qt::NoModifier, -1},
        {"Ctrl+Alt+K", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, -1},
        {"F9", Qt::Key_F9, Qt::NoModifier, 1},
        {"F9 with the keypad flag", Qt::Key_F9, Qt::KeypadModifier, 1},
        {"Shift+F9", Qt::Key_F9, Qt::ShiftModifier, -1},
        {"the first stroke of two", Qt::Key_X, Qt::ControlModifier, -1},
        {"another key", Qt::Key_J, Qt::ControlModifier, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findRunTimeShortcut(shortcuts, c.key, c.modifiers), c.found);
    }
    EXPECT_EQ(findRunTimeShortcut({}, Qt::Key_K, Qt::ControlModifier), -1);
}

TEST(RunTimeMenu, ThePDFMenuShowsTheManualsInItsOwnOrder)
{
    QObject owner;
    std::map<QString, QAction *> actions;
    for (const char *name : {"PDFGSAction", "PDFAdvAction", "PDFManageAction", "PDFUserAction"})
        actions[QString::fromLatin1(name)] = new QAction(QString::fromLatin1(name), &owner);
    actions[QStringLiteral("PDFGSAction")]->setText(QStringLiteral("Getting started..."));
    actions[QStringLiteral("PDFAdvAction")]->setText(QStringLiteral("Advanced drawing..."));
    actions[QStringLiteral("PDFManageAction")]->setText(QStringLiteral("Managing VT..."));
    // The menu shows this one as "Risk analysis...", so its caption comes from fillPDFMenu and not
    // from the text set here.
    actions[QStringLiteral("PDFUserAction")]->setText(QStringLiteral("User database..."));
    int userRuns = 0;
    QObject::connect(
        actions[QStringLiteral("PDFUserAction")], &QAction::triggered, [&] { ++userRuns; });
    const auto lookUp = [&](const QString &name) {
        const auto found = actions.find(name);
        return found == actions.end() ? nullptr : found->second;
    };

    QMenu menu;
    fillPDFMenu(menu, lookUp);
    EXPECT_EQ(
        menuCaptions(menu),
        (QStringList{
            "Getting started...", "Managing VT...", "Advanced drawing...", "Risk analysis..."}));
    // The menu holds the action itself, not an entry made for it as in buildRunTimeMenu.
    EXPECT_EQ(menu.actions().at(0), actions[QStringLiteral("PDFGSAction")]);
    menu.actions().at(3)->trigger();
    EXPECT_EQ(userRuns, 1);

    // Filled again, the menu holds each once; manuals without an action are left out.
    actions.erase(QStringLiteral("PDFAdvAction"));
    // Only the map lost PDFAdvAction; the action still lives under owner, so its absence from the
    // menu comes from the lookup answering null.
    fillPDFMenu(menu, lookUp);
    EXPECT_EQ(menuCaptions(menu),
              (QStringList{"Getting started...", "Managing VT...", "Risk analysis..."}));
}

TEST(HelpFiles, ManualsLieInTheCommonDataFolderByTag)
{
    const struct
    {
        int tag;
        const char *file;
    } cases[] = {
        {1, "Getting started with Lineacor.pdf"},
        {2, "Lineacor - advanced details.pdf"},
        {3, "Managing Lineacor.pdf"},
        {4, "Using Lineacor for risk analysis.pdf"},
        {0, nullptr},
        {5, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(manualPath(c.tag),
                  c.file ? folders::commonDataFolder() + QString::fromLatin1(c.file) : QString());
    }
}

TEST(HelpFiles, AManualShippedBesideTheLibraryIsFoundWhenTheCommonDataFolderHasNone)
{
    QTemporaryDir library;
    ASSERT_TRUE(library.isValid());
    // Keeps the folder in force before the test and puts it back in the destructor, so a fatal
    // assertion that leaves the test early restores it too. Being declared after library, it does
    // so before the temporary folder is deleted.
    struct RestoreLibraryFolder
    {
        QString folder = folders::libraryFolder();
        ~RestoreLibraryFolder() { folders::setLibraryFolder(folder); }
    } restore;
    folders::setLibraryFolder(library.path());
    ASSERT_TRUE(QDir().mkpath(folders::commonDataFolder()));
    const QString name = QStringLiteral("Getting started with Lineacor.pdf");
    const QString shipped = folders::libraryFolder() + name;
    const QString common = folders::commonDataFolder() + name;
    const auto put = [](const QString &path, bool asFile) {
        if (!asFile)
            return QDir().mkpath(path);
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write("%PDF-1.4\n") > 0;
    };
    struct Case
    {
        const char *name;
        bool inCommon;
        bool beside;
        bool besideIsFile;
        QString found;
    };
    // The common data folder wins whenever it has the manual. The copy beside the library is taken
    // only if the first is absent and the copy is a file; with neither, or with a folder of that
    // name, the answer is the common path although nothing lies there.
    const Case cases[] = {
        {"in neither place: asked for in the common data folder", false, false, true, common},
        {"only beside the library", false, true, true, shipped},
        {"in both: the common data folder's", true, true, true, common},
        {"a folder beside the library", false, true, false, common},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left. The shipped path may be a file or a folder, and
        // QFile::remove takes away just the former, so the folder is removed separately.
        QFile::remove(common);
        QFile::remove(shipped);
        QDir(shipped).removeRecursively();
        if (c.inCommon) {
            ASSERT_TRUE(put(common, true));
        }
        if (c.beside) {
            ASSERT_TRUE(put(shipped, c.besideIsFile));
        }
        EXPECT_EQ(manualPath(1), c.found);
    }
    QFile::remove(common);
    // Other manuals are looked for beside the library the same way.
    ASSERT_TRUE(put(folders::libraryFolder() + QStringLiteral("Managing Lineacor.pdf"), true));
    EXPECT_EQ(manualPath(3), folders::libraryFolder() + QStringLiteral("Managing Lineacor.pdf"));
}

namespace {

/** A folder of documents, and an opener standing in for the desktop's. */
class DocumentsFixture : public ::testing::Test
{
protected:
    DocumentsFixture()
    {
        // The answer is read when the opener is called, so a test can switch fDesktopTakesIt
        // between calls. The URLs are kept to show whether and with what the desktop was asked.
        fGiven.opener = [this](const QUrl &url) {
            fOpened.push_back(url);
            return fDesktopTakesIt;
        };
    }

    QString file(const QString &name)
    {
        const QString path = fDir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4\n");
        return path;
    }
    QString folder(const QString &name)
    {
        const QString path = fDir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QTemporaryDir fDir;
    bool fDesktopTakesIt = true;
    std::vector<QUrl> fOpened;
    TDocumentOpenerGiven fGiven;
    TScopedInstance<TDocumentOpenerGiven> fGivenInPlace{fGiven};
};

} // namespace

TEST_F(DocumentsFixture, OpeningADocumentAnswersTheShellsNumbers)
{
    const QString manual = file(QStringLiteral("manual.pdf"));
    const QString notAFile = folder(QStringLiteral("folder.pdf"));
    struct Case
    {
        const char *name;
        QString path;
        bool desktopTakesIt;
        int result;
        bool asksDesktop;
    };
    // The path is checked before the desktop is asked: a missing file, an empty name and a folder
    // are each answered without calling the opener. For a real file the opener's answer decides
    // between kDocumentOpened and kNoAssociation.
    const Case cases[] = {
        {"opened", manual, true, kDocumentOpened, true},
        {"no program for it", manual, false, kNoAssociation, true},
        {"missing", fDir.filePath(QStringLiteral("missing.pdf")), true, kFileMissing, false},
        {"no name", QString(), true, kFileMissing, false},
        {"a folder", notAFile, true, kFileUnreadable, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fOpened.clear();
        fDesktopTakesIt = c.desktopTakesIt;
        EXPECT_EQ(openDocumentFile(c.path), c.result);
        ASSERT_EQ(fOpened.size(), c.asksDesktop ? 1u : 0u);
        if (c.asksDesktop) {
            EXPECT_EQ(fOpened.front(), QUrl::fromLocalFile(QFileInfo(c.path).absoluteFilePath()));
        }
    }
}

TEST_F(DocumentsFixture, FilmsAreTheFilesEndingInSwfCaptionedUpToTheirFirstDot)
{
    file(QStringLiteral("Intro.swf"));
    file(QStringLiteral("drawing.part2.swf"));
    file(QStringLiteral("LOUD.SWF"));
    file(QStringLiteral("R&D.swf"));
    file(QStringLiteral("notes.txt"));
    file(QStringLiteral("film.swf.bak"));
    file(QStringLiteral(".hidden.swf"));
    folder(QStringLiteral("x.swf"));
    // The ending is compared without regard to case, so LOUD.SWF counts, while film.swf.bak, the
    // dot file and the folder x.swf do not. The caption stops at the first dot: drawing.part2.swf
    // shows as "drawing". The order ignores case too, otherwise "drawing" would come after "R&D".
    const std::vector<TDemonstrationFilm> films = demonstrationFilms(fDir.path());
    QStringList shown;
    QStringList files;
    for (const TDemonstrationFilm &film : films) {
        shown << film.caption;
        files << QDir(fDir.path()).relativeFilePath(film.fileName);
    }
    EXPECT_EQ(shown, (QStringList{"drawing", "Intro", "LOUD", "R&D"}));
    EXPECT_EQ(files, (QStringList{"drawing.part2.swf", "Intro.swf", "LOUD.SWF", "R&D.swf"}));
    EXPECT_TRUE(demonstrationFilms(fDir.filePath(QStringLiteral("missing"))).empty());
    EXPECT_TRUE(demonstrationFilms(QString()).empty());
}
