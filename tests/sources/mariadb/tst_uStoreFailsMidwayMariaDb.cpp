// A family whose new tests go into the list with it, stored on the loopback MariaDB server,
// which refuses its test results midway: opened or appended, every table is as it was, and a
// second try stores each person once (the server ends an open transaction at a second begin).
#include "TOrvaneOnServer.h"
#include "TStoreFailsMidway.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StoreFailsMidwayMariaDb, aStoreThatFailsMidwayKeepsNeitherTheFamilyNorItsNewTests)
{
    TOrvaneOnServer on;
    ASSERT_TRUE(on.open(QStringLiteral("lineacor_midway"))) << "the MariaDB fixture did not run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    midway::expectFailedStoresLeaveEveryTable(
        *on.db,
        *on.orvane,
        dir.path(),
        QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON IndividualTestResults FOR EACH "
                       "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
}
