/*
 * Runs the BayesMendel risk models from pedigree to results window and compares each stage with
 * worked-out values: the numbered family rows, the data file and batch script written for R, and
 * the lines shown. A fixture gives each test a temporary folder root, its own copy of the package
 * and a recording window. Folder locations and the scripted presenter are shared by the whole
 * process, so they are saved or reset around each test. Most tests go through calculate() and
 * start R; the twins test stops after the files are written, and the last test looks only at the
 * list of analyses.
 */
#include "TManchesterFamily.h"
#include "TPreparationFamily.h"
#include "TScriptedPresenter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsFiles.h"
#include "model/uRelationships.h"
#include "risk/uBrCaProRisks.h"
#include "risk/uRiskModels.h"
#include "risk/uRisks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The macro has to expand to a string literal, because the folder name is joined to it at compile
// time.
const QString kStandIn = QStringLiteral(LINEACOR_RISK_TEST_DATA "/BayesMendel");
// These codes are passed to diagnose(). The last test expects 301 and 302 again as BrCaPro's tags,
// and 351 among those of the mismatch-repair analyses.
constexpr int kBreast = 301;
constexpr int kOvarian = 302;
constexpr int kDCIS = 304;
constexpr int kColorectal = 351;

using TModel = TRecordingModel<TBrCaProRisks>;

