/*
 * Runs the laptop set-up's user and reference-row steps against a network pedigree database held
 * on a MariaDB server, while the laptop's own database stays an embedded file. The case fills the
 * server, writes a connections file that leads to it and prepares the laptop's rows and settings.
 * It then takes the steps in the order ids, connections file, user, tables, and reads both
 * databases back.
 */
#include "TLaptopFixture.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uDatabaseSchema.h"

#include <QSqlQuery>

namespace {

using LaptopSetupMariaDb = LaptopFixture;

// The network's pedigree database on a server: the user's row and the reference rows the
// laptop lacks come into the embedded laptop database, a key differing only in case stays out,
// a row the laptop refuses is counted, and the network row points at the laptop afterwards.
TEST_F(LaptopSetupMariaDb, userAndReferenceRowsComeFromTheServer)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeMariaDbDatabase(server, QStringLiteral("laptopSetup"), {}));
    {
        // The inner block ends the query and the database handle before removeDatabase is called:
        // Qt requires that nothing still uses a connection when it is removed.
        const QString name = QStringLiteral("laptop-network");
        QString error;
        ASSERT_TRUE(server.open(name, &error)) << error.toStdString();
        {
            QSqlDatabase db = QSqlDatabase::database(name);
            ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error))
                << error.toStdString();
            QSqlQuery query(db);
            for (const char *sql :
                 {"INSERT INTO Users (UserID, Name, Password) VALUES ('clin1', 'Dr One', 'hash1')",
                  "INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES "
                  "(9001, 'Welsh'), (9002, 'irish'), (9003, 'Manx')"})
                ASSERT_TRUE(query.exec(QString::fromLatin1(sql))) << sql;
        }
        QSqlDatabase::removeDatabase(name);
    }
    ASSERT_TRUE(
        writeMariaDbConnectionsFile(places.sourceFolder + QStringLiteral("Stirpex.cst"), server));
    QString error;
    ASSERT_TRUE(createEmbeddedDatabase(laptopDatabase(), eSchemaDatabase::sdPedigree, &error))
        << error.toStdString();
    addLaptopEthnicities();
    // Both ids are stored beforehand because the case scripts no input and no password; the view
    // reports a failure if it is asked for one.
    writeSettings(QStringLiteral("clin1"), QStringLiteral("rz1"));
    // Answers the one expected message, about network row 9003 "Manx", whose id the laptop already
    // uses for "Cornish".
    ui().answerMessage(mrOk);

    TLaptopSetup run(places, commandLine, view);
    run.checkUserIDs();
    ASSERT_EQ(run.findConnectionsFile(), eLaptopSetupEnd::lsCompleted);
    EXPECT_EQ(run.copyLaptopUser(), eLaptopSetupEnd::lsCompleted);
    EXPECT_EQ(run.updateDataTables(), eLaptopSetupEnd::lsCompleted);

    const QString laptopDB = laptopConnectionString(places.laptopFolder, TLaptopFiles::pedigreeDB);
    const QString laptopUserDB = laptopConnectionString(places.laptopFolder, TLaptopFiles::userDB);
    EXPECT_EQ(rowsOf(laptopDatabase(),
                     QStringLiteral("SELECT UserID, Name, Password, CheckInOutDBConnectionString "
                                    "FROM Users")),
              QStringList{QStringLiteral("clin1|Dr One|hash1|") + laptopDB});
    expectWelshAppendedAndOneRowRefused();

    // Reads the server's row through a connection of its own, after the set-up steps, to see what
    // they really stored there.
    TDataConnection network(QStringLiteral("laptop-network-check"));
    network.setConnectionString(mariaDbConnectionString(server));
    ASSERT_TRUE(network.Open());
    EXPECT_EQ(tableRows(network,
                        "SELECT CheckInOutDBConnectionString, CheckInOutUserConnectionString "
                        "FROM Users WHERE UserID = 'clin1'"),
              QStringList{laptopDB + QLatin1Char('|') + laptopUserDB});
}

} // namespace
