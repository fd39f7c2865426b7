#include "TEnvironmentOverride.h"
#include "TManchesterFamily.h"
#include "TScriptedPresenter.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"
#include "model/uRelationships.h"
#include "risk/uClausMLINK.h"
#include "risk/uRiskModels.h"
#include "risk/uRisks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The diagnosis tags given to family members; the list test at the end expects the same two
// numbers in the model's analysis rows.
constexpr int kBreast = 301;
constexpr int kOvarian = 302;

// Raw bytes keep the CR LF ends that linesOf drops. A file that cannot be opened gives an empty
// array, just as an empty file does.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that cannot be read gives the single line "(none)", so an expected empty list, as for
// "mlink.lop", is met only by a file that exists and has no lines.
QStringList linesOf(const QString &fileName)
{
    return readMlinkFile(fileName).value_or(QStringList{QStringLiteral("(none)")});
}

/**
 * A clinic's MLINK installation copied from the stand-in's folder into a folder of the test,
 * a per-user data folder of its own, and the model working for a small family:
 *   0 grandmother, 80, unaffected      1 grandfather
 *   2 mother, breast cancer at 45 and ovarian cancer at 52 (a combined class)
 *   3 father                           4 Ann, 45, unaffected, the proband
 */
class ClausMLINK : public ::testing::Test
{
protected:
    // The folder root is set before the per-user folder is asked for and made, which keeps the
    // run's files inside the temporary folder. Individuals are added parents first, because a
    // child is given the indexes of its mother and father.
    ClausMLINK()
    {
        folders::setFolderRoot(fRoot.path());
        folders::makeFolder(folders::perUserDataFolder(), true);
        // The slash at the end is needed: file names are appended to this text directly, here and
        // in the tests.
        fInstallation = fRoot.filePath(QStringLiteral("MLINK")) + QLatin1Char('/');
        QDir().mkpath(fInstallation);
        const QDir standIn(QStringLiteral(LINEACOR_MLINK_STANDIN_DIR));
        for (const QString &name : standIn.entryList(QDir::Files))
            QFile::copy(standIn.filePath(name), fInstallation + name);
        fFamily.fSettings.getAnalysis(LINKAGEPackage).setLocation(fInstallation);
        scriptedPresenter().reset();

        fFamily.pedigree.setPedigreeNumber(QStringLiteral("77"));
        // Each call returns the new individual's index, counted from 0, and -1 means no parent in
        // the pedigree. Grandmother to Ann become 0 to 4, which the expected MLINK rows rely on.
        const int grandmother = fFamily.woman(-1, -1, 80);
        const int grandfather = fFamily.man();
        fMother = fFamily.woman(grandmother, grandfather, 60);
        fFamily.diagnose(fMother, kBreast, 45);
        fFamily.diagnose(fMother, kOvarian, 52);
        const int father = fFamily.man();
        fAnn = fFamily.add(female, fMother, father, "Ann", 45);
        fFamily.pedigree.addProband(&fFamily[fAnn]);
        int count = 0;
        QList<QAction *> actions;
        // The click takes no pedigree, so the one handed over here is what later clicks work on.
        // Changes a test makes to the family afterwards are picked up at the next click.
        fModel.getMenuActions(&fFamily.pedigree, count, actions);
        fActions = actions;
    }
    // The folder root and the scripted presenter outlive the fixture, so both are put back;
    // otherwise the next test would start with a removed folder or with old answers.
    ~ClausMLINK() override
    {
        folders::setFolderRoot(QString());
        scriptedPresenter().reset();
    }

    QString run(const QString &name) const { return clausRunFolder() + name; }
    // The instruction of every message so far, in the order shown; an empty list means the run
    // said nothing.
    QStringList instructions() const
    {
        QStringList shown;
        for (const auto &message : scriptedPresenter().messages)
            shown << message.instruction;
        return shown;
    }

    // Declared first, so it is destroyed last: the folder is still there while the model, the
    // window and the family are taken down.
    QTemporaryDir fRoot;
    QString fInstallation;
    TManchesterFamily fFamily;
    // Notes the risk and the source that a run stores, so tests can tell a stored 0 from nothing
    // stored.
    TRecordingModel<TClausMLINKRisks> fModel;
    TManchesterResultsWindow fWindow;
    QList<QAction *> fActions;
    // Indexes into fFamily, -1 until the constructor has added the individuals.
    int fMother = -1;
    int fAnn = -1;
};

} // namespace