// Copies depth first and stops at the first failure, leaving what was already copied. QFile::copy
// does not overwrite, so the target should be a fresh folder. A source with no entries counts as
// success.
bool copyPackage(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Both branches are negated, so the condition is true when either the nested copy or the
        // single file copy failed.
        if (entry.isDir() ? !copyPackage(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Replaces any earlier content, since WriteOnly truncates. It returns void because ASSERT_TRUE
// needs that; a failed open ends this helper and marks the test failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the text, so a script is complete on disk before it is made executable and
    // run.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A file that cannot be opened gives the same empty result as an empty file, so a missing output
// shows up as a failed content check in the caller.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A calculation in a folder root of its own, with the stand-in package shipped beside the
// library, Debian's R as the BayesMendel program and a results window that records what it shows.
class BrCaProCalculation : public ::testing::Test
{
protected:
    // The former folder root and library are each read before being replaced, because TearDown
    // puts them back. A fatal failure here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fRoot.path());
        ASSERT_TRUE(makeDataFolders());
        fFormerLibrary = folders::libraryFolder();
        folders::setLibraryFolder(fRoot.filePath(QStringLiteral("library")));
        ASSERT_TRUE(copyPackage(kStandIn, fRoot.filePath(QStringLiteral("library/BayesMendel"))));
        scriptedPresenter().reset();
        f.fSettings.setAge40(false);
        f.fSettings.getAnalysis(BayesMendelPackage).setLocation(QStringLiteral("/usr/bin/"));
        // The limit is in seconds, as the message "within 1 seconds" in the failed-run test shows;
        // 60 leaves room for installing the package and running R.
        fSettingsFiles.userSettings().WriteInteger(
            QStringLiteral("Risk information"), QStringLiteral("Program time limit"), 60);
    }
    void TearDown() override
    {
        // An answer still pending means that an expected message never appeared. The count has to
        // be read before reset() clears it.
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        scriptedPresenter().reset();
        folders::setLibraryFolder(fFormerLibrary);
        folders::setFolderRoot(fFormerRoot);
    }

    /** Runs the menu entry's calculation for `proband`, as its handler does. */
    bool calculate(cancerTypes type, int proband, bool ashkenazim = false)
    {
        // The count and the actions are needed only to make the call. It matters because this is
        // where the model is handed the pedigree; the later calls receive just the model type, the
        // proband's index and output variables.
        int count = 0;
        QList<QAction *> actions;
        fModel.getMenuActions(&f.pedigree, count, actions);
        fModel.chooseModel(type, ashkenazim);
        bool affected = false;
        QString results;
        const bool ran = fModel.calculateRisk(proband, affected, results);
        // The results string must stay empty whether the run succeeds or not, since the output
        // goes to the window instead.
        EXPECT_TRUE(results.isEmpty());
        // The window is filled only after a successful run, so a refused or failed calculation
        // leaves fWindow.shown as it was.
        if (ran)
            fModel.displayRisk(QString(), QStringLiteral("Parameter values for a test"));
        return ran;
    }

    QString dataFile(const char *name) const
    {
        // The name is appended without a separator, so the folder string has to end in one.
        return folders::perUserDataFolder() + QLatin1String(name);
    }

    /**
     * Grandparents 0 and 1 (breast cancer at 60), a hidden daughter 2, their daughter 3 (breast
     * cancer at 45, ER positive, CK14 negative, oophorectomy at 40) with her husband 4, and their
     * daughter 5, the proband (breast cancers at 52 and 45, ovarian at 50), and an aunt 6.
     */
    void breastFamily()
    {
        // The order of creation fixes the indices 0 to 6 that the tests use, such as 5 for the
        // proband. Inserting a member in between would shift them. Passing -1 for both parents
        // makes a founder.
        const int gran = f.woman(-1, -1, 80);
        const int grandad = f.man(-1, -1, 82);
        f.diagnose(gran, kBreast, 60);
        const int hidden = f.woman(gran, grandad, 55);
        f[hidden].setVisible(false);
        // This marker is a trap: the member has no row of her own, so a HER2 value turning up in
        // any row would mean that markers were read from the wrong individual.
        f[hidden].RiskInfoRec().setHER2(mvPositive);
        const int mother = f.woman(gran, grandad, 58);
        f.diagnose(mother, kBreast, 45);
        TRiskInfoRec &info = f[mother].RiskInfoRec();
        info.setER(mvPositive);
        info.setCK14(mvNegative);
        info.setOophorectomy(true);
        info.setOophorectomyAge(textToAgeCode(QStringLiteral("40")));
        const int father = f.man(-1, -1, 60);
        const int proband = f.woman(mother, father, 55);
        // The later age is given first on purpose. The data file must still list 45 as the first
        // breast cancer and 52 as the second.
        f.diagnose(proband, kBreast, 52, 45);
        f.diagnose(proband, kOvarian, 50);
        f.woman(gran, grandad, 50);
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, goes last.
    // The scoped instance refers to fSettingsFiles and therefore must be declared after it.
    QTemporaryDir fRoot;
    QString fFormerRoot;
    QString fFormerLibrary;
    TManchesterFamily f;
    TSettingsFiles fSettingsFiles{QString(), QString(), QString()};
    TScopedInstance<TSettingsFiles> fSettingsFilesInPlace{fSettingsFiles};
    TManchesterResultsWindow fWindow;
    TModel fModel;
};

// BRCAPRO from the menu's model to the results window: the package is installed privately, the
// rows carry their relation codes and each individual's own markers (a hidden member before the
// marked one shifts nothing), R runs the script, and the window shows the tidied transcript with
// the three files on its pages.
TEST_F(BrCaProCalculation, brcaproRunsThroughRAndShowsTheTidiedTranscript)
{
    breastFamily();
    ASSERT_TRUE(calculate(brca, 5));
    EXPECT_TRUE(QFileInfo::exists(folders::perUserDataFolder()
                                  + QStringLiteral("R/library/BayesMendel/DESCRIPTION")));
    // The single number 200008 is the version that the window's heading prints as 2.0-8.
    EXPECT_EQ(fModel.packageVersion().number(), 200008);

    // Father and mother are row numbers, not symbol indices, with 0 for none: symbol 5 has father
    // 4 and mother 3. Symbol 2 is hidden and has no row, so symbol 3 is in row 3. In the marker
    // columns 2 is positive, 1 negative and 0 no result. The aunt, symbol 6, is expected without
    // parents even though both grandparents have rows.
    const struct
    {
        int symbol;
        int relation;
        int father;
        int mother;
        int er;
        int ck14;
        int oophorectomyAge;
        int her2;
    } expected[] = {
        {0, 5, 0, 0, 0, 0, 0, 0},
        {1, 5, 0, 0, 0, 0, 0, 0},
        {3, 2, 2, 1, 2, 1, 40, 0},
        {4, 2, 0, 0, 0, 0, 0, 0},
        {5, 1, 4, 3, 0, 0, 0, 0},
        {6, 5, 0, 0, 0, 0, 0, 0},
    };
    const auto &rows = fModel.familyRows();
    // This check is fatal because the loop below uses the same index for both tables.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        const auto &e = expected[i];
        EXPECT_EQ(row[bcID], int(i) + 1);
        EXPECT_EQ(row[bcSymbol], e.symbol) << i;
        EXPECT_EQ(row[bcRelation], e.relation) << i;
        EXPECT_EQ(row[bcFather], e.father) << i;
        EXPECT_EQ(row[bcMother], e.mother) << i;
        EXPECT_EQ(row[bcER], e.er) << i;
        EXPECT_EQ(row[bcCK14], e.ck14) << i;
        EXPECT_EQ(row[bcOophorectomyAge], e.oophorectomyAge) << i;
        EXPECT_EQ(row[bcHER2], e.her2) << i;
    }
    // The counselee row counts from 0 while the IDs count from 1, so 4 here is the individual whom
    // the script calls 5.
    EXPECT_EQ(fModel.counseleeRow(), 4);

    // One line comes before the first row, so index 5 is the row with ID 5. value() gives an empty
    // string when the file is too short, which fails the comparison without stopping the program.
    const QStringList data =
        QString::fromLatin1(readFile(dataFile("brcapro.dat"))).split(QStringLiteral("\r\n"));
    // After the parents 4 and 3 come two breast cancers and one ovarian, then the ages: 45 for the
    // first breast cancer, 50 for the ovarian, 52 for the second breast cancer.
    EXPECT_EQ(data.value(5), QStringLiteral("5   1   0   4   3   2   1   45  50  52  0    nonAJ"));
    const QByteArray script = readFile(dataFile("brcapro.batch"));
    EXPECT_TRUE(script.contains("brcapro(family=infam, marker.testing=marker.testing, 5, "))
        << script.constData();
    EXPECT_TRUE(readFile(dataFile("r.sh")).contains("'/usr/bin/R' CMD BATCH --vanilla"));

    ASSERT_EQ(fWindow.shown, 1);
    EXPECT_EQ(fWindow.shownCaption, QStringLiteral("BrCaPro results"));
    const QStringList &lines = fWindow.shownLines;
    // Fatal, because the fixed indices below would otherwise read past the end of a short list.
    ASSERT_GT(lines.size(), 12);
    EXPECT_EQ(lines[0],
              QStringLiteral("     BrCaPro Calculations using the R BayesMendel Package (2.0-8)"));
    EXPECT_EQ(lines[3], QStringLiteral("Parameter values for a test"));
    EXPECT_EQ(lines[7], QStringLiteral("  Calculations for P5 Smith [5]"));
    // The age is that of her latest diagnosis, 52, and not the 55 she was entered with.
    EXPECT_EQ(lines[8], QStringLiteral("                    at age 52"));
    const QString prefix = QStringLiteral("      ") + f[5].generalID();
    EXPECT_TRUE(lines.contains(prefix + QStringLiteral(" - breast cancer at 52")));
    EXPECT_TRUE(lines.contains(prefix + QStringLiteral(" - breast cancer at 45")));
    EXPECT_TRUE(lines.contains(prefix + QStringLiteral(" - ovarian cancer at 50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("           ER +ve")));
    EXPECT_TRUE(lines.contains(QStringLiteral("           CK14 -ve")));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Prob.BRCA1")));
    // The raw slot heading has to be gone from the tidied lines, yet the output page checked below
    // keeps it, as that page shows R's transcript untidied.
    EXPECT_FALSE(lines.contains(QStringLiteral("Slot \"counselee.id\":")));
    EXPECT_EQ(fWindow.shownPages.caption1, QStringLiteral("Pedigree"));
    EXPECT_EQ(fWindow.shownPages.caption2, QStringLiteral("Batch file"));
    EXPECT_EQ(fWindow.shownPages.caption3, QStringLiteral("Output file"));
    EXPECT_EQ(fWindow.shownPages.lines1.value(5), data.value(5));
    EXPECT_TRUE(fWindow.shownPages.lines3.contains(QStringLiteral("Slot \"counselee.id\":")));
    EXPECT_EQ(fModel.storedSource, QStringLiteral("BrCaPro Breast|Ovarian calculation"));
    EXPECT_EQ(fModel.storedRisk, 0);
}

// With the generation limit on, the great-grandparents entered first are left out after the rows
// were numbered: the data file numbers its rows 1..n again, the parents by the same numbers, and
// R is given the woman's own number as the counselee, not her mother's.
TEST_F(BrCaProCalculation, theLimitedFamilyNamesTheCounseleeByItsOwnRowNumber)
{
    // The great-grandparents take indices 0 and 1, so the woman is the seventh member entered.
    // Once those two are left out she must be row 5, which tells renumbered rows from the original
    // numbering.
    const int greatGrandad = f.man(-1, -1, 100);
    const int greatGran = f.woman(-1, -1, 100);
    const int gran = f.woman(greatGran, greatGrandad, 80);
    const int grandad = f.man(-1, -1, 82);
    const int mother = f.woman(gran, grandad, 58);
    f.diagnose(mother, kBreast, 45);
    const int father = f.man(-1, -1, 60);
    const int woman = f.woman(mother, father, 35);
    f.diagnose(woman, kBreast, 33);
    for (const auto &[mum, dad, child] : {std::tuple{greatGran, greatGrandad, gran},
                                          std::tuple{gran, grandad, mother},
                                          std::tuple{mother, father, woman}}) {
        // Each couple is also entered as a relationship with its child. Ownership passes to the
        // pedigree with the move, so couple must not be used afterwards.
        auto couple = std::make_unique<TRelationship>();
        couple->setMum(&f[mum]);
        couple->setDad(&f[dad]);
        if (child >= 0)
            couple->addChild(&f[child]);
        f.pedigree.addLaidOutRelationship(std::move(couple));
    }
    f.fSettings.setLimitToGenerationsOutput(true);
    // A limit of 2 keeps the woman's parents and grandparents: five of the seven members.
    f.fSettings.setGenerationsLimit(2);
    ASSERT_TRUE(calculate(brca, woman));

    // The mother's parents are rows 2 and 1, where counting the great-grandparents would give 4
    // and 3. The grandmother gets 0 and 0, because a parent without a row must not be referred to.
    const struct
    {
        int symbol;
        int father;
        int mother;
    } expected[] = {{gran, 0, 0}, {grandad, 0, 0}, {mother, 2, 1}, {father, 0, 0}, {woman, 4, 3}};
    const auto &rows = fModel.familyRows();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][bcID], int(i) + 1) << i;
        EXPECT_EQ(rows[i][bcSymbol], expected[i].symbol) << i;
        EXPECT_EQ(rows[i][bcFather], expected[i].father) << i;
        EXPECT_EQ(rows[i][bcMother], expected[i].mother) << i;
    }
    ASSERT_EQ(fModel.counseleeRow(), 4);
    const QByteArray script = readFile(dataFile("brcapro.batch"));
    EXPECT_TRUE(script.contains("brcapro(family=infam, marker.testing=marker.testing, 5, "))
        << script.constData();
    EXPECT_EQ(fWindow.shown, 1);
}

// The mismatch-repair predictions follow MMRpro's results only for a proband with a
// colorectal-type diagnosis, and never the other models' results.
TEST_F(BrCaProCalculation, predictionsFollowMmrproForAColorectalProbandOnly)
{
    const int mother = f.woman(-1, -1, 70);
    const int father = f.man(-1, -1, 72);
    f.diagnose(father, kColorectal, 60);
    const int son = f.man(mother, father, 45);
    f.diagnose(son, kColorectal, 40);
    const int daughter = f.woman(mother, father, 42);
    // The heading of one prediction stands for the whole group. The list's contains() compares
    // complete lines, so the text has to match exactly.
    const QString edinburgh = QStringLiteral("Edinburgh (Farquell et al NEJM 2006;354:2751) :-");

    // Son and daughter under the same model isolate the effect of the proband's own diagnosis,
    // since both have the affected father. The son under the other two models isolates the effect
    // of the model.
    const struct
    {
        cancerTypes model;
        int proband;
        bool predictions;
        const char *caption;
    } cases[] = {
        {crc, son, true, "MMRPro results"},
        {crc, daughter, false, "MMRPro results"},
        {panc, son, false, "PancPro results"},
        {mela, son, false, "MelaPro results"},
    };
    for (const auto &c : cases) {
        // The window is shared by all cases, so its counter is cleared to let the check below
        // count this run alone.
        fWindow.shown = 0;
        ASSERT_TRUE(calculate(c.model, c.proband)) << c.caption;
        ASSERT_EQ(fWindow.shown, 1) << c.caption;
        EXPECT_EQ(fWindow.shownCaption, QString::fromLatin1(c.caption));
        EXPECT_EQ(fWindow.shownLines.contains(edinburgh), c.predictions) << c.caption << c.proband;
        EXPECT_FALSE(fWindow.shownLines.join(QLatin1Char('\n')).contains(QStringLiteral("Error")))
            << fWindow.shownLines.join(QLatin1Char('\n')).toStdString();
    }
}

// How DCIS counts under the settings: ignored, as breast cancer ten years later, or as breast
// cancer at its age.
TEST_F(BrCaProCalculation, dcisCountsAsTheSettingsSay)
{
    const int mother = f.woman(-1, -1, 70);
    const int proband = f.woman(mother, f.man(-1, -1, 70), 50);
    f.diagnose(proband, kDCIS, 40);
    const QString prefix = f[proband].generalID();
    // Ignoring the DCIS leaves a count of 0 and her current age, 50. Adding ten years gives 40 +
    // 10 = 50, the same age, so only the count separates these two cases. Treated as breast cancer
    // it stays at 40.
    const struct
    {
        eDCISTreatments treatment;
        int count;
        int age;
        const char *line; // empty: none
    } cases[] = {
        {dtIgnore, 0, 50, ""},
        {dtAdd10, 1, 50, " - DCIS at 40 (≡ BrCa 10 yrs later)"},
        {dtAsBrCa, 1, 40, " - DCIS at 40 (≡ as BrCa)"},
    };
    for (const auto &c : cases) {
        f.fSettings.setDCISTreatment(c.treatment);
        ASSERT_TRUE(calculate(brca, proband));
        // The rows are fetched again after each run, because the same model is reused with a
        // changed setting.
        const auto &row = fModel.familyRows().at(std::size_t(fModel.counseleeRow()));
        EXPECT_EQ(row[bcFirstCount], c.count) << c.treatment;
        EXPECT_EQ(row[bcFirstAge], c.age) << c.treatment;
        const QString line = prefix + QString::fromUtf8(c.line);
        EXPECT_EQ(fModel.affectedLines().contains(line), *c.line != 0) << c.treatment;
    }
}

// Identical twins make one row: the co-twin's breast and ovarian cancers are added to the row
// that stands for both, whichever of the two it is.
TEST_F(BrCaProCalculation, identicalTwinsShareOneRowWithBothTwinsCancers)
{
    // A row has room for two breast ages and one ovarian age, and the lowest are kept. In
    // bilateralAndOne the twins' ages 45, 60 and 50 become 45 and 50, with a count of 2 and not 3;
    // in ovarianBoth 55 and 45 become 45.
    const struct
    {
        const char *name;
        int breastA[2]; // ages of the first twin's breast cancers (0: none)
        int breastB[2];
        int ovarianA;
        int ovarianB;
        int count;
        std::pair<int, int> breastAges; // the two breast ages of the row, lower first (0: none)
        int ovarian;                    // the row's ovarian age (0: none)
    } cases[] = {
        {"oneAndNone", {50, 0}, {0, 0}, 0, 0, 1, {50, 0}, 0},
        {"oneAndOne", {50, 0}, {40, 0}, 0, 0, 2, {40, 50}, 0},
        {"bilateralAndOne", {45, 60}, {50, 0}, 0, 0, 2, {45, 50}, 0},
        {"ovarianBoth", {0, 0}, {0, 0}, 55, 45, 0, {0, 0}, 45},
        {"ovarianOne", {0, 0}, {0, 0}, 0, 48, 0, {0, 0}, 48},
    };
    for (const auto &c : cases) {
        // Each case builds its own family, as diagnoses added to a shared one would pile up from
        // case to case.
        TManchesterFamily family;
        family.fSettings.setAge40(false);
        family.fSettings.getAnalysis(BayesMendelPackage).setLocation(QStringLiteral("/usr/bin/"));
        const int mother = family.woman(-1, -1, 80);
        const int father = family.man(-1, -1, 80);
        const int a = family.woman(mother, father, 62);
        const int b = family.woman(mother, father, 62);
        makeIdenticalTwins(family.pedigree, a, b, 1);
        // The age arrays decay to pointers inside the tuples. They point into the table, which
        // outlives the loop.
        for (const auto &[twin, breast, ovarian] :
             {std::tuple{a, c.breastA, c.ovarianA}, std::tuple{b, c.breastB, c.ovarianB}}) {
            if (breast[0])
                family.diagnose(twin, kBreast, breast[0], breast[1]);
            if (ovarian)
                family.diagnose(twin, kOvarian, ovarian);
        }
        TModel model;
        int count = 0;
        QList<QAction *> actions;
        model.getMenuActions(&family.pedigree, count, actions);
        model.chooseModel(brca, false);
        // The version is set by hand from the package's DESCRIPTION, since this test calls
        // writeFiles directly instead of going through calculateRisk.
        model.setPackageVersion(readPackageVersion(kStandIn + QStringLiteral("/DESCRIPTION")));
        bool affected = false;
        ASSERT_TRUE(model.writeFiles(mother, affected)) << c.name;
        // Four members make three rows: the mother, the father and one for both twins, found at
        // index 2.
        ASSERT_EQ(model.familyRows().size(), 3u) << c.name;
        const auto &row = model.familyRows()[2];
        EXPECT_EQ(row[bcFirstCount], c.count) << c.name;
        // Without a breast cancer the first age is not a diagnosis age; the DCIS test shows it
        // holding the current age at count 0. It is therefore read as 0 here.
        const int first = c.count > 0 ? row[bcFirstAge] : 0;
        const int second = row[bcFirstSecondAge];
        // The pair is sorted because the test does not depend on which of the two columns holds
        // the lower age.
        const std::pair<int, int> ages =
            second ? std::pair(std::min(first, second), std::max(first, second))
                   : std::pair(first, 0);
        EXPECT_EQ(ages, c.breastAges) << c.name;
        EXPECT_EQ(row[bcSecondFlag], c.ovarian ? 1 : 0) << c.name;
        if (c.ovarian) {
            EXPECT_EQ(row[bcSecondAge], c.ovarian) << c.name;
        }
    }
}

// Checks before R: a family of one, and R that ends badly after the files are written (stopped
// by a signal, or past the time limit): said in words, nothing shown, and no transcript of an
// earlier run left to pass for this family's.
TEST_F(BrCaProCalculation, refusalsAndFailedRunsShowNothing)
{
    const int alone = f.woman(-1, -1, 40);
    // The answer is queued before the call, because the message is raised while calculate() is
    // running.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(calculate(brca, alone));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].content,
              QStringLiteral("There must be at least two symbols in the pedigree"));

    // The new daughter and her father bring the pedigree above the minimum of two, and the proband
    // keeps index 0.
    f.woman(alone, f.man(-1, -1, 40), 20);
    const QString rFolder = fRoot.filePath(QStringLiteral("rbin")) + QLatin1Char('/');
    QDir().mkpath(rFolder);
    f.fSettings.getAnalysis(BayesMendelPackage).setLocation(rFolder);
    const struct
    {
        const char *name;
        const char *batch; // what R does when it is asked to run the script
        const char *message;
    } cases[] = {
        {"signal", "kill -KILL $$", "R was stopped before it finished."},
        {"timeLimit", "sleep 30", "R did not finish within 1 seconds"},
    };
    // A folder without R sends the user to the place where the folder is given.
    scriptedPresenter().reset();
    // Clearing the presenter first also drops the message recorded earlier, so the count of one
    // below belongs to this call.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(calculate(brca, 0));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The program \"R\" is not available."));
    EXPECT_EQ(
        scriptedPresenter().messages[0].content,
        QStringLiteral("Please give the folder that holds \"R\" (for example /usr/bin) in the "
                       "pedigree window: \"Management\", \"Attributes...\", tab \"Analyses\", "
                       "box \"BayesMendel package (BrCaPro, PancPro and MMRPro)\"."));
    EXPECT_EQ(fWindow.shown, 0);

    // R passed through once: the package is installed before the limit gets short.
    writeFile(rFolder + QStringLiteral("R"), "#!/bin/sh\nexec /usr/bin/R \"$@\"\n", true);
    ASSERT_TRUE(calculate(brca, 0));
    EXPECT_EQ(fWindow.shown, 1);
    fSettingsFiles.userSettings().WriteInteger(
        QStringLiteral("Risk information"), QStringLiteral("Program time limit"), 1);
    for (const auto &c : cases) {
        // The replacement R misbehaves only for "CMD BATCH" and hands other calls on to the real
        // program. The kill ends the shell itself, so exec is never reached; the sleep of 30
        // seconds far outlasts the limit of 1.
        writeFile(rFolder + QStringLiteral("R"),
                  QByteArray("#!/bin/sh\nif [ \"$1\" = CMD ] && [ \"$2\" = BATCH ]; then ")
                      + c.batch + "; fi\nexec /usr/bin/R \"$@\"\n",
                  true);
        // An old transcript is planted where R would write its own. It must be gone after the
        // failed run, otherwise another family's figures could be taken for this one's.
        writeFile(dataFile("brcapro.batch.ROut"), "Slot \"probs\":\nan old family's transcript\n");
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        // The successful run above left the counter at 1, so it has to be cleared before checking
        // that nothing is shown.
        fWindow.shown = 0;
        EXPECT_FALSE(calculate(brca, 0)) << c.name;
        EXPECT_EQ(fWindow.shown, 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dataFile("brcapro.batch.ROut"))) << c.name;
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << c.name;
        EXPECT_TRUE(
            scriptedPresenter().messages[0].content.contains(QString::fromLatin1(c.message)))
            << scriptedPresenter().messages[0].content.toStdString();
    }
}

} // namespace

