#include "TNewInstallationRisks.h"
#include "database/mariadb/TMariaDbFixtureDatabase.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"

#include <gtest/gtest.h>

namespace {

// A new installation on the server: the tables and first rows the program makes for a new
// pedigree database, in a database of the loopback MariaDB server.
class NewInstallationRisksMariaDb : public NewInstallationRisksCase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeMariaDbDatabase(fServer, QStringLiteral("NewInstallationRisksMariaDb"), {}));
        fInstallation = std::make_unique<TMariaDbInstallation>(fServer);
        ASSERT_TRUE(fInstallation->ready());
        fModule->PedigreeDBConnection.setConnectionString(mariaDbConnectionString(fServer));
        ASSERT_TRUE(fModule->PedigreeDBConnection.Open());
        QSqlDatabase db = fModule->PedigreeDBConnection.database();
        QString error;
        ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error))
            << error.toStdString();
        scriptedPresenter().reset();
    }
    void TearDown() override
    {
        NewInstallationRisksCase::TearDown();
        fInstallation.reset();
    }

    TFreshInstance<TDBConnections> fConnections;
    TMariaDbServer fServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
};

TEST_F(NewInstallationRisksMariaDb, modelsSayTheyCannotCountUntilTheDiseasesAreLinked)
{
    expectModelsSayTheyCannotCountUntilTheDiseasesAreLinked();
}

} // namespace
