#include "TEnvironmentOverride.h"
#include "foundation/uFolders.h"
#include "launcher/uUserDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const char kTempFileError[] =
    "CreateTempFilename: Unable to create temporary file %1, the directory or "
    "drive may be write-protected!";

// A path that nobody, root included, can create anything under.
QString underAFile(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile plain(file);
    plain.open(QIODevice::WriteOnly);
    return file + QStringLiteral("/sub");
}

// The folder rules the main library uses, switched one by one; restored after.
class TFolderConfiguration : public ::testing::Test
{
protected:
    void TearDown() override
    {
        folders::setSystemCommonDataCandidate(QString());
        folders::setFolderRoot(fRoot);
    }
    const QString fRoot = folders::folderRoot();
};

// The launcher's folders are the library's: its user folder plus "Lineacor/" is
// the library's per-user folder, its common folder plus "Lineacor/" the
// library's common data folder, under every rule that picks them.
TEST_F(TFolderConfiguration, launcherFoldersAreTheLibrarys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString installed = dir.filePath(QStringLiteral("var/lib/Lineacor"));
    ASSERT_TRUE(QDir().mkpath(installed));

    struct Row
    {
        const char *name;
        QString root;
        std::optional<QByteArray> environment;
        QString candidate;
    } rows[] = {
        {"one root", dir.filePath(QStringLiteral("root")), std::nullopt, installed},
        {"environment", QString(), QByteArray("/srv/lineacor/common"), installed},
        {"installation folder", QString(), std::nullopt, installed},
        {"user's fall-back", QString(), std::nullopt, installed + QStringLiteral("/missing")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TEnvironmentOverride environment("LINEACOR_COMMON_DATA", row.environment);
        folders::setFolderRoot(row.root);
        folders::setSystemCommonDataCandidate(row.candidate);

        EXPECT_EQ(getUserDataFolder() + QStringLiteral("Lineacor/"), folders::perUserDataFolder());
        EXPECT_EQ(getCommonDataFolder() + QStringLiteral("Lineacor/"), folders::commonDataFolder());
        EXPECT_EQ(getSpecialFolder(26) + QStringLiteral("/"), getUserDataFolder());
        EXPECT_EQ(getSpecialFolder(35) + QStringLiteral("/"), getCommonDataFolder());
        EXPECT_FALSE(getSpecialFolder(26).endsWith(QLatin1Char('/')));
        EXPECT_FALSE(getSpecialFolder(35).endsWith(QLatin1Char('/')));
    }
    EXPECT_EQ(getSpecialFolder(5), QString());
    EXPECT_EQ(getSpecialFolder(0), QString());
}

// Without an application-data folder: the program's folder when it can be
// written, else the system temporary folder; always with "/".
TEST(UserDataFolder, fallsBackToTheProgramFolderThenTheTemporaryFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temp = QDir::tempPath() + QStringLiteral("/");
    const QStringList before = QDir::temp().entryList({QStringLiteral("PB*.TMP")}, QDir::Files);

    EXPECT_EQ(userDataFolderFrom(QStringLiteral("/home/a/.local/share"), underAFile(dir)),
              QStringLiteral("/home/a/.local/share/"));
    EXPECT_EQ(userDataFolderFrom(QString(), dir.path()), dir.path() + QStringLiteral("/"));
    EXPECT_EQ(userDataFolderFrom(QString(), underAFile(dir)), temp);
    EXPECT_EQ(userDataFolderFrom(QString(), dir.filePath(QStringLiteral("missing"))), temp);
    // Only the folder of the temporary file was wanted: no file stays behind.
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("PB*.TMP")}, QDir::Files), before);
    // The program folder is never looked at while the application-data folder is known.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

TEST(UserDataFolder, readOnlyProgramFolderGivesTheTemporaryFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(isFolderWritable(dir.path()));
    EXPECT_EQ(userDataFolderFrom(QString(), dir.path()), QDir::tempPath() + QStringLiteral("/"));
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(FolderWritable, answersWithoutRaisingAndLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(isFolderWritable(dir.path()));
    EXPECT_TRUE(isFolderWritable(dir.path() + QStringLiteral("/")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(isFolderWritable(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(isFolderWritable(underAFile(dir)));
    EXPECT_FALSE(isFolderWritable(QString()));
}

TEST(TempFile, canCreateIsExclusiveAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString taken = dir.filePath(QStringLiteral("taken.TMP"));
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    EXPECT_FALSE(canCreateTempFile(taken));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));

    // A link to nowhere is a name in use too.
    const QString link = dir.filePath(QStringLiteral("link.TMP"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), link));
    EXPECT_FALSE(canCreateTempFile(link));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));

    const QString fresh = dir.filePath(QStringLiteral("fresh.TMP"));
    EXPECT_TRUE(canCreateTempFile(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST(TempFile, failureRaisesTheMessageWithTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = underAFile(dir) + QStringLiteral("/PB0001.TMP");
    try {
        canCreateTempFile(name);
        FAIL() << "no error raised";
    } catch (const ETempFileError &error) {
        EXPECT_EQ(QString::fromStdString(error.what()),
                  QString::fromLatin1(kTempFileError).arg(name));
    }
}

TEST(TempFile, namesInTheTemporaryFolderThenTheFallBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_TRUE(QDir().mkpath(home));

    // The system's own temporary file: made, and left for the caller.
    const QString first = getTempFileName(temp, home);
    const QString second = getTempFileName(temp, home);
    EXPECT_NE(first, second);
    for (const QString &name : {first, second}) {
        EXPECT_EQ(QFileInfo(name).path(), temp);
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("PB")));
        EXPECT_TRUE(QFileInfo::exists(name));
    }

    // The temporary folder fails: a free "PB" name of six hexadecimal digits in the fall-back.
    const QString fallBack = getTempFileName(underAFile(dir), home);
    EXPECT_EQ(QFileInfo(fallBack).path(), home);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^PB[0-9A-F]{6}\\.TMP$"))
                    .match(QFileInfo(fallBack).fileName())
                    .hasMatch())
        << fallBack.toStdString();

    // Both fail: the error of canCreateTempFile reaches the caller.
    EXPECT_THROW(getTempFileName(underAFile(dir), underAFile(dir)), ETempFileError);
}

} // namespace