TEST_F(ClausMLINK, theActionRunsMlinkAndShowsTheCarrierAndTheRiskTable)
{
    ASSERT_EQ(fActions.size(), 1);
    EXPECT_EQ(fActions[0]->text(), QStringLiteral("MLINK Claus BrCa calculator"));
    EXPECT_EQ(fActions[0]->shortcut(), QKeySequence(Qt::Key_F9));
    // Taken before the click, to be compared with the same file after the run.
    const QByteArray installedDat = bytesOf(fInstallation + QStringLiteral("mlink.dat"));
    // Switched on beforehand, so the check after the run would notice a calculation that left it
    // off.
    fFamily.fSettings.setLimitToGenerationsOutput(true);

    fModel.itemClick();

    EXPECT_TRUE(scriptedPresenter().messages.empty())
        << instructions().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(fWindow.shown, 1);
    EXPECT_EQ(fWindow.shownCaption, QStringLiteral("MLINK BrCa risk results"));
    // The stand-in reads Ann's class 3 (0.0150 0.3000 0.3000): heterozygote 0.3 / 2 = 0.15,
    // homozygote 0.3 / 64 = 0.0046875, carrier 0.1546875; stored x 100000 = 15468.75 -> 15468.
    const QStringList head = {
        "MLINK BrCa calculations using Claus figures",
        "",
        "Parameter values for Northern Europeans",
        "",
        "Family number 77",
        "",
        "  Calculations for Ann Smith [4]",
        "                    at age 45",
        "",
        "Affected individuals :-",
        "      P2 Smith [2] - breast cancer at 45",
        "      P2 Smith [2] - ovarian cancer at 52",
        "",
        "Homozygote    0.0046875",
        "Heterozygote  0.1500000",
        "Normal        0.8453125",
        "",
        "Cancer risks for consultand",
        "  (Population figures in brackets)",
        "",
        "  Years   Breast cancer      Ovarian cancer",
    };
    // Joined into one text so that a failure prints the whole heading at once. The rows of the
    // risk table after it are only counted.
    EXPECT_EQ(fWindow.shownLines.mid(0, head.size()).join(QLatin1Char('|')),
              head.join(QLatin1Char('|')));
    EXPECT_EQ(fWindow.shownLines.size(), head.size() + 4); // 55, 65, 75 and 85
    EXPECT_FLOAT_EQ(fModel.carrierRisk(), 0.1546875f);
    EXPECT_EQ(fModel.storedRisk, 15468);
    EXPECT_EQ(fModel.storedSource, QStringLiteral("Clause MLINK calculation"));
    EXPECT_EQ(fWindow.shownPages.caption1, QStringLiteral("Pedigree"));
    EXPECT_EQ(fWindow.shownPages.lines1, linesOf(run(QStringLiteral("mlink.pre"))));
    EXPECT_EQ(fWindow.shownPages.caption2, QStringLiteral("Batch file"));
    EXPECT_EQ(fWindow.shownPages.lines2, linesOf(run(QStringLiteral("mlink.dat"))));
    EXPECT_TRUE(fWindow.shownPages.caption3.isEmpty());

    // The installation is only read; the run folder holds what MLINK was given.
    EXPECT_EQ(bytesOf(fInstallation + QStringLiteral("mlink.dat")), installedDat);
    EXPECT_EQ(fModel.mlinkDir(), clausRunFolder());
    EXPECT_TRUE(fFamily.fSettings.LimitToGenerationsOutput());
    // The columns are family, ID, father, mother, sex (2 for a woman), status (2 for affected),
    // liability class, and at the end the index in the family. IDs are index + 1 here: Ann, index
    // 4, has ID 5, father 4 and mother 3, and class 3 for her 45 years. The mother has class 22,
    // the first one after the file's own 21.
    EXPECT_EQ(linesOf(run(QStringLiteral("mlink.pre"))),
              (QStringList{"F77     1  0  0  2  1  7  0  0     0",
                           "F77     2  0  0  1  1  1  0  0     1",
                           "F77     3  2  1  2  2 22  0  0     2",
                           "F77     4  0  0  1  1  1  0  0     3",
                           "F77     5  4  3  2  1  3  0  0     4"}));
    EXPECT_EQ(linesOf(run(QStringLiteral("mlink.pro"))), QStringList{"F77      5"});
    // The file must exist though it is empty: no couple here is related, so there is no loop to
    // break.
    EXPECT_EQ(linesOf(run(QStringLiteral("mlink.lop"))), QStringList());
    // The mother's combined class: classes 18 and 10, as worked out for the curves.
    const QStringList dat = linesOf(run(QStringLiteral("mlink.dat")));
    EXPECT_EQ(dat[5], QStringLiteral("22"));
    EXPECT_EQ(dat[27], QStringLiteral(" 0.0008000 0.4500000 0.4500000"));
    EXPECT_EQ(bytesOf(run(QStringLiteral("mlink.pro"))), QByteArray("F77      5\r\n"));
}

