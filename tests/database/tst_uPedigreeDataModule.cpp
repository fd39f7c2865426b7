/*
 * Exercises the data module that opens named databases, repairs older ones and answers lookups
 * from them. A test writes a connections file into a temporary folder, openNamedConnection finds
 * the entry there and opens the file, and the test then inspects the module, the database or the
 * messages shown. The databases are SQLite files with .mdb names behind Access connection strings;
 * servers are imitated by a statement hook. Dialogs are answered by a scripted presenter, whose
 * answers must be queued before the call that asks. Connections, key source and presenter are
 * shared through global accessors, so the fixture installs fresh connections and removes its
 * replacements afterwards.
 */
#include "TSchemaCheck.h"
#include "TScriptedPresenter.h"
#include "TTestFiles.h"
#include "database/forms/uConnectionStringForm.h"
#include "database/uDBConnections.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uCipher.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "model/uManifestations.h"
#include "model/uModelLookups.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The semicolon also separates the parts of a connection string, so the strings that use this
// value must quote it. A reader that stops at the semicolon would leave half of it exposed.
const QString kSecret = QStringLiteral("Sekr3t;pw");

// Answers the connection-string form with a text, as a user typing it and pressing OK.
TScriptedPresenter::ModalAnswer typeConnectionString(const QString &text)
{
    // The text is captured by value because the answer runs later, when the dialog opens and this
    // function has long returned.
    return [text](QDialog &dialog) {
        // The field is found by its object name, so renaming it in the form breaks this lookup.
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("ConnectionStringEdit"));
        EXPECT_NE(edit, nullptr);
        // EXPECT_NE records a failure but goes on, so the pointer still has to be tested before
        // use.
        if (edit)
            edit->setText(text);
        return int(mrOk);
    };
}

// A folder with a small pedigree database and a plain connections file that
// names it; the data module under test reads that file.
class DataModule : public ::testing::Test
{
protected:
    // Creates the pedigree file but not the connections file. Each test writes its own entries
    // before it opens anything.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        // Must come before the path is set below: DBConnections() then answers with this fresh
        // instance and not the one shared by the whole process.
        fConnections.emplace();
        fCst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        DBConnections().cstFile = fCst;
        fPedigreeFile = makeDatabase(QStringLiteral("PedigreeDatabase.mdb"));
    }
    void TearDown() override
    {
        // The module goes first, while the key source and the connections it works with are still
        // in place.
        fModule.reset();
        fKeys.reset();
        fConnections.reset();
    }

    // Makes a small SQLite database with three tables and returns its path. Tables such as
    // Relationships and DatabaseInformation are absent, so opening it also shows that the module
    // copes without them.
    QString makeDatabase(const QString &name)
    {
        const QString file = fDir.filePath(name);
        {
            // The database handle and its query live in this inner block because Qt requires both
            // to be gone before removeDatabase is called for their name.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE Manifestations (ManifestationID INTEGER, Name "
                                  "TEXT, Colour INTEGER)"));
            q.exec(QStringLiteral(
                "CREATE TABLE TestKinds (TestKindID INTEGER, TestDescription TEXT)"));
            // Inserted as 2 before 1, so that a list in ID order cannot come about by insertion
            // order.
            q.exec(QStringLiteral("INSERT INTO TestKinds VALUES (2, 'Second'), (1, 'First')"));
            q.exec(QStringLiteral(
                "CREATE TABLE Ethnicities (EthnicitiesID INTEGER, EthnicityDescription "
                "TEXT, Provenance TEXT, ExternalCode TEXT)"));
            q.exec(
                QStringLiteral("INSERT INTO Ethnicities VALUES (5, 'Jewish (Ashkenazi)', '', ''), "
                               "(7, 'Welsh', 'UK', 'W1')"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        return file;
    }
    // The provider named here makes the module treat the file as an Access database, although
    // SQLite reads it.
    QString jet(const QString &file) const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
               + QStringLiteral(";Persist Security Info=False");
    }
    // The file alternates lines, a connection name and then its connection string, each ended by
    // CR LF.
    void writeConnections(const QStringList &lines)
    {
        writeFile(fCst, lines.join(QLatin1String("\r\n")).toUtf8() + "\r\n");
    }
    // Created on first use, so a test can write its connections file beforehand. After
    // fModule.reset() the next call builds a new module, which is how a test imitates a restart.
    TPedigreeDataModule &module()
    {
        if (!fModule)
            fModule = std::make_unique<TPedigreeDataModule>();
        return *fModule;
    }
    TScriptedPresenter &ui() { return scriptedPresenter(); }
    /** A new pedigree database file, changed by `change` on a connection of its own. */
    QString olderDatabase(const std::function<void(QSqlDatabase &)> &change)
    {
        // The name is the same on every call, so a test that needs two such databases removes the
        // first before it asks for the second.
        const QString file = fDir.filePath(QStringLiteral("Older.mdb"));
        // Starts from the full current schema; `change` then takes away what an older database
        // would lack.
        EXPECT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            change(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        return file;
    }
    /** Opens the file as the pedigree database twice, each time without an error, and checks. */
    void openTwice(const QString &file, const std::function<void(const QSqlDatabase &)> &check)
    {
        // The first opening may repair the file. The second must find nothing left to do, so a
        // repair that ran twice would show up in `check`.
        writeConnections({QStringLiteral("PedigreeDB"), jet(file)});
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            TPedigreeDataModule &dm = module();
            // A failed ASSERT leaves this helper and not the calling test, which continues with
            // its next statement.
            ASSERT_TRUE(
                dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
            EXPECT_TRUE(dm.PedigreeDBConnection.connection().errors().isEmpty());
            check(dm.PedigreeDBConnection.database());
            // Ends this module and its connection, so the next round opens the file anew.
            fModule.reset();
        }
    }

    // Optional, so that a test can swap in another fresh instance with emplace and TearDown can
    // choose when it goes.
    std::optional<TFreshInstance<TDBConnections>> fConnections;
    // Empty unless a test emplaces its own key generator; without one the default generator is in
    // force.
    std::optional<TFreshInstance<TRecordKeySource>> fKeys;
    // Missing connections are set up through the connection-string form.
    TFreshInstance<TConnectionStringPrompt> fPrompt{TConnectionStringPrompt{editConnectionString}};
    QTemporaryDir fDir;
    QString fCst;
    QString fPedigreeFile;
    // Declared last and so destroyed first, should TearDown not have released it already.
    std::unique_ptr<TPedigreeDataModule> fModule;
};

