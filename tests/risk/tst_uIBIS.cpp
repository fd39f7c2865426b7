#include "TEnvironmentOverride.h"
#include "TMmrIbisFamily.h"
#include "TPauseRecorder.h"
#include "TScriptedPresenter.h"
#include "TWaitUntil.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "risk/uIBIS.h"
#include "risk/uRiskModels.h"
#include "risk/uRisks.h"
#include "risk/uRiskPreparation.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using mmrIbis::TFamilyBench;

QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(LINEACOR_RISK_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** The fields of the data line (the third), without the TAB that ends each. */
QList<QByteArray> fields(const QByteArray &file)
{
    const QList<QByteArray> lines = file.split('\n');
    if (lines.size() < 3)
        return {};
    QByteArray data = lines[2];
    data.chop(2); // TAB and CR
    return data.split('\t');
}

class IBISFileTest : public ::testing::Test
{
protected:
    IBISFileTest()
    {
        fBreast = fBench.disease("Breast cancer", {301});
        fOvary = fBench.disease("Ovarian cancer", {302});
        fDCIS = fBench.disease("DCIS", {304});
    }

    void test(int index, eBRCATests test, eBRCATestResults result)
    {
        fBench.symbol(index).RiskInfoRec().setBoadiceaTest(test);
        fBench.symbol(index).RiskInfoRec().setBoadiceaTestResult(result);
    }

    TFamilyBench fBench;
    int fBreast = -1;
    int fOvary = -1;
    int fDCIS = -1;
};

// Every block of the newer layout (tests/risk/data/ibis_v7_whole_family.txt), worked out by hand:
//   "AB12/3 ", age 56 (born 1970), menarche 12, parity 1, first birth 25 (1995 - 1970; the
//   child of 1975 gives 5, ignored; the undated one 56 - 20 = 36), menopause 2 and 50,
//   "165.50" "62.25", benign 2, atypical 1, LCIS 0, 0, ovarian 1 at 48, Ashkenazi 1,
//   HRT 1 2 5 10 10, tests 1 (screen negative) and 3 (father BRCA2);
//   mother 1 0 1 55 80 70 0 (DCIS 45 + 10 as breast cancer, ovarian 70, aged 80);
//   2 sisters: 1 1 0 40 50 54 2 (bilateral, BRCA1) and 0 0 0 50 50 50 0;
//   grandmothers 1 0 0 60 80 80 0 and 0 0 0 100 100 100 0; aunts 1 + block, 1 + block;
//   2 daughters (31 on the fixed day; 20), the deleted one left out;
//   nieces 3 (two sisters, one brother with an affected daughter): 1 + her ovarian daughter,
//   0, 1 + his breast-cancer daughter (the unaffected one not listed); half-sisters 1 + 1;
//   cousins through aunts 1 1 + block and 1 0; through uncles 1 1 + block and 0;
//   father's breast cancer 1, then 0.
TEST_F(IBISFileTest, wholeFamilyInTheNewerLayout)
{
    TFamilyBench &b = fBench;
    b.fPedigree.setPedigreeNumber(QStringLiteral("AB 12"));
    const int pgm = b.person(female, 80);                      // 0
    const int pgf = b.person(male, 82);                        // 1
    const int father = b.person(male, 58, pgm, pgf);           // 2
    const int proband = b.personBorn(female, 1970, 4, father); // 3: 56 on the fixed day
    const int mother = b.person(female, 80, 5, 6);             // 4
    const int mgm = b.person(female, 100);                     // 5
    const int mgf = b.person(male, 98);                        // 6
    ASSERT_EQ(proband, 3);
    ASSERT_EQ(mother, 4);
    ASSERT_EQ(mgf, 6);
    const int sister = b.person(female, 54, mother, father);    // 7
    b.person(female, 50, mother, father);                       // 8: unaffected sister
    const int brother = b.person(male, 52, mother, father);     // 9
    const int niece = b.person(female, 25, -1, brother);        // 10
    b.person(female, 20, -1, brother);                          // 11: unaffected niece
    const int sistersDaughter = b.person(female, 30, sister);   // 12
    const int aunt = b.person(female, 60, pgm, pgf);            // 13
    const int cousin = b.person(female, 35, aunt);              // 14
    const int uncle = b.person(male, 62, pgm, pgf);             // 15
    const int uncleCousin = b.person(female, 40, -1, uncle);    // 16
    b.person(female, 75, mgm, mgf);                             // 17: maternal aunt
    b.person(male, 70, mgm, mgf);                               // 18: maternal uncle
    b.person(female, 40, -1, father);                           // 19: paternal half-sister
    b.person(female, 45, mother, -1);                           // 20: maternal half-sister
    const int husband = b.person(male, 57);                     // 21
    b.personBorn(female, 1995, proband, husband);               // 22: 31 on the fixed day
    b.personBorn(male, 1998, proband, husband);                 // 23
    b.personBorn(male, 1975, proband, husband);                 // 24: 5 years: ignored
    b.person(female, 20, proband, husband);                     // 25: no date: 56 - 20
    const int deleted = b.person(female, 10, proband, husband); // 26
    b.symbol(deleted).setDeleteSymbol(1);

    b.diagnose(pgm, fBreast, 60);
    b.diagnose(father, fBreast, 55);
    b.diagnose(proband, fOvary, 48);
    b.diagnose(mother, fDCIS, 45);
    b.diagnose(mother, fOvary, 70);
    b.diagnose(sister, fBreast, 40, 50);
    b.diagnose(niece, fBreast, 24);
    b.diagnose(sistersDaughter, fOvary, 29);
    b.diagnose(cousin, fBreast, 35);
    b.diagnose(uncleCousin, fBreast, 39);
    b.diagnose(deleted, fBreast, 9);
    test(father, btMutation, trBRCA2Positive);
    test(proband, btScreen, trNegative);
    test(sister, btMutation, trBRCA1Positive);

    TRiskInfoRec &info = b.symbol(proband).RiskInfoRec();
    info.setMenarcheAge(12);
    info.setMenopauseStatus(2);
    info.setMenopauseAge(50);
    info.setHeight(165.5f);
    info.setWeight(62.25f);
    info.setHyperplasia(2);
    info.setAtypical(true);
    info.setHRTUse(1);
    info.setHRTType(2);
    info.setHRTLength(5);
    info.setHRTAgo(10);
    b.symbol(proband).setEthnicity(7);

    b.fSettings.setDCISTreatment(dtAdd10);
    TIBISFileOptions options;
    options.version = 7;
    options.dcisTreatment = dtAdd10;
    options.isAshkenazi = [](int ethnicity) { return ethnicity == 7; };
    const QByteArray expected = golden("ibis_v7_whole_family.txt");
    ASSERT_FALSE(expected.isEmpty());
    const QByteArray written = ibisFamilyFile(b.fPedigree, proband, options);
    EXPECT_EQ(written, expected) << written.toStdString();
}

// The older layout, for a girl of 18 without a father: tests/risk/data/ibis_v6_without_father.txt.
TEST_F(IBISFileTest, youngWomanWithoutAFatherInTheOlderLayout)
{
    TFamilyBench &b = fBench;
    b.fPedigree.setPedigreeNumber(QStringLiteral("Fa m\u00e9"));
    const int proband = b.person(female, 18, 1); // 0
    const int mother = b.person(female, 45, 2);  // 1
    b.person(female, 70);                        // 2: mother's mother
    b.person(female, 16, mother);                // 3: sister
    const int man = b.person(male, 50);          // 4
    b.person(female, 12, mother, man);           // 5: maternal half-sister
    b.diagnose(mother, fBreast, 40);
    b.symbol(proband).RiskInfoRec().setHyperplasia(3);
    b.symbol(proband).setEthnicity(3);

    TIBISFileOptions options;
    options.version = 6;
    options.isAshkenazi = [](int ethnicity) { return ethnicity == 7; };
    const QByteArray expected = golden("ibis_v6_without_father.txt");
    ASSERT_FALSE(expected.isEmpty());
    const QByteArray written = ibisFamilyFile(b.fPedigree, proband, options);
    EXPECT_EQ(written, expected) << written.toStdString();
}

TEST_F(IBISFileTest, ageIsAtLeast20And40WhenTheConsultandIsTakenAs40)
{
    struct Case
    {
        int age;
        bool ageOf40;
        const char *written;
    };
    const Case cases[] = {{18, false, "20"}, {18, true, "40"}, {55, true, "40"}, {55, false, "55"}};
    for (const Case &c : cases) {
        TFamilyBench bench;
        const int proband = bench.person(female, c.age);
        TIBISFileOptions options;
        options.ageOf40 = c.ageOf40;
        const QList<QByteArray> line = fields(ibisFamilyFile(bench.fPedigree, proband, options));
        ASSERT_GE(line.size(), 2);
        EXPECT_EQ(line[1], QByteArray(c.written)) << c.age << " " << c.ageOf40;
    }
}

// The mother's block (fields 23 to 29 of the newer layout) under each DCIS setting.
TEST_F(IBISFileTest, motherWithDCISUnderEachSetting)
{
    struct Case
    {
        eDCISTreatments treatment;
        int breastCancers; // before the DCIS
        const char *block;
    };
    const Case cases[] = {
        {dtIgnore, 0, "0 0 0 70 70 70 0"},
        {dtAdd10, 0, "1 0 0 55 70 70 0"}, // DCIS at 45 + 10 as the first breast cancer
        {dtAsBrCa, 0, "1 0 0 45 70 70 0"},
        {dtIgnore, 1, "1 0 0 50 70 70 0"},
        {dtAdd10, 1, "1 1 0 50 55 70 0"}, // then the second: bilateral
        {dtAsBrCa, 1, "1 1 0 50 45 70 0"},
        {dtAsBrCa, 2, "1 1 0 50 60 70 0"}, // a third: counted, not written
    };
    for (const Case &c : cases) {
        TFamilyBench bench;
        const int breast = bench.disease("Breast cancer", {301});
        const int dcis = bench.disease("DCIS", {304});
        bench.fSettings.setDCISTreatment(c.treatment);
        const int proband = bench.person(female, 40, 1);
        const int mother = bench.person(female, 70);
        bench.diagnose(mother, dcis, 45);
        if (c.breastCancers > 0)
            bench.diagnose(mother, breast, 50, c.breastCancers > 1 ? 60 : 0);
        TIBISFileOptions options;
        options.dcisTreatment = c.treatment;
        const QList<QByteArray> line = fields(ibisFamilyFile(bench.fPedigree, proband, options));
        ASSERT_GE(line.size(), 30);
        EXPECT_EQ(line.mid(23, 7).join(' '), QByteArray(c.block))
            << c.treatment << " " << c.breastCancers;
    }
}

TEST_F(IBISFileTest, testCodesFollowTheTestAndItsResult)
{
    struct Case
    {
        eBRCATests test;
        eBRCATestResults result;
        const char *code;
    };
    const Case cases[] = {
        {btNone, trBRCA1Positive, "0"},
        {btWaiting, trNegative, "0"},
        {btScreen, trNegative, "1"},
        {btMutation, trBRCA1Positive, "2"},
        {btMutation, trBRCA2Positive, "3"},
        {btScreen, trBothPositive, "0"},
        {btMutation, trWaiting, "0"},
        {btScreen, trNoTest, "0"},
    };
    for (const Case &c : cases) {
        TFamilyBench bench;
        const int proband = bench.person(female, 40, -1, 1);
        const int father = bench.person(male, 70);
        for (int i : {proband, father}) {
            bench.symbol(i).RiskInfoRec().setBoadiceaTest(c.test);
            bench.symbol(i).RiskInfoRec().setBoadiceaTestResult(c.result);
        }
        TIBISFileOptions options;
        const QList<QByteArray> line = fields(ibisFamilyFile(bench.fPedigree, proband, options));
        ASSERT_GE(line.size(), 23);
        EXPECT_EQ(line[21], QByteArray(c.code)) << c.test << " " << c.result;
        EXPECT_EQ(line[22], QByteArray(c.code)) << c.test << " " << c.result;
    }
}

TEST_F(IBISFileTest, numbersUseAPointWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const int proband = fBench.person(female, 40);
    fBench.symbol(proband).RiskInfoRec().setHeight(1.5f);
    const QList<QByteArray> line = fields(ibisFamilyFile(fBench.fPedigree, proband, {}));
    QLocale::setDefault(saved);
    ASSERT_GE(line.size(), 9);
    EXPECT_EQ(line[7], QByteArray("1.50"));
}

// ---- The calculator, the registry and the whole calculation ----

void touch(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(IBISCalculator, theNewerCalculatorFirstEachInItsThreeForms)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> files;
        const char *program; // relative to the folder, or an absolute path
        const char *argument;
        int version;
    };
    const Case cases[] = {
        {"nothing", {"other.exe"}, "", "", 0},
        {"olderOnly", {"IBIS Risk Evaluator.exe"}, "IBIS Risk Evaluator.exe", "", 6},
        {"newerWins", {"IBIS Risk Evaluator", "RiskFileCalc.exe"}, "RiskFileCalc.exe", "", 7},
        {"programHereFirst",
         {"RiskFileCalc.exe", "RiskFileCalc.sh", "RiskFileCalc"},
         "RiskFileCalc",
         "",
         7},
        {"scriptBeforeWindowsName",
         {"RiskFileCalc.exe", "RiskFileCalc.sh"},
         "/bin/sh",
         "RiskFileCalc.sh",
         7},
        {"olderScript", {"IBIS Risk Evaluator.sh"}, "/bin/sh", "IBIS Risk Evaluator.sh", 6},
        {"nameInOtherCase", {"riskfilecalc.EXE"}, "riskfilecalc.EXE", "", 7},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        for (const char *file : c.files)
            touch(folder + QString::fromLatin1(file));
        const TIBISCalculator chosen = chooseIBISCalculator(folder);
        EXPECT_EQ(chosen.version, c.version) << c.name;
        const QString program = QString::fromLatin1(c.program);
        EXPECT_EQ(chosen.program,
                  program.isEmpty() || program.startsWith(QLatin1Char('/')) ? program
                                                                            : folder + program)
            << c.name;
        const QString argument = QString::fromLatin1(c.argument);
        EXPECT_EQ(chosen.arguments,
                  argument.isEmpty() ? QStringList() : QStringList{folder + argument})
            << c.name;
    }
}

