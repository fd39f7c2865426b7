/*
 * Reads a family out of a Rezuz database on a MariaDB server, stores it in a pedigree database on
 * the same server, and adds new patients to Rezuz from two sources. The fixture makes both
 * databases, then builds the installation, the data module and the pedigree source in that order,
 * because each later step uses the earlier ones. The tests get their Rezuz sources from newSource,
 * and these share the fixture's module and pedigree source. Answers to message boxes go through
 * scriptedPresenter and have to be queued before the call that shows the boxes.
 */
#include "TLongTextsFamily.h"
#include "TMariaDbFixtureDatabase.h"
#include "TRezuzFixture.h"
#include "database/uPedigreeDB.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uRezuzSource.h"
#include "sources/uXMLValues.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Rezuz on the loopback server: one database holds its data and reference tables (the
// reference connection is the data connection's string), beside a pedigree database.
class RezuzSourceMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fPedigreeServer.load()) << "the MariaDB fixture did not run";
        // The copy is taken before either database is made, so each server object then goes to its
        // own creation call and the two name different databases on one server.
        fRezuzServer = fPedigreeServer;
        ASSERT_TRUE(makeFixtureDatabase(fPedigreeServer, QStringLiteral("rezuz_pedigrees")));
        ASSERT_TRUE(makeMariaDbDatabase(fRezuzServer, QStringLiteral("rezuz_clinic"), {}));
        {
            ASSERT_TRUE(fRezuzServer.open(QStringLiteral("rezuz-setup")));
            // The handle lives in this inner block because Qt wants no QSqlDatabase copy left in
            // use when removeDatabase is called with its name.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("rezuz-setup"));
            QString error;
            const rezuzfixture::TShape shape;
            // The same handle is passed twice, as data and as reference database. This is an
            // EXPECT, not an ASSERT, so that a failure still reaches the close and removeDatabase
            // below; the && skips the filling when the tables could not be made.
            EXPECT_TRUE(rezuzfixture::makeTables(db, db, shape, &error)
                        && rezuzfixture::fillFamily(db, db, shape, &error))
                << error.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rezuz-setup"));
        fInstallation = std::make_unique<TMariaDbInstallation>(fPedigreeServer);
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        // The installation lists the test the Rezuz rows name.
        QSqlQuery test(fModule->PedigreeDBConnection.database());
        ASSERT_TRUE(test.exec(
            QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (703, 'BRCA1', 1)")));
        TDBConnections &list = DBConnections();
        // The result of connectionID is used as the index, so the SMSData entry must already be in
        // the list. Its string is replaced here, before a test makes its first TRezuzSource.
        list.Connections[std::size_t(list.connectionID(QStringLiteral("SMSData")))].connectionStr =
            mariaDbConnectionString(fRezuzServer);
        fSource = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
        ASSERT_TRUE(fSource->checkPedigreeConnection(false));
    }
    void TearDown() override
    {
        // The Rezuz sources go first, since they were given the module's raw pointer and a
        // callback that reads fSource; then the pedigree source, the module it was built on, and
        // last the installation. GoogleTest calls TearDown even after a fatal failure in SetUp,
        // and resetting a pointer that was never filled does nothing.
        fSources.clear();
        fSource.reset();
        fModule.reset();
        fInstallation.reset();
    }

    TRezuzSource &newSource()
    {
        // The vector holds pointers, so a second call may move its elements without moving the
        // sources: a reference returned earlier stays valid until TearDown. The last callback
        // answers "52" whatever it is asked, and this is the UserPedigreeID the first test looks
        // for.
        fSources.push_back(std::make_unique<TRezuzSource>(
            &fOwner,
            fModule.get(),
            [this] { return fSource.get(); },
            [](QObject *, TDataConnection &) { return QStringLiteral("52"); }));
        return *fSources.back();
    }
    QVariant rezuzValue(TRezuzSource &source, const QString &sql)
    {
        // Gives the first column of the first row. A statement that fails and one that finds no
        // row both give an invalid QVariant, which reads as an empty string or 0 and so fails the
        // comparisons made here.
        QSqlQuery query(source.RezuzConnection().database());
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

    TMariaDbServer fPedigreeServer;
    TMariaDbServer fRezuzServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
    QObject fOwner;
    std::unique_ptr<TPedigreeDBSource> fSource;
    std::vector<std::unique_ptr<TRezuzSource>> fSources;
};

// The family as the SQLite pair gives it: DATE columns read as dates, PROBAND -1 and the
// statuses from the one database.
TEST_F(RezuzSourceMariaDb, aFamilyIsReadAndStored)
{
    TRezuzSource &rezuz = newSource();
    ASSERT_TRUE(rezuz.connectionIsAvailable(false));
    EXPECT_EQ(rezuz.SMSRefConnection().ConnectionString(),
              rezuz.RezuzConnection().ConnectionString());
    scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    QString info;
    bool boxSet = false;
    ASSERT_EQ(rezuz.getPedigree(517, pedigree, info, {}, boxSet, false), 0);
    ASSERT_EQ(pedigree.numSymbols(), 4);
    // 1003 is the person's id in Rezuz, not a position in the pedigree, so it is turned into an
    // index first.
    const TSymbol *ann = pedigree.getSymbol(pedigree.symbolIndexFromRezuzDBID(1003));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->DOB().AsDateTime(), qDateToDateTime(QDate(1970, 5, 1)));
    EXPECT_EQ(ann->probandStatus(), proband);
    EXPECT_EQ(ann->numManifestations(), 1);
    EXPECT_EQ(ann->testResults().size(), 1u);
    EXPECT_TRUE(
        pedigree.getSymbol(pedigree.symbolIndexFromRezuzDBID(1004))->SymbolSet().contains(eQuery));
    EXPECT_EQ(tableRows(fModule->PedigreeDBConnection,
                        "SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON "
                        "p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = '52'"),
              QStringList{QStringLiteral("4")});
}

// Two programs writing new patients in turn take ids one after the other; while one holds the
// row of the next ids, the other waits and, tired of waiting, writes nothing.
TEST_F(RezuzSourceMariaDb, twoConnectionsAllocateInTurn)
{
    TRezuzSource &first = newSource();
    TRezuzSource &second = newSource();
    ASSERT_TRUE(first.connectionIsAvailable(true));
    ASSERT_TRUE(second.connectionIsAvailable(true));
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("52"));
    TSymbol *a = pedigree.addSymbol();
    a->setLastName(QStringLiteral("O'Hara"));
    TSymbol *b = pedigree.addSymbol();
    TSymbol *c = pedigree.addSymbol();
    // The sources alternate so that an id remembered from an earlier write would show. Had the
    // first source counted on from its own 2000, c would get 2001, which b already has; it gets
    // 2002 because the next id is taken afresh.
    first.addSymbol(*a, pedigree);
    second.addSymbol(*b, pedigree);
    first.addSymbol(*c, pedigree);
    EXPECT_EQ(a->getDBID(RezuzDB), QStringLiteral("2000"));
    EXPECT_EQ(b->getDBID(RezuzDB), QStringLiteral("2001"));
    EXPECT_EQ(c->getDBID(RezuzDB), QStringLiteral("2002"));
    EXPECT_EQ(rezuzValue(first,
                         QStringLiteral("SELECT GROUP_CONCAT(REGNO ORDER BY INTID) FROM "
                                        "PATIENT WHERE INTID >= 2000"))
                  .toString(),
              QStringLiteral("11,12,13"));
    // The apostrophe would end a quoted SQL string early, so reading it back whole shows that the
    // name reached the server as data.
    EXPECT_EQ(rezuzValue(first, QStringLiteral("SELECT LASTNAME FROM PATIENT WHERE INTID = 2000"))
                  .toString(),
              QStringLiteral("O'Hara"));

    // The second holds the row; the first gives up after a second and writes nothing.
    QSqlDatabase holder = second.RezuzConnection().database();
    // The row lock taken by FOR UPDATE lasts until the transaction ends. Without an open
    // transaction, autocommit would release it as soon as the SELECT finished.
    ASSERT_TRUE(holder.transaction());
    QSqlQuery held(holder);
    ASSERT_TRUE(held.exec(QStringLiteral("SELECT NEXTPTID FROM PARAMETER FOR UPDATE")));
    QSqlQuery wait(first.RezuzConnection().database());
    // A session variable, so it has to be set on the connection that will wait, the first one.
    // InnoDB otherwise waits 50 seconds by default.
    ASSERT_TRUE(wait.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
    TSymbol *d = pedigree.addSymbol();
    for (int i = 0; i < 4; ++i) // the database's report
        scriptedPresenter().answerMessage(mrOk);
    EXPECT_THROW(first.addSymbol(*d, pedigree), TDatabaseError);
    EXPECT_FALSE(scriptedPresenter().messages.empty());
    scriptedPresenter().reset();
    EXPECT_TRUE(d->getDBID(RezuzDB).isEmpty());
    // Ending the transaction frees the row, without which the retry below would time out as well.
    // The counter still reads 2003 after ids 2000 to 2002, so the failed attempt used up no number
    // and d gets 2003.
    ASSERT_TRUE(holder.rollback());
    EXPECT_EQ(rezuzValue(first, QStringLiteral("SELECT NEXTPTID FROM PARAMETER")).toInt(), 2003);
    first.addSymbol(*d, pedigree);
    EXPECT_EQ(d->getDBID(RezuzDB), QStringLiteral("2003"));
}

// A result whose test name and text are longer than the pedigree database keeps: the server,
// which refuses a text longer than its column, stores them cut at a character, with the check's
// one message, as the embedded database does; the family is stored.
TEST_F(RezuzSourceMariaDb, anOverLongTestNameAndResultAreStoredCutWithTheCheckMessage)
{
    TRezuzSource &rezuz = newSource();
    ASSERT_TRUE(rezuz.connectionIsAvailable(true));
    QSqlQuery widen(rezuz.RezuzConnection().database());
    // The source columns are widened so that the long texts fit into Rezuz whole, and the cut can
    // only come from storing them in the pedigree database.
    ASSERT_TRUE(widen.exec(
        QStringLiteral("ALTER TABLE PAT_TEST MODIFY TEST TEXT, MODIFY RESULT MEDIUMTEXT")));
    ASSERT_TRUE(longtexts::writeLongRezuzResult(rezuz.RezuzConnection().database(), 1003));
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrYes);
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    QString info;
    bool boxSet = false;
    ASSERT_EQ(rezuz.getPedigree(517, pedigree, info, {}, boxSet, false), 0);
    // The messages are copied before the presenter is reset, and checked afterwards. Three are
    // expected, matching the three answers queued, and the check's message is the second, at index
    // 1.
    const std::vector<TMessageRequest> shown = scriptedPresenter().messages;
    scriptedPresenter().reset();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].instruction, longtexts::kToldInstruction);
    EXPECT_EQ(shown[1].content,
              longtexts::toldRezuzCuts(
                  xmlvalues::individualLabel(pedigree, pedigree.symbolIndexFromRezuzDBID(1003))));
    EXPECT_EQ(longtexts::storedRezuzTexts(fModule->PedigreeDBConnection.database()),
              longtexts::keptRezuzTexts());
}

} // namespace
