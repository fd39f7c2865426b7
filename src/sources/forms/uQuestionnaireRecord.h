#pragma once

#include "sources/uQuestionnaireGrid.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TQuestionnaireRecordForm;
}

/**
 * One row of the questionnaire grid at a time, beside the questionnaire form and not modal: the
 * relative's names, sex, dates, state, diagnoses picked from the disease tree, comment and age.
 * OK and Cancel step on through `recordStep`; the questionnaire form decides which row comes
 * next. The tree, the mother's side's surname and the list of surnames typed stay from one
 * family to the next.
 */
class TQuestionnaireRecordForm : public QDialog
{
    Q_OBJECT
public:
    /** `recordStep` values: closed with OK, closed with Cancel, open the row after the one given. */
    static constexpr int kClosedOK = 0;
    static constexpr int kCancelled = -1;
    static constexpr int kOpenNext = -2;

    explicit TQuestionnaireRecordForm(QWidget *parent = nullptr);
    ~TQuestionnaireRecordForm() override;

    /**
     * Puts a row into the labels and boxes; a relationship on the mother's side shows the
     * surname last given there in place of `values.surname`.
     */
    void setValues(const TQuestionnaireRowLoad &row);
    /** The values taken when the form last closed; a mother's-side row keeps its surname. */
    TQuestionnaireRecord getValues();
    /** Empties the surname box's list. */
    void resetList();

    int currentRow() const { return fCurrentRow; }
    void setCurrentRow(int row) { fCurrentRow = row; }
    bool closedOK() const { return fClosedOK; }
    QString matSurname() const { return fMatSurname; }
    /** The disease-list setting whose tree is loaded; empty while none is. */
    QString diseaseList() const { return fDiseaseList; }

    /** Loads the tree unless the user's disease list is the one loaded already. */
    void loadDiseaseTree();
    /** The chosen diseases into the label, in the order chosen. */
    void CancerTreeViewChange();
    /** Fills the age from the dates when the age box is entered. */
    void AgeEBEnter();
    /** Checks the dates and takes the values; false (after a message) on a wrong date. */
    bool FormCloseQuery();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    /** Escape is the Cancel button. */
    void reject() override;

Q_SIGNALS:
    /** The step (kClosedOK, kCancelled, kOpenNext) and the grid row it concerns. */
    void recordStep(int step, int row);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isMothersSide() const;

    std::unique_ptr<Ui::TQuestionnaireRecordForm> fUi;
    QString fIPfirst;
    QString fIPsurname;
    QString fIPsex;
    QString fIPdob;
    QString fIPalive;
    QString fIPdod;
    QString fIPcancer;
    QString fIPcomment;
    QString fIPage;
    TDateCertainties fIPdobCert;
    TDateCertainties fIPdodCert;
    QString fMatSurname;
    bool fDiseasesLoaded = false;
    QString fDiseaseList;
    bool fClosedOK = false;
    int fCurrentRow = 0;
};
