/*
 * Reads a patient's family from a VAZERA database on a MariaDB server and stores it in a pedigree
 * database there, as a new family, against a server that refuses the store, and appended to a
 * family already stored. The fixture prepares both databases and puts in place a form that
 * supplies the patient's id, so no window is needed. The small classes ahead of it stand for the
 * user interface the source would call. Each test queues its answers in the order the questions
 * come, before starting the read.
 */
#include "TLineUpFirst.h"
#include "TMariaDbFixtureDatabase.h"
#include "TScriptedPresenter.h"
#include "TStoredRows.h"
#include "TVAZERAFixture.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uVAZERA.h"

#include <QAction>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TAnsweringIDForm final : public IVAZERAIDForm
{
public:
    // Names patient 1001 and returns true, as a user accepting the form would; the last argument
    // is left as it came.
    bool ask(QObject *, QString &vazeraID, QString &) override
    {
        vazeraID = QStringLiteral("1001");
        return true;
    }
};

/** The window's side of an append: the family read is merged and stored. */
class TMergingHost final : public IPedigreeAppendHost
{
public:
    void appendPedigree(TPedigree &base, TPedigree &appended) override
    {
        // Merges into the base in memory, and nothing here writes to the database.
        base.appendPedigree(appended);
    }
    void pedigreeAppended() override {}
};

/** Each person's name and VAZERA id from `first` on, sorted. */
QStringList vazeraIDs(const TPedigree &pedigree, int first)
{
    QStringList ids;
    // Starting at `first` leaves out the people who were there before an append. A person without
    // an id gives a text ending in ": ", which the append test looks for, and sorting makes two
    // lists comparable whatever order the people are held in.
    for (int i = first; i < pedigree.numSymbols(); ++i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        ids << s.FirstName() + u' ' + s.LastName() + QStringLiteral(": ") + s.getDBID(VAZERADB);
    }
    ids.sort();
    return ids;
}

// VAZERA on the loopback server beside a pedigree database there: DATE columns, the view and
// the joins as MariaDB runs them.
class VAZERASourceMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fPedigreeServer.load()) << "the MariaDB fixture did not run";
        fVAZERAServer = fPedigreeServer;
        ASSERT_TRUE(makeFixtureDatabase(fPedigreeServer, QStringLiteral("vazera_pedigrees")));
        ASSERT_TRUE(makeMariaDbDatabase(fVAZERAServer, QStringLiteral("vazera_clinic"), {}));
        {
            ASSERT_TRUE(fVAZERAServer.open(QStringLiteral("vazera-setup")));
            // The handle has to go out of scope before removeDatabase is called below, as Qt
            // requires.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("vazera-setup"));
            QString error;
            // An EXPECT lets the connection be closed and removed even when the fixture tables
            // fail; patients are filled in only if the tables were made.
            EXPECT_TRUE(vazerafixture::makeTables(db, &error)
                        && vazerafixture::fillPatients(db, &error))
                << error.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("vazera-setup"));
        fInstallation = std::make_unique<TMariaDbInstallation>(fPedigreeServer);
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        TDBConnections &list = DBConnections();
        // Points the VAZERADB entry at the clinic database made above, before a test builds its
        // TVAZERASource.
        list.Connections[std::size_t(list.connectionID(QStringLiteral("VAZERADB")))].connectionStr =
            mariaDbConnectionString(fVAZERAServer);
        fSource = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
        ASSERT_TRUE(fSource->checkPedigreeConnection(false));
    }
    void TearDown() override
    {
        // Released in the reverse of the order they were made, because the source was given the
        // module's raw pointer and the module's connection opens on the installation's database.
        fSource.reset();
        fModule.reset();
        fInstallation.reset();
    }

    TMariaDbServer fPedigreeServer;
    TMariaDbServer fVAZERAServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
    QObject fOwner;
    std::unique_ptr<TPedigreeDBSource> fSource;
    // A member, so day-first dates with slashes are set up anew for each test's fixture and stay
    // for its whole life.
    TDateFormatGuard fDates{QStringLiteral("dd/MM/yyyy"), QLatin1Char('/')};
    TAnsweringIDForm fForm;
    // Declared after fForm, which it refers to: members are destroyed in reverse order, so it goes
    // before the form does.
    TScopedInstance<IVAZERAIDForm> fFormInPlace{fForm};
};

TEST_F(VAZERASourceMariaDb, aPatientIsReadLinkedAndStored)
{
    TVAZERASource vazera(&fOwner, fModule.get(), [this] { return fSource.get(); });
    scriptedPresenter().answerMessage(mrNo); // the ethnicity not in the list is not added
    for (int i = 0; i < 3; ++i)              // two conversion errors and an unknown code
        scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    QString info;
    bool boxSet = false;
    ASSERT_EQ(vazera.getPedigree(335, pedigree, info, {}, boxSet, false), 0);
    ASSERT_EQ(pedigree.numSymbols(), 14);
    const TSymbol &jane = *pedigree.getSymbol(0);
    EXPECT_EQ(jane.DOB().toQDate(), QDate(1960, 4, 5));
    EXPECT_EQ(jane.AdditionalInfo(),
              (QStringList{QStringLiteral("Ca breast(Y) @45"), QStringLiteral("Cyst @30")}));
    EXPECT_FLOAT_EQ(jane.RiskInfoRec().Height(), 1.63f);
    // An index of -1 would mean that no mother was linked to Jane.
    EXPECT_NE(jane.MumID(), -1);
    EXPECT_EQ(tableRows(fModule->PedigreeDBConnection,
                        "SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON "
                        "p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = 'F-77'"),
              QStringList{QStringLiteral("14")});
}

