/*
 * Checks the laptop set-up step by step, from reading the command line to appending reference
 * rows, on real files and embedded databases in temporary folders. Cases put files, settings and
 * scripted answers in place, build a set-up from the shared places and command line, call one or
 * more of its steps and compare folders, rows and recorded messages. The user cases add a network
 * database with one user and an empty laptop database, and run the steps in the order ids,
 * connections file, user. Answers must be scripted before the step that asks for them.
 */
#include "TLaptopFixture.h"
#include "database/uDBConnections.h"
#include "foundation/uPasswordHash.h"

#include <QSqlQuery>

namespace {

// One command line and the result expected from it.
struct CommandLineCase
{
    const char *name;
    QStringList arguments;
    QString location; // empty: the program's folder
    bool quiet;
};

const QString kProgramFolder = QStringLiteral("/opt/lineacor/");

TEST(LaptopCommandLine, readsTheNetworkFolderAndTheQuietSwitchInOrder)
{
    // The path has 301 characters, a slash and 300 letters. The prefix "qz" does not count towards
    // the limit, so the expected 256 characters are the slash and 255 letters.
    const QString longPath = QStringLiteral("/") + QString(300, QLatin1Char('x'));
    // Order matters: reading ends at "-s", so a folder given after it is lost and the program's
    // folder is used. The prefix is matched in either case, while the switch must be lower case.
    // When two folders are given the later one wins: "qzA" followed by "qZB" yields "B", and the
    // lone "q" between them is passed over.
    const CommandLineCase cases[] = {
        {"none", {}, QString(), false},
        {"quietFirstHidesTheFolder", {"-s", "qz/srv/net/"}, QString(), true},
        {"folderThenQuiet", {"qz/srv/net/", "-s"}, "/srv/net/", true},
        {"upperCasePrefixWithShare", {"QZ//server/share/"}, "//server/share/", false},
        {"upperCaseSwitchIgnored", {"-S"}, QString(), false},
        {"otherArgumentsIgnored", {"-x", "qzA", "q", "qZB"}, "B", false},
        {"folderCutAt256", {QStringLiteral("qz") + longPath}, longPath.left(256), false},
    };
    for (const CommandLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TLaptopCommandLine line = readLaptopCommandLine(c.arguments, kProgramFolder);
        EXPECT_EQ(line.networkLocation, c.location.isEmpty() ? kProgramFolder : c.location);
        EXPECT_EQ(line.runQuietly, c.quiet);
    }
}

class LaptopSetup : public LaptopFixture
{
protected:
    // Builds a new run from the fixture's members, so a case changes places or commandLine before
    // it calls this.
    TLaptopSetup setup() { return TLaptopSetup(places, commandLine, view); }
};

TEST_F(LaptopSetup, isOnlineOnlyWithTheLauncherInAnotherFolder)
{
    // The launcher lies in both folders, so a false answer for the laptop folder comes from the
    // folders being the same and not from a missing launcher.
    writeFile(
        places.programFolder + QStringLiteral("famyra"), "launcher", QDateTime::currentDateTime());
    writeFile(
        places.laptopFolder + QStringLiteral("famyra"), "launcher", QDateTime::currentDateTime());
    // The same folder without its trailing slash must still be recognised as the laptop folder; a
    // plain comparison of the two texts would call it another one.
    const QString withoutSlash = places.laptopFolder.chopped(1);
    EXPECT_TRUE(laptopIsOnline(places.programFolder, places.laptopFolder));
    EXPECT_TRUE(laptopIsOnline(places.programFolder.chopped(1), places.laptopFolder));
    EXPECT_FALSE(laptopIsOnline(places.laptopFolder, places.laptopFolder));
    EXPECT_FALSE(laptopIsOnline(withoutSlash, places.laptopFolder));
    EXPECT_FALSE(laptopIsOnline(places.commonDataFolder, places.laptopFolder)); // no launcher
}

TEST_F(LaptopSetup, startedFromTheLaptopFolderSaysItIsNotConnectedAndEnds)
{
    writeSettings(QStringLiteral("clin1"), QStringLiteral("rz1"));
    writeFile(
        places.laptopFolder + QStringLiteral("famyra"), "launcher", QDateTime::currentDateTime());
    // The network location is the laptop folder itself. The launcher is found there, yet the
    // laptop counts as offline, so the whole run ends after one message.
    commandLine.networkLocation = places.laptopFolder;
    ui().answerMessage(mrOk);
    EXPECT_EQ(setup().run(), eLaptopSetupEnd::lsEndProgram);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("You are not connected to your local network"));
    EXPECT_EQ(ui().messages[0].footer, QStringLiteral("Closing down."));
}

