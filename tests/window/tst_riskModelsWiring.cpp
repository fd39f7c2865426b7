/*
 * Drives the open library with a small test model, from its menu action and key through
 * itemClick() to the results window, and looks at what is left in files, printer and database.
 * Where a model is needed, a test opens the library first, then calls addModel() and, if results
 * are wanted, calculateForAStoredFamily() to have an individual selected. The dialogs are modal,
 * so their answers are queued with the scripted presenter before the call that opens them.
 */
#include "TEnvironmentOverride.h"
#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uAnnotations.h"
#include "risk/uRiskResultsFile.h"
#include "window/forms/uPedigreeActions.h"
#include "window/forms/uRiskWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The risk models in the open library: their menu and keys, their results window and printer,
// the results file's life, the default program folders and "Edit risk results".

namespace {

/** A model with one action that shows two lines in the results window. */
class TWiringModel : public TPedigreeRiskFunctions
{
public:
    // Lets the base class do its part first, then replaces the list by the model's one action and
    // sets the count to match.
    void getMenuActions(TPedigree *family, int &numMenuActions, QList<QAction *> &items) override
    {
        TPedigreeRiskFunctions::getMenuActions(family, numMenuActions, items);
        // Shift+F11 differs only by its modifier from the F11, Ctrl+F11 and Alt+F11 of other
        // models in the menu, so running it by key also tests that modifiers are told apart.
        items = {menuAction(
            0, QStringLiteral("&Wiring score"), QKeySequence(Qt::SHIFT | Qt::Key_F11), [this] {
                itemClick();
            })};
        numMenuActions = 1;
    }
    void itemClick() override
    {
        TPedigreeRiskFunctions::itemClick();
        clickedFor = pedigree();
        // A calculand of -1 means there is nobody to calculate for, and no results are shown.
        // clickedFor is set before this, so a test can see that the key reached the model all the
        // same.
        if (calculand != -1)
            showResults(QStringLiteral("Wiring results"),
                        {QStringLiteral("Score: 12"), QStringLiteral("Band: high")},
                        0,
                        QStringLiteral("Wiring score"));
        repaintPedigree();
    }

    TPedigree *clickedFor = nullptr;
};

void writeResultsFile()
{
    // The folder may not exist yet when this runs before open(); mkpath also succeeds when it is
    // already there.
    QDir().mkpath(folders::perUserDataFolder());
    QFile file(resultsFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 earlier run\\par }");
}

class RiskModelsWiring : public LibraryFixture
{
protected:
    TWiringModel &addModel()
    {
        auto model = std::make_unique<TWiringModel>();
        TWiringModel &added = *model;
        // The list takes over the model. The reference stays valid because moving a unique_ptr
        // does not move the object it points to.
        stirpex::riskModels()->append(std::move(model));
        window().AddtoCalculationsMenu();
        return added;
    }
    /** The window's family stands for a stored one, with one individual selected; its id. */
    int calculateForAStoredFamily()
    {
        const int id = scalar(QStringLiteral("SELECT MIN(PedigreeID) FROM Pedigrees")).toInt();
        // The family takes the id of a stored one without being read from it. What is stored for
        // it then carries this PedigreeID, by which the tests find the rows.
        family().setDBPedigreeID(id);
        family().addSymbol();
        family().selectSymbol(0, false);
        return id;
    }
};

} // namespace

TEST_F(RiskModelsWiring, theResultsFileAndTheDefaultFoldersLastOnlyWhileTheLibraryIsOpen)
{
    writeResultsFile();
    open();
    EXPECT_FALSE(QFile::exists(resultsFileName())) << "a crash's file belongs to no run";
    EXPECT_EQ(TViewAttributes::riskModelDefaultFolder(eaMerlin), "/opt/merlin-1.1.2/");
    EXPECT_EQ(TViewAttributes::riskModelDefaultFolder(TyrerCuzickPackage),
              laptopFolder() + "Calculations/IBIS/");

    // A second file, written while the library is open, shows that closing removes it too; opening
    // has already removed the first.
    writeResultsFile();
    closedll();
    EXPECT_FALSE(QFile::exists(resultsFileName()));
    EXPECT_EQ(TViewAttributes::riskModelDefaultFolder(eaMerlin), defaultAnalysisFolder(eaMerlin));
}

