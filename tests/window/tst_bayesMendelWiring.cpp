#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/forms/uWaitingForm.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"
#include "risk/uBayesMendelWebService.h"
#include "risk/uRisks.h"
#include "window/forms/uRiskWindows.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

// The window's own BayesMendel model: made from the global settings when the window builds its
// calculations menu, and taken out of the library's list again when the window goes.

namespace {

const QString kEndpoint = QStringLiteral("https://bayesmendel.clinic.invalid/services/Converter");

class BayesMendelWiring : public WindowFoldersFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFoldersFixture::SetUp());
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
        std::vector<TBayesMendelRisks *> found;
        for (int i = 0; i < fModels->list.Count(); ++i)
            if (auto *model = dynamic_cast<TBayesMendelRisks *>(fModels->list.getItem(i)))
                found.push_back(model);
        return found;
    }

    std::optional<TLibraryRiskModels> fModels;
};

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
    const int builtIn = fModels->list.Count();
    writeLicence(QStringLiteral("clinic-7"));
    auto window = std::make_unique<TPedigreeForm>(nullptr, false);

    const std::vector<TBayesMendelRisks *> models = webServiceModels();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(fModels->list.IndexOf(models[0]), builtIn) << "after the built-in models";
    EXPECT_EQ(models[0]->bmLicence, "clinic-7");
    EXPECT_EQ(models[0]->bmWSDL, kEndpoint);
    const QStringList shown = entries(*window);
    ASSERT_GE(shown.size(), kWebServiceEntries.size());
    EXPECT_EQ(shown.mid(shown.size() - kWebServiceEntries.size()), kWebServiceEntries);

    // A second build of the menu adds no second model.
    window->AddtoCalculationsMenu();
    EXPECT_EQ(webServiceModels().size(), 1u);
    EXPECT_EQ(entries(*window), shown);
}

TEST_F(BayesMendelWiring, withoutALicenceTheWindowAddsNoModel)
{
    const int builtIn = fModels->list.Count();
    writeLicence(QString());
    auto window = std::make_unique<TPedigreeForm>(nullptr, false);
    EXPECT_EQ(fModels->list.Count(), builtIn);
    EXPECT_TRUE(webServiceModels().empty());
    for (const QString &entry : entries(*window))
        EXPECT_FALSE(entry.contains(QStringLiteral("Pro - "))) << entry.toStdString();

    // The model through a local R takes the place once the library makes one.
    fModels->makeLocalBayesMendelModel = [] { return std::make_unique<TPedigreeRiskFunctions>(); };
    window.reset();
    window = std::make_unique<TPedigreeForm>(nullptr, false);
    EXPECT_EQ(fModels->list.Count(), builtIn + 1);
    window.reset();
    EXPECT_EQ(fModels->list.Count(), builtIn);
}

TEST_F(BayesMendelWiring, windowsOneAfterTheOtherOfferTheEntriesOnce)
{
    const int builtIn = fModels->list.Count();
    writeLicence(QStringLiteral("clinic-7"));
    auto first = std::make_unique<TPedigreeForm>(nullptr, false);
    const QStringList firstEntries = entries(*first);
    first.reset();
    EXPECT_EQ(fModels->list.Count(), builtIn) << "the window's model goes with it";
    EXPECT_EQ(fModels->menus.models.size(), std::size_t(builtIn));

    auto second = std::make_unique<TPedigreeForm>(nullptr, false);
    EXPECT_EQ(entries(*second), firstEntries);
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
    work.start(100);
    EXPECT_EQ(window.waitForWork(work, SIGNAL(timeout()), QStringLiteral("<b>Waiting</b>"), 5000),
              TRiskWaitOutcome::finished);

    QString shownText;
    QTimer::singleShot(100, [&shownText] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TWaitingForm *>(widget);
            if (!form || !form->isVisible())
                continue;
            shownText = form->findChild<QLabel *>(QStringLiteral("MessageLabel"))->text();
            form->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        }
    });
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
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &form = static_cast<TMemoForm &>(dialog);
        EXPECT_TRUE(form.ShowOutput);
        EXPECT_EQ(form.OutputCaption1, "Pedigree");
        EXPECT_EQ(form.OutputLines1, QStringList({"<FamilyHistory>", "</FamilyHistory>"}));
        EXPECT_EQ(form.OutputCaption2, "Result string");
        EXPECT_EQ(form.OutputLines2, QStringList({"VALID"}));
        for (QPlainTextEdit *page : {form.Memo1(), form.Memo2()})
            EXPECT_NE(page->document()->findChild<TXmlHighlighter *>(), nullptr);
        EXPECT_EQ(form.Memo3()->document()->findChild<TXmlHighlighter *>(), nullptr);
        return int(TMemoForm::mrMemoClose);
    });
    const TRiskResultsAnswer answer =
        results.showResultsWithOutput(QStringLiteral("Results"), {QStringLiteral("a line")}, pages);
    EXPECT_EQ(answer.answer, kResultsClose);
    EXPECT_EQ(answer.lines, QStringList({"a line"}));
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
    scriptedPresenter().reset();
}