TEST_F(LaptopSetup, bringsNewAndChangedFilesAndKeepsTheRest)
{
    // Both times lie in the past, so a copy that wrongly kept the time of copying would differ
    // from its source in the time checks at the end.
    const QDateTime older = QDateTime::currentDateTime().addDays(-10);
    const QDateTime newer = QDateTime::currentDateTime().addDays(-1);
    const QString net = places.sourceFolder;
    const QString lap = places.laptopFolder;
    // Present on the network only.
    writeFile(net + QStringLiteral("Pedigree database.upd"), "new", newer);
    writeFile(net + QStringLiteral("famyra"), "launcher", newer);
    writeFile(net + QStringLiteral("Stirpex.help/index.html"), "help", newer);
    writeFile(net + QStringLiteral("Manual.pdf"), "manual", newer);
    writeFile(net + QStringLiteral("sub/Other.pdf"), "not from subfolders", newer);
    writeFile(net + QStringLiteral("Calculations/IBIS/RiskFileCalc.exe"), "ibis", newer);
    writeFile(net + QStringLiteral("RunLaptopQZ.exe"), "windows starter", newer);
    // Changed on the network.
    writeFile(net + QStringLiteral("extDiseaseList.xml"), "network list", newer);
    writeFile(lap + QStringLiteral("extDiseaseList.xml"), "laptop list", older);
    // Unchanged: same time, so the laptop's text stays even though it differs.
    writeFile(net + QStringLiteral("Diseases.dsl"), "network dsl", older);
    writeFile(lap + QStringLiteral("Diseases.dsl"), "laptop dsl", older);
    // Missing on the network.
    writeFile(lap + QStringLiteral("Old.pdf"), "laptop only", older);
    // Never replaced, however new the network's copy.
    writeFile(net + TLaptopFiles::pedigreeDB, "network database", newer);
    writeFile(lap + TLaptopFiles::pedigreeDB, "laptop database", older);
    // The laptop has no file of this name here, so unlike the database above, the network's copy
    // does arrive.
    writeFile(net + TLaptopFiles::connectionsFile, "network cst", newer);

    setup().copyProgramFiles();

    // Text expected in the laptop folder after the copy. The helper gives "<missing>" for a file
    // it cannot open, so the same table also proves what stayed behind: the manual in a subfolder
    // and the Windows starter.
    const struct
    {
        const char *file;
        const char *text;
    } expected[] = {
        {"Pedigree database.upd", "new"},
        {"famyra", "launcher"},
        {"Stirpex.help/index.html", "help"},
        {"Manual.pdf", "manual"},
        {"sub/Other.pdf", "<missing>"},
        {"Calculations/IBIS/RiskFileCalc.exe", "ibis"},
        {"RunLaptopQZ.exe", "<missing>"},
        {"extDiseaseList.xml", "network list"},
        {"Diseases.dsl", "laptop dsl"},
        {"Old.pdf", "laptop only"},
        {"laptopPedigreeDB.mdb", "laptop database"},
        {"Laptop.cst", "network cst"},
    };
    for (const auto &row : expected) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(contents(lap + QString::fromLatin1(row.file)), QByteArray(row.text));
    }
    // Copies take the network's time, so the next run sees them as unchanged.
    EXPECT_EQ(QFileInfo(lap + QStringLiteral("extDiseaseList.xml")).lastModified(),
              QFileInfo(net + QStringLiteral("extDiseaseList.xml")).lastModified());
    EXPECT_EQ(QFileInfo(lap + QStringLiteral("famyra")).lastModified(),
              QFileInfo(net + QStringLiteral("famyra")).lastModified());
    // No half-finished copy under a temporary name may remain in the laptop folder.
    EXPECT_TRUE(QDir(lap).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(LaptopSetup, aFailedReplacementKeepsTheOldCopyAndIsReported)
{
    const QDateTime newer = QDateTime::currentDateTime().addDays(-1);
    // The network offers a plain file under the name that is a non-empty folder on the laptop. The
    // manual written below shows that one failed file does not keep the others from being copied.
    writeFile(places.sourceFolder + QStringLiteral("libQZAddOns.so"), "network", newer);
    // Something the copy cannot be renamed over: a folder in the file's place.
    writeFile(
        places.laptopFolder + QStringLiteral("libQZAddOns.so/kept"), "laptop", newer.addDays(-3));
    writeFile(places.sourceFolder + QStringLiteral("Manual.pdf"), "manual", newer);
    ui().answerMessage(mrOk);

    setup().copyProgramFiles();

    EXPECT_EQ(contents(places.laptopFolder + QStringLiteral("libQZAddOns.so/kept")), "laptop");
    EXPECT_EQ(contents(places.laptopFolder + QStringLiteral("Manual.pdf")), "manual");
    // The failure gives a single message, and its text must name the file concerned.
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.contains(QStringLiteral("libQZAddOns.so")));
    EXPECT_TRUE(
        QDir(places.laptopFolder).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

TEST_F(LaptopSetup, makesWhatTheNetworkDoesNotShip)
{
    // The source folder is empty in this case, so whatever the laptop folder holds afterwards was
    // made by the set-up itself.
    setup().copyProgramFiles();

    // A count of 0 shows more than an empty file would: the query succeeds only if the Users table
    // exists.
    EXPECT_EQ(rowsOf(laptopDatabase(), QStringLiteral("SELECT COUNT(*) FROM Users")),
              QStringList{QStringLiteral("0")});
    EXPECT_TRUE(QFileInfo::exists(places.laptopFolder + TLaptopFiles::userDB));
    // The laptop's connections file is enciphered and names the two laptop databases.
    const QString cst = places.laptopFolder + TLaptopFiles::connectionsFile;
    // A plain connections file begins with this label, so its absence shows that the text was
    // enciphered. Loading the file through the library's reader then shows that it can be
    // deciphered again.
    EXPECT_FALSE(contents(cst).startsWith("PedigreeDB"));
    TDBConnections connections;
    connections.cstFile = cst;
    ASSERT_NO_THROW(connections.LoadFromFile(false));
    EXPECT_EQ(connections.Connections[PedigreeDB].connectionStr,
              laptopConnectionString(places.laptopFolder, TLaptopFiles::pedigreeDB));
    EXPECT_EQ(connections.Connections[userDB].connectionStr,
              laptopConnectionString(places.laptopFolder, TLaptopFiles::userDB));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(LaptopSetup, runsTheUpdaterFromTheSourceFolderAndDropsTheCommandFile)
{
    const QString updater = places.laptopFolder + QStringLiteral("schemafix");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LINEACOR_LAPTOP_TEST_DATA "/schemafix"), updater));
    // Adds the owner's execute right to the copied updater, as the set-up could not start it
    // without that right.
    QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner);
    writeFile(places.laptopFolder + QStringLiteral("PEDIGREEDATA.cmd"),
              "cmd",
              QDateTime::currentDateTime());

    setup().runDatabaseUpdater();

    // The updater lies in the laptop folder, but its record of the arguments is looked for in the
    // source folder. One check therefore covers both the switches passed and the folder it ran in.
    EXPECT_EQ(contents(places.sourceFolder + QStringLiteral("updater-arguments.txt")), "-f -s\n");
    EXPECT_FALSE(QFileInfo::exists(places.laptopFolder + QStringLiteral("PEDIGREEDATA.cmd")));
}

