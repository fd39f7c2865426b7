/*
 * Checks how the folder and the executable of an outside analysis program are resolved from three
 * candidates: the library's own folder, a laptop installation and the folder the user stored. The
 * fixture builds all three as empty directories below one temporary root, and a test "installs" a
 * program by creating an empty file with its name; no program is run. The same object is asked
 * again after a file appears, so a lookup has to look at the disk anew. Further tests cover the
 * file chooser, the settings keys that supply the stored folder, and the default folders, whose
 * expected value depends on the machine.
 */
#include "TScriptedPresenter.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Makes the parent folders first, because QFile::open creates a file but no directories. The
// assertion ends only this helper: after a failed open the calling test is marked as failed but
// goes on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Where the library runs decides which folder counts: beside a library on a
// network drive, in a laptop installation, or only the stored folder.
class AnalysisLocation : public ::testing::Test
{
protected:
    // The attributes work on the raw pointer taken from fFiles, so the files object is made first
    // here and released last in TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        // The three folders end in "/", since the tests form expected paths by appending a file
        // name directly.
        fLibrary = fRoot.path() + QStringLiteral("/library/");
        fLaptop = fRoot.path() + QStringLiteral("/laptop/");
        fStored = fRoot.path() + QStringLiteral("/stored/");
        QDir().mkpath(fLibrary);
        QDir().mkpath(fLaptop);
        QDir().mkpath(fStored);
        folders::setLibraryFolder(fLibrary);
        fFiles = std::make_unique<TSettingsFiles>(fRoot.path() + QStringLiteral("/user.ini"),
                                                  fRoot.path() + QStringLiteral("/user2.ini"),
                                                  fRoot.path() + QStringLiteral("/global.ini"));
        fFiles->globalSettings().WriteString(QStringLiteral("Laptop"), QStringLiteral("Folder"), fLaptop);
        fSettings = std::make_unique<TViewAttributes>(fFiles.get());
        // The lambda reads fOnNetwork when it is called, so a test can set the flag after SetUp
        // and still get the network answer.
        fNetworkDrive.emplace([this] { return fOnNetwork; });
    }
    // The library folder and the network answer are process-wide, so both are put back; otherwise
    // the next test would start with a folder that has been deleted.
    void TearDown() override
    {
        fNetworkDrive.reset();
        folders::setLibraryFolder(QString());
        fSettings.reset();
        fFiles.reset();
    }

    QTemporaryDir fRoot;
    QString fLibrary, fLaptop, fStored;
    bool fOnNetwork = false;
    // Optional, so that the replacement can be installed in SetUp and removed in TearDown while
    // the fixture it captures is still alive.
    std::optional<TFreshInstance<TAnalysisData::TNetworkDriveTest>> fNetworkDrive;
    std::unique_ptr<TSettingsFiles> fFiles;
    std::unique_ptr<TViewAttributes> fSettings;
};

TEST_F(AnalysisLocation, elsewhereOnlyAStoredFolderHoldingTheProgramCounts)
{
    // The stored folder is kept even while it reads as empty: once the program appears in it,
    // location() returns it without another setLocation().
    TAnalysisData &ibis = fSettings->getAnalysis(TyrerCuzickPackage);
    ibis.setLocation(fStored);
    EXPECT_EQ(ibis.location(), QString());
    EXPECT_FALSE(ibis.isAvailable());

    touch(fStored + QStringLiteral("riskfilecalc.EXE")); // older calculator, other case
    EXPECT_EQ(ibis.location(), fStored);
    EXPECT_TRUE(ibis.isAvailable());
    // The name is matched without regard to case, but the returned path has the spelling found on
    // disk, which a case-sensitive file system needs.
    EXPECT_EQ(ibis.executablePath(), fStored + QStringLiteral("riskfilecalc.EXE"));

    // The same folder typed without its "/" never passes.
    ibis.setLocation(fStored.chopped(1));
    EXPECT_EQ(ibis.location(), QString());
    EXPECT_FALSE(ibis.isAvailable());
}

TEST_F(AnalysisLocation, onANetworkDriveTheInstallationBesideTheLibraryWins)
{
    fOnNetwork = true;
    TAnalysisData &dot = fSettings->getAnalysis(eaDot);
    dot.setLocation(fStored);
    // Absent beside the library: the stored folder, untested.
    EXPECT_EQ(dot.location(), fStored);
    // Location and availability part here: the folder is returned unchecked, while isAvailable()
    // still looks for the program.
    EXPECT_FALSE(dot.isAvailable());

    touch(fLibrary + QStringLiteral("Calculations/Graphviz/bin/dot"));
    EXPECT_EQ(dot.location(), fLibrary + QStringLiteral("Calculations/Graphviz/bin/"));
    EXPECT_TRUE(dot.isAvailable());
}

TEST_F(AnalysisLocation, inALaptopInstallationItsFolderWinsWhateverIsStored)
{
    // Pointing the library folder at the configured laptop folder is what makes this a laptop
    // installation; fOnNetwork stays false. As on a network drive, the stored folder is returned
    // unchecked until the program lies below the library.
    folders::setLibraryFolder(fLaptop);
    TAnalysisData &merlin = fSettings->getAnalysis(eaMerlin);
    merlin.setLocation(fStored);
    EXPECT_EQ(merlin.location(), fStored);

    touch(fLaptop + QStringLiteral("Calculations/Merlin/merlin.exe"));
    EXPECT_EQ(merlin.location(), fLaptop + QStringLiteral("Calculations/Merlin/"));
    EXPECT_TRUE(merlin.isAvailable());
}

