/*
 * Checks the way of a BayesMendel calculation from the global settings to the stored result. The
 * first fixture writes a licence and an endpoint to the settings file; a window picks its model
 * from them while it is built, so the file must be complete before the window exists. That model
 * joins the shared list in fModels and leaves it when the window is destroyed, which the tests
 * follow by counting the list. The later tests drive the waiting form, the results window and a
 * whole F12 run, where whatever answers a form is set up before the call that blocks on it.
 */
#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "TSoapStandIn.h"
#include "TWaitUntil.h"
#include "TWindowFixture.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/forms/uWaitingForm.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"
#include "risk/uBayesMendelWebService.h"
#include "risk/uBrCaProRisks.h"
#include "risk/uRisks.h"
#include "window/forms/uRiskWindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

// The window's own BayesMendel model: made from the global settings when the window builds its
// calculations menu, and taken out of the library's list again when the window goes.

namespace {

// The .invalid domain is reserved and never resolves, so a request sent by accident reaches no
// host.
const QString kEndpoint = QStringLiteral("https://bayesmendel.clinic.invalid/services/Converter");

// Gives each test its own model list and settings files. The windows are locals of the test
// bodies, so they are destroyed before TearDown drops the list they took their models out of.
class BayesMendelWiring : public WindowFoldersFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFoldersFixture::SetUp());
        // A licence left on disk by another test would decide which model the next window adds, so
        // the files go both before and after each test.
        removeSettingsFiles();
        scriptedPresenter().reset();
        fModels.emplace();
    }
    void TearDown() override
    {
        fModels.reset();
        removeSettingsFiles();
        scriptedPresenter().reset();
    }

    // Writes the endpoint even when the licence is empty, so the tests with and without a licence
    // differ in that one value. Call it before building the window; a window that already exists
    // has made its choice.
    static void writeLicence(const QString &licence)
    {
        ASSERT_TRUE(makeDataFolders());
        TMemIniFile global(TSettingsFiles::globalSettingsFileName(false, QString()));
        global.WriteString(kWebServicesSection, kBayesMendelLicenceKey, licence);
        global.WriteString(kWebServicesSection, kBayesMendelEndpointKey, kEndpoint);
        ASSERT_TRUE(global.UpdateFile());
    }

    /** The entries of the window's calculations menu, as the user reads them, with their keys. */
    static QStringList entries(TPedigreeForm &window)
    {
        // Qt writes a literal ampersand in a menu text as "&&". A text "colorectal && endometrial"
        // thus becomes "colorectal & endometrial", and the shortcut follows after " | ". An entry
        // without a shortcut ends in the bare separator.
        QStringList shown;
        for (QAction *entry : window.CalculationsMenu()->actions()) {
            QString caption = entry->text();
            caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
            shown << caption + QStringLiteral(" | ")
                         + entry->shortcut().toString(QKeySequence::PortableText);
        }
        return shown;
    }

    /** The web-service models of the list. */
    std::vector<TBayesMendelRisks *> webServiceModels() const
    {
        // The cast picks the models by their type and skips the others, so the result is empty
        // when the window chose the model through R. The order is that of the list.
        std::vector<TBayesMendelRisks *> found;
        for (int i = 0; i < fModels->list.Count(); ++i)
            if (auto *model = dynamic_cast<TBayesMendelRisks *>(fModels->list.getItem(i)))
                found.push_back(model);
        return found;
    }

    // Optional so that SetUp can build the list after the base fixture is ready and TearDown can
    // destroy it at a chosen moment. It holds a value between those two calls.
    std::optional<TLibraryRiskModels> fModels;
};

// The order counts, because the tests compare these as a whole with the tail of the menu. The
// web-service model and the model through R are both expected to give exactly these entries.
const QStringList kWebServiceEntries = {
    QStringLiteral("BrcaPro - caucasian | F12"),
    QStringLiteral("BrcaPro - Ashkenazi | Shift+F12"),
    QStringLiteral("MMRPro - colorectal & endometrial | F11"),
    QStringLiteral("PancPro - pancreatic cancer | Ctrl+F11"),
    QStringLiteral("MelaPro - malignant melanoma | Alt+F11"),
};

} // namespace

