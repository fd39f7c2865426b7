/*
 * Checks how the list of database connections finds its file, reads it, fills in defaults and
 * saves it enciphered. The fixture points the process-wide list at a file in a fresh folder, and
 * reread loads that file into a second object to show what the next start would see. Tests call
 * firstUse before Save: it reads an existing file or makes defaults where there is none. Further
 * tests cover the choice of the file's location, a plain file enciphered on its first save, the
 * disk contents during a save, file permissions and files that cannot be read.
 */
#include "TTestFiles.h"
#include "database/uDBConnections.h"
#include "foundation/uAnsi.h"
#include "foundation/uCipher.h"
#include "foundation/uFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file counts as read-only here when none of these three bits is set, whatever its read bits
// are.
const auto kWriteBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// The connections of the process, pointed at a file of a fresh folder.
class ConnectionsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fFile = fDir.filePath(QStringLiteral("Stirpex.cst"));
        // Set before any test body runs, so that loading and saving stay inside the temporary
        // folder and do not touch a real connections file.
        DBConnections().cstFile = fFile;
    }

    // A fresh object reading the same file, as the next start of the program would.
    TDBConnections reread()
    {
        // Shares nothing with DBConnections() but the path, so whatever it holds after loading
        // must have come from the disk.
        TDBConnections next;
        next.cstFile = fFile;
        next.LoadFromFile(false);
        return next;
    }
    QStringList filesInFolder() const { return QDir(fDir.path()).entryList(QDir::Files); }

    // Constructed before SetUp runs, so the path assigned there goes to the instance that the test
    // then uses.
    TFreshInstance<TDBConnections> fConnections;
    QTemporaryDir fDir;
    QString fFile;
};

struct LocationCase
{
    const char *name;
    bool network;
    const char *library;
    const char *laptop;
    const char *expected;
};

class ConnectionsFileLocation : public ::testing::TestWithParam<LocationCase>
{
};

TEST_P(ConnectionsFileLocation, followsWhereTheLibraryRuns)
{
    const LocationCase &c = GetParam();
    EXPECT_EQ(TDBConnections::connectionsFileFor(c.network,
                                                 QString::fromUtf8(c.library),
                                                 QString::fromUtf8(c.laptop),
                                                 QStringLiteral("/var/lib/Lineacor/"))
                  .toStdString(),
              c.expected);
}

// A network drive decides first, even when the library lies in the laptop folder. Otherwise
// Laptop.cst is used only when the library folder is the laptop folder itself, with or without the
// closing slash; a subfolder such as bin falls back to Stirpex.cst in the common folder.
const LocationCase kLocations[] = {
    {"networkDrive",
     true,
     "/net/apps/lineacor",
     "/home/u/Lineacor/",
     "/net/apps/lineacor/Stirpex.cst"},
    {"networkDriveWinsOverLaptop",
     true,
     "/home/u/Lineacor/",
     "/home/u/Lineacor/",
     "/home/u/Lineacor/Stirpex.cst"},
    {"laptopFolder",
     false,
     "/home/u/Lineacor/",
     "/home/u/Lineacor/",
     "/home/u/Lineacor/Laptop.cst"},
    {"laptopFolderWithoutSlash",
     false,
     "/home/u/Lineacor",
     "/home/u/Lineacor/",
     "/home/u/Lineacor/Laptop.cst"},
    {"laptopSubfolderIsNotLaptop",
     false,
     "/home/u/Lineacor/bin/",
     "/home/u/Lineacor/",
     "/var/lib/Lineacor/Stirpex.cst"},
    {"localInstallation",
     false,
     "/usr/lib/lineacor/",
     "/home/u/Lineacor/",
     "/var/lib/Lineacor/Stirpex.cst"},
};

INSTANTIATE_TEST_SUITE_P(Table,
                         ConnectionsFileLocation,
                         ::testing::ValuesIn(kLocations),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ConnectionsFileLocationDefault, isTheCommonDataFolderWhenRunLocally)
{
    const TFreshInstance<TDBConnections> connections;
    // The temporary folder stands for a local place that is not the laptop folder, which leaves
    // the common data folder as the answer.
    folders::setLibraryFolder(QDir::tempPath());
    EXPECT_EQ(DBConnections().connectionsFile(),
              folders::commonDataFolder() + QStringLiteral("Stirpex.cst"));
    // The library folder is set outside the connections object, so it is cleared here for the
    // tests that follow. The check above is not fatal, so this line runs even when it fails.
    folders::setLibraryFolder(QString());
}

