// The online BOADICEA model from its menu action: the file in the documents folder, its name on
// the clipboard, the page asked for, the wait for the user and the copied results shown.
#include "TEnvironmentOverride.h"
#include "TManchesterFamily.h"
#include "TScriptedPresenter.h"
#include "TUrlCatcher.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAnsi.h"
#include "foundation/uFolders.h"
#include "risk/uBoadiceaFiles.h"
#include "risk/uOnlineBoadicea.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr int kBreast = 301;
const QString kAddress = QStringLiteral("https://boadicea.example.org/boadicea/");

QString fixture(const char *name)
{
    QFile file(QStringLiteral(LINEACOR_RISK_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class OnlineBoadicea : public ::testing::Test
{
protected:
    OnlineBoadicea()
        : fFormerRoot(folders::folderRoot())
    {
        scriptedPresenter().reset();
        folders::setFolderRoot(fRoot.path());
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &fCatcher, "open");
        fFamily.fSettings.setBoadiceaURL(kAddress);
        fFamily.fSettings.setShowBoadiceaDialog(true);
        fFamily.fSettings.setAge40(false);

        // A woman (the consultand), her mother with breast cancer at 48, her father.
        fMother = fFamily.add(female, -1, -1, "Joan", 70);
        fFather = fFamily.add(male, -1, -1, "Tom", 72);
        fWoman = fFamily.add(female, fMother, fFather, "Ruth", 45);
        fFamily.diagnose(fMother, kBreast, 48);
        fFamily.pedigree.setPedigreeNumber(QStringLiteral("B-7"));
        fFamily.pedigree.addProband(&fFamily[fWoman]);
        QGuiApplication::clipboard()->clear();
    }
    ~OnlineBoadicea() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        folders::setFolderRoot(fFormerRoot);
        scriptedPresenter().reset();
    }

    /** Runs the menu action (Ctrl+Shift+F9). */
    void run()
    {
        int count = 0;
        QList<QAction *> actions;
        fModel.getMenuActions(&fFamily.pedigree, count, actions);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(actions.size(), 1);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("Online Boadicea BrCa calculator"));
        EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
        actions[0]->trigger();
    }

    /** The user copies `text` from the page, then answers the waiting message. */
    void copyAndAnswer(const QString &text, int answer)
    {
        scriptedPresenter().answerMessage([this, text, answer](const TMessageRequest &request) {
            fClipboardWhileWaiting = QGuiApplication::clipboard()->text();
            fWaiting = request;
            QGuiApplication::clipboard()->setText(text);
            return answer;
        });
    }

    QString pedigreeFile() const { return folders::homeFolder() + "Documents/OnlineBoadicea.ped"; }

    // No X11 here: the page is never found among the windows and is opened afresh.
    TEnvironmentOverride fNoDisplay{"DISPLAY", std::nullopt};
    QTemporaryDir fRoot;
    QString fFormerRoot;
    TUrlCatcher fCatcher;
    TManchesterFamily fFamily;
    int fMother = -1, fFather = -1, fWoman = -1;
    TRecordingModel<TOnlineBoadiceaRisks> fModel;
    TManchesterResultsWindow fWindow;
    QString fClipboardWhileWaiting;
    TMessageRequest fWaiting;
};

