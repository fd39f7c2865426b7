#include "TPreparationTestResults.h"
#include "database/uNewInstallation.h"
#include "foundation/uAttributes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PreparationTestResults, recordedResultsReachTheRowsWhateverTheCaseOfTheNames)
{
    TViewAttributes settings{nullptr};
    TScopedInstance<TViewAttributes> settingsInPlace{settings};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    QString error;
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree, &error))
        << error.toStdString();
    TPedigreeDataModule module;
    module.PedigreeDBConnection.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    ASSERT_TRUE(module.PedigreeDBConnection.Open());
    ASSERT_TRUE(fillPreparationTestResults(module.PedigreeDBConnection.database()));

    expectPreparationTestResultsRead();
}

TEST(PreparationTestResults, nothingIsReadForAnUnstoredFamilyOrWithoutADatabase)
{
    TViewAttributes settings{nullptr};
    TScopedInstance<TViewAttributes> settingsInPlace{settings};
    TPedigree pedigree;
    buildPreparationFamily(pedigree, {{male}});
    std::vector<TRiskOutputRec> rows(1);
    addTestResults(pedigree, rows, 40, {QStringLiteral("BRCA1")}); // no data module
    pedigree.setDBPedigreeID(7);
    addTestResults(pedigree, rows, 40, {QStringLiteral("BRCA1")});
    EXPECT_EQ(rows[0].ints[40], 0);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

} // namespace
