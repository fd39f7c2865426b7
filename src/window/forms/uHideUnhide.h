#pragma once

#include "model/uHideMatchForms.h"

#include <QDialog>

#include <exception>
#include <memory>
#include <vector>

class QListWidget;
class TPedigree;

namespace Ui {
class THideUnhideForm;
}

/**
 * Lists the individuals of a family with a check box each: a checked individual is hidden from
 * the drawing. OK sets every listed individual's visibility and writes the visibility of those
 * that changed; a write that fails ends the writes. Deleted individuals and those adopted into
 * the family are not listed.
 */
class THideUnhideForm : public QDialog
{
    Q_OBJECT
public:
    explicit THideUnhideForm(QWidget *parent = nullptr);
    ~THideUnhideForm() override;

    /** The family listed (not owned). */
    void setPedigree(TPedigree *pedigree) { fPedigree = pedigree; }
    /**
     * Fills the list: each individual by its index, with " - ", first and last name after it
     * when it has either name; checked when hidden. Nothing without a family.
     */
    void FormShow();
    QListWidget *HiddenCheckList() const;
    /** Throws again the failure of a write OK made, if one failed. */
    void rethrowError() const;

private:
    void HideAllBtnClick();
    void ShowAllBtnClick();
    void OKBtnClick();
    void checkAll(bool checked);

    std::unique_ptr<Ui::THideUnhideForm> fUi;
    TPedigree *fPedigree = nullptr;
    /** Each listed individual's visibility when the list was filled, in list order. */
    std::vector<bool> hiddenArr;
    /** The failure of a write OK made: it ends the writes and closes the form. */
    std::exception_ptr fError;
};

/** The hide-and-show form the window puts in place: a fresh form, without owner, per call. */
class TWindowHideUnhideForm final : public IHideUnhideForm
{
public:
    int showHideUnhide(TPedigree &pedigree) override;
};