TEST_F(RiskModelsWiring, aModelsActionIsListedAndItsKeyRunsItForTheWindowsFamily)
{
    open();
    TWiringModel &model = addModel();
    QMenu &menu = *window().CalculationsMenu();
    // The library's own models in their order, the window's BayesMendel models through R (no
    // licence is set), then the one added for the window.
    QStringList listed;
    // Text and key are joined in one string, so a single comparison covers names, shortcuts and
    // order.
    for (const QAction *action : menu.actions())
        listed << action->text() + QLatin1Char(' ') + action->shortcut().toString();
    EXPECT_EQ(listed,
              QStringList({"Ibis calculator F10",
                           "MLINK Claus BrCa calculator F9",
                           "BrCa &Scores... Shift+F9",
                           "NICE guidelines... Shift+F10",
                           "Online Boadicea BrCa calculator Ctrl+Shift+F9",
                           "BrcaPro - caucasian F12",
                           "BrcaPro - Ashkenazi Shift+F12",
                           "MMRPro - colorectal && endometrial F11",
                           "PancPro - pancreatic cancer Ctrl+F11",
                           "MelaPro - malignant melanoma Alt+F11",
                           "&Wiring score Shift+F11"}));
    EXPECT_TRUE(menu.isEnabled());

    // Without proband or selection the key runs the model, which tells the user.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(window().runCalculationShortcut(Qt::Key_F11, Qt::ShiftModifier));
    EXPECT_EQ(model.clickedFor, &family());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, "Pedigree risk calculations");
    // F12 and Shift+F12 are in the menu but Ctrl+F12 is not, so no action matches and the key is
    // reported as unused.
    EXPECT_FALSE(window().runCalculationShortcut(Qt::Key_F12, Qt::ControlModifier));
}

TEST_F(RiskModelsWiring, aStoredResultAndAPrintoutLeaveTheWindowsPrinterAsItWas)
{
    open();
    TWiringModel &model = addModel();
    const int pedigreeID = calculateForAStoredFamily();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("results.pdf"));
    auto *results = dynamic_cast<TMemoRiskResultsWindow *>(riskResultsWindow());
    ASSERT_NE(results, nullptr);
    // Results go to a printer made for them, here one that writes a PDF file. The path is captured
    // by copy because the function is kept in the results window.
    results->makePrinter = [pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    // A setting on the window's own printer, which the results' printer is not given; it must
    // still be there after printing.
    window().printer().setPageOrientation(QPageLayout::Landscape);

    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &form = static_cast<TMemoForm &>(dialog);
        EXPECT_EQ(form.windowTitle(), "Wiring results");
        EXPECT_TRUE(form.forResults);
        EXPECT_EQ(form.Memo()->toPlainText(), "Score: 12\nBand: high");
        // Ticking the box stores the result and the returned code prints it, so one run covers
        // both.
        form.findChild<QCheckBox *>(QStringLiteral("StoreCB"))->setChecked(true);
        return int(TMemoForm::mrMemoPrint);
    });
    model.itemClick();

    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
    EXPECT_EQ(window().printer().pageLayout().orientation(), QPageLayout::Landscape);
    QSqlQuery stored(database());
    // Newest object first, so the row read is the one this run stored. Its content is the score's
    // name, "--" and then the quoted lines joined by a comma.
    ASSERT_TRUE(stored.exec(
        QStringLiteral(
            "SELECT x0, content FROM PedigreeObjects WHERE objectType=4 AND PedigreeID=%1 "
            "ORDER BY ObjectID DESC")
            .arg(pedigreeID)));
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 0);
    // Lines with blanks are quoted with "¬".
    EXPECT_EQ(stored.value(1).toString(),
              QString::fromUtf8("Wiring score--¬Score: 12¬,¬Band: high¬"));
}

