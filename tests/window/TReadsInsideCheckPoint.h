#pragma once

// What reads the family, made while the window holds its check-point: the test results report
// and a formatted report of "Pedigree reports...", a print, a picture, a GEDCOM export and a
// risk calculation. Each is made and nothing refuses it; no row changes inside the check-point,
// and of what they log nothing is written before the check-point ends, when the log's rows are
// written whether it is posted or cleared.

#include "TCopyPairs.h"
#include "TPrintedThroughPreview.h"
#include "TScriptedPresenter.h"
#include "TWritesBesideCheckPoint.h"
#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uAdvancedSearchForm.h"
#include "dataentry/forms/uReportFormatForm.h"
#include "foundation/uEnumerations.h"
#include "foundation/uSaveOptions.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uManchester.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uRiskWindows.h"
#include "window/uPedigreeObject.h"

#include <QAction>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace readsinside {

/**
 * Answers what a report's output asks: without a printer queue the file it is written to and
 * the word that it was; with one, the preview, closed.
 */
inline void answerReportOutput(const QString &file)
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        scriptedPresenter().answerFile(file);
        scriptedPresenter().answerMessage(mrOk);
    } else {
        scriptedPresenter().answerModal(QDialog::Rejected);
    }
}

/** Whether the report's file was written, or its preview shown where a printer queue is. */
inline bool reportMade(const QString &file)
{
    return QPrinterInfo::availablePrinters().isEmpty() ? QFileInfo(file).size() > 0
                                                       : !scriptedPresenter().modals.empty();
}

/**
 * Makes every read of the family of `window` (family "10", opened writable on `source` by a user
 * who may administer) inside a check-point of `source`, and clears it.
 */
inline void expectReadsMadeInsideACheckPoint(TPedigreeForm &window, TPedigreeDBSource &source)
{
    TScriptedPresenter &ui = scriptedPresenter();
    TPedigree &family = window.PedigreeObject().Pedigree();
    const QSqlDatabase db = source.pedigreeConnection()->database();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto file = [&folder](const char *name) {
        return folder.filePath(QString::fromLatin1(name));
    };
    // The reports run on the open library's source.
    const TScopedInstance<TPedigreeDBSource> sourceInPlace(source);

    // Breast and ovarian cancer count in the risk calculation.
    QSqlQuery linked(db);
    ASSERT_TRUE(linked.exec(QStringLiteral("INSERT INTO ManifestationAnalyses (ManifestationID, "
                                           "AnalysisID) VALUES (501, 301), (502, 302)")))
        << linked.lastError().text().toStdString();

    ui.reset();
    ui.answerMessage(mrOk);
    ASSERT_TRUE(source.CreateCheckPoint(family));
    TSymbol &first = *family.getSymbol(0);
    first.setFirstName(QStringLiteral("Inside"));
    source.saveIndDetail({siFirstName}, first, family);
    ui.reset();
    const std::string inside = copypairs::asText(copypairs::databaseDump(db));
    const QStringList logBefore = besidecheckpoint::theLog(copypairs::databaseDump(db));

    // "Pedigree reports...": the test results report, then a statement of the general-SQL page
    // formatted and made into a report.
    bool formatShown = false;
    ui.answerModal([&](QDialog &dialog) {
        auto &wizard = dynamic_cast<TAdvancedSearchForm &>(dialog);
        answerReportOutput(file("results.pdf"));
        wizard.CreateIndReportBtnClick();
        EXPECT_TRUE(reportMade(file("results.pdf"))) << "the test results report";
        wizard.goToPage(TAdvancedSearchForm::pgGeneralSql);
        wizard.findChild<QPlainTextEdit *>(QStringLiteral("SQLMemo"))
            ->setPlainText(QStringLiteral("SELECT UserPedigreeID, PedigreeName FROM Pedigrees"));
        ui.answerModal([&formatShown](QDialog &format) {
            formatShown = dynamic_cast<TReportFormatForm *>(&format) != nullptr;
            return int(mrOk);
        });
        wizard.btnFormatClick();
        answerReportOutput(file("families.pdf"));
        wizard.btnOtherCreateReportClick();
        EXPECT_TRUE(reportMade(file("families.pdf"))) << "the formatted report";
        return int(mrCancel);
    });
    showPedigreeReports(&window);
    EXPECT_TRUE(formatShown) << "the general-SQL page's statement was formatted";

    // A print, a picture and a GEDCOM file.
    printThroughPreview(window, file("printed.pdf"));
    EXPECT_GT(QFileInfo(file("printed.pdf")).size(), 0);
    ui.answerFile(file("drawn.png"));
    EXPECT_TRUE(window.saveDrawingAs(soPNG, nullptr));
    EXPECT_GT(QFileInfo(file("drawn.png")).size(), 0);
    ui.answerFile(file("family.ged"));
    window.ExportGEDCOMActionExecute(false);
    EXPECT_GT(QFileInfo(file("family.ged")).size(), 0);

    // A risk calculation for the daughter with breast cancer, shown and not stored.
    TMemoRiskResultsWindow results;
    const TScopedInstance<IRiskResultsWindow> resultsInPlace(results);
    TManchesterRisks model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family, count, actions);
    ASSERT_EQ(count, 1);
    for (int i = 0; i < family.numSymbols(); ++i)
        if (family.getSymbol(i)->getDBID(PedigreeDB) == QLatin1String("10013"))
            family.selectSymbol(i, false);
    ASSERT_EQ(family.numSymbolsSelected(), 1);
    QString shown;
    ui.answerModal([&shown](QDialog &form) {
        shown = form.windowTitle();
        return int(mrCancel);
    });
    actions[0]->trigger();
    EXPECT_EQ(shown, QStringLiteral("Manchester BrCa score results"));

    for (const TMessageRequest &told : ui.messages)
        EXPECT_NE(told.instruction, checkPointRefusalText()) << told.title.toStdString();
    EXPECT_TRUE(source.PedigreeIsCheckPointed());
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(db)), inside)
        << "nothing is written inside the check-point";

    ui.reset();
    source.ClearCheckPoint(family);
    EXPECT_FALSE(source.PedigreeIsCheckPointed());
    // The print, the picture and the export are logged once the check-point has ended.
    QStringList logged = besidecheckpoint::theLog(copypairs::databaseDump(db));
    for (const QString &row : logBefore)
        logged.removeOne(row);
    for (const int kind : {int(uaPrintPed), int(uaSavePNG), int(uaExportGEDCOM)})
        EXPECT_EQ(logged.filter(QStringLiteral("|PedigreeAction=%1").arg(kind)).size(), 1)
            << kind << "\n"
            << logged.join(QLatin1Char('\n')).toStdString();
    ui.reset();
}

} // namespace readsinside
