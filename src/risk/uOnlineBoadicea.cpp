#include "risk/uOnlineBoadicea.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOutsidePrograms.h"
#include "foundation/uX11Windows.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uBoadiceaFiles.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <vector>

const QString kBoadiceaSourceLine =
    QStringLiteral("Parameter values as published by the BOADICEA authors");

namespace {

const QString kCalculationTitle = QStringLiteral("Online Boadicea calculation");

QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

QStringList pedigreeFileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return textLines(fromWindows1252(file.readAll()));
}

} // namespace

bool showBoadiceaPage(const QString &address, const QString &pedigreeFile)
{
    if (address.trimmed().isEmpty()) {
        showMessageDialog(kCalculationTitle,
                          QStringLiteral("The address of the BOADICEA page is not set."),
                          QStringLiteral("\"Boadicea URL:\" in the options is empty. The family "
                                         "has been written to ")
                              + pedigreeFile,
                          cbOK,
                          0,
                          tiWarning);
        return false;
    }
    // A browser does not show its address box to other programs: the page is known by its
    // title.
    std::vector<TWindowListItem> windows;
    listBrowserWindows(windows);
    for (const TWindowListItem &item : windows) {
        if (item.text.contains(kBoadiceaPageTitle)) {
            activateWindow(item.window);
            return true;
        }
    }
    if (openInBrowser(address))
        return true;
    showMessageDialog(kCalculationTitle,
                      QStringLiteral("The BOADICEA page could not be opened in a browser."),
                      QStringLiteral("Open ") + address
                          + QStringLiteral(" yourself. The family has been written to ")
                          + pedigreeFile,
                      cbOK,
                      0,
                      tiWarning);
    return true;
}