TEST_F(LaptopSetup, aMissingUpdaterStillDropsTheCommandFile)
{
    writeFile(places.laptopFolder + QStringLiteral("PEDIGREEDATA.cmd"),
              "cmd",
              QDateTime::currentDateTime());
    // No updater was put into the laptop folder. The step must pass over that without a message
    // and still remove the command file.
    setup().runDatabaseUpdater();
    EXPECT_FALSE(QFileInfo::exists(places.laptopFolder + QStringLiteral("PEDIGREEDATA.cmd")));
    EXPECT_TRUE(ui().messages.empty());
}

// A clinic without Rezuz answers the question once: nothing, the placeholder or "none" is kept
// as "none", and the next set-up asks nothing. A real id is kept as typed.
TEST_F(LaptopSetup, theRezuzIDIsAskedOnceAndNoIDIsKeptAsNone)
{
    // Spaces around the answer are dropped before it is judged: "  ?  " becomes the placeholder
    // and is stored as "none", while " rz7 " is stored as "rz7".
    const struct
    {
        const char *typed;
        const char *stored;
    } cases[] = {{"", "none"}, {"  ?  ", "none"}, {"none", "none"}, {" rz7 ", "rz7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the answers and recorded questions of the previous case, as the counts below
        // start from zero.
        ui().reset();
        // The Lineacor id is present and the Rezuz id empty, so the Rezuz question is the only one
        // asked.
        writeSettings(QStringLiteral("clin1"), QString());
        ui().answerInput(QString::fromUtf8(c.typed));
        setup().checkUserIDs();
        ASSERT_EQ(ui().inputs.size(), 1u);
        EXPECT_EQ(ui().inputs[0].instruction,
                  QStringLiteral("Please enter the Rezuz ID for the user of this laptop.\n\n"
                                 "This Rezuz user ID will be used to obtain the clinic "
                                 "information from Rezuz. Leave it empty if the clinic has no "
                                 "Rezuz ID."));
        EXPECT_EQ(storedSetting("Rezuz"), QString::fromUtf8(c.stored));

        // The second run has no answer scripted. The number of recorded questions must stay at 1
        // over both runs, and the id must come from the settings file.
        TLaptopSetup again = setup();
        again.checkUserIDs();
        EXPECT_EQ(ui().inputs.size(), 1u) << "asked again";
        EXPECT_EQ(again.RezuzUserID, QString::fromUtf8(c.stored));
    }
}

TEST_F(LaptopSetup, theDesktopEntryIsMadeOnceAndNeverRewritten)
{
    const QString entry = places.desktopFolder + QStringLiteral("Laptop Lineacor.desktop");
    setup().createShortcut();
    const QByteArray made = contents(entry);
    EXPECT_TRUE(made.startsWith("[Desktop Entry]\n"));
    // The launcher's path stands in quotes in the entry, which a path with spaces needs to be read
    // as one program name.
    EXPECT_TRUE(made.contains("Exec=\"" + (places.laptopFolder + QStringLiteral("famyra")).toUtf8()
                              + "\"\n"));
    EXPECT_TRUE(QFileInfo(entry).permissions() & QFileDevice::ExeOwner);

    // Replaces the entry with other text, so that a second call that wrote it again would be
    // noticed.
    writeFile(entry, "the user's own entry", QDateTime::currentDateTime());
    setup().createShortcut();
    EXPECT_EQ(contents(entry), "the user's own entry");
}

// One connections file and the outcome expected from it. The pedigree text has two uses: it is the
// connection the set-up must find and, in the enciphered case, also the text written into the
// file. The message count tells both how many answers are scripted and how many messages must
// appear.
struct ConnectionsCase
{
    const char *name;
    const char *folder; // where "Stirpex.cst" lies; nullptr: nowhere
    QByteArray text;    // empty: enciphered by the main library's writer
    eLaptopSetupEnd end;
    QString pedigree;
    int messages;
};

TEST_F(LaptopSetup, readsTheConnectionsFileThroughTheLibrarysReader)
{
    // With a label given twice the first one counts, even if the second differs in case: "net1" is
    // kept and "net2" ignored. A file that cannot be used ends the program, whereas no file at all
    // gives the separate result lsStopped. Each of these failures shows one message.
    const ConnectionsCase cases[] = {
        {"plainInTheSourceFolder",
         "network",
         "PedigreeDB\r\nnet1\r\nUserDB\r\nuser1\r\n",
         eLaptopSetupEnd::lsCompleted,
         "net1",
         0},
        {"plainWithLowerCaseLabelLater",
         "network",
         "PedigreeDB\r\nnet1\r\npedigreedb\r\nnet2\r\n",
         eLaptopSetupEnd::lsCompleted,
         "net1",
         0},
        {"enciphered", "common", QByteArray(), eLaptopSetupEnd::lsCompleted, "net3", 0},
        // Only a first line of exactly "PedigreeDB" marks a plain file; anything else must
        // decipher.
        {"lowerCaseFirstLineIsNotPlain",
         "network",
         "pedigreedb\r\nnet1\r\n",
         eLaptopSetupEnd::lsEndProgram,
         QString(),
         1},
        {"noPedigreeLine",
         "network",
         "PedigreeDB\r\n",
         eLaptopSetupEnd::lsEndProgram,
         QString(),
         1},
        {"nowhere", nullptr, QByteArray(), eLaptopSetupEnd::lsStopped, QString(), 1},
    };
    for (const ConnectionsCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // Both folders are searched, so a file left by the previous case could be found in place
        // of this one's, and the last case needs both to be without one.
        for (const char *place : {"network", "common"})
            QFile::remove(folder(place) + QStringLiteral("Stirpex.cst"));
        if (c.folder) {
            const QString file = folder(c.folder) + QStringLiteral("Stirpex.cst");
            if (c.text.isEmpty()) {
                TDBConnections writer;
                writer.cstFile = file;
                writer.Connections[PedigreeDB].connectionStr = c.pedigree;
                ASSERT_TRUE(writer.Save());
            } else {
                writeFile(file, c.text, QDateTime::currentDateTime());
            }
        }
        for (int i = 0; i < c.messages; ++i)
            ui().answerMessage(mrOk);
        TLaptopSetup run = setup();
        EXPECT_EQ(run.findConnectionsFile(), c.end);
        EXPECT_EQ(run.pedigreeConnection, c.pedigree);
        EXPECT_EQ(int(ui().messages.size()), c.messages);
        // The set-up must also remember where the file lay: the enciphered case finds it in the
        // common folder, the plain ones in the network folder.
        if (c.folder && c.end == eLaptopSetupEnd::lsCompleted) {
            EXPECT_EQ(run.DBFilesDir, folder(c.folder));
        }
    }
}

TEST_F(LaptopSetup, theSourceFoldersConnectionsFileComesFirst)
{
    // The program folder now equals the common data folder, so the case ranks the source folder
    // before both of them.
    places.programFolder = folder("common");
    writeFile(folder("common") + QStringLiteral("Stirpex.cst"),
              "PedigreeDB\r\nprogram\r\n",
              QDateTime::currentDateTime());
    writeFile(folder("network") + QStringLiteral("Stirpex.cst"),
              "PedigreeDB\r\nsource\r\n",
              QDateTime::currentDateTime());
    TLaptopSetup run = setup();
    ASSERT_EQ(run.findConnectionsFile(), eLaptopSetupEnd::lsCompleted);
    EXPECT_EQ(run.pedigreeConnection, QStringLiteral("source"));
}

// The laptop user: a typed id must be proved by its password before its row and hash travel.
class LaptopUser : public LaptopSetup
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the folders and fills in the places that
        // the lines below use.
        LaptopSetup::SetUp();
        fNetwork = makeNetworkDatabase(places.sourceFolder);
        onFile(fNetwork,
               QStringLiteral("INSERT INTO Users (UserID, Name, Password, Permissions) "
                              "VALUES (?, ?, ?, ?)"),
               {QStringLiteral("clin1"), QStringLiteral("Dr One"), fHash, 64});
        QString error;
        // The laptop database starts without users, so a row found there later was put there by
        // the case or by the set-up.
        ASSERT_TRUE(createEmbeddedDatabase(laptopDatabase(), eSchemaDatabase::sdPedigree, &error))
            << error.toStdString();
    }

    /** The ids, the connections file and the user's row, as the set-up takes them. */
    void runUserSteps(TLaptopSetup &run)
    {
        run.checkUserIDs();
        // A failed assertion here leaves only this helper and not the calling case, which goes on
        // to its own checks.
        ASSERT_EQ(run.findConnectionsFile(), eLaptopSetupEnd::lsCompleted);
        EXPECT_EQ(run.copyLaptopUser(), eLaptopSetupEnd::lsCompleted);
    }

    // The cells come in the same order as laptopRow joins them, so the two can be compared as
    // texts.
    QStringList laptopUsers() const
    {
        return rowsOf(laptopDatabase(),
                      QStringLiteral("SELECT UserID, Password, CheckInOutDBConnectionString, "
                                     "CheckInOutUserConnectionString FROM Users"));
    }

    // The two connection strings of the network's user row, which lead to the laptop's databases
    // once the user has been copied.
    QStringList networkPointers() const
    {
        return rowsOf(fNetwork,
                      QStringLiteral("SELECT CheckInOutDBConnectionString, "
                                     "CheckInOutUserConnectionString FROM Users"));
    }

    // Builds the text of a copied user row as laptopUsers reads it: id, hash, then the connections
    // to the laptop's pedigree and user databases, joined by "|".
    QString laptopRow(const QString &id, const QString &password) const
    {
        return QStringList{id,
                           password,
                           laptopConnectionString(places.laptopFolder, TLaptopFiles::pedigreeDB),
                           laptopConnectionString(places.laptopFolder, TLaptopFiles::userDB)}
            .join(QLatin1Char('|'));
    }

    QString fNetwork;
    // Kept as a field because the cases compare the copied Password cell with this exact text: the
    // hash must travel unchanged.
    const QString fHash = passwords::hashPassword(QStringLiteral("secret"), 1000);
};

