/*
 * Connects the risk models to the program's windows, in both directions. Results go out through a
 * modal memo form or to a printer, and the models reach back to the pedigree window for
 * repainting, snapshots, annotation positions and waiting. Two structs register these objects for
 * the models to find, and keep the model list and its menu providers in the same order. The
 * functions at the end prepare a family, run one calculation on it and hand its text back as lines
 * instead of opening a results form.
 */
#include "window/forms/uRiskWindows.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/forms/uPdfPrintFile.h"
#include "foundation/forms/uWaitingForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uKinship.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uBrCaProRisks.h"
#include "risk/uHNPCCPredictions.h"
#include "risk/uRiskResultsFile.h"
#include "risk/uRisks.h"
#include "risk/uWijsnen.h"
#include "window/forms/uPedigreeForm.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Both result methods come through here; a null `pages` gives the plain memo without output pages.
// The form lives on the stack and is shown modally, so everything the caller needs is copied into
// the answer before returning.
TRiskResultsAnswer showInMemoForm(QWidget *owner,
                                  const QString &caption,
                                  const QStringList &lines,
                                  const TRiskOutputPages *pages)
{
    TMemoForm form(owner);
    form.setWindowTitle(caption);
    form.Lines = lines;
    form.forResults = true;
    if (pages) {
        form.OutputCaption1 = pages->caption1;
        form.OutputLines1 = pages->lines1;
        form.OutputCaption2 = pages->caption2;
        form.OutputLines2 = pages->lines2;
        form.OutputCaption3 = pages->caption3;
        form.OutputLines3 = pages->lines3;
        form.ShowOutput = true;
        if (pages->xml) {
            // The stylers belong to the pages' documents and go with the form.
            new TXmlHighlighter(form.Memo1()->document());
            new TXmlHighlighter(form.Memo2()->document());
        }
    }
    TRiskResultsAnswer answer;
    answer.answer = form.showModal();
    // Read back from the form after it closes, so the caller gets the lines as the form then holds
    // them, not the ones passed in.
    answer.lines = form.Lines;
    answer.storeResult = form.storeResults;
    answer.storeSnapshot = form.storeSnapshot;
    answer.selection = form.selection;
    answer.font = form.Memo()->font();
    return answer;
}

} // namespace

TRiskResultsAnswer TMemoRiskResultsWindow::showResults(const QString &caption,
                                                       const QStringList &lines)
{
    return showInMemoForm(owner, caption, lines, nullptr);
}

TRiskResultsAnswer TMemoRiskResultsWindow::showResultsWithOutput(const QString &caption,
                                                                 const QStringList &lines,
                                                                 const TRiskOutputPages &pages)
{
    return showInMemoForm(owner, caption, lines, &pages);
}

// An empty return means there is nothing to report: either the lines were printed or no output
// file was settled on. Any other text is the message to show.
QString TMemoRiskResultsWindow::printLines(const QStringList &lines, const QFont &font)
{
    const std::unique_ptr<QPrinter> printer = makePrinter ? makePrinter() : makeResultsPrinter();
    if (!printer)
        return QStringLiteral("No printer is available.");
    // Without a printer queue the results go to a PDF file, as a pedigree's print does.
    if (!choosePdfOutputFile(*printer, QStringLiteral("Risk results.pdf")))
        return QString();
    // Taken before the PDF file object gets hold of the printer, so the failure message names the
    // chosen file whatever output name the printer has later.
    const QString chosen = printer->outputFileName();
    // The PDF printer says nothing when it cannot write the file; the file itself tells, and it
    // takes the place of a file there before only when it is whole.
    TPdfPrintFile pdfFile(*printer);
    QString error;
    if (pdfFile.ready(error)) {
        printResultLines(lines, *printer, font);
        if (pdfFile.putInPlace(error))
            return QString();
    }
    return QStringLiteral("The results could not be written to the PDF file ") + chosen
           + QLatin1Char('.');
}

void TPedigreeFormRiskWindow::repaintPedigree()
{
    // The pointer is a QPointer and turns null when the form is destroyed, so a model that
    // outlives the window repaints nothing.
    if (window)
        window->repaintDrawing();
}

QObject *TPedigreeFormRiskWindow::ownerWidget()
{
    return window.data();
}

// The window's own source is used only when it really is a TPedigreeDBSource. With another kind of
// source, or with no window, the library's source answers instead; callers must still check for
// null.
TPedigreeDBSource *TPedigreeFormRiskWindow::databaseSource()
{
    if (window)
        if (auto *db = dynamic_cast<TPedigreeDBSource *>(window->pedigreeDBSource()))
            return db;
    return libraryDBSource();
}