TEST_F(AnalysisLocation, merlinIsFoundByEitherNameTheWindowsOneFirst)
{
    TAnalysisData &merlin = fSettings->getAnalysis(eaMerlin);
    merlin.setLocation(fStored);
    EXPECT_FALSE(merlin.isAvailable());

    touch(fStored + QStringLiteral("merlin"));
    EXPECT_EQ(merlin.executablePath(), fStored + QStringLiteral("merlin"));
    // Both files now exist, so the changed answer shows precedence and not merely that the second
    // name is known.
    touch(fStored + QStringLiteral("MERLIN.EXE"));
    EXPECT_EQ(merlin.executablePath(), fStored + QStringLiteral("MERLIN.EXE"));
}

TEST_F(AnalysisLocation, chooserStoresTheChosenFilesFolderAndCancelChangesNothing)
{
    touch(fStored + QStringLiteral("mlink"));
    scriptedPresenter().answerFile(fStored + QStringLiteral("mlink"));
    // Answers are used up in order: the first call gets the file, the second an empty name, which
    // counts as cancel.
    scriptedPresenter().answerFile(QString());
    ASSERT_TRUE(chooseAnalysisFolder(*fSettings, LINKAGEPackage));
    EXPECT_EQ(fSettings->getAnalysis(LINKAGEPackage).storedLocation(), fStored);
    EXPECT_TRUE(fSettings->getAnalysis(LINKAGEPackage).isAvailable());
    EXPECT_FALSE(chooseAnalysisFolder(*fSettings, LINKAGEPackage));
    EXPECT_EQ(fSettings->getAnalysis(LINKAGEPackage).storedLocation(), fStored);

    ASSERT_EQ(scriptedPresenter().files.size(), 2u);
    EXPECT_EQ(scriptedPresenter().files[0].title, QStringLiteral("Location of mlink"));
    EXPECT_EQ(scriptedPresenter().files[0].fileName, QStringLiteral("mlink"));
}

TEST_F(AnalysisLocation, graphVizFolderIsTheDotPathEvenWhenItIsEmpty)
{
    const QString sDirectories = QStringLiteral("Directories");
    const QString sDotPath = QStringLiteral("Dot path");
    fFiles->userSettings().WriteString(QStringLiteral("File locations"),
                                       QStringLiteral("GraphViz"),
                                       fStored);
    fFiles->secondUserSettings().WriteString(sDirectories, sDotPath, fLibrary);
    fSettings->loadAttributes(true);
    EXPECT_EQ(fSettings->getAnalysis(eaDot).storedLocation(), fLibrary);

    fFiles->secondUserSettings().WriteString(sDirectories, sDotPath, QString());
    fFiles->userSettings().WriteString(sDirectories, sDotPath, QString());
    // A folder is set in memory first, so the empty result below can come only from reloading the
    // empty dot path.
    fSettings->getAnalysis(eaDot).setLocation(fStored);
    fSettings->loadAttributes(true);
    EXPECT_EQ(fSettings->getAnalysis(eaDot).storedLocation(), QString());
}

// Where GraphViz is installed (the default folder holds it), a fresh installation still
// leaves the dot path empty: the layout is the built-in one until a user sets the path.
TEST_F(AnalysisLocation, freshInstallationLeavesTheGraphVizFolderEmpty)
{
    touch(fStored + QStringLiteral("dot"));
    {
        // The replaced default folder is in force only during the load, the moment at which it
        // could wrongly be taken over.
        const TFreshInstance<TViewAttributes::TDefaultFolderHook> defaultFolders(
            [this](eAnalyses kind) { return kind == eaDot ? fStored : QString(); });
        fSettings->loadAttributes(true);
    }
    EXPECT_EQ(fSettings->getAnalysis(eaDot).storedLocation(), QString());
    EXPECT_FALSE(fSettings->getAnalysis(eaDot).isAvailable());
}

TEST(AnalysisChooser, titlesAndProposedNames)
{
    EXPECT_EQ(analysisChooser(TyrerCuzickPackage).title,
              QStringLiteral("Location of \"IBIS Risk Evaluator.exe\" or \"RiskFileCalc.exe\""));
    EXPECT_EQ(analysisChooser(eaDot).title, QStringLiteral("Location of dot.exe"));
    // The title shows the Windows name, while the proposed file name is the bare one.
    EXPECT_EQ(analysisChooser(eaDot).fileName, QStringLiteral("dot"));
    EXPECT_EQ(analysisChooser(eaMerlin).title, QStringLiteral("Location of Merlin.exe"));
    // R is chosen as the program this system runs, not by its Windows installation's path.
    EXPECT_EQ(analysisChooser(BayesMendelPackage).title, QStringLiteral("Location of R"));
    EXPECT_EQ(analysisChooser(BayesMendelPackage).fileName, QStringLiteral("R"));
}

TEST(AnalysisDefaults, onlyGraphVizAndRHaveADefaultFolderAndOnlyWhenInstalled)
{
    for (eAnalyses kind : {LINKAGEPackage, TyrerCuzickPackage, eaMerlin})
        EXPECT_EQ(defaultAnalysisFolder(kind), QString());
    // The expectation is worked out from the machine itself, so it holds with and without the
    // program installed.
    EXPECT_EQ(defaultAnalysisFolder(eaDot),
              QFile::exists(QStringLiteral("/usr/bin/dot")) ? QStringLiteral("/usr/bin/") : QString());
    EXPECT_EQ(defaultAnalysisFolder(BayesMendelPackage),
              QFile::exists(QStringLiteral("/usr/bin/R")) ? QStringLiteral("/usr/bin/") : QString());
}

} // namespace
