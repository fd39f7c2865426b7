#pragma once

#include "database/uPedigreeInfoQueries.h"
#include "foundation/uEnumerations.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QMenu;
class QPoint;
class QPrinter;
class TPedigree;
class TPedigreeDBSource;
class TMemoForm;
class TRTTI;

namespace Ui {
class TPedigreeInfoForm;
}

/**
 * The descriptive data of one pedigree: name, number, creator, comment, dates, review, groups
 * and consanguinity; for a family stored in the pedigree database also who updated it and when,
 * the risk results stored with it, and its snapshots. The "prop" boxes are bound to the
 * pedigree's published properties.
 *
 * The family changes only through OK: the boxes are written back into it and the items changed
 * in this showing go to its `Pedigrees` row in one update. Cancel, and an OK refused for its
 * number, change nothing. A family opened read only, or a user who may only read, sees every box
 * read only, and OK changes nothing either.
 */
class TPedigreeInfoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPedigreeInfoForm(QWidget *parent = nullptr);
    ~TPedigreeInfoForm() override;

    /** The pedigree to show (not owned). */
    void setPedigree(TPedigree *pedigree);
    /**
     * The database the family is stored in (not owned; null: none): its updates, results and
     * snapshots are read there, and a new number is looked up there.
     */
    void setSource(TPedigreeDBSource *source);

    /** Fills the boxes and the lists; called before the window is shown. */
    void FormShow();
    /** OK: checks the number, writes the family and its row, and closes the window. */
    void OKBtnClick();
    /** After OK or Cancel alike: the binder and the lists are let go. */
    void FormClose();
    /** Cancel, Escape and the frame: nothing changes. */
    void reject() override;
    /** Whether OK wrote the family (false after Cancel, a refused OK or a read-only family). */
    bool applied() const { return fApplied; }

    /** Leaving "Date pedigree taken:": its text is checked as a date (none in the future). */
    void DateCreatedEBExit();
    /** Leaving "Date for review:": its text is checked as a date (the future allowed). */
    void ReviewDateEBExit();
    /** The groups editor; its button stays disabled until the editor is available. */
    void GroupsBtnClick();
    /** Opens the snapshot browser of the add-ons library for the family. */
    void btnViewSnapshotsClick();
    /**
     * "Show result...": the current stored result in the form's own text window, navy
     * fixed-pitch text, as a plain text (no results actions).
     */
    void ObjectsGridDblClick();
    /** "Print result...": the current stored result on the default printer. */
    void printActionExecute();
    /** Prints the current stored result on the printer given (portrait, "Printing results"). */
    bool printResult(QPrinter &printer);
    /** The results' pop-up menu at a point of the grid's viewport. */
    void ObjectsGridMouseUp(const QPoint &position);
    void HelpBtnClick();

    /** The items changed in this showing. */
    setPedInfo pedInfo() const { return fPedInfo; }
    /** The stored results listed, in the grid's order. */
    const std::vector<TStoredResultRow> &storedResults() const { return fResults; }
    QAction *showResultAction() const { return fShowResultAction; }
    QAction *printAction() const { return fPrintAction; }
    QMenu *resultsMenu() const { return fResultsMenu; }
    /** The text window the results show in: made by FormShow, let go by FormClose. */
    TMemoForm *resultsWindow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mark(ePedInfo item);
    bool readOnly() const;
    void makeReadOnly();
    void fillUpdates();
    void fillResults();
    bool numberRefused(const QString &number);
    int consanguinityChoice() const;
    QStringList currentResultLines() const;
    void makeResultsWindow();
    void showGroups();

    std::unique_ptr<Ui::TPedigreeInfoForm> fUi;
    TPedigree *fPedigree = nullptr;
    TPedigreeDBSource *fSource = nullptr;
    std::unique_ptr<TRTTI> fRTTI;
    setPedInfo fPedInfo;
    QStringList piStrings;
    bool fShowing = false;
    bool fApplied = false;
    QString fOldPedigreeNumber;
    // The pedigree's groups as the form holds them: the box shows names, which are not read back.
    bitset fGroups;
    std::vector<TStoredResultRow> fResults;
    QButtonGroup *fConsanguinity = nullptr;
    QMenu *fResultsMenu = nullptr;
    QAction *fShowResultAction = nullptr;
    QAction *fPrintAction = nullptr;
    QPointer<TMemoForm> fResultsWindow;
};

/**
 * Shows the pedigree information form for the pedigree modally, owned by `parent`, with the
 * family's database (null: none). Returns the modal result.
 */
int showPedigreeInformation(TPedigree &pedigree, TPedigreeDBSource *source, QWidget *parent);