// Each case follows a successful run of the same model, so a carrier probability or a risk table
// kept from that run would show up in the checks.
TEST_F(ClausMLINK, whatMlinkLeavesDecidesWhatIsShown)
{
    const struct
    {
        const char *outcome;
        int shown;
        QString instruction; // empty: no message
        bool riskTable;
    } cases[] = {
        {"short", 0, QStringLiteral("MLINK did not produce any output."), false},
        {"none", 0, QStringLiteral("There was no output file."), false},
        {"fail", 0, QStringLiteral("MLINK did not finish."), false},
        // After a calculation that gave a carrier probability: none is carried over.
        {"nohomozygote", 1, QString(), false},
    };
    for (const auto &c : cases) {
        {
            // The inner block ends this override before the next one for the same variable is
            // made.
            TEnvironmentOverride success("LINEACOR_MLINK_OUTCOME", QByteArray("success"));
            fModel.itemClick();
        }
        ASSERT_EQ(fModel.storedRisk, 15468) << c.outcome;
        fWindow.shown = 0;
        // A marker no calculation here gives: -99 afterwards means nothing was stored, while 0
        // means the run stored a zero.
        fModel.storedRisk = -99;
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        TEnvironmentOverride outcome("LINEACOR_MLINK_OUTCOME", QByteArray(c.outcome));
        fModel.itemClick();
        EXPECT_EQ(fWindow.shown, c.shown) << c.outcome;
        EXPECT_EQ(instructions(),
                  c.instruction.isEmpty() ? QStringList() : QStringList{c.instruction})
            << c.outcome;
        if (c.shown) {
            // Output without a homozygote line is still shown, but with no table, and the stored
            // risk becomes 0 in place of the 15468 from the run before.
            EXPECT_EQ(fModel.storedRisk, 0) << c.outcome;
            EXPECT_FALSE(
                fWindow.shownLines.contains(QStringLiteral("Cancer risks for consultand")));
            EXPECT_TRUE(fModel.riskStrings().isEmpty());
        } else {
            EXPECT_EQ(fModel.storedRisk, -99) << c.outcome;
        }
    }
}

// The texts cover different reasons for refusal: not finite, too large to represent (1e999),
// empty, or a word. With "-0.2,0.3" the sum 0.1 would pass, so the parts must be checked singly;
// with "0.6,0.7" both parts pass but the sum 1.3 exceeds 1.
TEST_F(ClausMLINK, aCarrierThatIsNoProbabilityIsSaidAndNothingIsShownOrStored)
{
    // Homozygote and heterozygote texts, as MLINK printed them.
    for (const char *carrier : {"nan,0.1",
                                "0.1,nan",
                                "inf,0.1",
                                "1e999,0.1",
                                "-0.2,0.3",
                                "0.6,0.7",
                                "0.1,",
                                "high,0.1"}) {
        {
            TEnvironmentOverride success("LINEACOR_MLINK_OUTCOME", QByteArray("success"));
            fModel.itemClick();
        }
        ASSERT_EQ(fModel.storedRisk, 15468) << carrier;
        fWindow.shown = 0;
        fModel.storedRisk = -99;
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrCancel);
        TEnvironmentOverride outcome("LINEACOR_MLINK_OUTCOME",
                                     QByteArray("carrier:") + QByteArray(carrier));
        fModel.itemClick();
        EXPECT_EQ(fWindow.shown, 0) << carrier;
        EXPECT_EQ(fModel.storedRisk, -99) << carrier;
        EXPECT_EQ(instructions(),
                  QStringList{QStringLiteral("MLINK did not give a carrier probability.")})
            << carrier;
        // The successful run just before had filled the risk rows, so an empty list shows that the
        // refused run cleared them.
        EXPECT_TRUE(fModel.riskStrings().isEmpty()) << carrier;
    }
}