TEST(IBISCalculator, showScreenBecomesOneWhenItReadsZeroOrNothing)
{
    struct Case
    {
        const char *name;
        const char *before; // the file's text; nullptr: no file
        int after;
    };
    const QString section = kIBISSettingsSection;
    const Case cases[] = {
        {"noFile", nullptr, 1},
        {"zero", "Show screen=0", 1},
        {"notANumber", "Show screen=yes", 1},
        {"alreadyOne", "Show screen=1", 1},
        {"otherValueKept", "Show screen=5", 5},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Registry.ini"));
        if (c.before) {
            TMemIniFile registry(file);
            registry.SetText(QLatin1Char('[') + section + QStringLiteral("]\r\n")
                             + QString::fromLatin1(c.before) + QStringLiteral("\r\n"));
            ASSERT_TRUE(registry.UpdateFile());
        }
        setIBISShowScreen(file);
        const TMemIniFile registry(file);
        EXPECT_EQ(registry.ReadString(section, kIBISShowScreenKey, QString()),
                  QString::number(c.after))
            << c.name;
    }
}

TEST(IBISCalculator, pathKeysAreEscapedAndEndWithEnter)
{
    EXPECT_EQ(ibisPathKeys(QStringLiteral("/home/a+b (x)/VantiroFamily.txt")),
              QStringLiteral("/home/a{+}b {(}x{)}/VantiroFamily.txt~"));
}