TEST_F(DataModule, opensThePedigreeDatabaseAndReadsItsKindAndTestKinds)
{
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    TPedigreeDataModule &dm = module();
    // A deliberately wrong start value: the later dbtMSAccess can then come from nothing but the
    // opening.
    dm.pedigreeDBType = dbtMySql;
    EXPECT_FALSE(dm.runTimeConnStringSet());
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    EXPECT_TRUE(dm.runTimeConnStringSet());
    EXPECT_EQ(dm.pedigreeDBType, dbtMSAccess);
    EXPECT_EQ(dm.MySQLFormat, QStringLiteral("YYYY-MM-DD"));
    // The rows were inserted as 2, 1 and are expected by ID, so First comes before Second.
    EXPECT_EQ(dm.TestKinds, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    // The Access functions are there.
    QSqlQuery q(dm.PedigreeDBConnection.database());
    // SQLite has no CLng of its own, so success shows that it was registered on this connection.
    // Access rounds a half to the even number: 2.5 gives 2, where rounding up would give 3.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CLng(2.5)")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    // Open already: true at once, nothing read again.
    EXPECT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    // Reading the kinds again and appending them would have made four.
    EXPECT_EQ(dm.TestKinds.size(), 2);
}

TEST_F(DataModule, openingThePedigreeDatabaseGivesTheDiseaseKeyItsTableOfDiseases)
{
    // The disease key is shared by the whole process, so it is reset before the test and again at
    // its end.
    resetManifestationState();
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    TPedigreeDataModule &dm = module();
    // Creating the module is not enough: the key has no table until the pedigree database is open.
    EXPECT_EQ(Manifestations().diseaseTable(), nullptr);
    {
        // The row is added through a separate connection after the module was created and before
        // it opens the file, so finding it proves that the diseases are read at opening.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("adder"));
        db.setDatabaseName(fPedigreeFile);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO Manifestations VALUES (7, 'Marfan', 128)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("adder"));
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    // The key holds a pointer to a member of the module. That is why the module has to withdraw it
    // when it goes, or the key would point at a destroyed table.
    EXPECT_EQ(Manifestations().diseaseTable(), &dm.PedigreeDiseaseTable);
    // Stored as Marfan and looked up as marfan: the search ignores case.
    EXPECT_EQ(Manifestations().defaultID(QStringLiteral("marfan")), 7);
    // The module going takes its table from the key.
    fModule.reset();
    EXPECT_EQ(Manifestations().diseaseTable(), nullptr);
    resetManifestationState();
}

// A database made before the partners' and disease names' indexes were defined gets them when it
// is opened; its columns stay as they were, and a second opening changes nothing.
TEST_F(DataModule, anOpeningAddsTheIndexesADatabaseLacks)
{
    // Asking with Spouse brings back both Spouse1 and Spouse2, so one call covers the two partner
    // indexes.
    const auto partnerIndexes = [](const QSqlDatabase &db) {
        return schemacheck::indexedColumns(
            db, QStringLiteral("Relationships"), true, QStringLiteral("Spouse"));
    };
    // Filled while the older file is prepared and compared after each opening, so it has to
    // outlive both lambdas.
    QMap<QString, QString> types;
    const QString file = olderDatabase([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX ix_Relationships_Spouse1")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX ix_Relationships_Spouse2")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX ix_Manifestations_Name")));
        // Makes sure the indexes are really gone; otherwise the test would pass without any
        // repair.
        EXPECT_TRUE(partnerIndexes(db).isEmpty());
        types = schemacheck::readTypes(db, QStringLiteral("Relationships"), true);
    });
    openTwice(file, [&](const QSqlDatabase &db) {
        EXPECT_EQ(partnerIndexes(db),
                  (QStringList{QStringLiteral("Spouse1"), QStringLiteral("Spouse2")}));
        // The search wizard counts diagnoses from the disease's name.
        EXPECT_EQ(schemacheck::indexedColumns(
                      db, QStringLiteral("Manifestations"), true, QStringLiteral("Name")),
                  QStringList{QStringLiteral("Name")});
        EXPECT_EQ(schemacheck::readTypes(db, QStringLiteral("Relationships"), true), types);
        // Beyond the three indexes, the repaired file must match the schema of a new database,
        // with no difference left.
        EXPECT_EQ(
            schemacheck::schemaDifferences(
                db, eSchemaDatabase::sdPedigree, QString::fromLatin1(kNewDatabaseVersion), true),
            QStringList());
    });
    // A database that lacks the table opens as before (the module's own test file).
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    // openTwice has released its module, so this is a new one and it reads the connections file
    // just rewritten.
    TPedigreeDataModule &dm = module();
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    EXPECT_TRUE(dm.PedigreeDBConnection.connection().errors().isEmpty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Bars are read through their marker row: a new database has it, and an older one lacking it
// gets it once at opening.
TEST_F(DataModule, anOpeningAddsTheBarMarkerADatabaseLacks)
{
    // Joins the columns of each marker row into one text, such as HapBar|0|0. Returning a list
    // keeps duplicates visible: a marker inserted twice would give two entries.
    const auto barRows = [](const QSqlDatabase &db) {
        QStringList found;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT MarkerName || '|' || Chromosome || '|' || Rank "
                                          "FROM GeneticMarkers WHERE MarkerID = -2")));
        while (q.next())
            found << q.value(0).toString();
        return found;
    };
    const QString file = olderDatabase([&](QSqlDatabase &db) {
        EXPECT_EQ(barRows(db), QStringList{QStringLiteral("HapBar|0|0")}) << "a new database";
        QSqlQuery q(db);
        // Removes the row that a new database already has, which leaves the state of an older one.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM GeneticMarkers WHERE MarkerID = -2")));
    });
    openTwice(file, [&](const QSqlDatabase &db) {
        EXPECT_EQ(barRows(db), QStringList{QStringLiteral("HapBar|0|0")});
    });
}

