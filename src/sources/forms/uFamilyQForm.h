#pragma once

#include "sources/uFamilyQuestionnaire.h"
#include "sources/uQuestionnaireGrid.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TFamilyQForm;
}

class TPedigree;
class TPedigreeDataModule;
class TQuestionnaireRecordForm;

/**
 * The questionnaire of a new family: the consultand's details and the counts of relatives,
 * laid out as a grid with the parent links filled in, completed in the grid or row by row in
 * the record form, then drawn into `basePedigree`. Modal result 1 after the drawing, 2 after
 * Cancel; it closes no other way.
 */
class TFamilyQForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDrawn = 1;
    static constexpr int kCancelled = 2;

    /**
     * With `qshire` each showing looks the consultand up in the Rezuz clinic database through
     * `module` (null: no look-up).
     */
    TFamilyQForm(TPedigreeDataModule *module, bool qshire, QWidget *parent = nullptr);
    ~TFamilyQForm() override;

    /** Shows the form modally on the new pedigree; the modal result. */
    int showFor(TPedigree &pedigree, int runType);

    TQuestionnaireGrid &grid() { return fGrid; }
    TQuestionnaireRecordForm &recordForm() { return *fRecord; }

    /** The grid emptied, the consultand's boxes filled (or emptied), the setting read. */
    void FormShow();
    /** Lays the relatives out from the counts and opens the record form when asked to. */
    void SetupBtnClick();
    /** Generate drawing: checks the grid and draws it into the pedigree, then closes. */
    void OKBtnClick();
    void AbortBtnClick();
    void HelpBtnClick();
    /** The grid check; false after the first failure's message. */
    bool checkGridEntries();
    /** The record form's step: take the row closed with OK, then open the next or stop. */
    void recordStepMessage(int step, int row);
    /** A double click on grid row `row` (1 the consultand). */
    void FamilyGridDblClick(int row);
    /** Leaving the date of birth: a wrong date takes the focus back. */
    void DOBEBExit();

    void done(int result) override;
    void reject() override;

    TPedigree *basePedigree = nullptr;
    int inputRunType = 0;
    bool gridOK = false;
    bool GridSetup = false;
    bool OKToClose = false;
    bool clickedOnGrid = false;
    int nChildren = 0;
    int nHalfSibs = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookUpRezuz();
    /** The grid's rows into the table (row 1 in the table's first row). */
    void showGrid();
    void sendRecordStep(int step, int row);

    std::unique_ptr<Ui::TFamilyQForm> fUi;
    TPedigreeDataModule *fModule;
    bool fQshire;
    TQuestionnaireGrid fGrid;
    TQuestionnaireRecordForm *fRecord;
    bool fFilling = false;
};

/**
 * The questionnaire as the library puts it in place: the form is made on first use, parented to
 * `parent`, and kept (with its record form) until the library closes.
 */
class TWindowFamilyQuestionnaire final : public IFamilyQuestionnaire
{
public:
    TWindowFamilyQuestionnaire() = default;
    ~TWindowFamilyQuestionnaire() override;
    TWindowFamilyQuestionnaire(const TWindowFamilyQuestionnaire &) = delete;
    TWindowFamilyQuestionnaire &operator=(const TWindowFamilyQuestionnaire &) = delete;

    int showFor(TPedigree &basePedigree, int inputRunType) override;
    /** The form, made on first use. */
    TFamilyQForm &form();

    QPointer<QWidget> parent;
    TPedigreeDataModule *module = nullptr;
    bool qshire = false;

private:
    QPointer<TFamilyQForm> fForm;
};