// The calculation through to the start, with a calculator that records its start and ends.
class IBISCalculation : public IBISFileTest
{
protected:
    IBISCalculation()
    {
        folders::setFolderRoot(fRoot.path());
        folders::makeFolder(folders::perUserDataFolder(), true);
        fFolder = fRoot.filePath(QStringLiteral("IBIS")) + QLatin1Char('/');
        QDir().mkpath(fFolder);
        scriptedPresenter().reset();
    }
    ~IBISCalculation() override
    {
        folders::setFolderRoot(QString());
        scriptedPresenter().reset();
    }

    /**
     * A calculator script that writes its folder and arguments to "started" and ends; the file
     * appears whole (written beside it, then renamed).
     */
    void installCalculator(const char *name)
    {
        touch(fFolder + QString::fromLatin1(name),
              "#!/bin/sh\npwd > started.part\necho \"$@\" >> started.part\n"
              "mv started.part started\n");
        fBench.fSettings.getAnalysis(TyrerCuzickPackage).setLocation(fFolder);
    }

    bool calculate(int proband)
    {
        TRiskPreparedFamily family;
        IRiskPreparationHooks hooks;
        bool affected = false;
        bool noMoreAgeChecking = true;
        return calculateIBISRisk(
            fBench.fPedigree, proband, affected, family, hooks, noMoreAgeChecking, fChosen);
    }

