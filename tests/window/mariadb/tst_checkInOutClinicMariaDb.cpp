#include "../TCopyBesideCheckPoint.h"
#include "../TCopyPairs.h"
#include "TMariaDbConnection.h"
#include "TMariaDbFixtureDatabase.h"

#include <gtest/gtest.h>

namespace {

/**
 * The clinic's pedigree database on the loopback server, holding the fixture families, opened
 * by the data module's label as an installation opens it; the clinic's user database and the
 * laptop's pair stay embedded files.
 */
class ClinicOnServer : public CopyPairsTest
{
protected:
    void SetUp() override
    {
        CopyPairsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_clinic_pedigree")));
        writeFile(DBConnections().cstFile,
                  "PedigreeDB\r\n" + mariaDbConnectionString(fServer).toUtf8() + "\r\nUserDB\r\n"
                      + jet(fDir.filePath(QStringLiteral("userPedigreeData.mdb"))).toUtf8()
                      + "\r\n");
        DBConnections().hasBeenLoaded = false; // read again
        central().Close();
        ASSERT_TRUE(fModule->openNamedConnection(central(), QStringLiteral("PedigreeDB")));
        ASSERT_EQ(fModule->pedigreeDBType, dbtMySql);
        ASSERT_TRUE(fSource->checkPedigreeConnection(true));
    }

    TMariaDbServer fServer;
};

// Between the clinic's server and the laptop's embedded files, each way, the module keeps
// speaking to the clinic in the server's terms.
TEST_F(ClinicOnServer, eachActionLeavesBothPlacesWorking)
{
    expectEachActionLeavesBothPlacesWorking();
}

class ClinicOnServerRights : public ClinicOnServer,
                             public ::testing::WithParamInterface<copypairs::TRightsCase>
{
};

TEST_P(ClinicOnServerRights, aRouteWritesOnlyOverWhatTheUserCheckedOutAndMayOpen)
{
    expectRightsKept(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         ClinicOnServerRights,
                         ::testing::ValuesIn(copypairs::kRightsCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Beside a check-point on the clinic's server, as on its embedded file.
using ClinicOnServerBesideCheckPoint = copybesidecheckpoint::TCopyBesideCheckPoint<ClinicOnServer>;

TEST_P(ClinicOnServerBesideCheckPoint, aCopyRouteIsRefusedBeforeItTouchesARow)
{
    expectRefusedBeforeARowIsTouched();
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         ClinicOnServerBesideCheckPoint,
                         ::testing::ValuesIn(copybesidecheckpoint::kRouteCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
