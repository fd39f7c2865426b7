#pragma once

#include "foundation/uEnumerations.h"
#include "model/uModelForms.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QLineEdit;
class TPedigree;
class TPedigreeDBSource;
class TRTTI;
class TSymbol;

namespace Ui {
class TIndDataForm;
}

/**
 * The editor of one individual of the family on screen, with a page per kind of data. One
 * form is made when the library opens and reused for every individual; the model reaches it
 * as its forms object (`IModelForms`), so a double-click, F6 to F8 and an in-place edit of a
 * text all open it.
 *
 * The first page binds the individual's published properties by control name ("prop" and the
 * property's name). Only the fields the user touches are written, in one update of the
 * individual's row when the form closes (not after Cancel); the change mask collects them.
 */
class TIndDataForm : public QDialog, public IModelForms
{
    Q_OBJECT
public:
    /** The pages in page order; a page's tab carries its help context as the "tag" property. */
    enum ePage : int {
        pgIdentifying,
        pgManifestations,
        pgSymbols,
        pgTestResults,
        pgRiskInfo,
        pgUserDB,
        pgMarkers,
        pgPopup,
        pgHaplotypeBars,
        kPageCount
    };

    /**
     * Made once, owned by `parent` (the pedigree window). The diagnosis details form is this
     * form's; the disease colour form is not: that request goes to the forms that were in place
     * when this one was made.
     */
    explicit TIndDataForm(QWidget *parent);
    ~TIndDataForm() override;

    int showIndividualDataForm(TSymbol &symbol, int tabToShow, bool readOnly) override;
    int showIndividualDataFormAt(TSymbol &symbol,
                                 int tabToShow,
                                 bool readOnly,
                                 std::optional<eSymInfo> focusField) override;
    int showDiagnosisDetailsForm(const QString &manifestationName,
                                 TManifestationStatuses &statuses) override;
    int showManifestationColourForm(TPedigree &basePedigree, bool isUser) override;

    /** The individual the next showing edits. */
    void setSymbol(TSymbol *sym) { fSymbol = sym; }
    TSymbol *symbol() const { return fSymbol; }

    /** The page to open. */
    int tabToShow = 0;
    /** The first page's control to focus at the next showing, or none. */
    QPointer<QWidget> focusToSet;
    /** The family the individual belongs to; the window sets it when it is shown. */
    TPedigree *basePedigree = nullptr;
    /**
     * The window's pedigree database source, which the test results page reads through; the
     * window sets it when it is shown (none: the data module's pedigree connection).
     */
    TPedigreeDBSource *databaseSource = nullptr;

    /** The fields marked changed since the form was shown. */
    setSymInfo changeMask() const { return fIndInfo; }
    /** The first page's control that shows the field, for placing the focus; null for none. */
    QWidget *controlOfField(eSymInfo field) const;

    /** The health number's label for a format, without the ":". */
    static QString healthNumLabel(eHealthNumFormats format);

protected:
    /** A click on OK: the steps only OK takes, then the form ends with OK. */
    void OKBtnClick();
    /** Cancel and Escape: nothing of the first page is saved. */
    void reject() override;
    /** Closing by the frame saves like OK. */
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void okSteps();
    void refreshCaption();
    void markChanged(eSymInfo field);
    void connectChangeMarks();
    void applyExternalDBRule();
    void restoreDesignState();
    void makeReadOnly();
    void activeControlChanged(QWidget *now);
    void dateBoxLeft(QLineEdit *box, const QString &name);
    void ageBoxLeft();
    bool dobKey(int key, const QString &text);
    void ageToYear();
    void pregnancyTypeChosen();

    // Where the pages built as widgets of their own take their turn: the diagnoses (showing
    // step 5, OK step 2), the symbol marks (showing step 21, OK step 1) and the user-database
    // fields (showing step 15, OK step 7 posts and clears, Cancel clears, closing lets the
    // table go).
    void prepareManifestationsPage();
    void applyManifestationsPage();
    void prepareSymbolsPage();
    void saveSymbolsPage();
    void prepareUserDBPage();
    void postUserDBPage();
    void clearUserDBPage();

    // The pages of their own units, each beside this one: made once by the constructor,
    // prepared at each showing, applied by OK (where the page applies anything) and let go
    // at closing (Cancel included).
    // ---- page "Test results" (uIndDataFormTests.cpp) ----
    void makeTestResultsPage();
    void prepareTestResultsPage();
    void closeTestResultsPage();
    /** The page "Test results", inside the tab's container. */
    class TTestResultsPage *fTestResultsPage = nullptr;
    // ---- end of page "Test results" ----
    // ---- page "Info for risks" (uIndDataFormRisks.cpp) ----
    void makeRiskInfoPage();
    void prepareRiskInfoPage();
    void applyRiskInfoPage();
    /** The page's controls, inside the tab's container. */
    class TRiskInfoPanel *fRiskInfoPanel = nullptr;
    // ---- end of page "Info for risks" ----
    // ---- page "Markers" (uIndDataFormMarkers.cpp) ----
    void makeMarkersPage();
    void prepareMarkersPage();
    void closeMarkersPage();
    class TMarkersPage *fMarkersPage = nullptr;
    // ---- end of page "Markers" ----
    // ---- page "Haplotype bars" (uIndDataFormBars.cpp) ----
    void makeHaplotypeBarsPage();
    void prepareHaplotypeBarsPage();
    void applyHaplotypeBarsPage();
    /** The page's bars, selectors and colour list, inside the tab's container. */
    class THaplotypeBarsPanel *fBarsPanel = nullptr;
    // ---- end of page "Haplotype bars" ----

    std::unique_ptr<Ui::TIndDataForm> fUi;
    /** The page "User DB info", inside the tab's container. */
    class TUserDBPage *fUserDBPage = nullptr;
    /** The page "Manifestations", inside the tab's container. */
    class TManifestationsPage *fManifestationsPage = nullptr;
    /** The page "Symbols", inside the tab's container. */
    class TSymbolsPage *fSymbolsPage = nullptr;
    IModelForms *fFormerForms = nullptr;
    TSymbol *fSymbol = nullptr;
    setSymInfo fIndInfo;
    bool loading = false;
    bool fCancelling = false;
    bool fReadOnly = false;
    /** Whether OK's own steps ran in this showing (by OK or by the frame). */
    bool fOKStepsDone = false;
    /** Whether the form ended itself (a button, Escape or the frame) in this showing. */
    bool fEnded = false;
    int holdType = 0;
    std::unique_ptr<TRTTI> fRTTI;
    /** The focus rectangle: a green 2-pixel frame 3 pixels outside the focused control. */
    QFrame *rect = nullptr;
    QMetaObject::Connection fFocusConnection;
    /** The enabled and read-only states of the first page's controls as designed. */
    struct TDesignState
    {
        QPointer<QWidget> control;
        bool enabled;
        bool readOnly;
    };
    std::vector<TDesignState> fDesignStates;
};
