// A family whose new tests go into the list with it, stored on the loopback MariaDB server,
// which refuses its test results midway: opened or appended, every table is as it was, and a
// second try stores each person once (the server ends an open transaction at a second begin).
#include "TCheckPointStores.h"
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

// Inside a check-point each store is whole or absent, and a list's failed store beside it
// neither joins nor dooms it. The server ends a transaction at a trigger's making: the trigger
// refuses only while the session says so.
TEST(StoreFailsMidwayMariaDb, storesInsideACheckPointAreWholeOrAbsentAndPostStoresWhatIsShown)
{
    TOrvaneOnServer on;
    ASSERT_TRUE(on.open(QStringLiteral("lineacor_checkpoint"))) << "the MariaDB fixture did not run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    checkpointstores::expectCheckPointedStoresWholeOrAbsent(
        *on.db,
        *on.orvane,
        dir.path(),
        {{QStringLiteral("CREATE TRIGGER refusedCode BEFORE UPDATE ON Manifestations FOR EACH ROW "
                         "BEGIN IF NEW.ICD10_Code = 'BAD' THEN SIGNAL SQLSTATE '45000' SET "
                         "MESSAGE_TEXT = 'refused'; END IF; END"),
          QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON Individuals FOR EACH ROW BEGIN "
                         "IF @refusePia = 1 AND NEW.Forenames = 'Pia' THEN SIGNAL SQLSTATE "
                         "'45000' SET MESSAGE_TEXT = 'refused'; END IF; END")},
         QStringLiteral("SET @refusePia = 1"),
         QStringLiteral("SET @refusePia = 0"),
         {QStringLiteral("DROP TRIGGER refused"), QStringLiteral("DROP TRIGGER refusedCode")}});
}