TEST_F(LaptopUser, theRightPasswordCopiesTheRowAndStoresTheID)
{
    // Typed ids and passwords wait in separate queues. The set-up asks for the Lineacor id, then
    // its password, then the Rezuz id, so the two inputs must be scripted in that order.
    ui().answerInput(QStringLiteral("clin1"));
    view.passwords.push_back(QStringLiteral("secret"));
    ui().answerInput(QStringLiteral("rz1"));
    TLaptopSetup run = setup();
    runUserSteps(run);

    EXPECT_EQ(view.askedPasswordOf, QStringList{QStringLiteral("clin1")});
    EXPECT_EQ(laptopUsers(), QStringList{laptopRow(QStringLiteral("clin1"), fHash)});
    // With empty id and password the joined row starts with two empty cells, as in "||db|user".
    // Taking it from cell 2 onwards leaves "db|user", the two cells networkPointers reads.
    EXPECT_EQ(networkPointers(),
              QStringList{laptopRow(QString(), QString()).section(QLatin1Char('|'), 2)});
    EXPECT_EQ(storedSetting("Lineacor"), QStringLiteral("clin1"));
    EXPECT_EQ(storedSetting("Rezuz"), QStringLiteral("rz1"));
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Lineacor User ID"));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("?"));
}

TEST_F(LaptopUser, aWrongOrCancelledPasswordChangesNoUserRow)
{
    // A wrong password lets the questions go on to the Rezuz id and writes the settings, but with
    // an empty Lineacor id. A cancelled one stops before that question and writes no settings.
    const struct
    {
        const char *name;
        std::optional<QString> password;
        bool settingsWritten;
    } cases[] = {
        {"wrong", QStringLiteral("guess"), true},
        {"cancelled", std::nullopt, false},
    };
    // The pointers as they stand before any attempt; neither case may change them.
    const QStringList pointers = networkPointers();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // Settings written by the previous case would otherwise still be there and hide that a
        // cancelled run writes none.
        QFile::remove(places.laptopFolder + TLaptopFiles::settingsFile);
        ui().answerInput(QStringLiteral("clin1"));
        // A missing password becomes a null text, which the view treats as a cancelled question.
        view.passwords << c.password.value_or(QString());
        if (c.password) {
            ui().answerInput(QStringLiteral("rz1"));
            ui().answerMessage(mrOk); // the id and password do not match
        }
        TLaptopSetup run = setup();
        // The helper expects the user step to report completion in both cases: having no proved
        // user does not end the set-up.
        runUserSteps(run);

        EXPECT_TRUE(laptopUsers().isEmpty());
        EXPECT_EQ(networkPointers(), pointers);
        EXPECT_EQ(storedSetting("Lineacor"),
                  c.settingsWritten ? QString() : QStringLiteral("<none>"));
        EXPECT_TRUE(run.QZUserID.isEmpty());
    }
}

