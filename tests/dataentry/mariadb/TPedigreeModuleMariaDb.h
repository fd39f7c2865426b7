#pragma once

// The fixture families in a pedigree database of the loopback MariaDB server, opened by a data
// module's "PedigreeDB" connection for "tester", who may write. The database goes with the test.

#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

class TPedigreeModuleMariaDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_tests")));
        fInstallation = std::make_unique<TMariaDbInstallation>(
            fServer, QStringLiteral("tester"), std::initializer_list<int>{TUserDetails::kEditor});
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
    }
    void TearDown() override
    {
        fModule.reset();
        fInstallation.reset();
        onMariaDbServer(fServer, QStringLiteral("DROP DATABASE IF EXISTS lineacor_tests"));
    }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(fModule->PedigreeDBConnection.database());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

    TMariaDbServer fServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
};