TEST_F(ClausMLINK, aFailingRunIsSaidWithTheProgramsWords)
{
    TEnvironmentOverride outcome("LINEACOR_MLINK_OUTCOME", QByteArray("fail"));
    scriptedPresenter().answerMessage(mrOk);
    fModel.itemClick();
    // Must be an ASSERT, because the lines below read the first message.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title,
              QStringLiteral("Calculating risks with MLINK"));
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(
        QStringLiteral("the recombination values could not be read")))
        << scriptedPresenter().messages[0].content.toStdString();
    EXPECT_EQ(fWindow.shown, 0);
}

TEST_F(ClausMLINK, cancellingTheRunEndsQuietly)
{
    // The window's waiting form, where the user presses Cancel while MLINK still runs.
    struct TCancellingWindow final : IRiskPedigreeWindow
    {
        void repaintPedigree() override {}
        QObject *ownerWidget() override { return nullptr; }
        TPedigreeDBSource *databaseSource() override { return nullptr; }
        bool saveSnapshot(TPedigree &, const QString &) override { return false; }
        TPoint annotationPlace() override { return {}; }
        // Reports a cancel at once, without waiting. If the work were no QProcess, the cast would
        // give null, the flag would stay false and the test would fail without a crash.
        TRiskWaitOutcome waitForWork(QObject &work, const char *, const QString &, int) override
        {
            auto *process = qobject_cast<QProcess *>(&work);
            runningWhenCancelled = process && process->state() == QProcess::Running;
            return TRiskWaitOutcome::cancelled;
        }
        bool runningWhenCancelled = false;
    } window;
    // Declared after the window, so it is withdrawn before the window it refers to is destroyed.
    TScopedInstance<IRiskPedigreeWindow> windowInPlace{window};
    TEnvironmentOverride outcome("LINEACOR_MLINK_OUTCOME", QByteArray("never"));
    fModel.itemClick();
    EXPECT_TRUE(window.runningWhenCancelled);
    EXPECT_TRUE(scriptedPresenter().messages.empty())
        << instructions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fWindow.shown, 0);
    EXPECT_FALSE(QFile::exists(run(QStringLiteral("outfile.dat"))));
}