TEST_F(OnlineBoadicea, theFamilyGoesToThePageAndTheCopiedResultsAreShown)
{
    QDir().mkpath(folders::homeFolder() + "Documents");
    QFile report(folders::homeFolder() + "Documents/processing_report.htm");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.close();
    copyAndAnswer(fixture("boadicea_results.txt"), mrOk);

    run();

    // The file, its name on the clipboard while the user works on the page, the page opened.
    EXPECT_EQ(fModel.pedFileName(), pedigreeFile());
    EXPECT_EQ(fClipboardWhileWaiting, pedigreeFile());
    EXPECT_FALSE(report.exists());
    QFile file(pedigreeFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList fileLines = textLines(fromWindows1252(file.readAll()));
    ASSERT_EQ(fileLines.size(), 5);
    EXPECT_EQ(fileLines[0], QStringLiteral("BOADICEA import pedigree file format 1.0"));
    EXPECT_TRUE(fileLines[4].startsWith(QStringLiteral("B7            Ruth         1")));
    EXPECT_EQ(fModel.listOfNames(), QStringList({"Joan", "Tom", "Ruth"}));
    EXPECT_EQ(fCatcher.urls, QList<QUrl>({QUrl(kAddress)}));

    EXPECT_EQ(fWaiting.title, QStringLiteral("Online Boadicea calculation"));
    EXPECT_TRUE(fWaiting.instruction.startsWith(
        QStringLiteral("Click on OK or Cancel when Boadicea has finished.\r\n")));
    EXPECT_EQ(fWaiting.icon, tiShield);
    EXPECT_EQ(fWaiting.commonButtons, cbOK | cbCancel);

    ASSERT_EQ(fWindow.shown, 1);
    EXPECT_EQ(fWindow.shownCaption, QStringLiteral("OnlineBoadicea BrCa risk results"));
    const QStringList heading = {
        "Online Boadicea BrCa calculations",
        "",
        "Parameter values as published by the BOADICEA authors",
        "",
        "Family number B-7",
        "",
        "  Calculations for Ruth Smith [2]",
        "                    at age 45",
        "",
        "Affected individuals :-",
        "      Joan Smith [0] - breast cancer at 48",
        "",
        "Genetic status",
    };
    EXPECT_EQ(fWindow.shownLines.mid(0, heading.size()), heading);
    EXPECT_EQ(fWindow.shownLines.last(), QStringLiteral("           0.9512         0.0301 0.0187"));
    EXPECT_EQ(fWindow.shownPages.caption1, QStringLiteral("Pedigree"));
    EXPECT_EQ(fWindow.shownPages.lines1, fileLines);

    // Nothing here derives a carrier probability: the stored risk is 0.
    EXPECT_EQ(fModel.storedSource, QStringLiteral("OnlineBoadicea mutation calculation"));
    EXPECT_EQ(fModel.storedRisk, 0);
    EXPECT_EQ(fModel.storedLines, fWindow.shownLines);
}

TEST_F(OnlineBoadicea, theConsultandsTumourWeighsTheLastRealignedLine)
{
    QTemporaryDir dir;
    const QString userFile = dir.filePath(QStringLiteral("UserDatabase.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(userFile, eSchemaDatabase::sdUser));
    TPedigreeDataModule module;
    module.UserDataConnection.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + userFile);
    ASSERT_TRUE(module.UserDataConnection.Open());
    QSqlQuery q(module.UserDataConnection.database());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tumours (AccessionNo, PedigreeID, BrCaGrade, "
                                      "ERDone, PRDone, ERResult, PRResult) "
                                      "VALUES (41, 9, 3, 1, 1, 1, 0)")));
    fFamily[fWoman].setDBID(PedigreeDB, QStringLiteral("41"));
    fFamily.pedigree.setDBPedigreeID(9);
    copyAndAnswer(fixture("boadicea_results.txt"), mrOk);

    run();

    ASSERT_EQ(fWindow.shown, 1);
    const QStringList &lines = fWindow.shownLines;
    const qsizetype table =
        lines.indexOf(QStringLiteral("           0.9512         0.0301 0.0187"));
    ASSERT_GT(table, 0);
    const QStringList tumour = lines.mid(table + 1);
    ASSERT_EQ(tumour.size(), 9) << tumour.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tumour[1], QStringLiteral("Using information about the consultand's tumour"));
    EXPECT_EQ(tumour[2], QStringLiteral("  Tumour grade = III"));
    EXPECT_EQ(tumour[3], QStringLiteral("     ER status = +ve"));
    EXPECT_EQ(tumour[4], QStringLiteral("     PR status = -ve"));
}