TEST_F(ConnectionsFile, firstUseMakesTheDefaultsAndSavesThemEnciphered)
{
    TDBConnections &list = DBConnections();
    // The folder is still empty, so firstUse returns true: defaults were made, not read.
    ASSERT_TRUE(list.firstUse());
    EXPECT_TRUE(list.hasBeenLoaded);
    const QString common = folders::commonDataFolder();
    EXPECT_EQ(list.Connections[PedigreeDB].connectionStr,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + common
                  + QStringLiteral("PedigreeDatabase.mdb;Persist Security Info=False"));
    EXPECT_EQ(list.Connections[userDB].connectionStr,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + common
                  + QStringLiteral("userPedigreeData.mdb;Persist Security Info=False"));
    // Only the pedigree and user databases get a default file; this entry stays empty until
    // someone fills it.
    EXPECT_TRUE(list.Connections[RezuzDB].connectionStr.isEmpty());

    ASSERT_TRUE(list.Save());
    const QByteArray stored = readAll(fFile);
    // Neither a label nor part of a connection string may appear in the stored bytes.
    EXPECT_FALSE(stored.contains("PedigreeDB"));
    EXPECT_FALSE(stored.contains("Provider"));
    EXPECT_EQ(int(QFile::permissions(fFile) & kWriteBits), 0);
    EXPECT_TRUE(list.fileIsReadOnly());
    // The save must leave a single file behind, with no temporary beside it.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("Stirpex.cst")});

    const TDBConnections next = reread();
    // Runs over all entries, so the empty ones are also checked to come back empty.
    for (int i = 0; i < enumCount<TDBs>; ++i)
        EXPECT_EQ(next.Connections[i].connectionStr, list.Connections[i].connectionStr) << i;

    // An existing file is read, not replaced by defaults.
    TDBConnections again;
    again.cstFile = fFile;
    EXPECT_FALSE(again.firstUse());
}

