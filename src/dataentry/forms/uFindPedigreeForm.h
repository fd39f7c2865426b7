#pragma once

#include "database/uPedigreeDB.h"
#include "dataentry/forms/uSearchWizard.h"
#include "dataentry/uFindPedigreeSearch.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class TDataConnection;
class TMemIniFile;

namespace Ui {
class TFindPedigreeForm;
}

/** The search wizard as the find dialog runs it (`asfSearch`). */
using IFindSearchWizard = ISearchWizard;
/**
 * The wizard the dialog's "&Advanced search..." runs, in place as
 * `TScopedInstance<TFindSearchWizardFactory>`; the button is enabled only while one is. `make`
 * makes the wizard owned by the find dialog; null when it cannot be made.
 */
struct TFindSearchWizardFactory
{
    std::function<std::unique_ptr<IFindSearchWizard>(QWidget *owner)> make;
};

/**
 * Finds a family of the pedigree database by its number, an individual's names, birth date
 * within a tolerance, health number, diagnosis or identifier, lists the families (or the
 * individuals) found, and answers the chosen family's number and name, whether it opens read
 * only and the individual chosen.
 *
 * The search's statements, its layouts and widths and the previous search shared by every
 * dialog of a run live without widgets in uFindPedigreeSearch; this form is their face. At Open
 * the chosen family's lock, check-out and groups are read again, so a family locked since the
 * search, or held by this user on another computer, opens read only, and one of groups the user
 * may not read is refused as an unknown number would be.
 *
 * The find dialogs of the other databases derive from it and reuse FormShow, OKBtnClick,
 * CancelBtnClick and HelpBtnClick; they set `fIgnoreIniFile` so that closing them writes none
 * of this dialog's settings.
 */
class TFindPedigreeForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString pedigreeNumber MEMBER pedigreeNumber)
    Q_PROPERTY(QString pedigreeName MEMBER pedigreeName)
    Q_PROPERTY(bool readonly MEMBER readonly)
    Q_PROPERTY(int selectedInd MEMBER selectedInd)
public:
    /** Searches the database of the open library's source (libraryDBSource()), if any. */
    Q_INVOKABLE explicit TFindPedigreeForm(QWidget *parent = nullptr);
    ~TFindPedigreeForm() override;

    /** The pedigree database source searched and whose locks are read (not owned). */
    void setSource(TPedigreeDBSource *source);
    TPedigreeDBSource *source() const { return fSource; }

    /**
     * Shows the dialog through the presenter after FormShow and answers its modal result: 1
     * when a family was chosen, else 2. A presenter that answers without the dialog ending
     * itself answers for Open (mrOk) or Cancel.
     */
    Q_INVOKABLE int showFind();

    /** Empties the results and the boxes and reads the lists and settings the dialog offers. */
    virtual void FormShow();
    /** Runs the search the boxes ask for and lists what it found. */
    virtual void FindBtnClick();
    /** Runs the previous search again, with the values it ran with. */
    void RepeatBtnClick();
    /** Runs the search wizard and lists the rows of the statement it built. */
    void AdvancedBtnClick();
    /** A click on a column title: ascending, or descending on the column sorted last. */
    virtual void PedigreeGridTitleClick(int column);
    /** Open: takes the current row's family and decides how it opens. */
    virtual void OKBtnClick();
    /** Cancel: closes without a family and writes none of the dialog's settings. */
    virtual void CancelBtnClick();
    virtual void HelpBtnClick();
    /** Writes the widths, the previous search and the form's width, unless `fIgnoreIniFile`. */
    void FormClose();

    /** Closing runs FormClose once, whatever closes the dialog. */
    void done(int result) override;
    /** Escape is Cancel. */
    void reject() override;

    int helpContext() const { return 300; }
    /** The rows listed (the grid's model). */
    TFindResultsModel &results() const { return *fResults; }
    /** How many result columns the current layout handles. */
    int numCol() const { return fNumCol; }
    /** The last search of this dialog looked for individuals. */
    bool selectiveSearch() const { return fSelectiveSearch; }
    /** The width lists as the dialog holds them. */
    const TFindColumnWidths &columnWidths() const { return fWidths; }

    /** The chosen family's number; empty when none was chosen. */
    QString pedigreeNumber;
    QString pedigreeName;
    /** The family opens read only. */
    bool readonly = false;
    /** The chosen individual's number (`IDNum`); -1 unless the last search was for individuals. */
    int selectedInd = -1;

protected:
    void closeEvent(QCloseEvent *event) override;
    /**
     * The connection searched: the source's pedigree connection; null without one. The find
     * dialogs of other databases search their own.
     */
    virtual TDataConnection *connection() const;
    /** The controls, by the names the derived find dialogs use. */
    Ui::TFindPedigreeForm &ui() const { return *fUi; }

    /** Closing writes none of the dialog's settings. */
    bool fIgnoreIniFile = false;

private:
    void fillDiseases();
    TFindTarget target() const;
    /** After a search ran: the layout, the default buttons, Open and the focus. */
    void showFound();
    /** Titles, widths and the count of the current layout. */
    void applyLayout();
    /**
     * Takes the grid's widths into the lists of its layout, so that a new layout keeps what the
     * user dragged and closing writes them.
     */
    void keepGridWidths();
    void clearResults();
    QString currentValue(const QString &field) const;
    bool columnSortable(int column) const;

    std::unique_ptr<Ui::TFindPedigreeForm> fUi;
    TFindResultsModel *fResults = nullptr;
    TPedigreeDBSource *fSource = nullptr;
    QList<QPair<int, QString>> fDiseases;
    TFindColumnWidths fWidths;
    /** The width lists the grid's widths were taken into. */
    QList<eFindWidthList> fTakenLists;
    int fNumCol = 0;
    bool fSelectiveSearch = false;
    bool fClosed = false;
};

/**
 * Shows the find dialog over `source` (the window's; none: nothing to search), owned by `owner`,
 * through the presenter; the answer when a family was chosen, nothing when cancelled.
 */
std::optional<TFindPedigreeAnswer> findPedigreeToOpen(QWidget *owner, TPedigreeDBSource *source);
