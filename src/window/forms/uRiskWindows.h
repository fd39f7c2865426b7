#pragma once

#include "foundation/uAttributes.h"
#include "foundation/uRegistration.h"
#include "risk/uRiskFunctions.h"
#include "risk/uRiskModels.h"
#include "window/forms/uRunTimeMenus.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;
class TPedigreeForm;

/**
 * The risk models' results window over the memo form, in results mode, owned by the pedigree
 * window. Results print on a printer made for the job, so the window's own printer keeps its
 * orientation.
 */
class TMemoRiskResultsWindow : public IRiskResultsWindow
{
public:
    using TPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;

    TRiskResultsAnswer showResults(const QString &caption, const QStringList &lines) override;
    /** The output pages go to the memo's pages 1 to 3, XML pages with the XML styler. */
    TRiskResultsAnswer showResultsWithOutput(const QString &caption,
                                             const QStringList &lines,
                                             const TRiskOutputPages &pages) override;
    QString printLines(const QStringList &lines, const QFont &font) override;

    /** The widget that owns the window. */
    QPointer<QWidget> owner;
    /**
     * The printer of one job: the default printer, a PDF printer without a file when there is
     * no printer queue (tests print to a PDF file of their own).
     */
    TPrinterMaker makePrinter;
};

/** The pedigree window as the risk models reach it. */
class TPedigreeFormRiskWindow : public IRiskPedigreeWindow
{
public:
    void repaintPedigree() override;
    QObject *ownerWidget() override;
    TPedigreeDBSource *databaseSource() override;
    bool saveSnapshot(TPedigree &pedigree, const QString &reason) override;
    TPoint annotationPlace() override;
    /** The waiting form over the window, in the settings' pop-up colours and font. */
    TRiskWaitOutcome waitForWork(QObject &work,
                                 const char *finishedSignal,
                                 const QString &text,
                                 int limitMs) override;

    QPointer<TPedigreeForm> window;
};

/**
 * The risk models while the library is open: the results file of an earlier run removed, the
 * models' default program folders given to the settings (before they read the locations), the
 * models made in menu order and offered to the calculations menu. The pedigree window finds it
 * in place (`TScopedInstance<TLibraryRiskModels>`) to add and take back its own model. At closing
 * the folders go back to the settings' own, the models' analysis rows are cleared and the results
 * file is removed: it lasts only for the run.
 */
struct TLibraryRiskModels
{
    TLibraryRiskModels();
    ~TLibraryRiskModels();
    TLibraryRiskModels(const TLibraryRiskModels &) = delete;
    TLibraryRiskModels &operator=(const TLibraryRiskModels &) = delete;

    /** Appends a model to the list and to the calculations menu (the window's own model). */
    void append(std::unique_ptr<TPedigreeRiskFunctions> model);
    /** Takes the model out of the list and the menu and frees it; false when it is not listed. */
    bool remove(TPedigreeRiskFunctions *model);

    /** Where the models look for their programs by default, as the settings ask. */
    TViewAttributes::TDefaultFolderHook defaultFolder{getDefaultAnalysisFolder};
    std::optional<TRegistration<TViewAttributes::TDefaultFolderHook>> defaultFolderInPlace;
    TRiskObjectList list;
    /** One menu provider per model of the list, in its order. */
    TRiskModelMenus menus;
    std::optional<TRegistration<TRiskModelMenus>> menusInPlace;
    /**
     * Makes the model that runs BRCAPRO through a local R, which a window without a BayesMendel
     * licence adds in place of the web service (a TBrCaProRisks unless a test binds another);
     * while it is unbound such a window adds none.
     */
    std::function<std::unique_ptr<TPedigreeRiskFunctions>()> makeLocalBayesMendelModel;
    std::optional<TRegistration<TLibraryRiskModels>> selfInPlace;

private:
    void offer(TPedigreeRiskFunctions *model);

    /** The model of each menu provider, in the providers' order. */
    std::vector<TPedigreeRiskFunctions *> fOffered;
};

/** The windows the risk models show their results in, and the pedigree window, once it exists. */
struct TLibraryRiskWindows
{
    explicit TLibraryRiskWindows(TPedigreeForm &form);
    TLibraryRiskWindows(const TLibraryRiskWindows &) = delete;
    TLibraryRiskWindows &operator=(const TLibraryRiskWindows &) = delete;

    TMemoRiskResultsWindow results;
    std::optional<TRegistration<IRiskResultsWindow>> resultsInPlace;
    TPedigreeFormRiskWindow window;
    std::optional<TRegistration<IRiskPedigreeWindow>> windowInPlace;
};

/**
 * The lines of a model that no menu offers yet, for the family: "wijnen" the Wijnen estimate
 * (what its results window shows, then the result text), "mmr" the mismatch-repair predictions
 * shown below MMRpro's results. The individual at `index`, or with -1 the one the models
 * choose; nothing when none is chosen, the model is unknown or the preparation refuses.
 */
QStringList riskModelLines(TPedigree &pedigree, const QString &model, int index);

namespace stirpex {
/** The risk models while the library is open; null otherwise. */
TLibraryRiskModels *riskModels();
} // namespace stirpex