bool TPedigreeFormRiskWindow::saveSnapshot(TPedigree &pedigree, const QString &reason)
{
    TPedigreeDBSource *db = databaseSource();
    if (!window || !db)
        return false;
    // The file may be waiting for the snapshot the window offers at closing; that one is drawn
    // afresh then, so only a file made here is removed.
    const QString file = TPedigreeDBSource::snapshotFileName();
    // Asked before drawing: afterwards a file made here could not be told from one that was
    // already waiting.
    const bool waiting = QFile::exists(file);
    // The drawing must come first, and the && keeps the database from being asked to store a
    // snapshot when the drawing failed.
    const bool stored =
        window->makePedigreeMetafile(sendToSnapshotFile) && db->saveSnapshot(pedigree, reason);
    if (!waiting)
        QFile::remove(file);
    return stored;
}

TPoint TPedigreeFormRiskWindow::annotationPlace()
{
    // A margin in from the view's corner, as a new annotation nobody placed starts: never
    // within the margin at the drawing's top and left edges, where the next layout would send
    // a free annotation beyond the family, out of view.
    constexpr int kMargin = 50;
    // Converts a point of the view to drawing units. With the origin at 200 and a scale of 2, (50
    // + 200) / 2 gives 125; with the origin at 0 it gives 25, which is raised to 50. A scale of
    // zero or less counts as 1, which avoids dividing by zero.
    const TPoint origin = drawingOrigin();
    const double scale = settings().scaling() > 0 ? double(settings().scaling()) : 1.0;
    return {std::max(kMargin, int(std::lround((kMargin + origin.X) / scale))),
            std::max(kMargin, int(std::lround((kMargin + origin.Y) / scale)))};
}

TRiskWaitOutcome TPedigreeFormRiskWindow::waitForWork(QObject &work,
                                                      const char *finishedSignal,
                                                      const QString &text,
                                                      int limitMs)
{
    // Translates the form's outcome into the models' own type, so that they need not know the
    // waiting form. Finished leaves the switch and reaches the return at the end.
    switch (TWaitingForm::waitForWork(window, work, finishedSignal, text, limitMs)) {
    case TWaitOutcome::Finished:
        break;
    case TWaitOutcome::TimedOut:
        return TRiskWaitOutcome::timedOut;
    case TWaitOutcome::Cancelled:
        return TRiskWaitOutcome::cancelled;
    }
    return TRiskWaitOutcome::finished;
}

// The order matters: the default folder hook is in place before the models are made, and the list
// and menus are filled before they are registered, so whoever finds them finds them complete.
TLibraryRiskModels::TLibraryRiskModels()
{
    removeResultsFile();
    defaultFolderInPlace.emplace(QStringLiteral("risk model default folders"), defaultFolder);
    fillRiskObjectList(list);
    for (int i = 0; i < list.Count(); ++i)
        offer(list.getItem(i));
    // Without a BayesMendel licence a window runs the models through the workstation's R.
    makeLocalBayesMendelModel = [] { return std::make_unique<TBrCaProRisks>(); };
    menusInPlace.emplace(QStringLiteral("risk model menus"), menus);
    selfInPlace.emplace(QStringLiteral("risk model list"), *this);
}

void TLibraryRiskModels::append(std::unique_ptr<TPedigreeRiskFunctions> model)
{
    // The plain pointer is kept because `model` is empty once it has been moved into the list,
    // which owns it from then on.
    TPedigreeRiskFunctions *added = model.get();
    list.Add(std::move(model));
    offer(added);
}

bool TLibraryRiskModels::remove(TPedigreeRiskFunctions *model)
{
    if (list.IndexOf(model) < 0)
        return false;
    // Its menu provider goes first: a provider left behind would call the freed model.
    const auto offered = std::find(fOffered.begin(), fOffered.end(), model);
    if (offered != fOffered.end()) {
        // Providers and `fOffered` share positions, so the model's place in one is its provider's
        // place in the other. For the third model offered the offset is 2, and element 2 is erased
        // from both.
        menus.models.erase(menus.models.begin() + (offered - fOffered.begin()));
        fOffered.erase(offered);
    }
    list.Remove(model);
    return true;
}

// Pushes one element onto each vector; `remove` relies on the two staying in step. The provider
// holds a plain pointer, so it must not outlast the model.
void TLibraryRiskModels::offer(TPedigreeRiskFunctions *model)
{
    menus.models.push_back([model](TPedigree *family, int &count, QList<QAction *> &actions) {
        model->getMenuActions(family, count, actions);
    });
    fOffered.push_back(model);
}