    QByteArray started()
    {
        // The calculator is not waited for by the program: the test waits for its file.
        QFile file(fFolder + QStringLiteral("started"));
        waits::until([&] { return file.exists(); });
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir fRoot;
    QString fFolder;
    TIBISCalculator fChosen;
    TEnvironmentOverride fNoDisplay{"DISPLAY", std::nullopt};
};

TEST_F(IBISCalculation, withoutACalculatorNothingIsWritten)
{
    fBench.fSettings.getAnalysis(TyrerCuzickPackage).setLocation(fFolder);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(calculate(fBench.person(female, 40)));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Calculating IBIS risk"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The IBIS calculator \"RiskFileCalc\" is not available."));
    EXPECT_EQ(scriptedPresenter().messages[0].content,
              QStringLiteral("Please put \"RiskFileCalc\" (or the older \"IBIS Risk Evaluator\") "
                             "in a folder and give that folder in the pedigree window: "
                             "\"Management\", \"Attributes...\", tab \"Analyses\", box "
                             "\"Tyrer-Cuzick IBIS Risk Evaluator\"."));
    EXPECT_FALSE(QFile::exists(ibisFamilyFileName()));
}

TEST_F(IBISCalculation, aManIsRefusedAndTheGenerationLimitComesBack)
{
    installCalculator("RiskFileCalc.sh");
    for (eSexes sex : {male, sexUnknown}) {
        for (bool limit : {true, false}) {
            fBench.fSettings.setLimitToGenerationsOutput(limit);
            scriptedPresenter().reset();
            scriptedPresenter().answerMessage(mrOk);
            EXPECT_FALSE(calculate(fBench.person(sex, 40)));
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QStringLiteral("The proband is male."));
            EXPECT_EQ(fBench.fSettings.LimitToGenerationsOutput(), limit);
        }
    }
    EXPECT_FALSE(QFile::exists(ibisFamilyFileName()));
    EXPECT_FALSE(QFile::exists(fFolder + QStringLiteral("started")));
}