// The ethnicity the user lets be added as the patient is read goes with a store the server
// refuses: every table is as it was and the list does not offer it.
TEST_F(VAZERASourceMariaDb, aRefusedStoreTakesBackTheEthnicityAddedAsThePatientWasRead)
{
    QSqlDatabase db = fModule->PedigreeDBConnection.database();
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
        "CREATE TRIGGER refused BEFORE INSERT ON Individuals FOR EACH ROW SIGNAL SQLSTATE "
        "'45000' SET MESSAGE_TEXT='refused'")));
    // Taken after the trigger is made and before the read starts, so any difference found later
    // comes from the refused import.
    const QStringList before = storedrows::everyRow(db);
    TVAZERASource vazera(&fOwner, fModule.get(), [this] { return fSource.get(); });
    TScriptedPresenter &ui = scriptedPresenter();
    // This answer is a function, so it can check that the first question really is the one about
    // the ethnicity before it says yes.
    ui.answerMessage([](const TMessageRequest &asked) {
        EXPECT_TRUE(
            asked.instruction.endsWith(QStringLiteral(" is not in the list of ethnicities.")))
            << asked.instruction.toStdString();
        return int(mrYes);
    });
    ui.answerInput(QStringLiteral("UK"));
    ui.answerInput(QStringLiteral("W1"));
    for (int i = 0; i < 10; ++i)
        ui.answerMessage(mrOk);
    TPedigree pedigree;
    QString info;
    bool boxSet = false;
    EXPECT_EQ(vazera.getPedigree(335, pedigree, info, {}, boxSet, false), -2);
    // Two inputs asked for show that the adding of the ethnicity was really reached. Without this,
    // unchanged tables could just mean that nothing had been added.
    EXPECT_EQ(ui.inputs.size(), 2u) << "the ethnicity was added as Jane was read";
    ui.reset();
    EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(db), before), "");
    // Compares what the module offers with the rows in the table: had the withdrawn ethnicity
    // stayed in the list, the list would be one longer.
    EXPECT_EQ(
        fModule->ethnicities().size(),
        std::size_t(tableRows(fModule->PedigreeDBConnection, "SELECT COUNT(*) FROM Ethnicities")
                        .value(0)
                        .toInt()));
}

// Appended to a stored family without a number system of its own, a VAZERA family's people
// keep their VAZERA ids when the family is read back from the server, and the family's own
// people have none.
TEST_F(VAZERASourceMariaDb, aFamilyAppendedToAFamilyWithoutANumberSystemKeepsItsVAZERAIds)
{
    TPedigreeDBWriter writer(*fSource);
    // The writer, the host and the match form are put in place before the menu action runs, since
    // the append finds them as shared instances, not as arguments.
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TMergingHost host;
    const TScopedInstance<IPedigreeAppendHost> hostInPlace(host);
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;
    TVAZERASource vazera(&fOwner, fModule.get(), [this] { return fSource.get(); });
    TPedigree base;
    base.setPedigreeNumber(QStringLiteral("10"));
    QString number = QStringLiteral("10");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, base, number, {}, boxSet, false), 0);
    ASSERT_EQ(base.OtherDBType(), PedigreeDB);
    // The number of people before the append. It marks the boundary used below: indices under
    // `own` are the family's own people, and those from `own` on came from VAZERA.
    const int own = base.numSymbols();
    int count = 0;
    QList<QAction *> actions;
    vazera.getMenuActions(&base, count, actions);
    ASSERT_EQ(actions.size(), 1);
    scriptedPresenter().answerMessage(mrNo); // the ethnicity not in the list is not added
    for (int i = 0; i < 3; ++i)              // two conversion errors and an unknown code
        scriptedPresenter().answerMessage(mrOk);
    actions[0]->trigger();
    ASSERT_EQ(base.numSymbols(), own + 14);
    // Remembered before the reload and checked to hold an id for each person, so that the later
    // comparison cannot pass on two lists of empty ids.
    const QStringList read = vazeraIDs(base, own);
    for (const QString &person : read)
        EXPECT_FALSE(person.endsWith(QStringLiteral(": "))) << person.toStdString();

    // The lock from the first read is cleared before the same family is read again, this time into
    // an empty pedigree, so what is checked comes from the server and not from memory.
    fSource->clearPedigreeLock(base.DBPedigreeID());
    TPedigree loaded;
    loaded.setPedigreeNumber(QStringLiteral("10"));
    ASSERT_EQ(fSource->getPedigree(601, loaded, number, {}, boxSet, false), 0);
    // The family began with PedigreeDB as its other database; the append has changed that to
    // VAZERADB, and the change was stored.
    EXPECT_EQ(loaded.OtherDBType(), VAZERADB);
    ASSERT_EQ(loaded.numSymbols(), own + 14);
    EXPECT_EQ(vazeraIDs(loaded, own), read);
    for (int i = 0; i < own; ++i)
        EXPECT_TRUE(loaded.getSymbol(i)->getDBID(VAZERADB).isEmpty());
}

} // namespace
