#include "TEnvironmentOverride.h"
#include "TScriptedPresenter.h"
#include "foundation/uDesktopOpener.h"
#include "foundation/uMessageDialog.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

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

// The opener's word counts, not its start: one that ends at once having found no program (as
// xdg-open does on a desktop without a browser) is told, with the file to open.
TEST(DesktopOpener, anOpenerThatFailsOrIsMissingIsToldWithTheFileToOpen)
{
    const struct
    {
        const char *name;
        QByteArray script; // empty: no opener at all
        bool opened;
    } cases[] = {
        {"no method available", "echo 'no method available' >&2; exit 3", false},
        {"no opener on the path", "", false},
        {"opened and ended", "exit 0", true},
        {"opened and still showing", "exec /bin/sleep 3", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TOpenerStandIn standIn(c.script);
        scriptedPresenter().reset();
        if (!c.opened)
            scriptedPresenter().answerMessage(mrOk);
        EXPECT_EQ(TDesktopOpener::open(kManual), c.opened);
        ASSERT_EQ(scriptedPresenter().messages.size(), c.opened ? 0u : 1u);
        if (!c.opened) {
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QStringLiteral("No program could be started to open it."));
            EXPECT_EQ(scriptedPresenter().messages[0].content,
                      QStringLiteral("Open the file /opt/lineacor/Getting started.pdf yourself."));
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
            QDesktopServices::openUrl(url);
        }
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[1].content,
              QStringLiteral("Open the address https://example.org/help yourself."));
    // Gone with it: the desktop services start their own opener again, and nobody is told.
    QDesktopServices::openUrl(kManual);
    EXPECT_EQ(scriptedPresenter().messages.size(), 2u);
}

} // namespace
