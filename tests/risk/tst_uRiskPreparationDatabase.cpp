#include "TManchesterFamily.h"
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
class NewInstallationRisks : public ::testing::Test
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
        openThroughConnectionsFile(fModule, file, fDir.filePath(QStringLiteral("Stirpex.cst")));
        scriptedPresenter().reset();
    }
    void TearDown() override { scriptedPresenter().reset(); }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(fModule.PedigreeDBConnection.database());
        ASSERT_TRUE(query.prepare(sql)) << sql.toStdString();
        for (const QVariant &value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    /** The disease as the program makes it when it is first entered: stored, with no analysis. */
    int disease(const char *name)
    {
        const int id = ++fDiseases;
        exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name) VALUES (?, ?)"),
             {id + 1000, QString::fromUtf8(name)});
        QString text = QString::fromUtf8(name);
        return Manifestations().findByName(text, -1, 0, true, id + 1000, QString());
    }
    void diagnose(int person, int diseaseAt, int age)
    {
        int index = -1;
        bool changed = false;
        fFamily[person].addManifestation(diseaseAt, age, 0, 0, 0, index, changed, -1);
    }

    TFreshInstance<TDBConnections> fConnections;
    TManchesterFamily fFamily;
    QTemporaryDir fDir;
    TPedigreeDataModule fModule;
    int fDiseases = 0;
};

struct TModelRun
{
    int shown = 0;
    QStringList lines;
    QStringList stored;
};

template <typename TModel> TModelRun runFromTheMenu(TPedigree &pedigree)
{
    TRecordingModel<TModel> model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&pedigree, count, actions);
    TManchesterResultsWindow window;
    if (count == 1)
        actions[0]->trigger();
    return {window.shown, window.shownLines, model.storedLines};
}

TEST_F(NewInstallationRisks, modelsSayTheyCannotCountUntilTheDiseasesAreLinked)
{
    // Mother breast cancer 45, sister breast cancer 36, maternal grandmother ovarian cancer 58.
    const int breast = disease("Breast cancer");
    const int ovarian = disease("Ovarian cancer");
    const int grandmother = fFamily.woman(-1, -1, 80);
    const int mother = fFamily.woman(grandmother, fFamily.man(-1, -1, 82), 60);
    const int father = fFamily.man(-1, -1, 62);
    const int woman = fFamily.woman(mother, father, 35);
    const int sister = fFamily.woman(mother, father, 38);
    diagnose(mother, breast, 45);
    diagnose(sister, breast, 36);
    diagnose(grandmother, ovarian, 58);
    fFamily[woman].setProbandStatus(consultand);
    fFamily.pedigree.addProband(&fFamily[woman]);

    const auto unlinked = [](const char *analyses) {
        return QStringLiteral("Link the diseases to the analyses %1 under \"Administer database\" "
                              "on the start window, tab \"Edit...\", \"Edit analyses...\", then "
                              "run the calculation again.")
            .arg(QString::fromUtf8(analyses));
    };
    const struct
    {
        const char *name;
        std::function<TModelRun()> run;
        QString content;    // of the message before the diseases are linked
        QStringList linked; // lines of the results shown once they are
    } cases[] = {
        // One set {woman, mother, sister, grandmother}: mother 45 scores 3/3/3/3 and PAT 4,
        // sister 36 4/4/4/4 and PAT 4, grandmother's ovarian cancer at 58 8/0/8/5 and PAT 5.
        {"Manchester",
         [&] { return runFromTheMenu<TManchesterRisks>(fFamily.pedigree); },
         unlinked("\"Breast cancer\", \"Ovarian cancer\", \"Prostate cancer\" and \"Pancreatic "
                  "cancer\""),
         {QStringLiteral("    BrCa1 score  : 15"),
          QStringLiteral("      (BrCa2 -ve): 15"),
          QStringLiteral("    BrCa2 score  : 7"),
          QStringLiteral("      (BrCa1 -ve): 12"),
          QStringLiteral("   Combined score: 27"),
          QStringLiteral("    PAT score    : 13")}},
        // Mother (45) and sister (36) are first-degree relatives: F = 2, 81 div 2 = 40 < 50;
        // the maternal grandmother's ovarian cancer counts as first degree: box A.
        {"NICE",
         [&] { return runFromTheMenu<TNiceGuidelines>(fFamily.pedigree); },
         unlinked("\"Breast cancer\", \"Ovarian cancer\", \"Sarcoma\", \"Glioma\" and \"Adrenal "
                  "cortical cancer\""),
         {QStringLiteral("  Refer this patient to secondary care - \r\n"
                         "  BoxA is ticked\r\n"
                         "     there are two close relatives with breast cancer\r\n"
                         "       diagnosed at an average age less than 50\r\n"
                         "     there are close relatives with breast and ovarian cancer\r\n")}},
    };
    for (const auto &c : cases) {
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        const TModelRun refused = c.run();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << c.name;
        const auto &message = scriptedPresenter().messages[0];
        EXPECT_EQ(message.title, QStringLiteral("Calculating risk")) << c.name;
        EXPECT_EQ(message.instruction,
                  QStringLiteral("No disease of the database is linked to the analyses of this "
                                 "calculation, so none of the family's diagnoses would count."))
            << c.name;
        EXPECT_EQ(message.content, c.content) << c.name;
        EXPECT_EQ(refused.shown, 0) << c.name;
        EXPECT_TRUE(refused.stored.isEmpty()) << c.name;
    }

    // Breast and ovarian cancer linked, as "Edit analyses..." writes them.
    for (const auto &[at, tag] : {std::pair{breast, 301}, std::pair{ovarian, 302}})
        exec(QStringLiteral("INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) "
                            "VALUES (?, ?)"),
             {Manifestations().getManifestation(at)->DBID(), tag});
    for (const auto &c : cases) {
        scriptedPresenter().reset();
        const TModelRun run = c.run();
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << c.name;
        ASSERT_EQ(run.shown, 1) << c.name;
        for (const QString &line : c.linked)
            EXPECT_TRUE(run.lines.contains(line)) << c.name << ": " << line.toStdString();
        EXPECT_EQ(run.stored, run.lines) << c.name;
    }
}

} // namespace