TEST_F(ConnectionsFile, plainFileIsReadAsItIsAndEncipheredOnSave)
{
    // Windows-1252 text; labels after the first in other case; entries in any order.
    writeFile(
        fFile,
        toWindows1252(QStringLiteral("PedigreeDB\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data "
                                     "Source=/d/Pédigrée.mdb\r\nsmsdata\r\nDriver=MySQL;Pwd=x\r\n"
                                     "USERDB\r\nData Source=/d/u.mdb\r\n")));
    // The first label is spelled exactly as expected, which marks the file as plain text. The
    // later ones, smsdata and USERDB, are matched without regard to case.
    TDBConnections &list = DBConnections();
    ASSERT_FALSE(list.firstUse());
    EXPECT_EQ(list.Connections[PedigreeDB].connectionStr,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/Pédigrée.mdb"));
    EXPECT_EQ(list.Connections[RezuzDB].connectionStr, QStringLiteral("Driver=MySQL;Pwd=x"));
    EXPECT_EQ(list.Connections[userDB].connectionStr, QStringLiteral("Data Source=/d/u.mdb"));
    EXPECT_TRUE(list.Connections[VAZERADB].connectionStr.isEmpty());
    // Reading alone leaves the permissions as they were; it is Save that makes the file read-only.
    EXPECT_FALSE(list.fileIsReadOnly());

    // Only entries with a string are written.
    list.Connections[RezuzDB].connectionStr.clear();
    ASSERT_TRUE(list.Save());
    // Deciphers the raw bytes instead of using reread, so that the exact stored text can be
    // compared: labels in their standard spelling, CRLF line ends, Windows-1252 letters and no
    // entry for the string cleared above.
    const std::optional<QByteArray> clear =
        cipher::decipher(readAll(fFile), TDBConnections::cipherPhrase());
    ASSERT_TRUE(clear.has_value());
    EXPECT_EQ(fromWindows1252(*clear),
              QStringLiteral("PedigreeDB\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data "
                             "Source=/d/Pédigrée.mdb\r\nUserDB\r\nData Source=/d/u.mdb\r\n"));
    EXPECT_EQ(reread().Connections[PedigreeDB].connectionStr,
              list.Connections[PedigreeDB].connectionStr);
}

TEST_F(ConnectionsFile, noPlainTextReachesTheDiskWhileSaving)
{
    writeFile(fFile, QByteArrayLiteral("PedigreeDB\nData Source=/d/p.mdb\n"));
    TDBConnections &list = DBConnections();
    // Reads the plain file first, so the save has an old file to replace.
    list.firstUse();
    list.Connections[VAZERADB].connectionStr = QStringLiteral("Driver=MySQL;Password=Sekr3t");
    int seen = 0;
    // The hook runs inside Save, when the temporary is complete but has not yet replaced the old
    // file. That is the one moment when both can be inspected.
    const TFreshInstance<TDBConnections::TBeforeRename> beforeRename([&](const QString &temporary) {
        ++seen;
        // The temporary lies beside the target and its name begins with the target's, so
        // filesInFolder lists it and the loop below reads it.
        EXPECT_TRUE(temporary.startsWith(fFile));
        for (const QString &name : filesInFolder()) {
            if (fDir.filePath(name) == fFile)
                continue; // the old file, plain until it is replaced
            const QByteArray bytes = readAll(fDir.filePath(name));
            EXPECT_FALSE(bytes.contains("Sekr3t")) << name.toStdString();
            EXPECT_FALSE(bytes.contains("VAZERADB")) << name.toStdString();
        }
    });
    ASSERT_TRUE(list.Save());
    // Without this count the test would pass even if the hook were never called and nothing had
    // been inspected.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("Stirpex.cst")});
    EXPECT_FALSE(readAll(fFile).contains("Sekr3t"));
}

TEST_F(ConnectionsFile, readOnlyFileStaysReadOnlyAndIsStillSaved)
{
    writeFile(fFile, QByteArrayLiteral("PedigreeDB\nData Source=/d/p.mdb\n"));
    // Takes away the write permission before the list reads the file, as if an earlier save had
    // left it so.
    QFile::setPermissions(fFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TDBConnections &list = DBConnections();
    list.firstUse();
    EXPECT_TRUE(list.fileIsReadOnly());
    list.Connections[ExternalDB].connectionStr = QStringLiteral("Data Source=/d/x.mdb");
    // Saving must work although the file itself cannot be opened for writing, and the result must
    // be read-only again.
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(int(QFile::permissions(fFile) & kWriteBits), 0);
    EXPECT_EQ(reread().Connections[ExternalDB].connectionStr,
              QStringLiteral("Data Source=/d/x.mdb"));
}

struct BadFileCase
{
    const char *name;
    QByteArray bytes;
};

TEST_F(ConnectionsFile, unreadableFilesRaiseTheFileError)
{
    // Correctly enciphered contents under a different phrase: the format is right, but the text
    // cannot be recovered with the program's own phrase.
    const std::optional<QByteArray> otherKey =
        cipher::encipher(QByteArrayLiteral("PedigreeDB\r\nData Source=/d/p.mdb\r\n"),
                         QStringLiteral("another phrase"));
    ASSERT_TRUE(otherKey.has_value());
    // An empty file is an error, unlike a missing one, which gives defaults. Plain text is
    // accepted only when its first line is exactly PedigreeDB, so pedigreedb fails. In
    // labelOnLastLine the label UserDB has no line after it to hold its string.
    const BadFileCase cases[] = {
        {"empty", QByteArray()},
        {"firstLineInOtherCase", QByteArrayLiteral("pedigreedb\r\nData Source=/d/p.mdb\r\n")},
        {"otherKey", *otherKey},
        {"notBase64", QByteArrayLiteral("\x01\x02garbage")},
        {"labelOnLastLine", QByteArrayLiteral("PedigreeDB\r\nData Source=/d/p.mdb\r\nUserDB\r\n")},
        // Bytes not written with our phrase whose last block happens to pass
        // the padding check under it: seven bytes of noise, no label.
        {"noiseWithValidPadding", QByteArrayLiteral("k8GZGwmPDKVUuyVbzV68Iw==")},
    };
    for (const BadFileCase &c : cases) {
        writeFile(fFile, c.bytes);
        // A fresh list for each row, so hasBeenLoaded cannot be left over from an earlier one.
        TDBConnections list;
        list.cstFile = fFile;
        EXPECT_THROW(list.firstUse(), TConnectionsFileError) << c.name;
        // After a failure the list must not pass for loaded, or a caller could go on with an
        // incomplete set of connections.
        EXPECT_FALSE(list.hasBeenLoaded) << c.name;
    }
}

TEST(ConnectionsList, connectionIdMatchesLabelsExactly)
{
    const TDBConnections list;
    EXPECT_EQ(list.connectionID(QStringLiteral("SMSData")), RezuzDB);
    EXPECT_EQ(list.connectionID(QStringLiteral("UserDB")), userDB);
    // Unlike the labels in a file, this lookup respects case. An unknown label gives ExternalDB,
    // the same value whether the spelling is off or the name does not exist, so callers cannot
    // tell a miss from that entry by the result alone.
    EXPECT_EQ(list.connectionID(QStringLiteral("userdb")), ExternalDB);
    EXPECT_EQ(list.connectionID(QStringLiteral("Nothing")), ExternalDB);
    EXPECT_EQ(list.Connections[Orvane3DB].description, QStringLiteral("Orvane3 database"));
    EXPECT_EQ(TDBConnections::kDefaultCipherPhrase.size(), 92);
}

} // namespace
