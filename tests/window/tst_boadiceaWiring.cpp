#include "TEnvironmentOverride.h"
#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "TUrlCatcher.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uSymbols.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QUrl>

#include <gtest/gtest.h>

// In the open library: Ctrl+Shift+F9 writes the window's family for the BOADICEA page, opens the
// page (no X11 here, so no open page is found) and, once the user has copied the page's results
// and answered OK, shows them in the results window, whose "&Store result" stores them with risk
// 0.

namespace {

class BoadiceaInTheLibrary : public LibraryFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LibraryFixture::SetUp());
        scriptedPresenter().reset();
        // Qt now calls the catcher's "open" slot for https addresses instead of starting a
        // browser. Other schemes are not caught, so the URL set in the test has to be https.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &fCatcher, "open");
    }
    void TearDown() override
    {
        // Qt keeps a pointer to fCatcher, so the handler is taken out while that member still
        // exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        scriptedPresenter().reset();
        LibraryFixture::TearDown();
    }

    // As a member it is constructed before SetUp runs, so the override is in force before the
    // library opens.
    TEnvironmentOverride fNoDisplay{"DISPLAY", std::nullopt};
    TUrlCatcher fCatcher;
};

} // namespace

TEST_F(BoadiceaInTheLibrary, ctrlShiftF9HandsTheFamilyToThePageAndShowsTheCopiedResults)
{
    open();
    settings().setBoadiceaURL(QStringLiteral("https://boadicea.example.org/v3/"));
    settings().setShowBoadiceaDialog(true);
    settings().setAge40(false);
    const int pedigreeID = scalar(QStringLiteral("SELECT MIN(PedigreeID) FROM Pedigrees")).toInt();
    family().setDBPedigreeID(pedigreeID);
    // As a clinic does before its first calculation: breast cancer is linked to its analysis.
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Manifestations (Name) VALUES ('Breast cancer')")));
    // MAX picks the manifestation inserted just above, as the newest row has the highest ID.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) "
        "SELECT MAX(ManifestationID), 301 FROM Manifestations")));
    TSymbol *mother = family().addSymbol();
    mother->setSex(female);
    TSymbol *daughter = family().addSymbol();
    daughter->setSex(female);
    // The mother is given by her index in the family, so she has to be added before this link is
    // made.
    daughter->setMumID(family().indexOfSymbol(mother));
    family().selectSymbol(family().indexOfSymbol(daughter), false);

    QFile copied(QStringLiteral(LINEACOR_WINDOW_RISK_DATA "/boadicea_results.txt"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    const QString results = QString::fromUtf8(copied.readAll());
    QString clipboardWhileWaiting;
    // Plays the user at the page. The clipboard is read before it is overwritten, because at this
    // moment it holds the path of the written file; the results must be there before OK is
    // returned, as the calculation then goes on to show them.
    scriptedPresenter().answerMessage([&](const TMessageRequest &request) {
        EXPECT_EQ(request.title, "Online Boadicea calculation");
        clipboardWhileWaiting = QGuiApplication::clipboard()->text();
        QGuiApplication::clipboard()->setText(results);
        return int(mrOk);
    });
    QStringList shown;
    QString pageCaption;
    QStringList page;
    // The form's contents are copied out for the checks after the call, and the box is ticked
    // before Close so that the result is stored.
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = static_cast<TMemoForm &>(dialog);
        shown = form.Lines;
        pageCaption = form.OutputCaption1;
        page = form.OutputLines1;
        EXPECT_TRUE(form.ShowOutput);
        EXPECT_EQ(form.windowTitle(), "OnlineBoadicea BrCa risk results");
        form.findChild<QCheckBox *>(QStringLiteral("StoreCB"))->setChecked(true);
        return int(TMemoForm::mrMemoClose);
    });

    EXPECT_TRUE(
        window().runCalculationShortcut(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier));

    const QString file = folders::homeFolder() + "Documents/OnlineBoadicea.ped";
    EXPECT_EQ(clipboardWhileWaiting, file);
    EXPECT_TRUE(QFile::exists(file));
    // Comparing the whole list shows that the page was opened exactly once.
    EXPECT_EQ(fCatcher.urls,
              QList<QUrl>({QUrl(QStringLiteral("https://boadicea.example.org/v3/"))}));
    // Fatal, since shown[0] is read next; it asks for at least 13 lines.
    ASSERT_GT(shown.size(), 12);
    EXPECT_EQ(shown[0], "Online Boadicea BrCa calculations");
    EXPECT_TRUE(shown.contains(QStringLiteral("Genetic status")));
    EXPECT_EQ(pageCaption, "Pedigree");
    ASSERT_GE(page.size(), 3);
    EXPECT_EQ(page[0], "BOADICEA import pedigree file format 2.0");

    QSqlQuery stored(database());
    // Sorted with the newest object first, so the row read is the one this run stored.
    ASSERT_TRUE(
        stored.exec(QStringLiteral("SELECT x0, content FROM PedigreeObjects WHERE objectType=4 AND "
                                   "PedigreeID=%1 ORDER BY ObjectID DESC")
                        .arg(pedigreeID)));
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 0);
    EXPECT_TRUE(stored.value(1).toString().startsWith(
        QStringLiteral("OnlineBoadicea mutation calculation")));
    // Both queued answers were used, so the message and the dialog did appear.
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}