// An installation whose test kinds were never written gets the four kinds at opening, and the
// data module lists them; one with kinds of its own keeps them as they are.
TEST_F(DataModule, anOpeningFillsAnEmptyListOfTestKindsOnly)
{
    // Gives each row as ID and description in ID order, so one list comparison covers numbers,
    // texts and the row count.
    const auto kindRows = [](const QSqlDatabase &db) {
        QStringList found;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT TestKindID || '|' || TestDescription FROM TestKinds ORDER BY TestKindID")));
        while (q.next())
            found << q.value(0).toString();
        return found;
    };
    const QStringList seeded{QStringLiteral("1|Positive or negative"),
                             QStringLiteral("2|Numeric value"),
                             QStringLiteral("3|Described outcome"),
                             QStringLiteral("4|Other positive or negative")};
    // The same four kinds without their numbers, because the module's own list holds descriptions
    // alone.
    const QStringList listed{QStringLiteral("Positive or negative"),
                             QStringLiteral("Numeric value"),
                             QStringLiteral("Described outcome"),
                             QStringLiteral("Other positive or negative")};
    const QString emptied = olderDatabase([&](QSqlDatabase &db) {
        EXPECT_EQ(kindRows(db), seeded) << "a new database";
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DELETE FROM TestKinds")));
    });
    writeConnections({QStringLiteral("PedigreeDB"), jet(emptied)});
    // The loop is written out here because openTwice hands its check the database but not the
    // module, whose TestKinds must be compared too.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        TPedigreeDataModule &dm = module();
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        EXPECT_TRUE(dm.PedigreeDBConnection.connection().errors().isEmpty());
        EXPECT_EQ(kindRows(dm.PedigreeDBConnection.database()), seeded);
        EXPECT_EQ(dm.TestKinds, listed);
        fModule.reset();
    }
    // Frees the file name for the second database made below.
    ASSERT_TRUE(QFile::remove(emptied));
    const QString own = olderDatabase([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM TestKinds")));
        // The ID 7 and the name lie outside the four seeded kinds, so any row added at opening
        // would be noticed.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TestKinds VALUES (7, 'Karyotype')")));
    });
    openTwice(own, [&](const QSqlDatabase &db) {
        EXPECT_EQ(kindRows(db), QStringList{QStringLiteral("7|Karyotype")});
    });
}

TEST_F(DataModule, aFirstStartMakesTheConnectionsFileAndBothEmbeddedDatabases)
{
    // The result is ignored: the set-up has only chosen the path, and there may be no file to
    // remove.
    QFile::remove(fCst);
    // The folder root is global, so it is kept here and put back at the end.
    const QString root = folders::folderRoot();
    // Points the common data folder into the temporary directory, so that the databases made by
    // this first start land there.
    folders::setFolderRoot(fDir.filePath(QStringLiteral("first")));
    const QString common = folders::commonDataFolder();
    ASSERT_TRUE(QDir().mkpath(common));
    TPedigreeDataModule &dm = module();
    EXPECT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    ASSERT_TRUE(QFile::exists(fCst));
    // Masks the permissions down to the three write bits. Zero means that no class of user may
    // write the new connections file.
    EXPECT_EQ(int(QFile::permissions(fCst)
                  & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)),
              0);
    EXPECT_TRUE(QFile::exists(common + QStringLiteral("PedigreeDatabase.mdb")));
    // The user database appears as well, although only the pedigree connection was asked for.
    EXPECT_TRUE(QFile::exists(common + QStringLiteral("userPedigreeData.mdb")));
    QSqlQuery q(dm.PedigreeDBConnection.database());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT DBVersion FROM DatabaseInformation")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("1.42"));
    EXPECT_TRUE(ui().messages.empty());
    dm.PedigreeDBConnection.Close();
    folders::setFolderRoot(root);
}

