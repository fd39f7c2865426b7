#pragma once

#include "dataentry/forms/uSearchWizard.h"
#include "dataentry/uAdvancedSearch.h"
#include "dataentry/uWizardReport.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QListWidgetItem;
class QRadioButton;
class TDataConnection;

namespace Ui {
class TAdvancedSearchForm;
}

/**
 * The search wizard: the user picks a kind of search, fills in its page and either hands the
 * statement built back to the caller (`asfSearch` for the find dialog, `asfEdit` for the
 * pedigree details grid) or goes on to a report of its rows (`asfReport`). The statements are
 * built by uAdvancedSearch from the pages' values; the reports are laid out by uWizardReport.
 *
 * The caller makes the form on the pedigree database's connection, sets `RunType` and shows it
 * with showWizard(). With `asfSearch` and `asfEdit`, OK means `AFQuery` holds a statement whose
 * ":param0", ":param1", ... take the entries of `Params` in order.
 */
class TAdvancedSearchForm : public QDialog
{
    Q_OBJECT
public:
    /** The wizard's pages, in their order. */
    enum TPage {
        pgQueryType,
        pgOneDiagnosis,
        pgTwoDiagnoses,
        pgPedigree,
        pgTestResults,
        pgGeneralSql,
        pgIndividuals,
        pgSqlView,
        kPageCount
    };

    /**
     * Reads the settings and the group list. `connection` is the pedigree database's (not
     * owned, may be null: nothing is read or run then); `storedDateOrder` the order of its
     * stored date texts.
     */
    explicit TAdvancedSearchForm(TDataConnection *connection,
                                 eDateTypes storedDateOrder = dtStandard,
                                 QWidget *parent = nullptr);
    ~TAdvancedSearchForm() override;

    /** The statement, one line each. */
    QStringList AFQuery;
    /** The values of the statement's parameters: entry i of ":param" + i. */
    QStringList Params;
    TasfRunType RunType = asfReport;

    /** Fills the lists, restores the remembered values and arranges the pages for `RunType`. */
    void FormShow();
    /** FormShow, then the form through the presenter; the settings are written at the close. */
    int showWizard();
    /** Copies the special values into the edits and writes every setting. */
    void FormClose();

    // ---- navigation ----
    int currentPage() const;
    bool pageEnabled(int page) const;
    /** Moves to an enabled page, remembering the page left for Back. */
    void goToPage(int page);
    void BackBtnClick();
    void NextBtnClick();
    /** The query types offered, in the order shown. */
    QStringList queryTypes() const;
    /** Chooses the query type shown at that position. */
    void QueryRGClick(int position);

    // ---- page 3 ----
    /** The page-3 layout rule: what the chosen field's kind and "Contents" choice show. */
    void PedFieldCBChange();
    /** The "Contents" choices offered, in order, and the one chosen (-1: none). */
    QStringList contentsChoices() const;
    int contentsChoice() const;
    void ContentsClick(int index);

    // ---- the pages' buttons ----
    /** "Run query" of page 1, 2 or 3: builds, and closes with OK when it succeeds. */
    void RunQueryClick(int page);
    /** "View SQL..." of page 1, 2 or 3: builds and shows the statement on the SQL view. */
    void ViewSQLClick(int page);
    /**
     * "Create report" (or "Edit...") of page 1, 2 or 3: the page's statement, with its layout
     * and sub-heading, into the general-SQL memo, and its report made at once.
     */
    void SearchReportBtnClick(int page);
    /** "Create report" of pages 4 and 6: the same for the test-results statement. */
    void CreateIndReportBtnClick();
    /** Page 5: runs the memo's statement and previews its report. */
    void btnOtherCreateReportClick();
    void btnFormatClick();
    void btnSaveQueryClick();
    void btnLoadQueryClick();
    void btnClearClick();

    // ---- page 5's lists ----
    void tableClick(const QString &table);
    void fieldClick(const QString &field);
    void relationClick(int row);

    /** The values of the pages as the statements take them. */
    TSearchPages pages() const;
    /** Where the statements run. */
    TStatementTarget target() const;
    /** The report layout kept for the next report. */
    const TReportLayout &reportLayout() const { return fLayout; }
    /** The general-SQL memo's lines. */
    QStringList memoLines() const;

    /** Every close writes the settings first. */
    void done(int result) override;

private:
    void readSettings();
    void writeSettings();
    void fillGroupList();
    void fillDiagnosisLists();
    void fillTestList();
    void restoreValues();
    void arrangeForRunType();
    void enterPage(int page);
    void leavePage(int page);
    void updateButtons();
    void ageType1Change();
    void ageType2Change();
    void ageType6Change();
    int nextEnabledPage(int from, int step) const;
    void setContentsChoices(const QStringList &choices, int chosen);
    void removeContentsChoice(const QString &text);
    void enterGeneralSql();
    void setMemo(const QStringList &lines);
    void pasteIntoMemo(bool withComma);
    /** Runs `AFQuery` with `Params`; false after the messages of a failure. */
    bool runReportQuery(TWizardRows &rows);
    /** The report of `AFQuery` with the kept layout, from a search page. */
    void makeReport();
    /** Whether the logged-on user may write statements of his own: the general-SQL page. */
    static bool generalSqlAllowed();
    /** The memo's statement, checked; false after the refusal's message. */
    bool buildGeneralSql();
    void putStatement(const TBuiltStatement &statement);
    bool buildSearch(int page);
    void showHelp();

    std::unique_ptr<Ui::TAdvancedSearchForm> fUi;
    TDataConnection *fConnection = nullptr;
    eDateTypes fDateOrder = dtStandard;
    QList<QRadioButton *> fQueryButtons;
    QList<int> fQueryKinds;
    QList<QRadioButton *> fContentsButtons;
    std::array<bool, kPageCount> fEnabled{};
    QList<int> fHistory;
    QList<TTableLink> fLinks;
    QString currentDBTable;
    bool Page7FromOtherPage = false;
    int pageFrom = 0;
    bool fClosed = false;
    TReportLayout fLayout;
    // The remembered values, read at creation.
    TSearchPages fSettings;
    int fSettingsField = 0;
    int fSettingsContents = 0;
    QString fFieldContents1, fFieldContents2;
    int fIndAgeType = 0;
    QString fIndAge1, fIndAge2;
};

/** The wizard as the find dialog and the pedigree details grid run it. */
class TAdvancedSearchWizard final : public ISearchWizard
{
public:
    TAdvancedSearchWizard(TDataConnection *connection,
                          eDateTypes storedDateOrder,
                          TasfRunType runType,
                          QWidget *owner);
    QDialog &form() override { return fForm; }
    int run() override { return fForm.showWizard(); }
    QStringList AFQuery() const override { return fForm.AFQuery; }
    QStringList Params() const override { return fForm.Params; }

private:
    TAdvancedSearchForm fForm;
};

/**
 * The wizard on the open library's pedigree database (libraryDBSource()) in a run type; null
 * without a source.
 */
std::unique_ptr<TAdvancedSearchWizard> libraryAdvancedSearch(TasfRunType runType, QWidget *owner);
/** The reports: the wizard in `asfReport` on the open library's pedigree database, modal. */
void showPedigreeReports(QWidget *owner);
