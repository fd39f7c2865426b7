#include "TEnvironmentOverride.h"
#include "TScriptedPresenter.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uRtfReader.h"
#include "model/uSymbols.h"
#include "risk/uRiskFunctions.h"
#include "risk/uRiskModels.h"
#include "risk/uRiskResultsFile.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

/** A model that offers one action and records what it is asked to store. */
class TTestModel : public TPedigreeRiskFunctions
{
public:
    struct TStored
    {
        QStringList lines;
        int risk;
        QString sourceType;
    };

    TTestModel() { fID = 7; }

    using TPedigreeRiskFunctions::showResults;

    void getMenuActions(TPedigree *family, int &numMenuActions, QList<QAction *> &items) override
    {
        TPedigreeRiskFunctions::getMenuActions(family, numMenuActions, items);
        items = {menuAction(
            0, QStringLiteral("&Test score"), QKeySequence(Qt::SHIFT | Qt::Key_F9), [this] {
                itemClick();
            })};
        numMenuActions = 1;
    }
    void storeResults(const QStringList &lines,
                      int risk,
                      const QString &sourceType,
                      const QFont & /*font*/) override
    {
        stored.push_back({lines, risk, sourceType});
    }
    int chosen() const { return calculand; }

    std::vector<TStored> stored;
};

struct TFakeResultsWindow : IRiskResultsWindow
{
    TRiskResultsAnswer showResults(const QString &caption, const QStringList &lines) override
    {
        shownCaption = caption;
        shownLines = lines;
        return answer;
    }
    QString printLines(const QStringList &lines, const QFont &font) override
    {
        printed = lines;
        printedFont = font;
        return QString();
    }

    TRiskResultsAnswer answer;
    QString shownCaption;
    QStringList shownLines;
    QStringList printed;
    QFont printedFont;
};

struct TFakePedigreeWindow : IRiskPedigreeWindow
{
    void repaintPedigree() override { ++repaints; }
    QObject *ownerWidget() override { return nullptr; }
    TPedigreeDBSource *databaseSource() override { return nullptr; }
    bool saveSnapshot(TPedigree & /*pedigree*/, const QString &reason) override
    {
        snapshots.append(reason);
        return true;
    }
    TPoint annotationPlace() override { return place; }

    int repaints = 0;
    QStringList snapshots;
    TPoint place{120, 45};
};

/** A user who may write pedigrees. */
struct TWritingUser : ICurrentUser
{
    QString userID() const override { return QStringLiteral("tester"); }
    QString Name() const override { return QStringLiteral("Tester"); }
    int sessionID() const override { return 0; }
    bitset permissions() const override
    {
        bitset rights;
        rights.include(kEditor);
        return rights;
    }
    bitset GroupMembership() const override { return {}; }
    bool groupIsExclusive(int /*group*/) const override { return false; }
    QString userName(const QString &userID) const override { return userID; }
};

/** The results file as plain text, read back as the results file's reader reads it. */
QString resultsFileText()
{
    QFile file(resultsFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    QTextDocument document;
    readRtf(file.readAll(), document);
    return document.toPlainText();
}

class RiskFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeResultsFile();
        for (int i = 0; i < 4; ++i)
            family.addSymbol();
        int count = 0;
        QList<QAction *> actions;
        model.getMenuActions(&family, count, actions);
    }
    void TearDown() override { removeResultsFile(); }

    TPedigree family;
    TTestModel model;
    TFakeResultsWindow resultsWindow;
    TFakePedigreeWindow pedigreeWindow;
    TScopedInstance<IRiskResultsWindow> resultsInPlace{resultsWindow};
    TScopedInstance<IRiskPedigreeWindow> windowInPlace{pedigreeWindow};
    TWritingUser writer;
    TScopedInstance<ICurrentUser> writerInPlace{writer};
};

/** The desktop's handler of local files: records what it was asked to open. */
class TDesktopStandIn : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void open(const QUrl &url) { opened.append(url); }
    QList<QUrl> opened;
};