TEST_F(IBISCalculation, theFileIsWrittenAndTheCalculatorStartedWithoutX11TheUserIsTold)
{
    installCalculator("RiskFileCalc.sh");
    fBench.fSettings.setLimitToGenerationsOutput(true);
    const int proband = fBench.person(female, 40);
    scriptedPresenter().answerMessage(mrOk);
    TPauseRecorder pauses;
    EXPECT_TRUE(calculate(proband));
    EXPECT_TRUE(fBench.fSettings.LimitToGenerationsOutput());

    QFile file(ibisFamilyFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("v7\r\n1\r\n"));
    // Started by /bin/sh in its own folder, with no arguments of its own.
    EXPECT_EQ(started(), QDir(fFolder).canonicalPath().toUtf8() + "\n\n");
    // No window to type into: nothing typed, and the message names the file.
    EXPECT_TRUE(pauses.pauses.empty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(ibisFamilyFileName()));
    const TMemIniFile registry(ibisRegistryFileName());
    EXPECT_EQ(registry.ReadInteger(kIBISSettingsSection, kIBISShowScreenKey, 0), 1);
}

TEST_F(IBISCalculation, olderCalculatorGetsTheOlderLayoutAndNoRegistry)
{
    installCalculator("IBIS Risk Evaluator.sh");
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(calculate(fBench.person(female, 40)));
    EXPECT_EQ(fChosen.version, 6);
    QFile file(ibisFamilyFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("v6\r\n1\r\n"));
    EXPECT_FALSE(QFile::exists(ibisRegistryFileName()));
    started();
}