TEST_F(OnlineBoadicea, withoutTheDialogTheFileIsWrittenAndNothingIsRead)
{
    fFamily.fSettings.setShowBoadiceaDialog(false);
    QGuiApplication::clipboard()->setText(fixture("boadicea_results.txt"));

    run();

    EXPECT_TRUE(QFile::exists(pedigreeFile()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pedigreeFile());
    EXPECT_EQ(fCatcher.urls.size(), 1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(fWindow.shown, 0);
}

struct PageCase
{
    const char *name;
    const char *address;
    const char *instruction; // the message said; nullptr for none
    bool opened;
    bool waits; // the dialog that follows
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

const PageCase kPageCases[] = {
    {"anEmptyAddressIsSaidAndTheRunStops",
     "",
     "The address of the BOADICEA page is not set.",
     false,
     false},
    {"blanksAreNoAddress", "   ", "The address of the BOADICEA page is not set.", false, false},
    {"aPageNotOpenedIsSaidAndTheUserMayOpenItByHand",
     "file:///etc/boadicea.html",
     "The BOADICEA page could not be opened in a browser.",
     false,
     true},
    {"theAddressOpened", "https://boadicea.example.org/v3/", nullptr, true, true},
};

class OnlineBoadiceaPage : public OnlineBoadicea, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(OnlineBoadiceaPage, thePageIsOpenedOrTheReasonSaid)
{
    const PageCase &c = GetParam();
    fFamily.fSettings.setBoadiceaURL(QString::fromUtf8(c.address));
    if (c.instruction)
        scriptedPresenter().answerMessage(mrOk);
    if (c.waits)
        scriptedPresenter().answerMessage(mrCancel);

    run();

    EXPECT_TRUE(QFile::exists(pedigreeFile())) << "the file is written first";
    EXPECT_EQ(fCatcher.urls.size(), c.opened ? 1 : 0);
    const auto &messages = scriptedPresenter().messages;
    ASSERT_EQ(messages.size(), std::size_t(c.instruction ? 1 : 0) + (c.waits ? 1 : 0));
    if (c.instruction) {
        EXPECT_EQ(messages[0].instruction, QString::fromUtf8(c.instruction));
        EXPECT_TRUE(messages[0].content.contains(pedigreeFile()));
        if (QString::fromUtf8(c.address).trimmed().isEmpty()) {
            EXPECT_TRUE(messages[0].content.contains(QStringLiteral("\"Boadicea URL:\"")));
        }
    }
    EXPECT_EQ(fWindow.shown, 0) << "Cancel ends without display";
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         OnlineBoadiceaPage,
                         ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<PageCase> &info) {
                             return info.param.name;
                         });

struct PasteCase
{
    const char *name;
    const char *clipboard;
    const char *title;
    const char *instruction;
    int icon;
};

void PrintTo(const PasteCase &c, std::ostream *os)
{
    *os << c.name;
}

const PasteCase kPasteCases[] = {
    {"notThePagesResults",
     "OnlineBoadicea.ped",
     "Online Boadicea calculation",
     "The clipboard did not contain the expected output from Boadicea",
     tiShield},
    {"resultsWithoutATable",
     "BOADICEA Computed results\r\nThe pedigree could not be read.\r\n",
     "Displaying risk from Boadicea online",
     "OnlineBoadicea did not produce any output.",
     tiError},
};

class OnlineBoadiceaPaste : public OnlineBoadicea, public ::testing::WithParamInterface<PasteCase>
{
};

TEST_P(OnlineBoadiceaPaste, whatIsNotTheResultsIsSaid)
{
    const PasteCase &c = GetParam();
    copyAndAnswer(QString::fromUtf8(c.clipboard), mrOk);
    scriptedPresenter().answerMessage(mrOk);

    run();

    const auto &messages = scriptedPresenter().messages;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].title, QString::fromUtf8(c.title));
    EXPECT_EQ(messages[1].instruction, QString::fromUtf8(c.instruction));
    EXPECT_EQ(messages[1].icon, c.icon);
    EXPECT_EQ(fWindow.shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         OnlineBoadiceaPaste,
                         ::testing::ValuesIn(kPasteCases),
                         [](const ::testing::TestParamInfo<PasteCase> &info) {
                             return info.param.name;
                         });

TEST_F(OnlineBoadicea, aLivingParentYoungerThanTheChildStopsTheRun)
{
    fFamily[fMother].setAge(40);
    scriptedPresenter().answerMessage(mrOk);

    run();

    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Boadicea Online"));
    EXPECT_FALSE(QFile::exists(pedigreeFile()));
    EXPECT_TRUE(fCatcher.urls.isEmpty());
}

} // namespace
