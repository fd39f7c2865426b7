#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"
#include "foundation/uOutsideRun.h"
#include "model/uTestResults.h"
#include "risk/uRiskPreparation.h"

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QObject;
class TPedigree;
class TPedigreeDBSource;

// The answers of the results window.
constexpr int kResultsClose = 1;
constexpr int kResultsCancel = 2;
constexpr int kResultsPrint = -1;
constexpr int kResultsNewFile = -2;
constexpr int kResultsAppend = -3;
constexpr int kResultsAddEdit = -4;
constexpr int kResultsAnnotation = -5;

/** What the user left in the results window when it closed. */
struct TRiskResultsAnswer
{
    /**
     * The window's modal result: 1 "Close", 2 the window's frame, -1 "&Print...", -2 "&New file",
     * -3 "&Append to file", -4 "Add&&&Edit file", -5 "&Make annotation...".
     */
    int answer = 2;
    /** The window's lines as the user left them (they may have been edited). */
    QStringList lines;
    bool storeResult = false;   // "&Store result"
    bool storeSnapshot = false; // "Store snapshot"
    /** The text chosen for an annotation, one entry a line. */
    QStringList selection;
    /** The memo's font: the results file and the printout use it. */
    QFont font;
};

/**
 * Up to three pages a results window shows beside its lines under "Show output" (the text sent to
 * an outside service and its answer, for one): each a caption and its lines.
 */
struct TRiskOutputPages
{
    QString caption1;
    QStringList lines1;
    QString caption2;
    QStringList lines2;
    QString caption3;
    QStringList lines3;
    /** The pages hold XML and are styled as such. */
    bool xml = false;
};

/**
 * The text-results window as the risk models reach it. The library puts the one over its
 * memo form in place while it is open (`TScopedInstance<IRiskResultsWindow>`); tests put a fake.
 */
class IRiskResultsWindow
{
public:
    virtual ~IRiskResultsWindow();
    /** Shows the lines in results mode, modally, under the caption; what the user left. */
    virtual TRiskResultsAnswer showResults(const QString &caption, const QStringList &lines) = 0;
    /**
     * The same, with the output pages behind "Show output". A window that has no pages shows
     * the lines alone.
     */
    virtual TRiskResultsAnswer showResultsWithOutput(const QString &caption,
                                                     const QStringList &lines,
                                                     const TRiskOutputPages & /*pages*/)
    {
        return showResults(caption, lines);
    }
    /**
     * Prints the lines in the font on a printer made for the job; the window's own printer
     * keeps its settings. Without a printer queue they go to a PDF file the user names. An
     * empty answer when printed, or when the user chose not to; else why they were not.
     */
    virtual QString printLines(const QStringList &lines, const QFont &font) = 0;
};

/** How a wait for outside work ended. */
enum class TRiskWaitOutcome { finished, timedOut, cancelled };

/**
 * The pedigree window as the risk models reach it. The library puts the window's own in place
 * while it is open (`TScopedInstance<IRiskPedigreeWindow>`); tests put a fake.
 */
class IRiskPedigreeWindow
{
public:
    virtual ~IRiskPedigreeWindow();
    /** Repaints the drawing after a calculation. */
    virtual void repaintPedigree() = 0;
    /** The widget that owns the messages and windows of a calculation. */
    virtual QObject *ownerWidget() = 0;
    /** The pedigree database source the window loads from and saves to; nullptr for none. */
    virtual TPedigreeDBSource *databaseSource() = 0;
    /** Draws the family and stores the drawing as a snapshot with the reason; whether stored. */
    virtual bool saveSnapshot(TPedigree &pedigree, const QString &reason) = 0;
    /** The top left of the visible part of the drawing, as an annotation's position there. */
    virtual TPoint annotationPlace() = 0;
    /**
     * Waits, with the event loop running, until `work` emits `finishedSignal` (a SIGNAL()
     * text) or goes away, `limitMs` passes (0: no limit) or the user cancels; which of these.
     * The window shows `text` (rich text) with the seconds waited and Cancel, and takes no
     * input meanwhile. Stopping the work is the caller's business. This default shows nothing
     * and cannot be cancelled.
     */
    virtual TRiskWaitOutcome
    waitForWork(QObject &work, const char *finishedSignal, const QString &text, int limitMs);
};

/** The wait of `IRiskPedigreeWindow::waitForWork` without a window: the event loop alone. */
TRiskWaitOutcome waitForWorkQuietly(QObject &work, const char *finishedSignal, int limitMs);

/**
 * The wait of an outside program run by a model: the pedigree window's waiting form while a
 * window is in place, else the event loop alone.
 */
TOutsideRunWaiter riskRunWaiter();

/**
 * The lines a result gives where hidden individuals stand apart: kinship counts a hidden
 * individual as nobody's relative, so the user is told so under `heading` (broken between words
 * into lines the results window shows whole), and each hidden one among `indexes` (symbol
 * indexes, each named once) is named. Nothing when none is hidden.
 */
QStringList hiddenApartLines(const TPedigree &pedigree,
                             const std::vector<int> &indexes,
                             const QString &heading);