const QStringList kLines = {QStringLiteral("Manchester score: 12"), QStringLiteral("PAT score: 4")};

} // namespace

TEST_F(RiskFunctions, theIndividualIsChosenByTheCountsOfProbandsAndSelections)
{
    const int kNoQuestion = -1;
    const struct Case
    {
        const char *name;
        std::vector<int> probands;
        std::vector<int> selected; // the last one is the primary selection
        int answer;                // kNoQuestion: the user is not asked
        int expected;
    } cases[] = {
        {"oneProbandAlone", {2}, {}, kNoQuestion, 2},
        {"twoProbandsTakeTheFirst", {3, 2}, {}, kNoQuestion, 3},
        {"oneSelectionAlone", {}, {1}, kNoQuestion, 1},
        {"twoSelectionsTakeThePrimary", {}, {0, 1}, kNoQuestion, 1},
        {"oneOfEachTakesTheSelectionUnasked", {2}, {1}, kNoQuestion, 1},
        {"threeAskAndSelectedSymbolIsTaken", {2, 3}, {1}, mrCustomFirst, 1},
        {"threeAskAndProbandIsTaken", {2, 3}, {1}, mrCustomFirst + 1, 2},
        {"threeAskAndCancelChoosesNone", {2, 3}, {1}, mrCustomFirst + 2, -1},
        {"closingTheQuestionChoosesNone", {2}, {0, 1}, mrCancel, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        family.clearProbands(false);
        family.clearSelections();
        for (const int p : c.probands) {
            family.getSymbol(p)->setProbandStatus(proband);
            family.addProband(family.getSymbol(p));
        }
        for (const int s : c.selected)
            family.selectSymbol(s, true);
        if (c.answer != kNoQuestion)
            scriptedPresenter().answerMessage(c.answer);

        model.itemClick();

        EXPECT_EQ(model.chosen(), c.expected);
        ASSERT_EQ(scriptedPresenter().messages.size(), c.answer == kNoQuestion ? 0u : 1u);
        if (c.answer != kNoQuestion) {
            const TMessageRequest &asked = scriptedPresenter().messages.front();
            EXPECT_EQ(asked.title, "Pedigree calculations");
            EXPECT_EQ(asked.customButtons, QStringList({"Selected symbol", "Proband", "Cancel"}));
            EXPECT_EQ(asked.defaultButton, mrCustomFirst);
            EXPECT_EQ(asked.icon, tiQuestion);
        }
    }
}

TEST_F(RiskFunctions, aFamilyWithoutProbandOrSelectionIsToldAndNothingChosen)
{
    scriptedPresenter().answerMessage(mrOk);
    model.itemClick();
    EXPECT_EQ(model.chosen(), -1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &told = scriptedPresenter().messages.front();
    EXPECT_EQ(told.title, "Pedigree risk calculations");
    EXPECT_EQ(told.instruction,
              "Cannot carry out the calculation as there is no proband or selected symbol in "
              "this family");
    EXPECT_EQ(told.icon, tiError);
}

TEST_F(RiskFunctions, theActionIsMadeOnceAndFollowsTheLatestFamilyUntilItGoes)
{
    int count = 0;
    QList<QAction *> first;
    model.getMenuActions(&family, count, first);
    auto other = std::make_unique<TPedigree>();
    other->addSymbol();
    other->selectSymbol(0, false);
    QList<QAction *> second;
    model.getMenuActions(other.get(), count, second);

    ASSERT_EQ(count, 1);
    EXPECT_EQ(first.at(0), second.at(0));
    EXPECT_EQ(second.at(0)->text(), "&Test score");
    EXPECT_EQ(second.at(0)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));

    // The re-pointed action runs once, for the family given last.
    second.at(0)->trigger();
    EXPECT_EQ(model.chosen(), 0);
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    TPedigreeRiskFunctions::forgetPedigree(other.get());
    other.reset();
    EXPECT_EQ(model.pedigree(), nullptr);
    second.at(0)->trigger();
    EXPECT_EQ(model.chosen(), -1);
}

TEST_F(RiskFunctions, theResultsWindowAnswerAndBoxesDecideWhatHappens)
{
    const struct Case
    {
        const char *name;
        int answer;
        bool store;
        bool snapshot;
        int family; // 0 not stored, 1 stored, 2 stored but read-only
        bool expectStored;
        bool expectSnapshot;
        bool expectPrinted;
        bool expectFile;
        int expectAnnotations;
    } cases[] = {
        {"closeStoresWhatIsTicked", 1, true, true, 1, true, true, false, false, 0},
        {"closeWithNothingTicked", 1, false, false, 1, false, false, false, false, 0},
        {"theFrameStoresNothing", 2, true, true, 1, false, false, false, false, 0},
        {"printStoresAndPrints", -1, true, false, 1, true, false, true, false, 0},
        {"newFileWritesOnly", -2, false, false, 1, false, false, false, true, 0},
        {"appendStoresAndWrites", -3, true, true, 1, true, true, false, true, 0},
        {"aFamilyNotStoredTakesNoSnapshot", 1, false, true, 0, false, false, false, false, 0},
        {"aReadOnlyFamilyTakesNoSnapshot", 1, false, true, 2, false, false, false, false, 0},
        {"annotationOnlyAnnotates", -5, true, true, 1, false, false, false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        removeResultsFile();
        scriptedPresenter().reset();
        if (c.expectFile)
            scriptedPresenter().answerMessage(mrOk); // where the results went
        model.stored.clear();
        pedigreeWindow.snapshots.clear();
        resultsWindow.printed.clear();
        const int annotationsBefore = family.numAnnotations();
        family.setDBPedigreeID(c.family > 0 ? 12 : -1);
        family.setIsReadOnlyPedigree(c.family == 2);
        resultsWindow.answer = {c.answer,
                                {QStringLiteral("edited line")},
                                c.store,
                                c.snapshot,
                                {QStringLiteral("chosen")},
                                QFont(QStringLiteral("Courier New"), 11)};

        model.showResults(QStringLiteral("Test results"), kLines, 0, QStringLiteral("Test score"));

        EXPECT_EQ(resultsWindow.shownCaption, "Test results");
        EXPECT_EQ(resultsWindow.shownLines, kLines);
        ASSERT_EQ(model.stored.size(), c.expectStored ? 1u : 0u);
        if (c.expectStored) {
            EXPECT_EQ(model.stored.front().lines, QStringList{"edited line"});
            EXPECT_EQ(model.stored.front().sourceType, "Test score");
        }
        EXPECT_EQ(pedigreeWindow.snapshots,
                  c.expectSnapshot ? QStringList{"Test score"} : QStringList());
        EXPECT_EQ(!resultsWindow.printed.isEmpty(), c.expectPrinted);
        EXPECT_EQ(QFile::exists(resultsFileName()), c.expectFile);
        EXPECT_EQ(family.numAnnotations() - annotationsBefore, c.expectAnnotations);
        EXPECT_EQ(scriptedPresenter().messages.size(), c.expectFile ? 1u : 0u);
    }
}

TEST_F(RiskFunctions, printingIndentsTheLinesBelowFourEmptyOnesInTheMemoFont)
{
    const QFont font(QStringLiteral("Courier New"), 11);
    resultsWindow.answer = {-1, kLines, false, false, {}, font};
    model.showResults(QStringLiteral("Test results"), kLines, 0, QStringLiteral("Test score"));
    EXPECT_EQ(resultsWindow.printed,
              QStringList({"", "", "", "", "     Manchester score: 12", "     PAT score: 4"}));
    EXPECT_EQ(resultsWindow.printedFont, font);
}

TEST_F(RiskFunctions, theResultsFileIsWrittenIndentedAndAppendedPlain)
{
    const QFont font(QStringLiteral("Courier New"), 11);
    for (int i = 0; i < 3; ++i)
        scriptedPresenter().answerMessage(mrOk);
    resultsWindow.answer = {-2, kLines, false, false, {}, font};
    model.showResults(QStringLiteral("Test results"), kLines, 0, QStringLiteral("Test score"));
    const QString eight(8, QLatin1Char(' '));
    const QStringList written = {eight + "  ",
                                 eight + "  ",
                                 eight + "  ",
                                 eight + "  ",
                                 eight + "Manchester score: 12",
                                 eight + "PAT score: 4",
                                 eight + " ",
                                 eight + " ",
                                 eight + " "};
    EXPECT_EQ(resultsFileText(), written.join(QLatin1Char('\n')));
    // Results name the family: other accounts may not read them.
    EXPECT_EQ(QFile::permissions(resultsFileName())
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                     | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    resultsWindow.answer = {-3, {QStringLiteral("NICE: moderate risk")}, false, false, {}, font};
    model.showResults(QStringLiteral("Test results"), kLines, 0, QStringLiteral("Test score"));
    EXPECT_EQ(resultsFileText(), (written + QStringList{"NICE: moderate risk"}).join('\n'));

    // Appending to no file starts one with the lines as they came.
    removeResultsFile();
    model.showResults(QStringLiteral("Test results"), kLines, 0, QStringLiteral("Test score"));
    EXPECT_EQ(resultsFileText(), "NICE: moderate risk");

    // Each write says where the results went: the per-user folder is nowhere a user looks.
    const QString where = resultsFileName()
                          + "\r\nThe file is kept until Lineacor closes. \"Edit risk results\" on "
                            "the Calculations tab opens it.";
    const std::vector<QString> told = {"The results were written to a new results file.",
                                       "The results were added to the end of the results file.",
                                       "The results were added to the end of the results file."};
    ASSERT_EQ(scriptedPresenter().messages.size(), told.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
        const TMessageRequest &message = scriptedPresenter().messages[i];
        EXPECT_EQ(message.title, "Results file");
        EXPECT_EQ(message.instruction, told[i]);
        EXPECT_EQ(message.content, where);
        EXPECT_EQ(message.icon, tiInformation);
    }
}

TEST_F(RiskFunctions, aResultsFileTheReaderCannotHoldWholeIsLeftAloneAndTheUserTold)
{
    QDir().mkpath(folders::perUserDataFolder());
    const QByteArray damaged = "{\\rtf1\\ansi Earlier results{\\pict\\pngblip 89504e47}\\par }";
    {
        QFile file(resultsFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    resultsWindow.answer = {-3, kLines, false, false, {}, QFont()};
    scriptedPresenter().answerMessage(mrOk);
    model.showResults(QStringLiteral("Test results"), kLines, 0, QStringLiteral("Test score"));

    QFile file(resultsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, "Printing results of a risk calculation");
    EXPECT_TRUE(scriptedPresenter().messages.front().content.contains("risks.rtf"));
}

TEST(RiskAnnotation, theChosenLinesBecomeTheFixedRtfWithEscapesAndAZero)
{
    const QByteArray header =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
        "{\\f1\\fnil Calibri;}}\r\n{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\cf1\\lang2057\\b\\f0\\fs18 ";
    const QByteArray footer = QByteArray("\\par \\f1\r\n\\par }") + '\0';
    const struct Case
    {
        const char *name;
        QStringList lines;
        QByteArray body;
    } cases[] = {
        {"twoPlainLines", {"A", "B"}, "A\\par B\r\n"},
        {"rtfControlCharacters", {"Score {x}\\y"}, "Score \\{x\\}\\\\y"},
        {"outsideAscii",
         {QString::fromUtf8("Ø"), QString::fromUtf8("α-risk")},
         "\\u216?\\par \\u945?-risk\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resultsAnnotationRtf(c.lines), header + c.body + footer);
    }
}

TEST_F(RiskFunctions, theAnnotationStandsAtTheTopLeftOfTheVisibleDrawing)
{
    resultsWindow.answer = {-5, kLines, false, false, {"A", "B"}, QFont()};
    model.showResults(QStringLiteral("Test results"), kLines, 0, QStringLiteral("Test score"));
    ASSERT_EQ(family.numAnnotations(), 1);
    const TAnnotation *made = family.getAnnotation(0);
    EXPECT_EQ(made->stream(), resultsAnnotationRtf({"A", "B"}));
    EXPECT_EQ(made->position(), (TPoint{120, 45}));
    EXPECT_EQ(made->originalPosition(), (TPoint{120, 45}));
}

TEST(RiskResultsFile, theAssociatedProgramOpensItOrTheUserIsTold)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const auto xdgMime = [&](const QByteArray &body) {
        QFile script(bin.filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + body + "\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ExeOwner);
    };
    const TEnvironmentOverride path("PATH", bin.path().toLocal8Bit() + ":/usr/bin:/bin");
    TDesktopStandIn opener;
    const struct Case
    {
        const char *name;
        const char *script; // nullptr: no xdg-mime at all
        bool desktopOpens;
        bool told;
    } cases[] = {
        {"aProgramTakesRtf", "echo writer.desktop", true, false},
        {"noProgramTakesRtf", "echo", true, true},
        {"theQueryFails", "exit 3", true, true},
        {"noQueryProgram", nullptr, true, true},
        {"theDesktopRefuses", "echo writer.desktop", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        QFile::remove(bin.filePath(QStringLiteral("xdg-mime")));
        if (c.script)
            xdgMime(c.script);
        // A handler whose slot is missing makes the desktop answer false.
        QDesktopServices::setUrlHandler(
            QStringLiteral("file"), &opener, c.desktopOpens ? "open" : "noSuchSlot");
        if (c.told)
            scriptedPresenter().answerMessage(mrCustomFirst);
        opener.opened.clear();
        showResultsFile(&opener);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        EXPECT_EQ(opener.opened,
                  c.told ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(resultsFileName())});
        ASSERT_EQ(scriptedPresenter().messages.size(), c.told ? 1u : 0u);
        if (c.told) {
            const TMessageRequest &told = scriptedPresenter().messages.front();
            EXPECT_EQ(told.title, "Showing results file");
            EXPECT_EQ(told.instruction, "You do not have a program associated with rtf files.");
            EXPECT_EQ(told.customButtons, QStringList{"Sorry"});
            EXPECT_EQ(told.owner, &opener);
        }
    }
}

TEST(RiskFolders, everyDefaultFolderEndsWithTheDelimiter)
{
    const QString calculations = folders::homeFolder() + QStringLiteral("Lineacor/Calculations/");
    EXPECT_EQ(getDefaultAnalysisFolder(LINKAGEPackage), calculations + "ClausMLINK/");
    EXPECT_EQ(getDefaultAnalysisFolder(TyrerCuzickPackage), calculations + "IBIS/");
    EXPECT_EQ(getDefaultAnalysisFolder(eaMerlin), "/opt/merlin-1.1.2/");
    const struct
    {
        eAnalyses kind;
        const char *program;
    } system[] = {{BayesMendelPackage, "/usr/bin/R"}, {eaDot, "/usr/bin/dot"}};
    for (const auto &c : system) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(getDefaultAnalysisFolder(c.kind),
                  QFile::exists(QString::fromLatin1(c.program)) ? "/usr/bin/" : "");
    }
}

TEST(RiskObjectList, ownsItsModelsInTheirOrder)
{
    TRiskObjectList list;
    auto first = std::make_unique<TTestModel>();
    auto second = std::make_unique<TTestModel>();
    auto third = std::make_unique<TTestModel>();
    TPedigreeRiskFunctions *a = first.get();
    TPedigreeRiskFunctions *b = second.get();
    TPedigreeRiskFunctions *c = third.get();
    EXPECT_EQ(list.Add(std::move(first)), 0);
    EXPECT_EQ(list.Add(std::move(third)), 1);
    list.Insert(1, std::move(second));
    EXPECT_EQ(list.getItem(0), a);
    EXPECT_EQ(list.getItem(1), b);
    EXPECT_EQ(list.IndexOf(c), 2);
    EXPECT_EQ(list.Remove(b), 1);
    EXPECT_EQ(list.IndexOf(b), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.getItem(2), nullptr);
}

#include "tst_uRiskFunctions.moc"