TEST_F(ClausMLINK, nothingRunsWithoutTheProgramTheBatchFileOrASoundParameterFile)
{
    const QByteArray sound = bytesOf(fInstallation + QStringLiteral("mlink.dat"));
    QByteArray damaged = sound;
    // One penetrance turns into text that is no number while the line keeps its three fields, so
    // only the reading of the number can reject it.
    damaged.replace("0.0020 0.0300 0.0300", "0.0020 n/a 0.0300");
    const struct
    {
        const char *what;
        // An empty text removes nothing, since no file has an empty name.
        const char *removed;   // from the installation
        QByteArray parameters; // the installation's "mlink.dat"
        QString instruction;
        const char *content; // "%1" stands for the installation's folder
    } cases[] = {
        {"no program",
         "mlink",
         sound,
         QStringLiteral("The linkage program \"mlink\" is not available."),
         "Please put \"mlink\" and \"runml.sh\" in a folder and give that folder in the pedigree "
         "window: \"Management\", \"Attributes...\", tab \"Analyses\", box \"Linkage (MLINK)\"."},
        {"no batch file",
         "runml.sh",
         sound,
         QStringLiteral("The script \"runml.sh\" that runs \"mlink\" is not available."),
         "Please put \"runml.sh\" in %1, beside \"mlink\"."},
        {"a damaged parameter file",
         "",
         damaged,
         QStringLiteral("MLINK.DAT is not in the correct format."),
         ""},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so a file left out in one case is not missing in the next.
        QTemporaryDir installation;
        const QString folder = installation.path() + QLatin1Char('/');
        for (const QString &name : QDir(fInstallation).entryList(QDir::Files)) {
            if (name != QLatin1String(c.removed))
                QFile::copy(fInstallation + name, folder + name);
        }
        {
            // The inner block closes the file, so its contents are on disk before the model reads
            // them.
            QFile dat(folder + QStringLiteral("mlink.dat"));
            ASSERT_TRUE(dat.open(QIODevice::WriteOnly | QIODevice::Truncate));
            dat.write(c.parameters);
        }
        fFamily.fSettings.getAnalysis(LINKAGEPackage).setLocation(folder);
        fFamily.fSettings.setLimitToGenerationsOutput(true);
        // Clears the run folder, so a file found there after the click could only come from this
        // case.
        QDir(clausRunFolder()).removeRecursively();
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        fModel.itemClick();
        EXPECT_EQ(instructions(), QStringList{c.instruction}) << c.what;
        // The comparison above already fails when no message came; this keeps the test from
        // reading the first element of an empty list.
        if (!scriptedPresenter().messages.empty()) {
            EXPECT_EQ(scriptedPresenter().messages[0].content,
                      QString::fromUtf8(c.content).replace(QStringLiteral("%1"), folder))
                << c.what;
        }
        EXPECT_EQ(fWindow.shown, 0) << c.what;
        // The faults have to be found before anything is written: neither the pedigree file nor an
        // output file may appear.
        EXPECT_FALSE(QFile::exists(run(QStringLiteral("mlink.pre")))) << c.what;
        EXPECT_FALSE(QFile::exists(run(QStringLiteral("outfile.dat")))) << c.what;
        EXPECT_EQ(bytesOf(folder + QStringLiteral("mlink.dat")), c.parameters) << c.what;
        EXPECT_TRUE(fFamily.fSettings.LimitToGenerationsOutput()) << c.what;
    }
}

TEST_F(ClausMLINK, aConsanguineousCoupleGivesALoopBreaker)
{
    // Ann (4) marries her first cousin Bob (6): his mother (5) is the mother's sister.
    const int aunt = fFamily.woman(0, 1, 58);
    // Only his mother is known. His index is 6, after the aunt's 5, and the child becomes 7.
    const int bob = fFamily.add(male, aunt, -1, "Bob", 47);
    const int child = fFamily.woman(fAnn, bob, 20);
    auto couple = std::make_unique<TRelationship>();
    couple->setMum(&fFamily[fAnn]);
    couple->setDad(&fFamily[bob]);
    couple->addChild(&fFamily[child]);
    // The pedigree takes over the couple in the next statement, so a plain pointer is kept to read
    // the kinship after the run. The value comes from two shared grandparents, each joining Ann
    // and Bob by a chain of five people: 2 x (1/2)^5 = 1/16.
    TRelationship *added = couple.get();
    fFamily.pedigree.addLaidOutRelationship(std::move(couple));

    fModel.itemClick();
    ASSERT_EQ(fWindow.shown, 1) << instructions().join(QLatin1Char('|')).toStdString();
    // Bob has a mother in the pedigree: he is the loop breaker, row 6, ID 6 + 1 (Bob's
    // missing father is supplied at the end).
    EXPECT_EQ(linesOf(run(QStringLiteral("mlink.lop"))), QStringList{"F77 7"});
    // First cousins: kinship 1/16, kept in the couple.
    EXPECT_DOUBLE_EQ(added->kinshipCoefficient(), 1.0 / 16);
}