namespace {

// The models' list, made at start-up, names the BayesMendel analyses and the mismatch-repair
// predictions' analyses, with their tags, after the other models'.
TEST(BrCaProAnalyses, theNineAnalysesFollowTheOtherModels)
{
    // Both instances are put in place before the list is filled, so that the records read below
    // are those made by this call.
    TFreshInstance<TAnalysisTags> table;
    TFreshInstance<TAnalysisDiseaseListRecs> list;
    TRiskObjectList models;
    fillRiskObjectList(models);
    QStringList names;
    std::map<QString, std::vector<int>> tags;
    // An analysis has one record for each tag, so its name recurs. Names are kept once, in order
    // of first appearance, while the tags collect in record order.
    for (const TAnalysisDiseaseListRec &rec : list->recs) {
        if (!names.contains(rec.Analysis))
            names << rec.Analysis;
        tags[rec.Analysis].push_back(rec.Tag);
    }
    const QStringList nine = {QStringLiteral("BrCaPro"),
                              QStringLiteral("MMRPro"),
                              QStringLiteral("PancPro"),
                              QStringLiteral("MelaPro"),
                              QStringLiteral("Corvish et al"),
                              QStringLiteral("Harvard PREMM Dunstel et al"),
                              QStringLiteral("Edinburgh (Farquell et al"),
                              QStringLiteral("Marsden Amsterdam plus"),
                              QStringLiteral("Wijnen (Leiden)")};
    // Guards the subtraction below, which would give a negative start if fewer than nine names
    // were found.
    ASSERT_GE(names.size(), nine.size());
    EXPECT_EQ(names.mid(names.size() - nine.size()), nine);
    // Looking up a name that is absent adds an empty vector, so a missing analysis fails the
    // comparison without throwing.
    EXPECT_EQ(tags[QStringLiteral("BrCaPro")], (std::vector<int>{301, 302}));
    EXPECT_EQ(tags[QStringLiteral("Harvard PREMM Dunstel et al")],
              (std::vector<int>{351, 352, 353, 355}));
    EXPECT_EQ(tags[QStringLiteral("Marsden Amsterdam plus")], (std::vector<int>{351, 352, 356}));
    EXPECT_EQ(tags[QStringLiteral("Wijnen (Leiden)")], (std::vector<int>{351, 352}));
}

} // namespace