// There is no UserDB entry. The connection string is worked out from the folder of the pedigree
// database, and the file must keep its bytes because nothing was asked of the user.
TEST_F(DataModule, userDatabaseFollowsThePedigreeDatabaseWithoutSaving)
{
    const QString userFile = makeDatabase(QStringLiteral("userPedigreeData.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    const QByteArray before = readAll(fCst);
    TPedigreeDataModule &dm = module();
    // Again a wrong start value, so that the detected kind is visible.
    dm.userDataType = dbtSQLServer;
    ASSERT_TRUE(dm.openNamedConnection(dm.UserDataConnection, QStringLiteral("UserDB")));
    EXPECT_EQ(dm.UserDataConnection.ConnectionString(), jet(userFile));
    EXPECT_EQ(dm.userDataType, dbtMSAccess);
    EXPECT_EQ(readAll(fCst), before);
}

// SMSDATA.mdb is named in the SMSData entry but never created. Only smsRef.mdb exists in that
// folder, and the connection string has to name it.
TEST_F(DataModule, referenceDatabaseIsFoundUnderTheRezuzEntry)
{
    makeDatabase(QStringLiteral("smsRef.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"),
                      jet(fPedigreeFile),
                      QStringLiteral("SMSData"),
                      jet(fDir.filePath(QStringLiteral("SMSDATA.mdb")))});
    TPedigreeDataModule &dm = module();
    TDataConnection reference(QStringLiteral("RezuzRefConnection"));
    ASSERT_TRUE(dm.openNamedConnection(reference, QStringLiteral("SMSRef")));
    EXPECT_EQ(reference.ConnectionString(), jet(fDir.filePath(QStringLiteral("smsRef.mdb"))));
}

// With no entry for VAZERADB and a writable file, the module shows a message, opens the form,
// connects with the typed string and saves it.
TEST_F(DataModule, missingConnectionIsSetUpThroughTheFormAndSaved)
{
    const QString other = makeDatabase(QStringLiteral("vazera.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    // The answers are queued in the order of the questions: first the message, then the form.
    ui().answerMessage(mrOk);
    ui().answerModal(typeConnectionString(jet(other)));
    TPedigreeDataModule &dm = module();
    TDataConnection vazera(QStringLiteral("VAZERAConnection"));
    ASSERT_TRUE(dm.openNamedConnection(vazera, QStringLiteral("VAZERADB")));
    // ASSERT, because the next lines index into the list of messages.
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Lineacor"));
    EXPECT_EQ(
        ui().messages[0].instruction,
        QStringLiteral("You need to set up the database connection\n\rfor the VAZERADB database."));
    EXPECT_EQ(ui().modals, std::vector<QString>{QStringLiteral("TConnectionStringForm")});
    // Saved, enciphered, with the new entry.
    EXPECT_FALSE(readAll(fCst).startsWith("PedigreeDB"));
    // A separate instance reads the file back, so the comparison is with what was saved and not
    // with the entry still held in memory.
    TDBConnections next;
    next.cstFile = fCst;
    next.LoadFromFile(false);
    EXPECT_EQ(next.Connections[VAZERADB].connectionStr, jet(other));
}

// Cancelling the form leaves the connection closed and the connections file byte for byte as it
// was.
TEST_F(DataModule, emptyAnswerToTheSetUpGivesFalseAndSavesNothing)
{
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    const QByteArray before = readAll(fCst);
    ui().answerMessage(mrOk);
    ui().answerModal(mrCancel);
    TPedigreeDataModule &dm = module();
    TDataConnection vazera(QStringLiteral("VAZERAConnection"));
    EXPECT_FALSE(dm.openNamedConnection(vazera, QStringLiteral("VAZERADB")));
    EXPECT_FALSE(vazera.Connected());
    EXPECT_EQ(readAll(fCst), before);
}

TEST_F(DataModule, readOnlyFileAsksNothing)
{
    writeConnections(
        {QStringLiteral("PedigreeDB"), jet(fDir.filePath(QStringLiteral("gone.mdb")))});
    // Without write permission a new entry could not be saved, so the module must not offer to set
    // one up.
    QFile::setPermissions(fCst,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TPedigreeDataModule &dm = module();
    TDataConnection vazera(QStringLiteral("VAZERAConnection"));
    // No entry and no way to save one: the answer is false, and no message has been queued because
    // none may appear.
    EXPECT_FALSE(dm.openNamedConnection(vazera, QStringLiteral("VAZERADB")));
    EXPECT_TRUE(ui().messages.empty());
    // A failing connection gets its error report, but no set-up question.
    ui().answerMessage(mrOk);
    // This entry exists but names a missing file, so there is one error report and then no second
    // question.
    EXPECT_FALSE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.contains(QLatin1String("does not exist")));
    // External: false without a word.
    TDataConnection external(QStringLiteral("ExternalConnection"));
    EXPECT_FALSE(dm.openNamedConnection(external, QStringLiteral("ExternalDB")));
    // The count is still 1 from the failure above, so the external connection added no message.
    EXPECT_EQ(ui().messages.size(), 1u);
}

TEST_F(DataModule, failedConnectionOffersTheSetUpAgain)
{
    // A missing embedded file is a failure, never a new empty database.
    const QString gone = fDir.filePath(QStringLiteral("gone.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"), jet(gone)});
    ui().answerMessage(mrOk);  // the error report
    ui().answerMessage(mrYes); // "The connection failed."
    // The typed string names a database that exists, so the retry within the same
    // openNamedConnection call succeeds.
    ui().answerModal(typeConnectionString(jet(fPedigreeFile)));
    TPedigreeDataModule &dm = module();
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    // SQLite creates a missing file when it opens one. The module has to check first, or a
    // mistyped path would turn into an empty database.
    EXPECT_FALSE(QFile::exists(gone));
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].instruction, QStringLiteral("The connection failed."));
    EXPECT_EQ(ui().messages[1].content,
              QStringLiteral(
                  "Do you want to set up the database connection\n\rfor the PedigreeDB database?"));
    EXPECT_EQ(ui().messages[1].commonButtons, TCommonButtons(cbYes | cbCancel));
    EXPECT_EQ(ui().messages[1].icon, tiError);

    // Cancel, or an empty answer, gives false.
    TPedigreeDataModule second;
    // Replaces the connections with fresh ones, so that what the first module's run left in memory
    // plays no part here.
    fConnections.emplace();
    DBConnections().cstFile = fCst;
    ui().answerMessage(mrOk);
    ui().answerMessage(mrYes);
    ui().answerModal(mrCancel);
    EXPECT_FALSE(
        second.openNamedConnection(second.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
}

TEST_F(DataModule, fileThatIsNoDatabaseFailsWhenOpened)
{
    const QString jetFile = fDir.filePath(QStringLiteral("old.mdb"));
    // The length 20 is given because the header holds zero bytes, at which a plain C string would
    // end: 4 bytes, 15 characters of text and a closing zero. The filler makes the file longer
    // than a bare header.
    writeFile(jetFile,
              QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4096, '\x7f'));
    TDataConnection c(QStringLiteral("OldConnection"));
    c.setConnectionString(jet(jetFile));
    // SQLite looks at a file's content at the first read and not when it is opened. For Open to
    // fail here, it has to read something from the database.
    EXPECT_FALSE(c.Open());
    EXPECT_FALSE(c.Connected());
    ASSERT_FALSE(c.connection().errors().isEmpty());
    EXPECT_TRUE(
        c.connection().errors().first().description.contains(QLatin1String("not a database")));
}

// Two connections of one name, made before either opens (two sources of one kind), each open
// their own database; the first keeps the plain name that titles its error reports.
TEST_F(DataModule, twoConnectionsOfOneNameOpenTheirOwnDatabases)
{
    // Both objects exist before either opens, so a name clash cannot be avoided by looking at open
    // connections alone.
    TDataConnection first(QStringLiteral("TwinConnection"));
    TDataConnection second(QStringLiteral("TwinConnection"));
    const QString firstFile = fDir.filePath(QStringLiteral("first.mdb"));
    const QString secondFile = fDir.filePath(QStringLiteral("second.mdb"));
    // SQLite accepts an empty file as a database without tables, while a file that does not exist
    // would be refused.
    writeFile(firstFile, QByteArray());
    writeFile(secondFile, QByteArray());
    first.setConnectionString(jet(firstFile));
    second.setConnectionString(jet(secondFile));
    // value(0) gives a default entry for an empty list, so the failure text can be built even when
    // no error was recorded.
    ASSERT_TRUE(first.Open()) << first.connection().errors().value(0).description.toStdString();
    ASSERT_TRUE(second.Open()) << second.connection().errors().value(0).description.toStdString();
    EXPECT_EQ(first.database().databaseName(), firstFile);
    EXPECT_EQ(second.database().databaseName(), secondFile);
    EXPECT_EQ(first.connection().name(), QStringLiteral("TwinConnection"));
    EXPECT_NE(second.connection().name(), first.connection().name());
    // A table made through the first connection must be unknown to the second; if both used one
    // database, the SELECT would succeed.
    EXPECT_TRUE(first.run(QStringLiteral("CREATE TABLE OnlyFirst (A INTEGER)")).ok());
    EXPECT_FALSE(second.run(QStringLiteral("SELECT * FROM OnlyFirst")).ok());
}

TEST_F(DataModule, noMessageShowsThePassword)
{
    // Servers that refuse the connection at once, one per engine.
    const QString strings[] = {
        QStringLiteral("Provider=MSDASQL;Driver={MySQL ODBC 8.0};Server=127.0.0.1;Port=1;"
                       "Database=peds;User=ann;Password=\"")
            + kSecret + QLatin1Char('"'),
        QStringLiteral(
            "Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=peds;User ID=sa;"
            "Password='")
            + kSecret + QLatin1Char('\''),
    };
    for (const QString &text : strings) {
        // Fresh connections for each string, so the entry of the previous round is not reused.
        fConnections.emplace();
        DBConnections().cstFile = fCst;
        writeConnections({QStringLiteral("PedigreeDB"), text});
        // Clears the messages of the previous round, because the count of two below is per string.
        ui().reset();
        // Two questions are expected: the error report, and then the offer to set up the
        // connection, which is cancelled.
        ui().answerMessage(mrOk);
        ui().answerMessage(mrCancel);
        TPedigreeDataModule dm;
        EXPECT_FALSE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        ASSERT_EQ(ui().messages.size(), 2u);
        for (const TMessageRequest &m : ui().messages) {
            // Joins every part of the message that is checked, so that the search covers title,
            // instruction, content and footer at once.
            const QString all = m.title + m.instruction + m.content + m.footer;
            // Searches for the part before the semicolon, so a password cut off at that point is
            // found too.
            EXPECT_FALSE(all.contains(QLatin1String("Sekr3t"))) << "a message holds the password";
        }
    }
}

TEST_F(DataModule, undecipherableFileIsReportedAgainstThePedigreeConnection)
{
    // A well-formed enciphered file made with another key. It can be read as bytes but not
    // deciphered with the key the program uses.
    const std::optional<QByteArray> otherKey =
        cipher::encipher(QByteArrayLiteral("PedigreeDB\r\nx\r\n"), QStringLiteral("not ours"));
    writeFile(fCst, *otherKey);
    ui().answerMessage(mrOk);
    TPedigreeDataModule &dm = module();
    EXPECT_FALSE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    // One message and no offer to set up the connection: the entries are unknown, so there is
    // nothing to offer a change to.
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].title.startsWith(QLatin1String("PedigreeDBConnection")));
    EXPECT_TRUE(ui().messages[0].content.contains(QLatin1String("cannot be deciphered")));
}

