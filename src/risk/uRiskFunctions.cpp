#include "risk/uRiskFunctions.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uScopedInstance.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRiskResultsFile.h"

#include <QAction>

#include <algorithm>

namespace {

// Every model alive, so that a pedigree being freed can be taken from all of them.
std::vector<TPedigreeRiskFunctions *> &liveModels()
{
    static std::vector<TPedigreeRiskFunctions *> models;
    return models;
}

/**
 * Says where the results went: the file lives in the per-user data folder, where nobody would
 * look, and only until the program closes.
 */
void tellResultsFileWritten(const QString &instruction)
{
    showMessageDialog(QStringLiteral("Results file"),
                      instruction,
                      resultsFileName()
                          + QStringLiteral("\r\nThe file is kept until Lineacor closes. \"Edit "
                                           "risk results\" on the Calculations tab opens it."),
                      cbOK,
                      0,
                      tiInformation);
}

} // namespace

IRiskResultsWindow::~IRiskResultsWindow() = default;
IRiskPedigreeWindow::~IRiskPedigreeWindow() = default;

TRiskWaitOutcome IRiskPedigreeWindow::waitForWork(QObject &work,
                                                  const char *finishedSignal,
                                                  const QString & /*text*/,
                                                  int limitMs)
{
    return waitForWorkQuietly(work, finishedSignal, limitMs);
}

TRiskWaitOutcome waitForWorkQuietly(QObject &work, const char *finishedSignal, int limitMs)
{
    return waitForSignalQuietly(work, finishedSignal, limitMs) == TOutsideRunWait::timedOut
               ? TRiskWaitOutcome::timedOut
               : TRiskWaitOutcome::finished;
}

TOutsideRunWaiter riskRunWaiter()
{
    return [](QObject &work, const char *finishedSignal, const QString &text, int limitMs) {
        IRiskPedigreeWindow *window = riskPedigreeWindow();
        const TRiskWaitOutcome outcome =
            window ? window->waitForWork(work, finishedSignal, text, limitMs)
                   : waitForWorkQuietly(work, finishedSignal, limitMs);
        switch (outcome) {
        case TRiskWaitOutcome::finished:
            break;
        case TRiskWaitOutcome::timedOut:
            return TOutsideRunWait::timedOut;
        case TRiskWaitOutcome::cancelled:
            return TOutsideRunWait::cancelled;
        }
        return TOutsideRunWait::finished;
    };
}
IPedigreeRiskFunctions::~IPedigreeRiskFunctions() = default;

