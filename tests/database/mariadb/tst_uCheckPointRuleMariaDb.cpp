/*
 * Runs the shared check-point cases on a MariaDB connection, so both kinds of database are held to
 * the same expectations. The fixture builds the database anew before each test, and the test
 * bodies only hand its open connection to those cases.
 */
#include "../TCheckPointRuleCases.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDataModule.h"

#include <gtest/gtest.h>

namespace {

// The rule of a check-point on the loopback server, as on the embedded files.
class CheckPointRuleMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("checkPointRule")));
        // Built here and not as a plain member, because it needs the server loaded and naming the
        // new database.
        fInstallation = std::make_unique<TMariaDbInstallation>(fServer);
        ASSERT_TRUE(fInstallation->ready());
        fConnection.setConnectionString(mariaDbConnectionString(fServer));
        ASSERT_TRUE(fConnection.Open());
        QSqlDatabase db = fConnection.database();
        ASSERT_TRUE(checkpointrule::addRowsBesideTheFamily(db));
    }

    TMariaDbServer fServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    // Declared last, so it is destroyed first, while the installation is still in place.
    TDataConnection fConnection{QStringLiteral("PedigreeDBConnection")};
};

TEST_F(CheckPointRuleMariaDb, takesTheFamilysRowsAndNewListRowsAndRefusesEveryOtherWrite)
{
    checkpointrule::expectTheRuleOfTheTable(fConnection);
}

TEST_F(CheckPointRuleMariaDb, readsAndSettingsOfTheSessionRunInsideIt)
{
    checkpointrule::expectReadsRunInsideACheckPoint(fConnection, true);
}

} // namespace