// `before` is the value the kind holds on entry. Equal values in `before` and `after` mean that no
// rule matched and the kind was left alone.
struct KindCase
{
    const char *text;
    eDBTypes before;
    eDBTypes after;
};

// The rules match parts of the text exactly as written. An .accdb file, an extension in capitals
// or a lower-case mysql matches none, so the kind passed in stays unchanged.
TEST_F(DataModule, detectDBTypeKeepsItsCaseSensitiveRules)
{
    const KindCase cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/p.mdb", dbtMySql, dbtMSAccess},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/p.accdb", dbtMySql, dbtMySql},
        {"Data Source=/d/p.MDB", dbtMySql, dbtMySql},
        {"Driver={MySQL ODBC 8.0};Server=h", dbtMSAccess, dbtMySql},
        {"Driver={mysql};Server=h", dbtMSAccess, dbtMSAccess},
        {"Provider=sqloledb;Data Source=s", dbtMySql, dbtMySql},
        {"Provider=OraOLEDB.Oracle", dbtSQLServer, dbtSQLServer},
    };
    TPedigreeDataModule &dm = module();
    // This connection is never opened; detection works from its connection string.
    TDataConnection c(QStringLiteral("kinds"));
    for (const KindCase &k : cases) {
        c.setConnectionString(QString::fromUtf8(k.text));
        // A copy, because detectDBType changes its argument in place.
        eDBTypes kind = k.before;
        dm.detectDBType(c, kind);
        EXPECT_EQ(kind, k.after) << k.text;
    }
    EXPECT_FALSE(dm.isSQLServer());

    // SQL Server: the version query and the date order, as text.
    std::vector<QString> statements;
    // The hook receives each statement instead of a server and supplies the result. The text
    // returned here serves as the answer to the version query.
    dm.setStatementHook([&](const QString &sql) -> std::optional<QVariant> {
        statements.push_back(sql);
        return QVariant(QStringLiteral("15.0.2000.5"));
    });
    c.setConnectionString(QStringLiteral("Provider=SQLNCLI11;Data Source=s;Initial Catalog=c"));
    eDBTypes kind = dbtMSAccess;
    dm.detectDBType(c, kind);
    EXPECT_EQ(kind, dbtSQLServer);
    EXPECT_TRUE(dm.isSQLServer());
    // The version is the number before the first point: 15.0.2000.5 gives 15.
    EXPECT_EQ(dm.SQLVersion(), 15);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0],
              QStringLiteral("SELECT SERVERPROPERTY ('ProductVersion') AS  SQLversion"));
    // Only the beginning is compared, since the letters that follow depend on the date format of
    // the machine.
    EXPECT_TRUE(statements[1].startsWith(QLatin1String("SET DATEFORMAT ")));
    // MySQL turns the SQL Server flag off again.
    c.setConnectionString(QStringLiteral("Driver=MySQL"));
    dm.detectDBType(c, kind);
    EXPECT_FALSE(dm.isSQLServer());
}

// The letters follow the order in which day, month and year appear, however often each is
// repeated: dd.MM.yy gives dmy. A format without a year gives two letters, as d/M shows.
TEST(SQLServerDateFormat, lettersFollowTheShortDateFormat)
{
    const std::pair<const char *, const char *> cases[] = {
        {"dd/MM/yyyy", "SET DATEFORMAT dmy; "},
        {"M/d/yyyy", "SET DATEFORMAT mdy; "},
        {"yyyy-MM-dd", "SET DATEFORMAT ymd; "},
        {"dd.MM.yy", "SET DATEFORMAT dmy; "},
        {"d/M", "SET DATEFORMAT dm; "},
    };
    for (const auto &[format, expected] : cases) {
        EXPECT_EQ(TPedigreeDataModule::sqlServerDateFormatStatement(QString::fromUtf8(format))
                      .toStdString(),
                  expected);
    }
}

TEST_F(DataModule, keysAreDrawnAgainUntilNoRowHoldsThem)
{
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    TPedigreeDataModule &dm = module();
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    // Ethnicities holds 5 and 7. The first two draws hit the taken 5 and are thrown away, and the
    // third, 9, is free.
    std::vector<int> drawn = {5, 5, 9};
    // Hands out the prepared numbers one by one. A fourth draw would read from an empty vector, so
    // the list must be as long as the draws expected.
    fKeys.emplace([&drawn]() {
        const int key = drawn.front();
        drawn.erase(drawn.begin());
        return key;
    });
    EXPECT_EQ(dm.nextRecordID(QStringLiteral("EthnicitiesID"), QStringLiteral("Ethnicities")), 9);
    // All three numbers were used, so each taken key led to exactly one more draw.
    EXPECT_TRUE(drawn.empty());

    // The default generator stays below 2147483647.
    fKeys.reset();
    for (int i = 0; i < 20; ++i) {
        // NewRecID takes the table first and the column second, the reverse of nextRecordID above.
        // Both are strings, so the compiler does not notice a swap.
        const int key = dm.NewRecID(QStringLiteral("Ethnicities"), QStringLiteral("EthnicitiesID"));
        EXPECT_GE(key, 0);
        EXPECT_LT(key, 2147483647);
    }

    // A failing query is reported and passed on.
    ui().answerMessage(mrOk);
    // The error is shown first, which uses up the queued answer, and then thrown to the caller.
    EXPECT_THROW(dm.nextRecordID(QStringLiteral("x"), QStringLiteral("NoSuchTable")),
                 TRecordKeyError);
}