namespace {

/**
 * The characters a line of a report takes at most: the results window shows them whole, without
 * scrolling, in its fixed-pitch font.
 */
constexpr qsizetype kReportColumns = 76;

/**
 * The text in lines of at most kReportColumns characters, broken between words; each line keeps
 * the text's leading blanks. A word longer than a line stands on a line of its own.
 */
QStringList reportLines(const QString &text)
{
    qsizetype indentLength = 0;
    while (indentLength < text.size() && text.at(indentLength) == QLatin1Char(' '))
        ++indentLength;
    const QString indent = text.left(indentLength);
    QStringList lines;
    QString line;
    for (const QString &word : text.mid(indentLength).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && indent.size() + line.size() + 1 + word.size() > kReportColumns) {
            lines << indent + line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << indent + line;
    return lines;
}

} // namespace

QStringList
hiddenApartLines(const TPedigree &pedigree, const std::vector<int> &indexes, const QString &heading)
{
    QStringList named;
    std::vector<int> seen;
    for (int index : indexes) {
        const TSymbol *symbol = pedigree.getSymbol(index);
        if (!symbol || symbol->isDeleted() || symbol->visible()
            || std::find(seen.begin(), seen.end(), index) != seen.end())
            continue;
        seen.push_back(index);
        named << QStringLiteral("      ") + symbol->generalID() + QStringLiteral(" (hidden)");
    }
    if (named.isEmpty())
        return named;
    return reportLines(heading) + named;
}

IRiskResultsWindow *riskResultsWindow()
{
    return TScopedInstance<IRiskResultsWindow>::installed();
}

IRiskPedigreeWindow *riskPedigreeWindow()
{
    return TScopedInstance<IRiskPedigreeWindow>::installed();
}

// ---- TPedigreeRiskFunctions ----

TPedigreeRiskFunctions::TPedigreeRiskFunctions(QObject *owner)
    : fOwner(owner)
{
    liveModels().push_back(this);
}

TPedigreeRiskFunctions::~TPedigreeRiskFunctions()
{
    auto &models = liveModels();
    models.erase(std::remove(models.begin(), models.end(), this), models.end());
    // Actions made without an owner are the model's own.
    for (const QPointer<QAction> &action : fActions) {
        if (action && !action->parent())
            delete action.data();
    }
}

void TPedigreeRiskFunctions::forgetPedigree(const TPedigree *pedigree)
{
    if (!pedigree)
        return;
    for (TPedigreeRiskFunctions *model : liveModels()) {
        if (model->basePedigree == pedigree)
            model->basePedigree = nullptr;
    }
}

void TPedigreeRiskFunctions::getMenuActions(TPedigree *pedigree,
                                            int &numMenuActions,
                                            QList<QAction *> & /*items*/)
{
    basePedigree = pedigree;
    numMenuActions = 0;
}

void TPedigreeRiskFunctions::addAffectionToTwin(eSexes /*sex*/, int /*idx*/, int /*twin*/) {}

void TPedigreeRiskFunctions::setAffectionValues(const QString & /*name*/,
                                                eSexes /*sex*/,
                                                std::array<int, 50> & /*values*/,
                                                int /*idx*/)
{}

void TPedigreeRiskFunctions::itemClick()
{
    calculand = -1;
    if (!basePedigree)
        return;
    if (basePedigree->numProbands() == 0 && basePedigree->numSymbolsSelected() == 0) {
        signalNoProbands();
        return;
    }
    calculand = chooseCalculand(*basePedigree);
}

int TPedigreeRiskFunctions::chooseCalculand(TPedigree &pedigree)
{
    const int probands = pedigree.numProbands();
    const int selected = pedigree.numSymbolsSelected();
    const auto firstProband = [&pedigree] {
        TSymbol *proband = pedigree.probands(0);
        return proband ? pedigree.indexOfSymbol(proband) : -1;
    };
    if (probands > 0 && selected > 0 && probands + selected > 2) {
        const int answer = showMessageDialog(
            QStringLiteral("Pedigree calculations"),
            QStringLiteral("Do you wish to carry out the calculation for the first selected "
                           "symbol or the first proband?"),
            QStringLiteral("Note that only one calculation will be carried out."),
            0,
            mrCustomFirst,
            tiQuestion,
            nullptr,
            QStringLiteral("Selected symbol;Proband;Cancel"));
        if (answer == mrCustomFirst)
            return pedigree.selectedSymbol();
        if (answer == mrCustomFirst + 1)
            return firstProband();
        return -1;
    }
    if (selected > 0)
        return pedigree.selectedSymbol();
    return firstProband();
}

void TPedigreeRiskFunctions::signalNoProbands()
{
    showMessageDialog(QStringLiteral("Pedigree risk calculations"),
                      QStringLiteral("Cannot carry out the calculation as there is no proband or "
                                     "selected symbol in this family"),
                      QStringLiteral("Please either select a symbol or assign a proband (or "
                                     "consultand)"),
                      cbOK,
                      0,
                      tiError);
}

bool TPedigreeRiskFunctions::calculateRisk(int proband,
                                           bool &probandAffected,
                                           QString & /*results*/)
{
    if (!basePedigree)
        return false;
    return prepareRiskFamily(*basePedigree, proband, probandAffected, *this, *this);
}

void TPedigreeRiskFunctions::displayRisk(const QString & /*str*/, const QString & /*results*/) {}

bool TPedigreeRiskFunctions::convertResultsToAnnotation(const QString & /*results*/,
                                                        QStringList & /*annotation*/)
{
    return false;
}

void TPedigreeRiskFunctions::storeResults(const QStringList &lines,
                                          int risk,
                                          const QString &sourceType,
                                          const QFont & /*font*/)
{
    IRiskPedigreeWindow *window = riskPedigreeWindow();
    TPedigreeDBSource *db = window ? window->databaseSource() : libraryDBSource();
    if (basePedigree && db)
        db->storeCalcResults(*basePedigree, sourceType, lines, risk);
}

QAction *TPedigreeRiskFunctions::menuAction(int index,
                                            const QString &caption,
                                            const QKeySequence &key,
                                            std::function<void()> run)
{
    if (index < 0 || std::size_t(index) >= fActions.size())
        return nullptr;
    QPointer<QAction> &action = fActions[std::size_t(index)];
    if (!action)
        action = new QAction(fOwner);
    QObject::disconnect(fActionRuns[std::size_t(index)]);
    action->setText(caption);
    action->setShortcut(key);
    fActionRuns[std::size_t(index)] =
        QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] {
            // A calculation runs from the menu's event: nothing may pass back into Qt's loop.
            try {
                if (run)
                    run();
            } catch (const std::exception &error) {
                showMessageDialog(QStringLiteral("Pedigree risk calculations"),
                                  QStringLiteral("The calculation could not be completed."),
                                  QString::fromLocal8Bit(error.what()),
                                  cbOK,
                                  0,
                                  tiError);
            }
        });
    return action;
}