TEST_F(BayesMendelWiring, aLicenceGivesTheWindowTheWebServiceModelAndItsFiveEntries)
{
    // Read before the window is built: a model appended to the list gets the old count as its
    // index. With four built-in models at 0 to 3, the new one is expected at 4.
    const int builtIn = fModels->list.Count();
    writeLicence(QStringLiteral("clinic-7"));
    auto window = std::make_unique<TPedigreeForm>(nullptr, false);

    const std::vector<TBayesMendelRisks *> models = webServiceModels();
    // Fatal, because the lines below use models[0].
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(fModels->list.IndexOf(models[0]), builtIn) << "after the built-in models";
    EXPECT_EQ(models[0]->bmLicence, "clinic-7");
    EXPECT_EQ(models[0]->bmWSDL, kEndpoint);
    const QStringList shown = entries(*window);
    // Keeps the start position below from going negative. With eight entries shown, mid(3) gives
    // the last five.
    ASSERT_GE(shown.size(), kWebServiceEntries.size());
    EXPECT_EQ(shown.mid(shown.size() - kWebServiceEntries.size()), kWebServiceEntries);

    // A second build of the menu adds no second model.
    window->AddtoCalculationsMenu();
    EXPECT_EQ(webServiceModels().size(), 1u);
    // Comparing the whole list also catches entries that were doubled or moved by the second
    // build.
    EXPECT_EQ(entries(*window), shown);
}

TEST_F(BayesMendelWiring, withoutALicenceTheWindowAddsTheModelThroughR)
{
    const int builtIn = fModels->list.Count();
    writeLicence(QString());
    auto window = std::make_unique<TPedigreeForm>(nullptr, false);
    // The model through R takes the same place as the web-service one, the index just past the
    // built-in models, but it is a TBrCaProRisks and is not found by webServiceModels().
    EXPECT_EQ(fModels->list.Count(), builtIn + 1);
    EXPECT_TRUE(webServiceModels().empty());
    EXPECT_NE(dynamic_cast<TBrCaProRisks *>(fModels->list.getItem(builtIn)), nullptr);
    const QStringList shown = entries(*window);
    ASSERT_GE(shown.size(), kWebServiceEntries.size());
    EXPECT_EQ(shown.mid(shown.size() - kWebServiceEntries.size()), kWebServiceEntries);
    // The window has to be destroyed before the count, since its going is what takes the model out
    // of the list.
    window.reset();
    EXPECT_EQ(fModels->list.Count(), builtIn);

    // Unbound, a window without a licence adds none.
    fModels->makeLocalBayesMendelModel = nullptr;
    window = std::make_unique<TPedigreeForm>(nullptr, false);
    EXPECT_EQ(fModels->list.Count(), builtIn);
    // The piece "Pro - " occurs in all five captions, from "BrcaPro - " to "MelaPro - ", so one
    // search covers them.
    for (const QString &entry : entries(*window))
        EXPECT_FALSE(entry.contains(QStringLiteral("Pro - "))) << entry.toStdString();
}

TEST_F(BayesMendelWiring, windowsOneAfterTheOtherOfferTheEntriesOnce)
{
    const int builtIn = fModels->list.Count();
    writeLicence(QStringLiteral("clinic-7"));
    auto first = std::make_unique<TPedigreeForm>(nullptr, false);
    const QStringList firstEntries = entries(*first);
    first.reset();
    EXPECT_EQ(fModels->list.Count(), builtIn) << "the window's model goes with it";
    // The menus keep a list of models of their own, which has to shrink together with the
    // library's list.
    EXPECT_EQ(fModels->menus.models.size(), std::size_t(builtIn));

    auto second = std::make_unique<TPedigreeForm>(nullptr, false);
    EXPECT_EQ(entries(*second), firstEntries);
    // The filter matches part of an entry, so the shortcut behind the caption does not matter. A
    // model left over from the first window would make this 2.
    EXPECT_EQ(entries(*second).filter(QStringLiteral("BrcaPro - caucasian")).size(), 1);
    EXPECT_EQ(webServiceModels().size(), 1u);
}