TEST_F(ClausMLINK, anAffectedTwinIsClassedWithItsCoTwin)
{
    // Ann's identical twin sister Beth (5) had breast cancer at 40. Beth's row stands for both;
    // Ann, left out and unaffected, changes nothing: Beth keeps 7 + 3 = 10 and status 2.
    const int twin = fFamily.add(female, fMother, 3, "Beth", 45);
    fFamily.diagnose(twin, kBreast, 40);
    // The link is set in both directions, and both twins get the same pregnancy number.
    for (const auto &[a, b] : {std::pair{fAnn, twin}, std::pair{twin, fAnn}}) {
        fFamily[a].setPregnancyType(Identical_Twin);
        fFamily[a].setPregnancyNum(1);
        fFamily[a].setTwinID(b);
    }
    fModel.itemClick();
    ASSERT_EQ(fWindow.shown, 1) << instructions().join(QLatin1Char('|')).toStdString();
    const QStringList pre = linesOf(run(QStringLiteral("mlink.pre")));
    // Six people give five rows, because identical twins share one.
    ASSERT_EQ(pre.size(), 5);
    // ID and index part here: Beth takes ID 5 as the fifth row, while the last column keeps her
    // index 5, where Ann's row had 4.
    EXPECT_EQ(pre.last(), QStringLiteral("F77     5  4  3  2  2 10  0  0     5"));
    // The proband Ann has no row of her own, so the ID given is that of her twin's row.
    EXPECT_EQ(linesOf(run(QStringLiteral("mlink.pro"))), QStringList{"F77      5"});

    // Both affected: Ann's breast cancer at 50 comes first (the left-out twin's age), Beth's 40
    // second, so Beth's row takes the combined class of (7 + 4, 7 + 3), the second after the
    // mother's: 23. The merged line has no name.
    fFamily.diagnose(fAnn, kBreast, 50);
    fModel.itemClick();
    EXPECT_EQ(linesOf(run(QStringLiteral("mlink.pre"))).last(),
              QStringLiteral("F77     5  4  3  2  2 23  0  0     5"));
    EXPECT_TRUE(
        fWindow.shownLines.contains(QStringLiteral("       - breast cancer at 50 and at 40")))
        << fWindow.shownLines.join(QLatin1Char('|')).toStdString();
    const QStringList dat = linesOf(run(QStringLiteral("mlink.dat")));
    // The file's 21 classes and two combined ones: 22 for the mother and 23 for the twins.
    EXPECT_EQ(dat[5], QStringLiteral("23"));
    // Nothing of the merged individual is stored in the family.
    EXPECT_EQ(fFamily.pedigree.numSymbols(), 6);
    // Beth still has just her own diagnosis; Ann's, merged for the calculation, was not added to
    // her.
    EXPECT_EQ(fFamily[twin].numManifestations(), 1);
}

TEST_F(ClausMLINK, theConsultandTakenAsFortyIsShownAndCountedFromForty)
{
    fFamily[fAnn].setAge(60);
    fFamily.fSettings.setAge40(true);
    scriptedPresenter().answerMessage(mrYes);
    fModel.itemClick();
    ASSERT_EQ(fWindow.shown, 1) << instructions().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fWindow.shownLines.contains(QStringLiteral("                    at age 40")));
    // Four rows, 50, 60, 70 and 85, belong to a start at 40; her real age of 60 would give only
    // three, 70, 80 and 85.
    ASSERT_EQ(fModel.riskStrings().size(), 4);
    EXPECT_TRUE(fModel.riskStrings()[0].startsWith(QStringLiteral("  50 ")));
    EXPECT_TRUE(fModel.riskStrings()[3].startsWith(QStringLiteral("  85 ")));
}

TEST(ClausMLINKList, theModelIsListedWithItsAnalysisRows)
{
    // Fresh instances of both lists, so the rows read below come from this one filling and not
    // from an earlier one.
    TFreshInstance<TAnalysisTags> tags;
    TFreshInstance<TAnalysisDiseaseListRecs> rows;
    TRiskObjectList list;
    fillRiskObjectList(list);
    // Counted, not just searched for, so a model listed twice fails as well as one left out.
    int models = 0;
    for (int i = 0; i < list.Count(); ++i)
        models += dynamic_cast<TClausMLINKRisks *>(list.getItem(i)) != nullptr;
    EXPECT_EQ(models, 1);
    std::vector<int> clausTags;
    for (const TAnalysisDiseaseListRec &row : rows->recs) {
        if (row.Analysis == QLatin1String("Claus (MLINK)"))
            clausTags.push_back(row.Tag);
    }
    EXPECT_EQ(clausTags, (std::vector<int>{301, 302}));
}
