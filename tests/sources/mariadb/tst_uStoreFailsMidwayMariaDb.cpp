// A family whose new tests go into the list with it, stored on the loopback MariaDB server,
// which refuses its test results midway: opened or appended, every table is as it was, and a
// second try stores each person once (the server ends an open transaction at a second begin).
#include "TMariaDbFixtureDatabase.h"
#include "TStoreFailsMidway.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uManifestations.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StoreFailsMidwayMariaDb, aStoreThatFailsMidwayKeepsNeitherTheFamilyNorItsNewTests)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_midway")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource db(&owner, &module);
    const TScopedInstance<TPedigreeDBSource> dbInPlace(db);
    TPedigreeDBWriter writer(db);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    TOrvaneSource source(&owner, [&db] { return &db; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    midway::expectFailedStoresLeaveEveryTable(
        db,
        source,
        dir.path(),
        QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON IndividualTestResults FOR EACH "
                       "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    Manifestations().setDiseaseTable(nullptr);
}
