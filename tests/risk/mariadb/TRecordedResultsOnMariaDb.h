#pragma once

// The preparation's recorded test results (TPreparationTestResults.h) in a database of the
// loopback MariaDB server, opened as the data module's pedigree connection for one case.

#include "TPreparationTestResults.h"
#include "database/mariadb/TMariaDbFixtureDatabase.h"
#include "database/uDatabaseSchema.h"

#include <gtest/gtest.h>

#include <memory>

class RecordedResultsOnMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        // A database per suite, so that suites run side by side keep apart.
        const QString name = QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
        ASSERT_TRUE(makeMariaDbDatabase(fServer, name, {}));
        fInstallation = std::make_unique<TMariaDbInstallation>(fServer);
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        fModule->PedigreeDBConnection.setConnectionString(mariaDbConnectionString(fServer));
        ASSERT_TRUE(fModule->PedigreeDBConnection.Open());
        QSqlDatabase db = fModule->PedigreeDBConnection.database();
        QString error;
        ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error)) << error.toStdString();
        ASSERT_TRUE(fillPreparationTestResults(db));
    }
    void TearDown() override
    {
        fModule.reset();
        fInstallation.reset();
    }

    TDataConnection &connection() { return fModule->PedigreeDBConnection; }

    TMariaDbServer fServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
};