TEST_F(LaptopUser, aQuietRunTrustsTheStoredIDAndRefreshesAnExistingRow)
{
    // The laptop knows the user under another case, with an old password.
    onFile(laptopDatabase(),
           QStringLiteral("INSERT INTO Users (UserID, Password) VALUES (?, ?)"),
           {QStringLiteral("CLIN1"), QStringLiteral("old")});
    writeSettings(QStringLiteral("clin1"), QStringLiteral("rz1"));
    // No input or password is scripted: a quiet run has to manage with the stored ids.
    commandLine.runQuietly = true;
    TLaptopSetup run = setup();
    runUserSteps(run);

    EXPECT_TRUE(view.askedPasswordOf.isEmpty());
    EXPECT_TRUE(ui().inputs.empty());
    // The single row shows that "clin1" matched "CLIN1" regardless of case. The laptop keeps its
    // own spelling of the id and takes the network's hash in place of "old".
    EXPECT_EQ(rowsOf(laptopDatabase(), QStringLiteral("SELECT UserID, Password FROM Users")),
              QStringList{QStringLiteral("CLIN1|") + fHash});
}

TEST_F(LaptopUser, referenceRowsTheLaptopLacksAreAppendedOneFailureCounted)
{
    // This id has no row in the network's Users table. That does not matter here, as the case
    // leaves out copyLaptopUser; storing both ids just avoids the questions.
    writeSettings(QStringLiteral("nobody"), QStringLiteral("rz1"));
    const QString insert = QStringLiteral(
        "INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES (?, ?)");
    onFile(fNetwork, insert, {9001, QStringLiteral("Welsh")});
    onFile(fNetwork, insert, {9002, QStringLiteral("irish")});
    onFile(fNetwork, insert, {9003, QStringLiteral("Manx")});
    addLaptopEthnicities();
    // A test kind is known by its number: one the laptop lists under another name is not
    // listed twice, one it lacks is appended.
    onFile(fNetwork,
           QStringLiteral("UPDATE TestKinds SET TestDescription = ? WHERE TestKindID = 1"),
           {QStringLiteral("Mutation")});
    onFile(fNetwork,
           QStringLiteral("INSERT INTO TestKinds (TestKindID, TestDescription) VALUES (?, ?)"),
           {5, QStringLiteral("Panel")});
    // One answer is enough: only the refused "Manx" row gives a message, and the skipped "irish"
    // row and test kind 1 pass silently.
    ui().answerMessage(mrOk);

    TLaptopSetup run = setup();
    run.checkUserIDs();
    ASSERT_EQ(run.findConnectionsFile(), eLaptopSetupEnd::lsCompleted);
    EXPECT_EQ(run.updateDataTables(), eLaptopSetupEnd::lsCompleted);

    expectWelshAppendedAndOneRowRefused();
    // Kind 1 keeps the laptop's name although the network now calls it "Mutation", and kind 5, a
    // number new to the laptop, is added.
    EXPECT_EQ(
        rowsOf(laptopDatabase(),
               QStringLiteral("SELECT TestKindID, TestDescription FROM TestKinds ORDER BY 1")),
        (QStringList{QStringLiteral("1|Positive or negative"),
                     QStringLiteral("2|Numeric value"),
                     QStringLiteral("3|Described outcome"),
                     QStringLiteral("4|Other positive or negative"),
                     QStringLiteral("5|Panel")}));
}

} // namespace
