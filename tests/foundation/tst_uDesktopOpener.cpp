#include "TEnvironmentOverride.h"
#include "TScriptedPresenter.h"
#include "foundation/uDesktopOpener.h"
#include "foundation/uMessageDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

/** A folder holding a stand-in "xdg-open" made of `body`, and PATH set to that folder alone. */
class TOpenerStandIn
{
public:
    explicit TOpenerStandIn(const QByteArray &body)
    {
        if (!body.isEmpty()) {
            QFile script(fFolder.path() + QStringLiteral("/xdg-open"));
            if (script.open(QIODevice::WriteOnly)) {
                script.write("#!/bin/sh\n" + body + "\n");
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        fPath.emplace("PATH", fFolder.path().toLocal8Bit());
    }

private:
    QTemporaryDir fFolder;
    std::optional<TEnvironmentOverride> fPath;
};

const QUrl kManual = QUrl::fromLocalFile(QStringLiteral("/opt/lineacor/Getting started.pdf"));

/** Runs the event loop until `done` holds or ten seconds have passed. */
bool within10s(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return done();
}

// The opener's end counts, not its start: one that ends having found no program (as xdg-open
// does on a desktop without a browser) is told when it ends, with the file to open; the
// program does not wait for it meanwhile.
TEST(DesktopOpener, anOpenerThatFailsOrIsMissingIsToldWithTheFileToOpen)
{
    const struct
    {
        const char *name;
        QByteArray script; // empty: no opener at all
        bool started;
        bool told;
    } cases[] = {
        {"no method available", "echo 'no method available' >&2; exit 3", true, true},
        {"no method available, after a while", "/bin/sleep 2; exit 3", true, true},
        {"no opener on the path", "", false, true},
        {"opened and ended", "exit 0", true, false},
        {"opened and still showing", "exec /bin/sleep 3", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TOpenerStandIn standIn(c.script);
        scriptedPresenter().reset();
        if (c.told)
            scriptedPresenter().answerMessage(mrOk);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(TDesktopOpener::open(kManual), c.started);
        // Not waited for: a started opener is heard only from the event loop, once it ends.
        if (c.started) {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
        if (c.told) {
            ASSERT_TRUE(within10s([] { return !scriptedPresenter().messages.empty(); }));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QStringLiteral("No program could be started to open it."));
            EXPECT_EQ(scriptedPresenter().messages[0].content,
                      QStringLiteral("Open the file /opt/lineacor/Getting started.pdf yourself."));
        } else {
            // Long enough for the quick script to end and be heard.
            within10s([&clock] { return clock.elapsed() > 500; });
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
    }
}

// While it lives, every caller of the desktop services reaches it for files and web addresses.
TEST(DesktopOpener, desktopServicesReachItWhileItLives)
{
    const TOpenerStandIn standIn("exit 3");
    scriptedPresenter().reset();
    {
        const TDesktopOpener opener;
        for (const QUrl &url : {kManual, QUrl(QStringLiteral("https://example.org/help"))}) {
            scriptedPresenter().answerMessage(mrOk);
            const std::size_t before = scriptedPresenter().messages.size();
            QDesktopServices::openUrl(url);
            ASSERT_TRUE(
                within10s([before] { return scriptedPresenter().messages.size() > before; }));
        }
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[1].content,
              QStringLiteral("Open the address https://example.org/help yourself."));
    // Gone with it: the desktop services start their own opener again, and nobody is told.
    QDesktopServices::openUrl(kManual);
    QElapsedTimer clock;
    clock.start();
    within10s([&clock] { return clock.elapsed() > 1000; });
    EXPECT_EQ(scriptedPresenter().messages.size(), 2u);
}

} // namespace
