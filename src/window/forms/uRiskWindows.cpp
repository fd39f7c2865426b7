#include "window/forms/uRiskWindows.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/forms/uWaitingForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "risk/uRiskResultsFile.h"
#include "risk/uRisks.h"
#include "window/forms/uPedigreeForm.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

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
        form.ShowOutput = true;
        if (pages->xml) {
            // The stylers belong to the pages' documents and go with the form.
            new TXmlHighlighter(form.Memo1()->document());
            new TXmlHighlighter(form.Memo2()->document());
        }
    }
    TRiskResultsAnswer answer;
    answer.answer = form.showModal();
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

bool TMemoRiskResultsWindow::printLines(const QStringList &lines, const QFont &font)
{
    std::unique_ptr<QPrinter> printer;
    if (makePrinter)
        printer = makePrinter();
    else if (resultsPrinterAvailable())
        printer = makeResultsPrinter();
    if (!printer)
        return false;
    printResultLines(lines, *printer, font);
    return true;
}

void TPedigreeFormRiskWindow::repaintPedigree()
{
    if (window)
        window->repaintDrawing();
}

QObject *TPedigreeFormRiskWindow::ownerWidget()
{
    return window.data();
}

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
    const bool waiting = QFile::exists(file);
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
    TWaitingForm form(window);
    form.setText(text);
    form.setTimeLimit(limitMs);
    // The work's own signal ends the wait as its going away does.
    QObject::connect(&work, finishedSignal, &form, SLOT(workFinished()));
    switch (form.waitFor(&work, &QObject::destroyed)) {
    case TWaitOutcome::Finished:
        break;
    case TWaitOutcome::TimedOut:
        return TRiskWaitOutcome::timedOut;
    case TWaitOutcome::Cancelled:
        return TRiskWaitOutcome::cancelled;
    }
    return TRiskWaitOutcome::finished;
}

TLibraryRiskModels::TLibraryRiskModels()
{
    removeResultsFile();
    TViewAttributes::setRiskModelDefaultFolderHook(getDefaultAnalysisFolder);
    fillRiskObjectList(list);
    for (int i = 0; i < list.Count(); ++i)
        offer(list.getItem(i));
    menusInPlace.emplace(QStringLiteral("risk model menus"), menus);
    selfInPlace.emplace(QStringLiteral("risk model list"), *this);
}

void TLibraryRiskModels::append(std::unique_ptr<TPedigreeRiskFunctions> model)
{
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
        menus.models.erase(menus.models.begin() + (offered - fOffered.begin()));
        fOffered.erase(offered);
    }
    list.Remove(model);
    return true;
}

void TLibraryRiskModels::offer(TPedigreeRiskFunctions *model)
{
    menus.models.push_back([model](TPedigree *family, int &count, QList<QAction *> &actions) {
        model->getMenuActions(family, count, actions);
    });
    fOffered.push_back(model);
}

TLibraryRiskModels::~TLibraryRiskModels()
{
    TViewAttributes::setRiskModelDefaultFolderHook({});
    removeResultsFile();
    // The models' rows go with them; a library opened again adds them afresh.
    analysisDiseaseList().Clear();
}

TLibraryRiskWindows::TLibraryRiskWindows(TPedigreeForm &form)
{
    results.owner = &form;
    resultsInPlace.emplace(QStringLiteral("risk results window"), results);
    window.window = &form;
    windowInPlace.emplace(QStringLiteral("risk pedigree window"), window);
}
