/*
 * Tests the viewer that plays a demonstration film by handing it to the desktop. The fixture
 * replaces the film opener with one that records the URL and answers fDesktopTakesIt, and the
 * shared scripted presenter stands in for message boxes. A film the opener takes closes the form
 * with mrOk and no message; otherwise one message carries the path of the film.
 */
#include "TScriptedPresenter.h"
#include "foundation/uScopedInstance.h"
#include "window/swf/forms/uSWFViewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

class FilmViewer : public ::testing::Test
{
protected:
    FilmViewer()
    {
        // The presenter is shared between tests, so it is cleared before and after each one.
        scriptedPresenter().reset();
        fGiven.opener = [this](const QUrl &url) {
            fOpened.push_back(url);
            return fDesktopTakesIt;
        };
    }
    ~FilmViewer() override { scriptedPresenter().reset(); }

    QString film(const QString &name)
    {
        const QString path = fDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("FWS");
        return path;
    }

    QTemporaryDir fDir;
    bool fDesktopTakesIt = true;
    std::vector<QUrl> fOpened;
    TswfViewerForm::TFilmOpenerGiven fGiven;
    TScopedInstance<TswfViewerForm::TFilmOpenerGiven> fGivenInPlace{fGiven};
};

} // namespace

TEST_F(FilmViewer, HandsTheFilmToTheDesktopByItsAbsolutePathAndCloses)
{
    const QString path = film(QStringLiteral("demo one.swf"));
    TswfViewerForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ShockWave Demonstration"));
    form.swfFileName = path;
    // Called directly, without showing the form; true means the desktop took the film.
    EXPECT_TRUE(form.FormShow());
    ASSERT_EQ(fOpened.size(), 1u);
    EXPECT_EQ(fOpened.front(), QUrl::fromLocalFile(path));
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(FilmViewer, TellsTheUserWhenTheFilmCannotBePlayed)
{
    // No program on the desktop, a missing film, a folder named like a film, no film at all.
    const QString playable = film(QStringLiteral("demo.swf"));
    const QString folder = fDir.filePath(QStringLiteral("folder.swf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        QString file;
        bool desktopTakesIt;
        bool asksDesktop;
    } cases[] = {
        {playable, false, true},
        {fDir.filePath(QStringLiteral("missing.swf")), true, false},
        {folder, true, false},
        {QString(), true, false},
    };
    for (const auto &c : cases) {
        scriptedPresenter().reset();
        fOpened.clear();
        fDesktopTakesIt = c.desktopTakesIt;
        // The answer is queued first, because the message is asked for inside the call below.
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_FALSE(playDemonstrationFilm(nullptr, c.file)) << c.file.toStdString();
        EXPECT_EQ(fOpened.size(), c.asksDesktop ? 1u : 0u);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        // Refers into the presenter's list and is used up before the next round resets it.
        const TMessageRequest &message = scriptedPresenter().messages.front();
        EXPECT_EQ(message.title, QStringLiteral("ShockWave Demonstration"));
        EXPECT_EQ(message.instruction,
                  QStringLiteral("This film cannot be played on this computer."));
        // Holds the path as given, and so nothing when no film was named.
        EXPECT_EQ(message.content, c.file);
    }
}