// The calculation waits behind the waiting form over the window: the work's own signal ends the
// wait, and so does Cancel.
TEST(PedigreeWindowWaiting, theWorksSignalOrCancelEndsTheWait)
{
    TPedigreeFormRiskWindow window;
    QTimer work;
    work.setSingleShot(true);
    // The timer is started first but can fire only once the wait runs the event loop, so the
    // signal arrives while the window is waiting.
    work.start(100);
    EXPECT_EQ(window.waitForWork(
                  work, SIGNAL(timeout()), QStringLiteral("<b>Waiting</b>"), waits::kComesWithinMs),
              TRiskWaitOutcome::finished);

    QString shownText;
    // Queued before the wait because waitForWork does not return until it ends; the lambda runs
    // inside its event loop. Hidden waiting forms are passed over so that the click reaches the
    // one on screen, and the text is read before the click that ends the wait.
    QTimer::singleShot(100, [&shownText] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TWaitingForm *>(widget);
            if (!form || !form->isVisible())
                continue;
            shownText = form->findChild<QLabel *>(QStringLiteral("MessageLabel"))->text();
            form->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        }
    });
    // Far longer than the 100 ms until the click, so that Cancel ends this wait and not the timer.
    work.start(5000);
    EXPECT_EQ(window.waitForWork(work, SIGNAL(timeout()), QStringLiteral("<b>Waiting</b>"), 0),
              TRiskWaitOutcome::cancelled);
    EXPECT_EQ(shownText, "<b>Waiting</b>");
}

// The results window takes the output pages behind "Show output", styled as XML.
TEST(MemoRiskResultsWindow, theOutputPagesReachTheMemosPagesStyledAsXml)
{
    scriptedPresenter().reset();
    TMemoRiskResultsWindow results;
    TRiskOutputPages pages;
    pages.caption1 = QStringLiteral("Pedigree");
    pages.lines1 = {QStringLiteral("<FamilyHistory>"), QStringLiteral("</FamilyHistory>")};
    pages.caption2 = QStringLiteral("Result string");
    pages.lines2 = {QStringLiteral("VALID")};
    pages.xml = true;
    // Runs while showResultsWithOutput is blocked in the modal dialog. The cast is unchecked and
    // relies on the results window opening a TMemoForm.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &form = static_cast<TMemoForm &>(dialog);
        EXPECT_TRUE(form.ShowOutput);
        EXPECT_EQ(form.OutputCaption1, "Pedigree");
        EXPECT_EQ(form.OutputLines1, QStringList({"<FamilyHistory>", "</FamilyHistory>"}));
        EXPECT_EQ(form.OutputCaption2, "Result string");
        EXPECT_EQ(form.OutputLines2, QStringList({"VALID"}));
        // A syntax highlighter is a child of the document it colours, so looking among the
        // document's children shows which pages are styled. The third page got no output and stays
        // plain.
        for (QPlainTextEdit *page : {form.Memo1(), form.Memo2()})
            EXPECT_NE(page->document()->findChild<TXmlHighlighter *>(), nullptr);
        EXPECT_EQ(form.Memo3()->document()->findChild<TXmlHighlighter *>(), nullptr);
        return int(TMemoForm::mrMemoClose);
    });
    const TRiskResultsAnswer answer =
        results.showResultsWithOutput(QStringLiteral("Results"), {QStringLiteral("a line")}, pages);
    EXPECT_EQ(answer.answer, kResultsClose);
    EXPECT_EQ(answer.lines, QStringList({"a line"}));
    // Proves that the dialog was opened; otherwise the expectations inside the handler would never
    // have run and the test could miss it.
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
    scriptedPresenter().reset();
}

// In the open library: F12 sends the window's family to the service behind the waiting form, the
// results window shows the header and the models with the request and the answer on its pages,
// and "&Store result" then Close stores the lines under the service's version.
class BayesMendelInTheLibrary : public LibraryFixture
{
};