/** The results window in place, nullptr while no library (and no test) has put one. */
IRiskResultsWindow *riskResultsWindow();
/** The pedigree window in place for the risk models, nullptr for none. */
IRiskPedigreeWindow *riskPedigreeWindow();

/** The operations every risk model offers the window and the other models. */
class IPedigreeRiskFunctions
{
public:
    virtual ~IPedigreeRiskFunctions();
    virtual bool calculateRisk(int proband, bool &probandAffected, QString &results) = 0;
    virtual void displayRisk(const QString &str, const QString &results) = 0;
    virtual void storeResults(const QStringList &lines,
                              int risk,
                              const QString &sourceType,
                              const QFont &font) = 0;
    virtual void itemClick() = 0;
    virtual bool convertResultsToAnnotation(const QString &results, QStringList &annotation) = 0;
    virtual int riskID() const = 0;
    virtual void
    getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) = 0;
};

/**
 * The base of every risk model. One instance per model lives in the risk-object list while the
 * library is open and serves every window and calculation. A menu action runs `itemClick`:
 * the individual is chosen, `calculateRisk` prepares the family (the shared preparation) and
 * the model computes, and `displayRisk` shows the result, whose answer in the results window
 * stores, writes, prints or annotates it.
 */
class TPedigreeRiskFunctions : public IPedigreeRiskFunctions,
                               public IRiskPreparationHooks,
                               protected TRiskPreparedFamily
{
public:
    explicit TPedigreeRiskFunctions(QObject *owner = nullptr);
    ~TPedigreeRiskFunctions() override;
    TPedigreeRiskFunctions(const TPedigreeRiskFunctions &) = delete;
    TPedigreeRiskFunctions &operator=(const TPedigreeRiskFunctions &) = delete;

    // The model's operations, in their fixed order.

    /** Keeps the pedigree as `basePedigree` and offers no action. */
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    void addAffectionToTwin(eSexes sex, int idx, int twin) override;
    void setAffectionValues(const QString &name,
                            eSexes sex,
                            std::array<int, 50> &values,
                            int idx) override;
    /**
     * Chooses the individual to calculate for into `calculand` (-1 when none was chosen, after
     * telling the user when the family has neither proband nor selection).
     */
    void itemClick() override;
    /** The shared preparation of the family for `proband`; False when it is refused. */
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    void displayRisk(const QString &str, const QString &results) override;
    bool convertResultsToAnnotation(const QString &results, QStringList &annotation) override;

    int riskID() const override { return fID; }
    /** Stores the lines with the family in the pedigree database (the font is not used). */
    void storeResults(const QStringList &lines,
                      int risk,
                      const QString &sourceType,
                      const QFont &font) override;

    /** The family the model works for; null before a menu was built, or once it was freed. */
    TPedigree *pedigree() const { return basePedigree; }
    /** Called before a pedigree is freed: every model that works for it lets it go. */
    static void forgetPedigree(const TPedigree *pedigree);

    /**
     * The individual to calculate for: with probands and selected symbols counting more than
     * two together the user is asked (selected symbol, proband or cancel); otherwise the
     * primary-selected symbol, else the first proband. Its index in the symbol list, -1 for none.
     */
    static int chooseCalculand(TPedigree &pedigree);
    /** Tells the user that the family has no proband and no selected symbol. */
    static void signalNoProbands();

protected:
    TPedigree *basePedigree = nullptr; // forgotten when its pedigree goes
    std::vector<TAffectedRecs> affectedRecsList;
    bool probandAffected = false;
    int calculand = -1;
    QString analysisAgeStr;
    bool noMoreAgeChecking = false;
    int fID = -1;
    QObject *fOwner = nullptr;

    /**
     * The model's menu action, made once (owner fOwner) and re-pointed at each call: caption,
     * key, handler.
     */
    QAction *menuAction(int index,
                        const QString &caption,
                        const QKeySequence &key,
                        std::function<void()> run);
    /**
     * The results window of displayRisk: shows the lines, with the diagnoses the calculation
     * left out named below them, and on the answer stores, writes, prints or annotates.
     */
    void showResults(const QString &caption,
                     const QStringList &lines,
                     int risk,
                     const QString &sourceType,
                     const TRiskOutputPages *pages = nullptr);
    /** Makes the pedigree window repaint (through the window seam). */
    void repaintPedigree();

    /**
     * Carries out an answer of the results window for the lines: -1 prints, -2 writes the
     * results file afresh, -3 appends to it, -4 appends and opens it; others nothing. A failure
     * is told to the user.
     */
    void outputResults(int answer, const QStringList &lines, const QFont &font);
    /**
     * Prints the lines in the font, four empty lines above, each line indented by five blanks.
     * An empty answer when printed, else why not.
     */
    static QString PrintLines(const QStringList &strs, const QFont &theFont);
    /**
     * Puts the chosen lines on the drawing as an annotation at the top left of the visible
     * part, and saves it at once when the family is stored and may be written.
     */
    void makeResultsAnnotation(const QStringList &selection);

    /** Stores the drawing as a snapshot with the reason, for a stored family that is writable. */
    void storeSnapshot(const QString &reason);

private:
    std::array<QPointer<QAction>, 5> fActions;
    std::array<QMetaObject::Connection, 5> fActionRuns;
};
