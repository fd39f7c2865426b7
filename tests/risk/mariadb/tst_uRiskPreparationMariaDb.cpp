#include "TPreparationTestResults.h"
#include "database/mariadb/TMariaDbFixtureDatabase.h"
#include "database/uDatabaseSchema.h"

#include <gtest/gtest.h>

namespace {

// On the server the test names are compared without case by the statement itself, as on the
// embedded database, and the family's id and the names go in as bound values.
TEST(PreparationTestResultsMariaDb, recordedResultsReachTheRowsWhateverTheCaseOfTheNames)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeMariaDbDatabase(server, QStringLiteral("riskTestResults"), {}));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    module.PedigreeDBConnection.setConnectionString(mariaDbConnectionString(server));
    ASSERT_TRUE(module.PedigreeDBConnection.Open());
    QSqlDatabase db = module.PedigreeDBConnection.database();
    QString error;
    ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error)) << error.toStdString();
    ASSERT_TRUE(fillPreparationTestResults(db));

    expectPreparationTestResultsRead();
}

} // namespace
