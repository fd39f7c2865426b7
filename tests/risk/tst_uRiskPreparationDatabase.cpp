#include "TEnvironmentOverride.h"
#include "TManchesterFamily.h"
#include "TNewInstallationRisks.h"
#include "TPreparationTestResults.h"
#include "TUrlCatcher.h"
#include "database/uDBConnections.h"
#include "database/uNewInstallation.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsFiles.h"
#include "model/uManifestations.h"
#include "risk/uBrCaProFiles.h"
#include "risk/uBrCaProRisks.h"
#include "risk/uClausMLINK.h"
#include "risk/uIBIS.h"
#include "risk/uManchester.h"
#include "risk/uNiceGuidelines.h"
#include "risk/uOnlineBoadicea.h"
#include "risk/uWijsnen.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrCustomFirst); // calculate without the unlinked diagnosis
    ASSERT_TRUE(prepareRiskFamily(pedigree, 2, affected, family, hooks));
    EXPECT_FALSE(affected); // breast cancer has no tag in the database yet: none at all now
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.startsWith(
        QStringLiteral("P2 [2]: breast cancer\r\n")));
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

// Every model that counts diagnoses by analysis, on a new installation where some diseases are
// linked and some are not: a diagnosis whose disease carries no analysis at all is named, with
// its person, before any result; the user calculates without it or stops. The father's disease
// is always linked, to an analysis none of the row's models counts: it is classified and never
// named. The models that hand the family to a program are run up to the hand-over (their file
// written); the program itself is not needed.
class UnlinkedDiagnoses : public NewInstallationRisks
{
protected:
    void SetUp() override
    {
        NewInstallationRisks::SetUp();
        ASSERT_TRUE(fRoot.isValid());
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fRoot.path());
        ASSERT_TRUE(makeDataFolders());
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &fCatcher, "open");

        TViewAttributes &options = fFamily.fSettings;
        options.setAge40(false);
        options.setBoadiceaURL(QStringLiteral("https://boadicea.example.org/boadicea/"));
        options.setShowBoadiceaDialog(false);
        options.getAnalysis(LINKAGEPackage).setLocation(QStringLiteral(LINEACOR_MLINK_STANDIN_DIR));
        options.getAnalysis(BayesMendelPackage).setLocation(QStringLiteral("/usr/bin/"));
        // A calculator that cannot start: the family file is written, the start tried and said.
        const QString ibis = fRoot.filePath(QStringLiteral("IBIS")) + QLatin1Char('/');
        QDir().mkpath(ibis);
        QFile calculator(ibis + QStringLiteral("RiskFileCalc.sh"));
        ASSERT_TRUE(calculator.open(QIODevice::WriteOnly));
        calculator.close();
        options.getAnalysis(TyrerCuzickPackage).setLocation(ibis);

        fBreast = disease("Breast cancer");
        fOvarian = disease("Ovarian cancer");
        fColorectal = disease("Colorectal cancer");
        fEndometrial = disease("Endometrial cancer");
        fMother = fFamily.add(female, -1, -1, "Joan", 70);
        fFather = fFamily.add(male, -1, -1, "Tom", 72);
        fWoman = fFamily.add(female, fMother, fFather, "Ann", 45);
        fFamily.pedigree.setPedigreeNumber(QStringLiteral("U-1"));
        fFamily.pedigree.addProband(&fFamily[fWoman]);
    }
    void TearDown() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        folders::setFolderRoot(fFormerRoot);
        NewInstallationRisks::TearDown();
    }

    /** The links of the case: `linked` diseases (key positions) with their analysis tags. */
    void link(const std::vector<std::pair<int, int>> &linked)
    {
        exec(QStringLiteral("DELETE FROM ManifestationAnalyses"));
        for (const auto &[at, tag] : linked)
            exec(QStringLiteral("INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) "
                                "VALUES (?, ?)"),
                 {Manifestations().getManifestation(at)->DBID(), tag});
    }

    /** The woman's first disease at 42, her mother's second at 57, her father's other at 60. */
    void diagnoseFamily(int first, int second, int other)
    {
        for (const int person : {fMother, fFather, fWoman})
            fFamily[person].clearManifestations();
        diagnose(fWoman, first, 42);
        diagnose(fMother, second, 57);
        diagnose(fFather, other, 60);
    }

    /** The model's menu built for the family, as the pedigree window builds it. */
    void offerFamily(TPedigreeRiskFunctions &model)
    {
        int count = 0;
        QList<QAction *> actions;
        model.getMenuActions(&fFamily.pedigree, count, actions);
    }
    template <typename TModel> bool fromTheMenu()
    {
        return runFromTheMenu<TModel>(fFamily.pedigree).shown == 1;
    }
    bool ibis()
    {
        TRiskPreparedFamily family;
        IRiskPreparationHooks hooks;
        bool affected = false;
        bool noMoreAgeChecking = false;
        TIBISCalculator calculator;
        return calculateIBISRisk(
            fFamily.pedigree, fWoman, affected, family, hooks, noMoreAgeChecking, calculator);
    }
    bool clausFiles()
    {
        TClausMLINKRisks model;
        offerFamily(model);
        bool affected = false;
        return model.prepareRunFolder(fWoman, affected);
    }
    bool bayesMendelFiles(cancerTypes type)
    {
        TBrCaProRisks model;
        offerFamily(model);
        model.chooseModel(type, false);
        model.setPackageVersion(
            readPackageVersion(QStringLiteral(LINEACOR_RISK_TEST_DATA "/BayesMendel/DESCRIPTION")));
        bool affected = false;
        return model.writeFiles(fWoman, affected);
    }
    bool boadiceaFile()
    {
        TOnlineBoadiceaRisks model;
        offerFamily(model);
        bool affected = false;
        QString results;
        model.calculateRisk(fWoman, affected, results); // False: the dialog setting is off
        return !model.pedFileName().isEmpty();
    }
    bool wijnen()
    {
        TRiskPreparedFamily family;
        IRiskPreparationHooks hooks;
        bool affected = false;
        QString text;
        return calculateWijnen(fFamily.pedigree, fWoman, family, hooks, affected, text);
    }

    QTemporaryDir fRoot;
    QString fFormerRoot;
    TUrlCatcher fCatcher;
    TEnvironmentOverride fNoDisplay{"DISPLAY", std::nullopt};
    TSettingsFiles fSettingsFiles{QString(), QString(), QString()};
    TScopedInstance<TSettingsFiles> fSettingsFilesInPlace{fSettingsFiles};
    int fBreast = -1, fOvarian = -1, fColorectal = -1, fEndometrial = -1;
    int fMother = -1, fFather = -1, fWoman = -1;
};