void TPedigreeRiskFunctions::showResults(const QString &caption,
                                         const QStringList &lines,
                                         int risk,
                                         const QString &sourceType,
                                         const TRiskOutputPages *pages)
{
    IRiskResultsWindow *window = riskResultsWindow();
    if (!window)
        return;
    // What the user chose to calculate without stays with the result, on screen, on paper and
    // where it is stored, so that no copy of it looks complete.
    QStringList shown = lines;
    if (!uncountedDiagnoses.isEmpty()) {
        shown << QString()
              << QStringLiteral("Not counted (diseases not linked to any analysis):");
        for (const QString &diagnosis : uncountedDiagnoses)
            shown << QStringLiteral("      ") + diagnosis;
    }
    const TRiskResultsAnswer answer = pages ? window->showResultsWithOutput(caption, shown, *pages)
                                            : window->showResults(caption, shown);
    if (answer.answer == kResultsAnnotation) {
        makeResultsAnnotation(answer.selection);
        return;
    }
    if (answer.answer == kResultsCancel)
        return;
    if (answer.storeResult)
        storeResults(answer.lines, risk, sourceType, answer.font);
    if (answer.storeSnapshot)
        storeSnapshot(sourceType);
    outputResults(answer.answer, answer.lines, answer.font);
}

void TPedigreeRiskFunctions::storeSnapshot(const QString &reason)
{
    IRiskPedigreeWindow *window = riskPedigreeWindow();
    if (!window || !basePedigree || basePedigree->DBPedigreeID() == -1
        || basePedigree->IsReadOnlyPedigree())
        return;
    TPedigreeDBSource *db = window->databaseSource();
    if (db && db->readOnlyUser())
        return;
    window->saveSnapshot(*basePedigree, reason);
}

void TPedigreeRiskFunctions::repaintPedigree()
{
    if (IRiskPedigreeWindow *window = riskPedigreeWindow())
        window->repaintPedigree();
}

void TPedigreeRiskFunctions::outputResults(int answer, const QStringList &lines, const QFont &font)
{
    QString failure;
    try {
        switch (answer) {
        case kResultsPrint:
            failure = PrintLines(lines, font);
            break;
        case kResultsNewFile:
            failure = writeResultsFile(lines, font);
            if (failure.isEmpty())
                tellResultsFileWritten(
                    QStringLiteral("The results were written to a new results file."));
            break;
        case kResultsAppend:
            failure = appendResultsFile(lines, font);
            if (failure.isEmpty())
                tellResultsFileWritten(
                    QStringLiteral("The results were added to the end of the results file."));
            break;
        case kResultsAddEdit:
            failure = appendResultsFile(lines, font);
            if (failure.isEmpty())
                showResultsFile(nullptr);
            break;
        default:
            break;
        }
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (!failure.isEmpty())
        showMessageDialog(QStringLiteral("Printing results of a risk calculation"),
                          QStringLiteral("There was a problem printing the contents of the "
                                         "results memo"),
                          failure,
                          cbOK,
                          0,
                          tiError);
}

QString TPedigreeRiskFunctions::PrintLines(const QStringList &strs, const QFont &theFont)
{
    IRiskResultsWindow *window = riskResultsWindow();
    QStringList printed(4, QString());
    for (const QString &line : strs)
        printed.append(QStringLiteral("     ") + line);
    if (!window)
        return QStringLiteral("No printer is available.");
    return window->printLines(printed, theFont);
}

void TPedigreeRiskFunctions::makeResultsAnnotation(const QStringList &selection)
{
    if (!basePedigree)
        return;
    auto annotation = std::make_unique<TAnnotation>();
    annotation->stream() = resultsAnnotationRtf(selection);
    IRiskPedigreeWindow *window = riskPedigreeWindow();
    const TPoint place = window ? window->annotationPlace() : TPoint{};
    annotation->setPX(place.X);
    annotation->setPY(place.Y);
    annotation->copyPosition();
    TAnnotation *added = basePedigree->addAnnotation(std::move(annotation));
    TPedigreeDBSource *db = window ? window->databaseSource() : libraryDBSource();
    // The database source stores nothing for a family without an id or one that is read-only.
    if (db && basePedigree->DBPedigreeID() != -1 && !basePedigree->IsReadOnlyPedigree()) {
        try {
            db->savePedigreeObject(*basePedigree, *added, nullptr);
        } catch (const TDatabaseError &) {
            // The database layer told the user; the annotation stays on the drawing.
        }
    }
}