// This body runs while the models still exist. The members then go in reverse order of
// declaration, so each registration is destroyed before the object it refers to, and the menus
// before the list whose models they call.
TLibraryRiskModels::~TLibraryRiskModels()
{
    removeResultsFile();
    // The models' rows go with them; a library opened again adds them afresh.
    analysisDiseaseList().Clear();
}

TLibraryRiskWindows::TLibraryRiskWindows(TPedigreeForm &form)
{
    // Each object gets its form before it is registered, so nobody can find one that has no window
    // yet.
    results.owner = &form;
    resultsInPlace.emplace(QStringLiteral("risk results window"), results);
    window.window = &form;
    windowInPlace.emplace(QStringLiteral("risk pedigree window"), window);
}

namespace {

/** The Wijnen result text for the individual, from the one model of the list when it is open. */
std::optional<QString> wijnenText(TPedigree &pedigree, int index)
{
    QString text;
    bool affected = false;
    TWijnenRisks *model = wijnenRisks();
    if (!model)
        return calculateWijnen(pedigree, index, text) ? std::optional(text) : std::nullopt;
    int count = 0;
    QList<QAction *> actions;
    // `calculateRisk` takes only an index, so this call is what hands the model the family. The
    // count and actions it returns are not used.
    model->getMenuActions(&pedigree, count, actions);
    return model->calculateRisk(index, affected, text) ? std::optional(text) : std::nullopt;
}

QStringList wijnenLines(TPedigree &pedigree, int index)
{
    TRiskPreparedFamily family;
    IRiskPreparationHooks hooks;
    bool affected = false;
    QString text;
    if (!calculateWijnen(pedigree, index, family, hooks, affected, text))
        return {};
    // The preparation may settle on a proband of its own; the individual at `index` is used only
    // when it names none.
    const TSymbol *proband = family.prbndSym ? family.prbndSym : pedigree.getSymbol(index);
    return wijnenDisplayLines(pedigree, proband, family.affectedStrList) << text;
}

QStringList mismatchRepairLines(TPedigree &pedigree, int index)
{
    TRiskPreparedFamily family;
    // The tags and their number tell the preparation which diseases to gather, so they are set
    // before it is called.
    for (std::size_t i = 0; i < kHNPCCTags.size(); ++i)
        family.affectedRecs[i].tag = kHNPCCTags[i];
    family.numDiseases = int(kHNPCCTags.size());
    IRiskPreparationHooks hooks;
    bool affected = false;
    if (!prepareRiskFamily(pedigree, index, affected, family, hooks))
        return {};
    // From here on the proband's index replaces `index`, so that the inputs, the heading and the
    // Wijnen text all concern the same individual.
    const int proband = family.prbndSym ? pedigree.indexOfSymbol(family.prbndSym) : index;
    THNPCCCalc calc;
    TCorvish corvish;
    gatherHNPCCInputs(
        pedigree, proband, hnpccWrittenRows(pedigree, family), *family.kinship, calc, corvish);
    const TSymbol *symbol = pedigree.getSymbol(proband);
    QStringList lines{
        QStringLiteral("Family number ") + pedigree.PedigreeNumber(),
        QStringLiteral("  Predictions for ")
            + (symbol ? symbol->FirstName() + QLatin1Char(' ') + symbol->LastName() : QString())
            + QStringLiteral(" [") + QString::number(proband) + QLatin1Char(']')};
    // Unlike a refused preparation, which returns no lines, this case keeps the heading and gives
    // the reason why there are no predictions.
    if (!calc.isAffectedCRC)
        return lines << QStringLiteral("  none: the individual has no colorectal, endometrial or "
                                       "Bethesda other cancer and no colorectal adenoma");
    // The Wijnen text is optional: when it cannot be calculated an empty optional is passed on,
    // and the other predictions are still listed.
    return lines + hnpccPredictionLines(calc, corvish, wijnenText(pedigree, proband));
}

} // namespace

QStringList riskModelLines(TPedigree &pedigree, const QString &model, int index)
{
    // Any negative index asks for a choice. One proband or one selected symbol is enough to go on;
    // with neither, the user is told and nothing is calculated.
    if (index < 0) {
        if (pedigree.numProbands() == 0 && pedigree.numSymbolsSelected() == 0) {
            TPedigreeRiskFunctions::signalNoProbands();
            return {};
        }
        index = TPedigreeRiskFunctions::chooseCalculand(pedigree);
    }
    // Covers both an index from the caller that matches nobody and a choice that ended without an
    // individual.
    if (!pedigree.getSymbol(index))
        return {};
    if (model == QLatin1String("wijnen"))
        return wijnenLines(pedigree, index);
    if (model == QLatin1String("mmr"))
        return mismatchRepairLines(pedigree, index);
    return {};
}