// Access stores true as -1 and other engines as 1, and a driver may deliver either as text.
// Anything but zero counts as true, and a null value as false.
TEST(DataModuleFlags, asBoolReadsEveryEnginesFlags)
{
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(true)));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant(false)));
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(-1)));
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(1)));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant(0)));
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(QStringLiteral("-1"))));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant(QStringLiteral("0"))));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant()));
}

// A data module with its pedigree database open.
class OpenDataModule : public DataModule
{
protected:
    // The base set-up runs first because it creates the folder and the pedigree file used here.
    // UserDB gets an entry but is not opened; a test that needs it does so itself.
    void SetUp() override
    {
        DataModule::SetUp();
        writeConnections({QStringLiteral("PedigreeDB"),
                          jet(fPedigreeFile),
                          QStringLiteral("UserDB"),
                          jet(makeDatabase(QStringLiteral("user.mdb")))});
        ASSERT_TRUE(module().openNamedConnection(module().PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
    }
    // Runs SQL directly on the connection's database, past the module, so a test can prepare or
    // break tables without the module's error reports.
    void run(TDataConnection &c, const QString &sql)
    {
        QSqlQuery q(c.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
};

TEST_F(OpenDataModule, ethnicitiesAreHeldCreatedAndChanged)
{
    TPedigreeDataModule &dm = module();
    EXPECT_EQ(dm.EthnicityFromID(7), QStringLiteral("Welsh"));
    // The model asks through its own lookups, and opening the database must have connected these
    // to the module.
    EXPECT_EQ(modelLookups().EthnicityFromID(7), QStringLiteral("Welsh"));
    // An unknown ID gives an empty text and no message.
    EXPECT_TRUE(dm.EthnicityFromID(99).isEmpty());
    EXPECT_TRUE(dm.isAshkenaziEthnicity(5));
    EXPECT_FALSE(dm.isAshkenaziEthnicity(7));
    EXPECT_FALSE(dm.isAshkenaziEthnicity(99));

    int draws = 0; // 7 is taken: drawn again
    // The first draw gives 7, which Welsh already uses, so createEthnicity has to draw again and
    // gets 11.
    fKeys.emplace([&draws]() { return ++draws == 1 ? 7 : 11; });
    // A quote, a backslash, a comment mark and double quotes in one text. It must come back
    // unchanged, which fails if it is pasted into the SQL unescaped.
    const QString quoted = QStringLiteral("O'Brien \\' -- \"x\"");
    EXPECT_EQ(dm.createEthnicity(quoted, QStringLiteral("IE"), QStringLiteral("c")), 11);
    dm.ModifyEthnicities(7, QStringLiteral("Cymru"), QStringLiteral("UK"), QStringLiteral("W2"));
    // Reads the table again, so the names compared next come from the database and not from what
    // the module kept while writing.
    ASSERT_TRUE(dm.loadEthnicitiesTable());
    EXPECT_EQ(dm.EthnicityFromID(11), quoted);
    EXPECT_EQ(dm.EthnicityFromID(7), QStringLiteral("Cymru"));
    QList<QPair<QString, int>> items;
    dm.LoadEthnicities(items);
    // Two rows from the set-up and the one just created; the change to 7 added none.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[2], (QPair<QString, int>{quoted, 11}));

    // A failure answers -1.
    run(dm.PedigreeDBConnection, QStringLiteral("DROP TABLE Ethnicities"));
    ui().answerMessage(mrOk);
    EXPECT_EQ(dm.createEthnicity(QStringLiteral("x"), QString(), QString()), -1);
}

TEST_F(OpenDataModule, newTestKindsAndInformationSourcesGetTheirIds)
{
    TPedigreeDataModule &dm = module();
    // The table holds 1 and 2, so the next kind is 3 and the one after it 4: one above the highest
    // ID.
    EXPECT_EQ(dm.appendTestKind(), 3);
    EXPECT_EQ(dm.appendTestKind(), 4);
    QSqlQuery q(dm.PedigreeDBConnection.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT TestDescription FROM TestKinds WHERE TestKindID=4")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Description"));
    // Ends the SELECT. While it is active SQLite keeps the table in use, and the DROP TABLE
    // further down would be refused.
    q.finish();

    run(dm.PedigreeDBConnection,
        QStringLiteral("CREATE TABLE IF NOT EXISTS InformationSources (InformationSourceID "
                       "INTEGER, Name TEXT, Address TEXT, Comments TEXT)"));
    // A single fixed number is enough, because no source holds 4242 and the first draw is
    // accepted.
    fKeys.emplace([]() { return 4242; });
    EXPECT_EQ(dm.appendInformationSource(QStringLiteral("St Mary's"), QString(), QString()), 4242);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Name FROM InformationSources WHERE "
                                      "InformationSourceID=4242")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("St Mary's"));
    q.finish();

    run(dm.PedigreeDBConnection, QStringLiteral("DROP TABLE TestKinds"));
    ui().answerMessage(mrOk);
    // With the table gone the method reports the error, for which an answer was queued, and
    // returns -1 in place of an ID.
    EXPECT_EQ(dm.appendTestKind(), -1);
}

TEST_F(OpenDataModule, theSchemaVersionIsReadTrimmedOrEmptyAfterTheReport)
{
    TPedigreeDataModule &dm = module();
    run(dm.PedigreeDBConnection,
        QStringLiteral("CREATE TABLE IF NOT EXISTS DatabaseInformation (DBVersion TEXT)"));
    // Leaves the inserted row as the sole one, whatever the table held before.
    run(dm.PedigreeDBConnection, QStringLiteral("DELETE FROM DatabaseInformation"));
    // The spaces on both sides are what the trimming is tested with.
    run(dm.PedigreeDBConnection,
        QStringLiteral("INSERT INTO DatabaseInformation (DBVersion) VALUES (' 1.42 ')"));
    EXPECT_EQ(dm.readDBVersion(), QStringLiteral("1.42"));

    run(dm.PedigreeDBConnection, QStringLiteral("DROP TABLE DatabaseInformation"));
    ui().answerMessage(mrOk);
    // An empty text stands for an unreadable version; the caller gets no exception, and the user
    // has seen one message.
    EXPECT_TRUE(dm.readDBVersion().isEmpty());
    EXPECT_EQ(ui().messages.size(), 1u);
}

TEST_F(OpenDataModule, referenceReadersSkipWhatIsNotThere)
{
    TPedigreeDataModule &dm = module();
    TDataConnection &c = dm.PedigreeDBConnection;
    run(c, QStringLiteral("CREATE TABLE GeneticMarkers (Chromosome TEXT)"));
    run(c, QStringLiteral("INSERT INTO GeneticMarkers VALUES ('13'), ('17'), ('13')"));
    run(c, QStringLiteral("CREATE TABLE MarkerSets (Chromosome TEXT, Name TEXT)"));
    run(c, QStringLiteral("INSERT INTO MarkerSets VALUES ('17', 'BRCA1 set')"));
    // The old entry must disappear: the list is replaced, not extended.
    QStringList chromosomes = {QStringLiteral("old")};
    dm.getChromosomeList(chromosomes);
    // Each chromosome is listed once although 13 has two markers. A marker set follows as
    // chromosome, hyphen and name.
    EXPECT_EQ(
        chromosomes,
        (QStringList{QStringLiteral("13"), QStringLiteral("17"), QStringLiteral("17-BRCA1 set")}));

    run(c, QStringLiteral("CREATE TABLE SymbolNames (SymbolID INTEGER, analysisTag INTEGER)"));
    // Four kinds of row: a normal one, two whose symbol number lies outside the valid range and
    // must be skipped, and one with a null tag.
    run(c, QStringLiteral("INSERT INTO SymbolNames VALUES (2, 40), (-1, 9), (9999, 9), (3, NULL)"));
    dm.readSymbolAssociations();
    EXPECT_EQ(dm.symbolAnalysisTag(eSymbolTypes(2)), 40);
    // A null tag reads as 0, while symbol 4 below, which has no row, gives -1. The two cases stay
    // distinguishable.
    EXPECT_EQ(dm.symbolAnalysisTag(eSymbolTypes(3)), 0);
    EXPECT_EQ(dm.symbolAnalysisTag(eSymbolTypes(4)), -1);
    // The tags are also put into the shared table that code without access to the module reads.
    EXPECT_EQ(symbolAnalysisTags()[2], 40);

    run(c, QStringLiteral("CREATE TABLE UserQueries (QueryID TEXT)"));
    run(c, QStringLiteral("INSERT INTO UserQueries VALUES ('1'), ('2')"));
    // Not a plain number, so nothing may be deleted. Pasted into the WHERE clause, this text would
    // match every row.
    dm.deleteUserQuery(QStringLiteral("1 OR 1=1"));
    dm.deleteUserQuery(QString());
    dm.deleteUserQuery(QStringLiteral("2"));
    QSqlQuery q(c.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT QueryID FROM UserQueries")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("1"));
    // Row 1 is left alone and row 2 is gone, so of the three calls the last alone had an effect.
    EXPECT_FALSE(q.next());
}

TEST_F(OpenDataModule, diseasesForTheRiskModelsCarryTheirAnalyses)
{
    TPedigreeDataModule &dm = module();
    TDataConnection &c = dm.PedigreeDBConnection;
    run(c,
        QStringLiteral(
            "INSERT INTO Manifestations VALUES (1, 'Breast cancer', 255), (2, 'Ovarian', 0)"));
    run(c,
        QStringLiteral(
            "CREATE TABLE ManifestationAnalyses (ManifestationID INTEGER, AnalysisID INTEGER)"));
    run(c, QStringLiteral("INSERT INTO ManifestationAnalyses VALUES (1, 3), (1, 4)"));
    TDBManifestations list;
    // Reads diseases and their analyses in one go; the list is empty until then.
    list.refresh(dm);
    ASSERT_EQ(list.numManifestations(), 2);
    EXPECT_EQ(list.indexOf(QStringLiteral("breast CANCER")), 0);
    // Descriptions are held in capitals, and the search above ignores case, so breast CANCER finds
    // entry 0.
    EXPECT_EQ(list.getManifestation(0)->description(), QStringLiteral("BREAST CANCER"));
    EXPECT_EQ(list.getManifestation(0)->numTags(), 2);
    EXPECT_EQ(list.getManifestation(1)->numTags(), 0);
    // An index past the end gives a null pointer, so callers have to test the result.
    EXPECT_EQ(list.getManifestation(2), nullptr);
    EXPECT_EQ(list.indexOf(QStringLiteral("Colon")), -1);
}

TEST_F(OpenDataModule, tumourReweightsTheCarrierProbabilities)
{
    TPedigreeDataModule &dm = module();
    // The Tumours table belongs to the user database, which the set-up has listed but not opened.
    ASSERT_TRUE(dm.openNamedConnection(dm.UserDataConnection, QStringLiteral("UserDB")));
    run(dm.UserDataConnection,
        QStringLiteral(
            "CREATE TABLE Tumours (AccessionNo TEXT, PedigreeID INTEGER, BrCaGrade INTEGER, "
            "ERDone INTEGER, PRDone INTEGER, ERResult INTEGER, PRResult INTEGER)"));
    // Three rows for one pedigree: A1 has grade 2 with the ER test done, stored as -1; A2 has
    // grade 4; A3 has grade 0.
    run(dm.UserDataConnection,
        QStringLiteral(
            "INSERT INTO Tumours VALUES ('A1', 4, 2, -1, 0, 0, 0), ('A2', 4, 4, 0, 0, 0, 0), "
            "('A3', 4, 0, 0, 0, 0, 0)"));
    QStringList out = {QStringLiteral("before")};
    // The text gives the probabilities for neither gene, BrCa1 and BrCa2, in this order. The
    // double space between the first two must not count as an empty number.
    dm.applyConsultandTumourInfo(QStringLiteral("A1"), 4, QStringLiteral("0.9  0.06 0.04"), out);
    // Grade 2, ER done and negative, PR not done: receptor state 2.
    const double b1 = 0.06 * 0.051, b2 = 0.04 * 0.11, n = 0.9 * 0.124, sum = b1 + b2 + n;
    // Each probability is multiplied by its tumour weight and divided by the sum, so the three add
    // up to 1 again. Here the products are 0.00306, 0.0044 and 0.1116 with sum 0.11906, which
    // moves neither from 0.9 to about 0.937. The lines are appended after the existing one.
    const QStringList expected = {
        QStringLiteral("before"),
        QString(),
        QStringLiteral("Using information about the consultand's tumour"),
        QStringLiteral("  Tumour grade = II"),
        QStringLiteral("     ER status = -ve"),
        QStringLiteral("     PR status = ?"),
        QStringLiteral("  Prob BrCa1   = ") + QString::asprintf("%8.6f", b1 / sum),
        QStringLiteral("  Prob BrCa2   = ") + QString::asprintf("%8.6f", b2 / sum),
        QStringLiteral("  Prob neither = ") + QString::asprintf("%8.6f", n / sum),
        QString(),
    };
    EXPECT_EQ(out, expected);

    // Nothing for a grade outside the table, grade 0, no row, or not three numbers.
    const std::pair<const char *, const char *> silent[] = {
        {"A2", "0.9 0.06 0.04"},
        {"A3", "0.9 0.06 0.04"},
        {"A9", "0.9 0.06 0.04"},
        {"A1", "0.9 0.06"},
        {"A1", "0.9 x 0.04"},
        {"A1' OR '1'='1", "0.9 0.06 0.04"},
    };
    for (const auto &[accession, text] : silent) {
        // A new list for each case, so that a single added line is enough to fail it.
        QStringList lines;
        dm.applyConsultandTumourInfo(
            QString::fromUtf8(accession), 4, QString::fromUtf8(text), lines);
        EXPECT_TRUE(lines.isEmpty()) << accession << " " << text;
    }
}

TEST_F(OpenDataModule, versionCheckRaisesServersAndWarnsAboutAccess)
{
    TPedigreeDataModule &dm = module();
    // A local settings object, put in place as the shared one for this test, so the version
    // changed here does not reach other tests.
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    std::vector<QString> statements;
    bool failSecond = false;
    dm.setStatementHook([&](const QString &sql) -> std::optional<QVariant> {
        statements.push_back(sql);
        // The statement has already been added when this is tested, so a size of 2 means that the
        // second one fails. An empty optional signals failure; a null QVariant means success
        // without a value.
        if (failSecond && statements.size() == 2)
            return std::nullopt;
        return QVariant();
    });

    // Newer or equal texts: nothing.
    for (const char *version : {"1.35", "1.4", "2.0"}) {
        // Versions are compared as text with 1.35. So 1.4 counts as newer, because 4 sorts after
        // 3, and nothing is sent.
        settings.setDBVersion(QString::fromUtf8(version));
        dm.pedigreeDBType = dbtMySql;
        dm.CheckDBVersions();
    }
    EXPECT_TRUE(statements.empty());

    // "1.100" is older as text: the server gets the four columns and the version.
    settings.setDBVersion(QStringLiteral("1.100"));
    dm.pedigreeDBType = dbtSQLServer;
    dm.CheckDBVersions();
    // Four ALTER TABLE statements and one UPDATE of the version. The version comes last, so a run
    // that breaks off is not recorded as complete.
    ASSERT_EQ(statements.size(), 5u);
    EXPECT_EQ(statements[0],
              QStringLiteral(
                  "ALTER TABLE IndividualManifestations ADD DateOfDiagnosis3 DATETIME NULL; "));
    EXPECT_EQ(statements[3],
              QStringLiteral("ALTER TABLE Pedigrees ADD DateTaken NVARCHAR(20) NULL;"));
    EXPECT_EQ(statements[4], QStringLiteral("UPDATE DatabaseInformation SET DBVersion = '1.35';"));
    // The version held in the settings moves along with the one in the database, so a further
    // check finds nothing to do.
    EXPECT_EQ(settings.DBVersion(), QStringLiteral("1.35"));

    // The first failure stops the rest and keeps the version.
    statements.clear();
    failSecond = true;
    settings.setDBVersion(QStringLiteral("1.30"));
    ui().answerMessage(mrOk);
    dm.CheckDBVersions();
    // The first statement succeeded and the second failed; the remaining three were never sent.
    EXPECT_EQ(statements.size(), 2u);
    EXPECT_EQ(settings.DBVersion(), QStringLiteral("1.30"));

    // Access: only the message.
    statements.clear();
    dm.pedigreeDBType = dbtMSAccess;
    ui().answerMessage(mrOk);
    dm.CheckDBVersions();
    EXPECT_TRUE(statements.empty());
    // Guards the calls to back() below, which are undefined on an empty list.
    ASSERT_FALSE(ui().messages.empty());
    // The last message is the one wanted, since the report of the failed server update is still in
    // the list.
    EXPECT_EQ(ui().messages.back().title, QStringLiteral("Database version"));
    EXPECT_EQ(
        ui().messages.back().instruction,
        QStringLiteral("This version of the program requires a modified version of the database"));
}

TEST_F(OpenDataModule, clientDatasetHoldsTheRowsOfAnAccessQuery)
{
    TDataConnection &c = module().PedigreeDBConnection;
    QObject owner;
    // Left and a date between # signs are Access forms that SQLite does not accept as written, so
    // the query must be translated. The date becomes a text starting with 2024, which sorts after
    // 2023, and the last argument fills :d, which leaves one row.
    TClientDataSet *kinds = CreateAndOpenClientDataset(
        &owner,
        c,
        QStringLiteral("SELECT TestKindID, Left(TestDescription, 3) AS Short FROM TestKinds "
                       "WHERE TestDescription = :d AND #1/2/2024# > '2023'"),
        QStringLiteral("Second"));
    ASSERT_NE(kinds, nullptr);
    // The dataset belongs to the owner and is deleted with it, so the test does not free it.
    EXPECT_EQ(kinds->parent(), &owner);
    ASSERT_EQ(kinds->rowCount(), 1);
    // The column was named Short and is looked up as short: field names ignore case. It is the
    // second column, hence index 1.
    const int shortColumn = kinds->fieldColumn(QStringLiteral("short"));
    ASSERT_EQ(shortColumn, 1);
    EXPECT_EQ(kinds->index(0, shortColumn).data().toString(), QStringLiteral("Sec"));

    // A query without a parameter gets an empty text as its last argument and returns both rows.
    TClientDataSet *all =
        CreateAndOpenClientDataset(&owner, c, QStringLiteral("SELECT * FROM TestKinds"), QString());
    EXPECT_EQ(all->rowCount(), 2);

    // The number of children shows whether the failing call leaves a half-made dataset behind with
    // the owner.
    const auto before = owner.children().size();
    EXPECT_THROW(
        CreateAndOpenClientDataset(&owner, c, QStringLiteral("SELECT * FROM Nothing"), QString()),
        TDatabaseError);
    EXPECT_EQ(owner.children().size(), before);
}

} // namespace