TOnlineBoadiceaRisks::TOnlineBoadiceaRisks(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{
    // Identical twins stay in the file, each with its twin number.
    outputForMendel = true;
}

void TOnlineBoadiceaRisks::getMenuActions(TPedigree *pedigree,
                                          int &numMenuActions,
                                          QList<QAction *> &items)
{
    basePedigree = pedigree;
    items.append(menuAction(0,
                            QStringLiteral("Online Boadicea BrCa calculator"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9),
                            [this] { itemClick(); }));
    numMenuActions = 1;
}

void TOnlineBoadiceaRisks::setAffectionValues(const QString & /*name*/,
                                              eSexes /*sex*/,
                                              std::array<int, 50> &values,
                                              int idx)
{
    const TSymbol *symbol = basePedigree && idx >= 0 && idx < basePedigree->numSymbols()
                                ? basePedigree->getSymbol(idx)
                                : nullptr;
    boadiceaAffectionValues(symbol, values);
}

void TOnlineBoadiceaRisks::itemClick()
{
    TPedigreeRiskFunctions::itemClick();
    if (calculand != -1) {
        currentPrbnd = calculand;
        QString results;
        if (calculateRisk(calculand, probandAffected, results))
            displayRisk(results, kBoadiceaSourceLine);
    }
    repaintPedigree();
}

bool TOnlineBoadiceaRisks::calculateRisk(int proband, bool &probandAffected, QString &results)
{
    if (!basePedigree)
        return false;
    applyBoadiceaTags(*this);
    if (!checkParentsAges(*basePedigree))
        return false;
    if (!TPedigreeRiskFunctions::calculateRisk(proband, probandAffected, results))
        return false;
    affectedStrList =
        boadiceaAffectedLines(*basePedigree, proband, settings().DCISTreatment(), affectedRecsList);
    if (!writeBoadiceaPedigree())
        return false;
    if (!showBoadiceaPage(settings().BoadiceaURL(), fPedFileName))
        return false;
    if (!settings().showBoadiceaDialog())
        return false;
    const int answer = showMessageDialog(
        kCalculationTitle,
        QStringLiteral("Click on OK or Cancel when Boadicea has finished.\r\n"
                       "Note that Boadicea is particular about ages and dates -\r\n"
                       "Every affected person must have a year of birth, \r\n"
                       "     an age of last observation and\r\n"
                       "     an age diagnosed with cancer."),
        QStringLiteral("If you have saved the results to the clipboard (Ctrl+A followed by "
                       "Ctrl+C), then click on OK, else click on Cancel"),
        cbOK | cbCancel,
        0,
        tiShield);
    return answer == mrOk;
}

bool TOnlineBoadiceaRisks::writeBoadiceaPedigree()
{
    const QString folder = specialFolder(5) + QLatin1Char('/');
    QDir().mkpath(folder);
    fPedFileName = folder + kBoadiceaPedigreeFile;
    if (QClipboard *board = clipboard())
        board->setText(fPedFileName);

    TBoadiceaFileOptions options;
    options.format2 = isBoadiceaFormat2(settings().BoadiceaURL());
    options.dcisTreatment = settings().DCISTreatment();
    options.isAshkenazi = [](int ethnicity) {
        const TPedigreeDataModule *data = PedigreeDataModule();
        return data != nullptr && data->isAshkenaziEthnicity(ethnicity);
    };
    options.askAgeOf40 = [this] {
        ::askAgeOf40(setAgeTo40, noMoreAgeChecking);
        return setAgeTo40;
    };
    const QString text =
        boadiceaPedigreeText(*basePedigree, *this, options, fListOfNames, analysisAgeStr);
    if (writeBoadiceaPedigreeFile(fPedFileName, text))
        return true;
    showMessageDialog(kCalculationTitle,
                      QStringLiteral("The family could not be written for the BOADICEA page."),
                      QStringLiteral("Check that ") + fPedFileName
                          + QStringLiteral(" can be written."),
                      cbOK,
                      0,
                      tiError);
    return false;
}

void TOnlineBoadiceaRisks::displayRisk(const QString & /*str*/, const QString &results)
{
    if (!basePedigree)
        return;
    const QClipboard *board = clipboard();
    const TBoadiceaResults read = realignBoadiceaResults(board ? board->text() : QString());
    if (read.outcome == TBoadiceaPaste::noResults) {
        showMessageDialog(kCalculationTitle,
                          QStringLiteral("The clipboard did not contain the expected output from "
                                         "Boadicea"),
                          QStringLiteral("Sorry"),
                          cbOK,
                          0,
                          tiShield);
        return;
    }
    if (read.outcome == TBoadiceaPaste::noGeneticStatus) {
        showMessageDialog(QStringLiteral("Displaying risk from Boadicea online"),
                          QStringLiteral("OnlineBoadicea did not produce any output."),
                          QStringLiteral("This is usually due to unconnected individuals,\r\n"
                                         "individuals whose sex is unknown,\r\n"
                                         "marriages between person of the same sex,\r\n"
                                         "or unnoticed pedigree loops."),
                          cbOK,
                          0,
                          tiError);
        return;
    }

    TBoadiceaHeading heading;
    heading.sourceLine = results;
    heading.pedigreeNumber = basePedigree->PedigreeNumber();
    if (prbndSym) {
        heading.firstName = prbndSym->FirstName();
        heading.lastName = prbndSym->LastName();
        heading.probandIndex = basePedigree->indexOfSymbol(prbndSym);
    }
    heading.analysisAge = analysisAgeStr;
    heading.affected = affectedStrList;
    QStringList lines = boadiceaHeadingLines(heading) + read.lines;

    // The consultand's tumour may weigh the carrier probabilities of the last table line.
    if (TPedigreeDataModule *data = PedigreeDataModule()) {
        const TSymbol *consultand = basePedigree->getSymbol(currentPrbnd);
        data->applyConsultandTumourInfo(consultand ? consultand->getDBID(PedigreeDB) : QString(),
                                        basePedigree->DBPedigreeID(),
                                        read.lastRealigned,
                                        lines);
    }

    TRiskOutputPages pages;
    pages.caption1 = QStringLiteral("Pedigree");
    pages.lines1 = pedigreeFileLines(fPedFileName);
    showResults(QStringLiteral("OnlineBoadicea BrCa risk results"),
                lines,
                int(carrierRisk * 100000),
                QStringLiteral("OnlineBoadicea mutation calculation"),
                &pages);
}