TEST_F(RiskModelsWiring, withoutAPrinterQueueResultsPrintToTheOnePdfFileTheUserNames)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer queue exists: the results print there";
    open();
    TWiringModel &model = addModel();
    calculateForAStoredFamily();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("results.pdf"));
    // The folder in this path is not created, so the file cannot be opened for writing.
    const QString unwritable = folder.filePath(QStringLiteral("no such folder/results.pdf"));
    const struct Case
    {
        const char *name;
        QString chosen; // empty: the user cancels the file question
        bool written;
        QString told; // the failure's content, or nothing
    } cases[] = {
        {"aChosenFileHoldsThePrint", pdf, true, {}},
        {"cancellingPrintsNothingAndSaysNothing", {}, false, {}},
        {"aFileThatCannotBeWrittenIsTold",
         unwritable,
         false,
         QStringLiteral("The results could not be written to the PDF file ") + unwritable
             + QLatin1Char('.')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        // The first case leaves a PDF behind; without this the cancelled and the unwritable case
        // would find it and look as if they had printed.
        QFile::remove(pdf);
        scriptedPresenter().answerModal([](QDialog &dialog) {
            auto *print = dialog.findChild<QPushButton *>(QStringLiteral("PrinterBtn"));
            EXPECT_TRUE(print && print->isEnabled()) << "printing is offered without a queue";
            return int(TMemoForm::mrMemoPrint);
        });
        scriptedPresenter().answerFile(c.chosen);
        if (!c.told.isEmpty())
            scriptedPresenter().answerMessage(mrOk);
        model.itemClick();

        ASSERT_EQ(scriptedPresenter().files.size(), 1u) << "one question for the file";
        EXPECT_EQ(scriptedPresenter().files.front().title, "Print to PDF file");
        EXPECT_EQ(scriptedPresenter().files.front().fileName, "Risk results.pdf");
        QFile printed(pdf);
        // A file that is not there makes open() false, so a missing print compares as not written
        // instead of ending the test.
        EXPECT_EQ(printed.open(QIODevice::ReadOnly) && printed.readAll().startsWith("%PDF"),
                  c.written);
        // A case with a failure text expects one message, the other two expect none: cancelling
        // must stay silent just as a successful print does.
        ASSERT_EQ(scriptedPresenter().messages.size(), c.told.isEmpty() ? 0u : 1u);
        if (!c.told.isEmpty()) {
            EXPECT_EQ(scriptedPresenter().messages.front().title,
                      "Printing results of a risk calculation");
            EXPECT_EQ(scriptedPresenter().messages.front().content, c.told);
        }
    }
}

TEST_F(RiskModelsWiring, editRiskResultsOpensTheFileOverTheWindow)
{
    open();
    QTemporaryDir emptyBin;
    ASSERT_TRUE(emptyBin.isValid());
    // PATH names an empty folder while the routine runs, so no program can be found through it and
    // the routine has to turn to the user.
    const TEnvironmentOverride path("PATH", emptyBin.path().toLocal8Bit());
    const TPedigreeActionRow *row = pedigreeActionRow(QStringLiteral("EditRisksAction"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->routine, nullptr);
    EXPECT_STREQ(row->waitsFor, "");

    scriptedPresenter().answerMessage(mrCustomFirst);
    row->routine(window());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, "Showing results file");
    EXPECT_EQ(scriptedPresenter().messages.front().owner, &window());
}

TEST_F(RiskModelsWiring, anAnnotationOfTheChosenLinesIsSavedWithTheStoredFamily)
{
    open();
    TWiringModel &model = addModel();
    const int pedigreeID = calculateForAStoredFamily();
    // Annotations are added at the end, so the old count is also the index of the new one.
    const int before = family().numAnnotations();

    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &form = static_cast<TMemoForm &>(dialog);
        form.Memo()->selectAll();
        form.AnnotationActionExecute();
        return int(TMemoForm::mrMemoAnnotation);
    });
    model.itemClick();

    ASSERT_EQ(family().numAnnotations(), before + 1);
    const TAnnotation *made = family().getAnnotation(before);
    EXPECT_EQ(made->stream(), resultsAnnotationRtf({"Score: 12", "Band: high"}));
    EXPECT_EQ(made->position(), riskPedigreeWindow()->annotationPlace());
    EXPECT_GE(made->position().X, 50);
    QSqlQuery saved(database());
    ASSERT_TRUE(saved.exec(
        QStringLiteral("SELECT content FROM PedigreeObjects WHERE objectType=2 AND PedigreeID=%1 "
                       "ORDER BY ObjectID DESC")
            .arg(pedigreeID)));
    ASSERT_TRUE(saved.next());
    QByteArray expected = resultsAnnotationRtf({"Score: 12", "Band: high"});
    // The stored text is one byte shorter than the stream in memory, so the last byte is dropped
    // before comparing.
    expected.chop(1);
    EXPECT_EQ(saved.value(0).toString().toLatin1(), expected);
    EXPECT_EQ(QFile::exists(resultsFileName()), false) << "an annotation writes no file";
}