TEST_F(BayesMendelInTheLibrary, f12CalculatesShowsAndStoresTheResult)
{
    TSoapStandIn service;
    ASSERT_TRUE(service.listen());
    QFile reply(QStringLiteral(LINEACOR_WINDOW_RISK_DATA "/bayesmendel_brcapro_pancpro_reply.xml"));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    service.setAnswer(QStringLiteral("getRiskHL7"),
                      {TStandInScript::Answer, QString::fromUtf8(reply.readAll()), 0});
    // The settings are written after listen(), when the service's address is known, and before
    // open(), because the window chooses its model while it is built.
    ASSERT_TRUE(makeDataFolders());
    {
        TMemIniFile global(TSettingsFiles::globalSettingsFileName(false, QString()));
        global.WriteString(kWebServicesSection, kBayesMendelLicenceKey, QStringLiteral("clinic-7"));
        global.WriteString(kWebServicesSection, kBayesMendelEndpointKey, service.url());
        global.WriteString(kWebServicesSection,
                           kBayesMendelNamespaceKey,
                           QStringLiteral("http://converter.bayesmendel.test"));
        ASSERT_TRUE(global.UpdateFile());
    }
    open();
    // Ties the window's family to a pedigree that exists in the database, so that the stored
    // result can be looked up by this ID.
    const int pedigreeID = scalar(QStringLiteral("SELECT MIN(PedigreeID) FROM Pedigrees")).toInt();
    family().setDBPedigreeID(pedigreeID);
    family().addSymbol();
    family().addSymbol();
    family().selectSymbol(1, false);

    QStringList shown;
    TRiskOutputPages pages;
    // Copies the form's contents out for the checks after the call, and ticks the store box before
    // answering Close, as the box decides whether the lines are stored.
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = static_cast<TMemoForm &>(dialog);
        shown = form.Lines;
        pages.caption1 = form.OutputCaption1;
        pages.lines1 = form.OutputLines1;
        pages.caption2 = form.OutputCaption2;
        pages.lines2 = form.OutputLines2;
        // Here pages.xml carries the form's ShowOutput flag, so the check on it below is about the
        // output being offered.
        pages.xml = form.ShowOutput;
        form.findChild<QCheckBox *>(QStringLiteral("StoreCB"))->setChecked(true);
        return int(TMemoForm::mrMemoClose);
    });
    EXPECT_TRUE(window().runCalculationShortcut(Qt::Key_F12, Qt::NoModifier));

    QStringList operations;
    for (const TStandInRequest &request : service.requests())
        operations << request.operation;
    // The order is part of the check: the family is validated before the risk is asked for.
    EXPECT_EQ(operations, QStringList({"checkHL7Valid", "getRiskHL7"}));
    ASSERT_GT(shown.size(), 12);
    EXPECT_EQ(shown[0], "Calculation of risk using the BayesMendel web service");
    EXPECT_EQ(shown[1], "          BayesMendel version 2.1-4");
    EXPECT_TRUE(shown.contains(QStringLiteral("BrCaPro Breast|Ovarian calculation")));
    EXPECT_EQ(pages.caption1, "Pedigree");
    EXPECT_EQ(pages.caption2, "Result string");
    EXPECT_TRUE(pages.xml);
    // Joined without a separator, so the word is found on whichever line it stands.
    EXPECT_TRUE(pages.lines1.join(QString()).contains(QStringLiteral("FamilyHistory")));
    EXPECT_TRUE(pages.lines2.join(QString()).contains(QStringLiteral("BRCAPRO")));

    QSqlQuery stored(database());
    // The newest object comes first, so an older result of the same pedigree is not mistaken for
    // this one.
    ASSERT_TRUE(
        stored.exec(QStringLiteral("SELECT x0, content FROM PedigreeObjects WHERE objectType=4 AND "
                                   "PedigreeID=%1 ORDER BY ObjectID DESC")
                        .arg(pedigreeID)));
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 0);
    EXPECT_TRUE(
        stored.value(1).toString().startsWith(QStringLiteral("BayesMendel web service 2.1-4--")));
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}
