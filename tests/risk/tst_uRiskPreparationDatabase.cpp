#include "TManchesterFamily.h"
#include "TNewInstallationRisks.h"
#include "TPreparationTestResults.h"
#include "database/uDBConnections.h"
#include "database/uNewInstallation.h"
#include "foundation/uAttributes.h"
#include "model/uManifestations.h"
#include "risk/uManchester.h"
#include "risk/uNiceGuidelines.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

/** Opens the pedigree database `file` as the program does: by its name in the connections file. */
void openThroughConnectionsFile(TPedigreeDataModule &module,
                                const QString &file,
                                const QString &connectionsFile)
{
    DBConnections().cstFile = connectionsFile;
    QFile cst(connectionsFile);
    ASSERT_TRUE(cst.open(QIODevice::WriteOnly));
    cst.write("PedigreeDB\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.toUtf8()
              + "\r\n");
    cst.close();
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
}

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

TEST(PreparationTestResults, nothingIsReadWithoutAnOpenPedigreeDatabase)
{
    TViewAttributes settings{nullptr};
    TScopedInstance<TViewAttributes> settingsInPlace{settings};
    TPedigree pedigree;
    buildPreparationFamily(pedigree, {{male}});
    pedigree.setDBPedigreeID(7);
    std::vector<TRiskOutputRec> rows(1);
    addTestResults(pedigree, rows, 40, {QStringLiteral("BRCA1")}); // no data module
    TPedigreeDataModule module;                                    // nothing opened
    addTestResults(pedigree, rows, 40, {QStringLiteral("BRCA1")});
    EXPECT_EQ(rows[0].ints[40], 0);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// The disease key takes the analysis tags the reference lists give now, by name in any case, so
// that a tag given to a disease counts at the next calculation.
TEST(PreparationTags, theKeyTakesTheDatabasesTagsAtEachCalculation)
{
    TViewAttributes settings{nullptr};
    TScopedInstance<TViewAttributes> settingsInPlace{settings};
    settings.setUseSymbolAssociations(false);
    TFreshInstance<TDBConnections> connections;
    TFreshInstance<TManifestations> key;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TPedigreeDataModule module;
    openThroughConnectionsFile(module, file, dir.filePath(QStringLiteral("Stirpex.cst")));
    QSqlQuery q(module.PedigreeDBConnection.database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO Manifestations (ManifestationID, Name) VALUES (1, 'Breast Cancer')")));
    ASSERT_TRUE(q.exec(
        QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name) VALUES (2, 'Gout')")));
    // Some disease counts for the model, or the preparation refuses the family.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (2, 352)")));

    // The key's breast cancer carries an old tag; gout is not in the database's lists at all.
    QString breast = QStringLiteral("breast cancer");
    QString gout = QStringLiteral("Gout");
    QString other = QStringLiteral("Chorea");
    const int breastAt = Manifestations().findByName(breast, -1, 0, true, 1, QString());
    const int otherAt = Manifestations().findByName(other, -1, 0, true, 3, QString());
    Manifestations().findByName(gout, -1, 0, true, 2, QString());
    Manifestations().getManifestation(breastAt)->addTag(302);
    Manifestations().getManifestation(otherAt)->addTag(301);

    TPedigree pedigree;
    buildPreparationFamily(pedigree, {{male}, {female}, {female, 1, 0}});
    int index = -1;
    bool changed = false;
    pedigree.getSymbol(2)->addManifestation(breastAt, 40, 0, 0, 0, index, changed, -1);
    TRiskPreparedFamily family;
    family.affectedRecs[0].tag = 301;
    family.affectedRecs[1].tag = 352;
    IRiskPreparationHooks hooks;
    bool affected = true;
    ASSERT_TRUE(prepareRiskFamily(pedigree, 2, affected, family, hooks));
    EXPECT_FALSE(affected); // breast cancer has no tag in the database yet: none at all now
    EXPECT_EQ(Manifestations().getManifestation(breastAt)->numTags(), 0);
    EXPECT_EQ(Manifestations().getManifestation(otherAt)->getTag(0), 301); // not in the lists

    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (1, 301)")));
    ASSERT_TRUE(prepareRiskFamily(pedigree, 2, affected, family, hooks));
    EXPECT_TRUE(affected);
    EXPECT_EQ(Manifestations().getManifestation(breastAt)->getTag(0), 301);
}

// A new installation: the start window's defaults, with the pedigree database the first start
// makes, opened through the connections file as the program opens it.
class NewInstallationRisks : public NewInstallationRisksCase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        QString error;
        ASSERT_TRUE(createNewInstallation(
            file, fDir.filePath(QStringLiteral("userPedigreeData.mdb")), &error))
            << error.toStdString();
        openThroughConnectionsFile(*fModule, file, fDir.filePath(QStringLiteral("Stirpex.cst")));
        scriptedPresenter().reset();
    }

    TFreshInstance<TDBConnections> fConnections;
    QTemporaryDir fDir;
};

TEST_F(NewInstallationRisks, modelsSayTheyCannotCountUntilTheDiseasesAreLinked)
{
    expectModelsSayTheyCannotCountUntilTheDiseasesAreLinked();
}

} // namespace
