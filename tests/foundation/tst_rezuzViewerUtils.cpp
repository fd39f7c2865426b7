/*
 * Checks the folder paths, the file size, the folder picker and the test for a writable folder
 * against real temporary directories. The folder root, the system candidate and the environment
 * variable are shared by the process, so the test that changes them puts them back. The picker is
 * answered by the scripted presenter, whose answers must be queued before the call. A fixed clock
 * makes the name of the probe file predictable.
 */
#include "TScriptedPresenter.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The common data folder must outlive a reboot: the environment first, then
// the installation's folder when this user can write it, then the user's own
// data location; never the temporary folder.
TEST(CommonDataFolder, followsTheEnvironmentThenTheInstallationThenTheUser)
{
    const QString root = folders::folderRoot();
    QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    // A null result means that the variable was not set, which differs from set but empty; the end
    // of the test restores it only when it was set.
    const QByteArray saved = qgetenv("LINEACOR_COMMON_DATA");
    // The root is emptied so that the environment and the candidate decide the result.
    folders::setFolderRoot(QString());

    qputenv("LINEACOR_COMMON_DATA", "/srv/lineacor/common");
    // The candidate is a writable folder here, so the result shows that the environment goes first
    // even when both are usable.
    folders::setSystemCommonDataCandidate(system.path());
    EXPECT_EQ(folders::commonDataFolder(), QStringLiteral("/srv/lineacor/common/Lineacor/"));

    qunsetenv("LINEACOR_COMMON_DATA");
    EXPECT_EQ(folders::commonDataFolder(), system.path() + QStringLiteral("/"));

    // A folder that does not exist cannot be written, so the choice falls through to the user's
    // own data location.
    folders::setSystemCommonDataCandidate(system.path() + QStringLiteral("/missing"));
    const QString userCommon = folders::commonDataFolder();
    EXPECT_TRUE(userCommon.endsWith(QStringLiteral("/Lineacor/Common/Lineacor/")))
        << userCommon.toStdString();
    EXPECT_FALSE(userCommon.startsWith(QDir::tempPath() + QStringLiteral("/Lineacor")));

    folders::setSystemCommonDataCandidate(QString());
    if (!saved.isNull())
        qputenv("LINEACOR_COMMON_DATA", saved);
    folders::setFolderRoot(root);
}

TEST(SpecialFolders, numbersAndTrailingSeparators)
{
    // specialFolder gives its path without a trailing separator, while the named functions end in
    // one; numbers it does not know give an empty string.
    EXPECT_EQ(specialFolder(26) + QStringLiteral("/"), userDataFolder());
    EXPECT_EQ(specialFolder(35) + QStringLiteral("/"), commonDataFolder());
    EXPECT_EQ(specialFolder(5) + QStringLiteral("/"), personalFolder());
    EXPECT_EQ(specialFolder(36), QString());
    EXPECT_EQ(specialFolder(0), QString());
    // The common data folder lies in the folder of number 35.
    EXPECT_EQ(commonDataFolder() + QStringLiteral("Lineacor/"), folders::commonDataFolder());
    for (const QString &folder :
         {userDataFolder(), commonDataFolder(), personalFolder(), tempFolder()})
        EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
}

TEST(FileRoutines, fileSizeAndFolderPicker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("five.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    // Closing writes out the buffered bytes; before that the size on disk could still be 0.
    file.close();
    EXPECT_EQ(fileSize(name), 5);
    EXPECT_EQ(fileSize(dir.filePath(QStringLiteral("none"))), -1);
    // A folder counts like a missing file and gives -1, which keeps it apart from an empty file.
    EXPECT_EQ(fileSize(dir.path()), -1);

    // Answers are used in the order they are queued: the first shows that the trailing slash is
    // removed, the second that an empty answer comes back empty.
    scriptedPresenter().answerFile(dir.path() + QStringLiteral("/"));
    scriptedPresenter().answerFile(QString());
    EXPECT_EQ(browseForFolder(QStringLiteral("Choose")), dir.path());
    EXPECT_EQ(browseForFolder(QStringLiteral("Choose")), QString());
    ASSERT_EQ(scriptedPresenter().files.size(), 2u);
    EXPECT_EQ(scriptedPresenter().files[0].kind, TFileRequest::Folder);
}

TEST(WritableFolder, leavesAFileOfTheTestNameIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
    TFixedClock clock(now);
    // The milliseconds are cut to their low 32 bits and written as eight upper-case hex digits
    // with leading zeros: a tick of 0x1A2B would give "00001A2B.TMP". The clock must be fixed
    // before this, or the check would run at another tick.
    const quint32 tick = quint32(now.toMSecsSinceEpoch());
    const QString taken =
        dir.filePath(QStringLiteral("%1.TMP").arg(tick, 8, 16, QLatin1Char('0')).toUpper());
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    EXPECT_TRUE(isWritableFolder(dir.path()));
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    // One file means that the check neither removed the existing file nor left one of its own.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(isWritableFolder(dir.filePath(QStringLiteral("missing"))));
}

TEST(WritableFolder, readOnlyFolderIsNotWritable)
{
    // Permission bits do not hold back the superuser, so the folder would be found writable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QFileDevice::Permissions former = QFile::permissions(dir.path());
    // Reading and entering stay allowed, so the folder can still be listed below, but no file can
    // be created in it. The checks that follow are EXPECT, not ASSERT, so that the permissions are
    // restored even when one fails.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(isWritableFolder(dir.path()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QFile::setPermissions(dir.path(), former);
}

} // namespace