TEST_F(IBISCalculation, aFileThatCannotBeWrittenStartsNothing)
{
    installCalculator("RiskFileCalc.sh");
    // A folder in the file's place: it cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(ibisFamilyFileName()));
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(calculate(fBench.person(female, 40)));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Unable to open the pedigree file."));
    EXPECT_FALSE(QFile::exists(fFolder + QStringLiteral("started")));
}

TEST_F(IBISCalculation, aCalculatorThatCannotStartIsReportedAndNothingTyped)
{
    // A program file that is not executable.
    touch(fFolder + QStringLiteral("RiskFileCalc"));
    fBench.fSettings.getAnalysis(TyrerCuzickPackage).setLocation(fFolder);
    scriptedPresenter().answerMessage(mrCancel);
    TPauseRecorder pauses;
    EXPECT_TRUE(calculate(fBench.person(female, 40)));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Starting new process"));
    EXPECT_TRUE(pauses.pauses.empty());
    EXPECT_TRUE(QFile::exists(ibisFamilyFileName()));
}

TEST(IBISModel, oneActionOnF10AndNothingToAnnotate)
{
    TPedigree pedigree;
    TIBISRisks model;
    int count = 0;
    QList<QAction *> items;
    model.getMenuActions(&pedigree, count, items);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Ibis calculator"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(model.pedigree(), &pedigree);
    EXPECT_EQ(model.riskID(), -1);

    // The action is made once and re-pointed.
    QList<QAction *> again;
    model.getMenuActions(&pedigree, count, again);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0], items[0]);

    QStringList annotation{QStringLiteral("kept")};
    EXPECT_TRUE(model.convertResultsToAnnotation(QStringLiteral("any"), annotation));
    EXPECT_EQ(annotation, QStringList{QStringLiteral("kept")});
}

TEST(IBISModel, isTheFirstModelOfTheList)
{
    // The other models add their analysis rows: to tables of this test's own.
    const TFreshInstance<TAnalysisTags> tags;
    const TFreshInstance<TAnalysisDiseaseListRecs> diseases;
    TRiskObjectList list;
    fillRiskObjectList(list);
    ASSERT_GE(list.Count(), 1);
    EXPECT_NE(dynamic_cast<TIBISRisks *>(list.getItem(0)), nullptr);
}

} // namespace
