/*
 * Checks how a Jet file is recognised by its first bytes, copied to SQLite by running three
 * mdbtools programs, and read by TOrvane3Source through that copy. TStandInTools puts logging
 * scripts first on the PATH, so a test can compare the commands and tell from their number whether
 * a copy was kept or made again. PATH belongs to the whole process, so each change has to be
 * undone, by the destructor of TStandInTools or by an explicit qputenv. copiedFamilies opens the
 * finished copy to show that its rows arrived.
 */
#include "TSQLiteSource.h"
#include "foundation/uFolders.h"
#include "sources/uJetCopy.h"
#include "sources/uOrvane3DB.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The length 4 is needed because the text starts with a zero byte; without it QByteArray would
// stop there and hold nothing.
const QByteArray kJetHead =
    QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(8, '\0');

void writeBytes(const QString &file, const QByteArray &bytes)
{
    // ASSERT_TRUE returns from this helper only: the calling test goes on, though it is marked as
    // failed. The file is flushed and closed when out goes out of scope.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

/**
 * The mdbtools programs stood in for by scripts on the PATH: each logs its arguments, one line
 * a run, and prints what the real one would for a database of PEDCORE with one family. A tool
 * named in `failing` exits with an error.
 */
class TStandInTools
{
public:
    explicit TStandInTools(const QString &failing = QString())
        : fFormerPath(qgetenv("PATH"))
    {
        const QString log = fDir.filePath(QStringLiteral("tools.log"));
        // A failing tool still prints its normal output and then exits with 1, so the failure
        // shows in the exit status alone. The log line joins the arguments with spaces and so does
        // not show where one ends.
        const auto script = [&](const char *name, const QByteArray &body) {
            const QString path = fDir.filePath(QLatin1String(name));
            const QByteArray exit = failing == QLatin1String(name) ? "exit 1\n" : "exit 0\n";
            writeBytes(path,
                       "#!/bin/sh\necho \"" + QByteArray(name) + " $*\" >> '" + log.toUtf8() + "'\n"
                           + body + exit);
            // A newly written file is not executable, and without this the scripts could not be
            // started.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        script("mdb-tables", "printf 'PEDCORE\\nEMPTY\\n'\n");
        script("mdb-schema",
               "echo 'CREATE TABLE `PEDCORE` (`PedID` INTEGER, `UPedID` TEXT);'\n"
               "echo 'CREATE TABLE `EMPTY` (`x` INTEGER);'\n");
        // The fourth argument is the table name only if the Jet file's path arrives as one
        // argument, even with spaces in it. The backticks are escaped because the shell would run
        // their content as a command inside double quotes. The semicolon in V3;1 checks that a
        // value holding one survives the copy.
        script("mdb-export",
               "if [ \"$4\" = PEDCORE ]; then echo \"INSERT INTO \\`PEDCORE\\` (\\`PedID\\`, "
               "\\`UPedID\\`) VALUES (1,'V3;1');\"; fi\n");
        // The scripts' folder comes first so that they are found before any installed mdbtools.
        qputenv("PATH", QFile::encodeName(fDir.path()) + ":/usr/bin:/bin");
    }
    ~TStandInTools() { qputenv("PATH", fFormerPath); }
    // Returns an empty list when no tool has run, as the log is created by the first run.
    QStringList runs() const
    {
        QFile log(fDir.filePath(QStringLiteral("tools.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir fDir;
    QByteArray fFormerPath;
};

/** The families of a copy, by PedID. */
QStringList copiedFamilies(const QString &file)
{
    QStringList families;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which Qt requires: a connection still in use must not be removed.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT PedID, UPedID FROM PEDCORE"), db);
            while (query.next())
                families << query.value(0).toString() + u' ' + query.value(1).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    return families;
}

TEST(JetCopy, aJetFileIsKnownByItsHead)
{
    QTemporaryDir dir;
    // The cases vary the content, not the extension: sqlite.mdb has the SQLite header, and
    // short.mdb breaks off after 12 bytes, in the middle of the signature.
    const std::pair<const char *, QByteArray> cases[] = {
        {"jet.mdb", kJetHead},
        {"ace.accdb", QByteArray("\x00\x01\x00\x00", 4) + "Standard ACE DB" + QByteArray(4, '\0')},
        {"sqlite.mdb", QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(8, 'x')},
        {"short.mdb", QByteArray("\x00\x01\x00\x00Standard", 12)},
        {"empty.mdb", QByteArray()},
    };
    for (const auto &[name, head] : cases) {
        const QString file = dir.filePath(QLatin1String(name));
        writeBytes(file, head);
        // The expected result is taken from the name, so a new case must start with jet or ace
        // exactly when it should be recognised.
        EXPECT_EQ(jetcopy::isJetFile(file),
                  QLatin1String(name).startsWith(QLatin1String("jet"))
                      || QLatin1String(name).startsWith(QLatin1String("ace")))
            << name;
    }
    EXPECT_FALSE(jetcopy::isJetFile(dir.filePath(QStringLiteral("missing.mdb"))));
    EXPECT_EQ(
        jetcopy::copyFileName(QStringLiteral("/srv/v3/Clinic.mdb"), QStringLiteral("/home/u/L")),
        QStringLiteral("/home/u/L/Clinic.sqlite"));
}

// The copy is made through the three programs, each run with its arguments as a list, and made
// again only when the Jet file is newer.
TEST(JetCopy, theCopyIsMadeWithMdbtoolsAndRemadeWhenOlder)
{
    QTemporaryDir dir;
    // The spaces and the apostrophe would break a command put together as one shell string.
    const QString jet = dir.filePath(QStringLiteral("Old clinic's file.mdb"));
    writeBytes(jet, kJetHead);
    const QString folder = dir.filePath(QStringLiteral("user"));
    TStandInTools tools;

    const jetcopy::TCopy copy = jetcopy::sqliteCopy(jet, folder);
    ASSERT_TRUE(copy.error.isEmpty()) << copy.error.toStdString();
    EXPECT_EQ(copy.file, jetcopy::copyFileName(jet, folder));
    EXPECT_EQ(copiedFamilies(copy.file), QStringList{QStringLiteral("1 V3;1")});
    // One run lists the tables, one gives the schema, and one per listed table exports the rows,
    // which makes 4 runs for a copy.
    EXPECT_EQ(
        tools.runs(),
        (QStringList{QStringLiteral("mdb-tables -1 ") + jet,
                     QStringLiteral("mdb-schema ") + jet + QStringLiteral(" sqlite"),
                     QStringLiteral("mdb-export -I sqlite ") + jet + QStringLiteral(" PEDCORE"),
                     QStringLiteral("mdb-export -I sqlite ") + jet + QStringLiteral(" EMPTY")}));
    // Checks the list itself, because the log cannot tell a path with spaces from several
    // arguments.
    EXPECT_EQ(jetcopy::tablesArguments(jet), (QStringList{QStringLiteral("-1"), jet}));

    // Not older than the Jet file: kept.
    EXPECT_EQ(jetcopy::sqliteCopy(jet, folder).file, copy.file);
    EXPECT_EQ(tools.runs().size(), 4);
    // The Jet file changed since: made again.
    QFile touched(jet);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A time 60 seconds ahead makes the Jet file newer than the copy without waiting, however
    // coarse the file system's times are.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
    touched.close();
    EXPECT_EQ(jetcopy::sqliteCopy(jet, folder).file, copy.file);
    EXPECT_EQ(tools.runs().size(), 8);
}

TEST(JetCopy, aFailingOrMissingToolMakesNoCopy)
{
    QTemporaryDir dir;
    const QString jet = dir.filePath(QStringLiteral("Clinic.mdb"));
    writeBytes(jet, kJetHead);
    const QString folder = dir.filePath(QStringLiteral("user"));
    {
        // The export is the last step, so the earlier tools have succeeded by the time it fails;
        // neither the copy nor its .new file may remain.
        TStandInTools tools(QStringLiteral("mdb-export"));
        const jetcopy::TCopy copy = jetcopy::sqliteCopy(jet, folder);
        EXPECT_TRUE(copy.file.isEmpty());
        EXPECT_FALSE(copy.toolsMissing);
        EXPECT_TRUE(copy.error.contains(QStringLiteral("mdb-export"))) << copy.error.toStdString();
        EXPECT_FALSE(QFile::exists(jetcopy::copyFileName(jet, folder)));
        EXPECT_FALSE(QFile::exists(jetcopy::copyFileName(jet, folder) + QStringLiteral(".new")));
    }
    const QByteArray formerPath = qgetenv("PATH");
    // This folder holds none of the tools, so they cannot be started at all, which is reported
    // apart from a tool that fails.
    qputenv("PATH", QFile::encodeName(dir.path()));
    const jetcopy::TCopy copy = jetcopy::sqliteCopy(jet, folder);
    qputenv("PATH", formerPath);
    EXPECT_TRUE(copy.toolsMissing);
    EXPECT_EQ(copy.error, jetcopy::toolsMissingText());
    EXPECT_TRUE(copy.error.contains(QStringLiteral("mdbtools")));
}

// The source reads a Jet file named by its connection through the copy in the per-user data
// folder; the batch names the Jet file, whose name the user-field table takes.
class JetSource : public TSQLiteSourceTest
{
};

TEST_F(JetSource, theSourceReadsTheCopyAndNamesTheJetFile)
{
    const QString jet = fDir.filePath(QStringLiteral("Clinic.mdb"));
    writeBytes(jet, kJetHead);
    DBConnections().Connections[std::size_t(Orvane3DB)].connectionStr =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + jet;
    {
        TStandInTools tools;
        TOrvane3Source source(&fOwner, fModule.get(), nullptr, nullptr);
        int count = 0;
        ASSERT_TRUE(source.initOrvane3Batch(count));
        EXPECT_EQ(count, 1);
        // The batch must carry the name of the Jet file, although the rows come from the SQLite
        // copy.
        EXPECT_EQ(source.DatabaseName(), jet);
        EXPECT_TRUE(QFile::exists(jetcopy::copyFileName(jet, folders::perUserDataFolder())));
    }
    // Without this the copy, being no older than the Jet file, would be used again and the missing
    // tools would go unnoticed.
    QFile::remove(jetcopy::copyFileName(jet, folders::perUserDataFolder()));
    const QByteArray formerPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(fDir.path()));
    TOrvane3Source source(&fOwner, fModule.get(), nullptr, nullptr);
    // The expectation in here runs only if a message is shown; the count of messages at the end
    // makes sure that one was.
    ui().answerMessage([](const TMessageRequest &shown) {
        EXPECT_EQ(shown.content, jetcopy::toolsMissingText());
        return int(mrOk);
    });
    int count = 0;
    EXPECT_FALSE(source.initOrvane3Batch(count));
    qputenv("PATH", formerPath);
    EXPECT_EQ(ui().messages.size(), 1u);
}

} // namespace
