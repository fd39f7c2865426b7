// Other programs' windows on a real X11 display: these tests run inside the
// X11 test bed (Xvfb with openbox), with stand-in windows.
#include "TEnvironmentOverride.h"
#include "TKeylogWindow.h"
#include "TScriptedPresenter.h"
#include "TWaitUntil.h"
#include "foundation/uOutsidePrograms.h"
#include "foundation/uSendKeys.h"
#include "foundation/uX11Windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// Xlib only to minimise a window as a user would; its macros come last.
#include <X11/Xlib.h>

namespace {

std::vector<QString> titles()
{
    std::vector<TWindowListItem> list;
    listBrowserWindows(list);
    std::vector<QString> result;
    for (const TWindowListItem &item : list)
        result.push_back(item.text);
    std::sort(result.begin(), result.end());
    return result;
}

TEST(X11Windows, orvaneIsRunningOnlyWithAWindowOfExactlyThatTitle)
{
    EXPECT_FALSE(isOrvaneRunning());
    {
        TKeylogWindow lowerCase(QStringLiteral("orvane"));
        ASSERT_TRUE(lowerCase.started());
        EXPECT_FALSE(isOrvaneRunning());
    }
    TKeylogWindow orvane(QStringLiteral("Orvane"));
    ASSERT_TRUE(orvane.started());
    EXPECT_TRUE(isOrvaneRunning());
    // Checked apart from the equality below, which would also hold if both sides were 0.
    EXPECT_NE(rememberedWindow(), 0u);
    EXPECT_EQ(rememberedWindow(), orvane.window(QStringLiteral("Orvane")));
}

TEST(X11Windows, activationPrefersTheExactTitleThenIgnoresCase)
{
    const QString first = QStringLiteral("Pedigree stand-in");
    const QString second = QStringLiteral("PEDIGREE STAND-IN");
    TKeylogWindow older(first);
    TKeylogWindow newer(second);
    ASSERT_TRUE(older.started());
    ASSERT_TRUE(newer.started());
    const TX11Window olderWindow = older.window(first);
    const TX11Window newerWindow = newer.window(second);
    ASSERT_NE(olderWindow, newerWindow);

    // The two titles are equal when case is ignored, so a search that ignored case from the start
    // would pick the same window for both calls. Two different active windows show that the exact
    // title wins.
    EXPECT_TRUE(activateWindowByTitle(first));
    EXPECT_EQ(activeX11Window(), olderWindow);
    EXPECT_TRUE(activateWindowByTitle(second));
    EXPECT_EQ(activeX11Window(), newerWindow);
    EXPECT_EQ(rememberedWindow(), newerWindow);

    // No exact match: the first window in the manager's order whose title matches without case.
    EXPECT_TRUE(activateWindowByTitle(QStringLiteral("pedigree Stand-In")));
    EXPECT_EQ(activeX11Window(), olderWindow);

    // "Pedigree" is only the beginning of both titles: a partial match does not count, and the
    // failed call leaves the active window as it was.
    EXPECT_FALSE(activateWindowByTitle(QStringLiteral("Pedigree")));
    EXPECT_EQ(activeX11Window(), olderWindow);
}

TEST(X11Windows, activationBringsBackAMinimisedWindow)
{
    const QString title = QStringLiteral("Minimised stand-in");
    TKeylogWindow standIn(title);
    TKeylogWindow other(QStringLiteral("Other stand-in"));
    ASSERT_TRUE(standIn.started());
    ASSERT_TRUE(other.started());
    const TX11Window window = standIn.window(title);

    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XIconifyWindow(display, window, DefaultScreen(display));
    // XSync makes sure the server has processed the request, but minimising is the window
    // manager's work and may come later, so the state is polled below.
    XSync(display, False);
    XWindowAttributes attributes;
    EXPECT_TRUE(waits::until([&] {
        XGetWindowAttributes(display, window, &attributes);
        return attributes.map_state != IsViewable;
    }));

    EXPECT_TRUE(activateWindowByTitle(title));
    EXPECT_EQ(activeX11Window(), window);
    // Read once, without polling: the window must already be viewable when activateWindowByTitle
    // returns.
    XGetWindowAttributes(display, window, &attributes);
    EXPECT_EQ(attributes.map_state, IsViewable);
    XCloseDisplay(display);
}

TEST(X11Windows, listHoldsEveryTitleWithItsWindow)
{
    TKeylogWindow plain(QStringLiteral("First stand-in"));
    TKeylogWindow accented(
        QString::fromUtf16(u"Zweites Fenster \u00e4\u00f6\u00fc \u2013 Stammbaum"));
    TKeylogWindow oldStyle(QStringLiteral("Old style title"), {QStringLiteral("--wm-name-only")});
    ASSERT_TRUE(plain.started());
    ASSERT_TRUE(accented.started());
    ASSERT_TRUE(oldStyle.started());

    // The list starts with a stale entry. The comparison with exactly three titles fails if
    // listBrowserWindows appends instead of replacing.
    std::vector<TWindowListItem> list{{QStringLiteral("left over"), 42}};
    listBrowserWindows(list);
    std::vector<QString> texts;
    std::vector<TX11Window> windows;
    for (const TWindowListItem &item : list) {
        texts.push_back(item.text);
        windows.push_back(item.window);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts,
              (std::vector<QString>{
                  QStringLiteral("First stand-in"),
                  QStringLiteral("Old style title"),
                  QString::fromUtf16(u"Zweites Fenster \u00e4\u00f6\u00fc \u2013 Stammbaum")}));
    // adjacent_find sees only neighbours, so sorting must come first; reaching the end then means
    // that no window is listed twice.
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(std::adjacent_find(windows.begin(), windows.end()), windows.end());
    EXPECT_EQ(std::count(windows.begin(), windows.end(), TX11Window(0)), 0);

    EXPECT_TRUE(activateWindowByTitle(QStringLiteral("Old style title")))
        << "a title only in WM_NAME counts too";
}

TEST(X11Windows, withoutDisplayEveryRoutineAnswersNo)
{
    TKeylogWindow standIn(QStringLiteral("Orvane"));
    ASSERT_TRUE(standIn.started());
    const TEnvironmentOverride noDisplay("DISPLAY", std::nullopt);
    EXPECT_FALSE(hasX11Display());
    EXPECT_FALSE(isOrvaneRunning());
    EXPECT_FALSE(activateWindowByTitle(QStringLiteral("Orvane")));
    EXPECT_EQ(activeX11Window(), 0u);
    std::vector<TWindowListItem> list{{QStringLiteral("left over"), 42}};
    listBrowserWindows(list);
    EXPECT_TRUE(list.empty());
}

TEST(X11RunAndWait, returnsOnceTheProgramsWindowIsUp)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Put back right after the call, so that a directory change during runAndWait cannot reach
    // later tests in this process.
    const QString former = QDir::currentPath();
    const QString title = QStringLiteral("Started by runAndWait");
    QElapsedTimer timer;
    timer.start();
    // The window appears only after 700 ms; the program ends by itself after 20 s.
    EXPECT_EQ(runAndWait(QStringLiteral(LINEACOR_KEYLOG_STANDIN),
                         1,
                         false,
                         QStringList{QStringLiteral("--title"),
                                     title,
                                     QStringLiteral("--log"),
                                     folder.filePath(QStringLiteral("keys.log")),
                                     QStringLiteral("--map-delay-ms"),
                                     QStringLiteral("700"),
                                     QStringLiteral("--time-limit"),
                                     QStringLiteral("20")}),
              0);
    const qint64 elapsed = timer.elapsed();
    QDir::setCurrent(former);
    // The lower bound leaves 100 ms of tolerance below the 700 ms delay. The upper bound lies well
    // before the program's own end at 20 s, so passing both shows that the call waited for the
    // window and not for the exit.
    EXPECT_GE(elapsed, 600);
    EXPECT_LT(elapsed, 10000);
    const std::vector<QString> shown = titles();
    EXPECT_NE(std::find(shown.begin(), shown.end(), title), shown.end());

    // Type into it and read its log, as the demonstration does.
    ASSERT_TRUE(activateWindowByTitle(title));
    // F12 goes last as an end marker: once its press is logged, the keys before it have been
    // logged too.
    EXPECT_TRUE(sendKeys(QStringLiteral("ok{F12}"), true, false));
    QFile log(folder.filePath(QStringLiteral("keys.log")));
    QByteArray logged;
    waits::until([&] {
        // Opened and read from the start on each attempt, because the program may still be
        // writing; the last content read stays in logged for the check and its failure message.
        if (log.open(QIODevice::ReadOnly)) {
            logged = log.readAll();
            log.close();
        }
        return logged.contains("press F12");
    });
    // Only the beginning is compared, up to the press of k; the lines after it are left open.
    EXPECT_TRUE(logged.startsWith("press o 0x0\nrelease o 0x0\npress k 0x0\n")) << logged.data();
}

} // namespace