TEST_F(UnlinkedDiagnoses, eachModelNamesThemBeforeAnyResult)
{
    const QString where = QStringLiteral(
        "\r\n\r\nEach may be a disease this calculation counts. To link it to its analyses, close "
        "the family to reach the start window, where an administrator chooses \"Administer "
        "database\", then tab \"Edit...\", \"Edit analyses...\". Then open the family again and "
        "run the calculation.");
    const QString refused = QStringLiteral("No disease of the database is linked to the analyses "
                                           "of this calculation, so none of the family's "
                                           "diagnoses would count.");
    const struct
    {
        const char *model;
        std::function<bool()> run; // True: a result shown, or the family handed over
        bool breastFamily;         // else colorectal (woman) and endometrial (mother) cancer
    } models[] = {
        {"Manchester", [&] { return fromTheMenu<TManchesterRisks>(); }, true},
        {"NICE", [&] { return fromTheMenu<TNiceGuidelines>(); }, true},
        {"IBIS", [&] { return ibis(); }, true},
        {"Claus through MLINK", [&] { return clausFiles(); }, true},
        {"BRCAPRO", [&] { return bayesMendelFiles(brca); }, true},
        {"online BOADICEA", [&] { return boadiceaFile(); }, true},
        {"Wijnen", [&] { return wijnen(); }, false},
        {"MMRpro", [&] { return bayesMendelFiles(crc); }, false},
    };
    enum { kNothing, kFirstOnly, kSecondOnly, kBoth };
    for (const auto &m : models) {
        const int first = m.breastFamily ? fBreast : fColorectal;
        const int second = m.breastFamily ? fOvarian : fEndometrial;
        const int other = m.breastFamily ? fColorectal : fBreast;
        const int firstTag = m.breastFamily ? 301 : 351;
        const int secondTag = m.breastFamily ? 302 : 352;
        const int otherTag = m.breastFamily ? 351 : 301;
        diagnoseFamily(first, second, other);
        const QString mothers = QStringLiteral("Joan Smith [0]: ")
                                + Manifestations().getManifestation(second)->description();
        const QString womans = QStringLiteral("Ann Smith [2]: ")
                               + Manifestations().getManifestation(first)->description();
        const struct
        {
            const char *name;
            std::vector<std::pair<int, int>> links;
            QString named; // the content naming the unlinked diagnosis; empty: none named
        } cases[] = {
            {"nothing linked", {{other, otherTag}}, QString()},
            {"first only", {{other, otherTag}, {first, firstTag}}, mothers + where},
            {"second only", {{other, otherTag}, {second, secondTag}}, womans + where},
            {"both linked", {{other, otherTag}, {first, firstTag}, {second, secondTag}}, QString()},
        };
        for (int k = kNothing; k <= kBoth; ++k) {
            const auto &c = cases[k];
            link(c.links);
            // Stop, and (where something is named) calculate without it: answered first, then
            // whatever the model says once it has gone on.
            for (const int answer : {int(mrCustomFirst) + 1, int(mrCustomFirst)}) {
                const std::string label = std::string(m.model) + ", " + c.name
                                          + (answer == mrCustomFirst ? ", go on" : ", stop");
                scriptedPresenter().reset();
                for (int i = 0; i < 4; ++i)
                    scriptedPresenter().answerMessage(i == 0 && !c.named.isEmpty() ? answer : mrOk);
                const bool result = m.run();
                const auto &messages = scriptedPresenter().messages;
                if (k == kNothing) {
                    ASSERT_FALSE(messages.empty()) << label;
                    EXPECT_EQ(messages[0].instruction, refused) << label;
                    EXPECT_EQ(messages.size(), 1u) << label;
                    EXPECT_FALSE(result) << label;
                    break;
                }
                if (c.named.isEmpty()) {
                    for (const auto &message : messages)
                        EXPECT_NE(message.title + message.instruction,
                                  QStringLiteral("Calculating riskSome diagnoses of this family "
                                                 "are of diseases not linked to any analysis: "
                                                 "the calculation does not count them."))
                            << label;
                    EXPECT_TRUE(result) << label;
                    break;
                }
                ASSERT_FALSE(messages.empty()) << label;
                EXPECT_EQ(messages[0].title, QStringLiteral("Calculating risk")) << label;
                EXPECT_EQ(messages[0].instruction,
                          QStringLiteral("Some diagnoses of this family are of diseases not "
                                         "linked to any analysis: the calculation does not "
                                         "count them."))
                    << label;
                EXPECT_EQ(messages[0].content, c.named) << label;
                EXPECT_EQ(
                    messages[0].customButtons,
                    (QStringList{QStringLiteral("Calculate without them"), QStringLiteral("Stop")}))
                    << label;
                if (answer != mrCustomFirst) {
                    EXPECT_FALSE(result) << label;
                    EXPECT_EQ(messages.size(), 1u) << label;
                } else if (k == kFirstOnly) {
                    EXPECT_TRUE(result) << label; // the woman's own cancer still counts
                }
            }
        }
    }

    // Within the mismatch-repair results the Wijnen estimate follows their preparation, which
    // asked already: it does not ask again.
    diagnoseFamily(fColorectal, fEndometrial, fBreast);
    link({{fBreast, 301}, {fColorectal, 351}});
    scriptedPresenter().reset();
    QString text;
    EXPECT_TRUE(calculateWijnen(fFamily.pedigree, fWoman, text));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

/** A results window that prints what it shows and stores it, recording both. */
class TPrintingResultsWindow final : public IRiskResultsWindow
{
public:
    TRiskResultsAnswer showResults(const QString &, const QStringList &lines) override
    {
        shown << lines;
        TRiskResultsAnswer answer;
        answer.answer = kResultsPrint;
        answer.lines = lines;
        answer.storeResult = true;
        return answer;
    }
    QString printLines(const QStringList &lines, const QFont &) override
    {
        printed << lines;
        return QString();
    }

    QList<QStringList> shown;
    QList<QStringList> printed;

private:
    TScopedInstance<IRiskResultsWindow> fInPlace{*this};
};

// A result calculated without the unlinked diagnoses names them below its lines wherever it goes:
// on screen, on paper and where it is stored. The next calculation of the same model, with
// everything linked, names nothing.
TEST_F(UnlinkedDiagnoses, aResultCalculatedWithoutThemNamesThemOnScreenInPrintAndWhereStored)
{
    const QStringList note{QString(),
                           QStringLiteral("Not counted (diseases not linked to any analysis):"),
                           QStringLiteral("      Joan Smith [0]: Ovarian cancer")};
    const auto endsWithNote = [&note](const QStringList &lines) {
        return lines.size() > note.size() && lines.mid(lines.size() - note.size()) == note;
    };
    const auto namesNothing = [](const QStringList &lines) {
        return !lines.join(QLatin1Char('\n')).contains(QStringLiteral("Not counted"));
    };
    const auto check = [&](auto &model, const char *name) {
        diagnoseFamily(fBreast, fOvarian, fColorectal);
        int count = 0;
        QList<QAction *> actions;
        model.getMenuActions(&fFamily.pedigree, count, actions);
        ASSERT_EQ(count, 1) << name;
        TPrintingResultsWindow window;

        link({{fColorectal, 351}, {fBreast, 301}});
        scriptedPresenter().reset();
        for (int i = 0; i < 4; ++i)
            scriptedPresenter().answerMessage(i == 0 ? int(mrCustomFirst) : int(mrOk));
        actions[0]->trigger();
        ASSERT_EQ(window.shown.size(), 1) << name;
        EXPECT_TRUE(endsWithNote(window.shown[0])) << name;
        EXPECT_EQ(model.storedLines, window.shown[0]) << name;
        ASSERT_EQ(window.printed.size(), 1) << name;
        EXPECT_TRUE(window.printed[0].join(QLatin1Char('\n'))
                        .endsWith(QStringLiteral("Not counted (diseases not linked to any "
                                                 "analysis):\n           Joan Smith [0]: "
                                                 "Ovarian cancer")))
            << name;

        link({{fColorectal, 351}, {fBreast, 301}, {fOvarian, 302}});
        scriptedPresenter().reset();
        for (int i = 0; i < 4; ++i)
            scriptedPresenter().answerMessage(mrOk);
        actions[0]->trigger();
        ASSERT_EQ(window.shown.size(), 2) << name;
        EXPECT_TRUE(namesNothing(window.shown[1])) << name;
        EXPECT_TRUE(namesNothing(model.storedLines)) << name;
    };
    TRecordingModel<TManchesterRisks> manchester;
    check(manchester, "Manchester");
    TRecordingModel<TNiceGuidelines> nice;
    check(nice, "NICE");
}

} // namespace
