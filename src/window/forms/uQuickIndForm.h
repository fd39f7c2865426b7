#pragma once

#include "window/uQuickEditForms.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class TPedigree;
class TSymbol;

namespace Ui {
class TQuickIndForm;
}

/**
 * Edits the most common data of one individual from the pedigree window in quick-edit mode:
 * names, dates of birth and death, age, identifier and additional information. Showing fills
 * the boxes and changes nothing; OK (or "Manifestation") writes the boxes into the individual,
 * and the caller saves it. The window makes the form when quick-edit mode is switched on and
 * reuses it for every individual until the mode is switched off.
 */
class TQuickIndForm : public QDialog, public IQuickIndividualForm
{
    Q_OBJECT
public:
    explicit TQuickIndForm(QWidget *parent = nullptr);
    ~TQuickIndForm() override;

    /** The individual edited and its family (not owned), set before showing. */
    TSymbol *sym = nullptr;
    TPedigree *basePedigree = nullptr;

    /**
     * Fills every box from the individual; the last name a nameless individual would take from
     * its parents is offered in the box (and as a female's maiden name) but not given yet.
     */
    void FormShow();
    /** Sets the individual and family, fills the boxes and shows the form modally. */
    int showQuickIndividual(TSymbol &symbol, TPedigree &pedigree) override;

    /**
     * Leaving the age box for `next`: an age that cannot be read is told once, emptied and given
     * the focus back. Nothing is checked when the focus goes to Cancel.
     */
    void AgeEBExit(QWidget *next);
    /** Ctrl+D in the age box: the date of death becomes the birth year plus the age's years. */
    void AgeEBConvert();
    /** Ctrl+D in the date-of-birth box: its text, read as an age, becomes the year of birth. */
    void DOBEBConvert();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OKBtnClick();
    void ManifestationsBtnClick();
    /**
     * Writes the boxes into the individual; false, with the date's message and the focus on its
     * box, when a date cannot be read: the individual is then left as it was.
     */
    bool saveIndividual();
    bool readOnlyFamily() const;

    std::unique_ptr<Ui::TQuickIndForm> fUi;
    /** Whether the maiden-name box was shown (the individual not male) when the form was filled. */
    bool fMaidenNameShown = false;
    /** Set when a button ended the form, so that a result given from outside is not acted on. */
    bool fEnded = false;
    bool fCheckingAge = false;
};

/** The quick individual form a window makes when quick-edit mode is switched on. */
TQuickIndividualFormMaker quickIndFormMaker();
