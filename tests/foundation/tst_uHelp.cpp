/*
 * Tests the installing of help pages and the opening of one by topic number. Each test writes two
 * small pages into a temporary library folder, lets installHelpFile copy them to helpFolder(), and
 * reads the result from disk. A URL handler for the file scheme passes the addresses that
 * showHelpTopic opens to a catcher object, so no browser starts. The library folder and the
 * handler are global to the process, so the fixture sets both before a test and resets them after
 * it.
 */
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves just this function; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class Help : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fLibrary.isValid());
        folders::setLibraryFolder(fLibrary.path());
        // A copy left by an aborted run would let a topic open before the install.
        QDir(helpFolder()).removeRecursively();
        QDir(fLibrary.path()).mkpath(QStringLiteral("Stirpex.help"));
        fSource = fLibrary.path() + QStringLiteral("/Stirpex.help/");
        writeFile(fSource + QStringLiteral("1890.html"), "<p>mail</p>");
        writeFile(fSource + QStringLiteral("index.html"), "<p>index</p>");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &fCatcher, "open");
    }
    void TearDown() override
    {
        // The handler points to fCatcher, so it must go before the fixture is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDir(helpFolder()).removeRecursively();
        folders::setLibraryFolder(QString());
    }

    QTemporaryDir fLibrary;
    QString fSource;
    TUrlCatcher fCatcher;
};

TEST_F(Help, installCopiesMissingPagesAndOpensTopicOrIndex)
{
    showHelpTopic(1890); // no help folder yet: nothing opens
    EXPECT_TRUE(fCatcher.urls.isEmpty());

    ASSERT_TRUE(installHelpFile());
    EXPECT_TRUE(QFile::exists(helpFolder() + QStringLiteral("1890.html")));
    showHelpTopic(1890);
    // There is no 4242.html, so the index opens in its place.
    showHelpTopic(4242);
    ASSERT_EQ(fCatcher.urls.size(), 2);
    EXPECT_EQ(fCatcher.urls[0].toLocalFile(), helpFolder() + QStringLiteral("1890.html"));
    EXPECT_EQ(fCatcher.urls[1].toLocalFile(), helpFolder() + QStringLiteral("index.html"));
    EXPECT_THROW(showHelpTopic(-1), std::out_of_range);
}

TEST_F(Help, installReplacesAPageOfOtherSizeOrTimeAndLeavesAnEqualCopy)
{
    ASSERT_TRUE(installHelpFile());
    const QString copy = helpFolder() + QStringLiteral("1890.html");

    // Same size, other time: an updated page that a size check alone would miss.
    writeFile(fSource + QStringLiteral("1890.html"), "<p>MAIL</p>");
    QFile source(fSource + QStringLiteral("1890.html"));
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    // Both texts have 11 bytes; two minutes ahead, the time surely differs from the copy's.
    source.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    source.close();
    ASSERT_TRUE(installHelpFile());
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("<p>MAIL</p>"));
    copied.close();

    // An equal copy is left alone: its own bytes survive.
    writeFile(copy, "<p>XXXX</p>");
    QFile again(copy);
    ASSERT_TRUE(again.open(QIODevice::ReadWrite));
    // With the source's size and time the copy counts as equal, and XXXX would vanish if it were
    // copied again.
    again.setFileTime(QFileInfo(fSource + QStringLiteral("1890.html")).lastModified(),
                      QFileDevice::FileModificationTime);
    again.close();
    ASSERT_TRUE(installHelpFile());
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("<p>XXXX</p>"));
}

TEST_F(Help, nothingToInstallWithoutPagesBesideTheLibrary)
{
    QDir(fSource).removeRecursively();
    EXPECT_FALSE(installHelpFile());
}

} // namespace

#include "tst_uHelp.moc"
