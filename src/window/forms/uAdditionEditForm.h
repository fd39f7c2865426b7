#pragma once

#include "window/uQuickEditForms.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TSymbol;

namespace Ui {
class TAdditionEditForm;
}

/**
 * The additional quick edit form: sex, the number of individuals the symbol represents, the
 * health number with its format and verified mark, and the adoption status of one individual.
 * OK writes into the individual; the caller saves it. The radio items and the adoption list
 * are in the order of their enumerations, so an item's index is the value it stands for.
 */
class TAdditionEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAdditionEditForm(QWidget *parent = nullptr);
    ~TAdditionEditForm() override;

    /** The individual shown and changed (not owned). */
    TSymbol *sym = nullptr;
    /** A read-only family: the boxes are shown but OK changes nothing. */
    void setReadOnly(bool readOnly);

    /**
     * Fills the boxes from the individual. The format is the individual's own, else the
     * settings' one; the health number's box takes its mask.
     */
    void FormShow();
    /** The mask of the chosen format; the health number will be written on OK. */
    void FormatRGClick();
    /**
     * Writes the boxes into the individual and closes with OK. The health number and its format
     * are written only when the user edited the number or chose a format (a number stored
     * without format keeps its letters), a box with no letter or digit as an empty number; the
     * number represented only when the user changed it (a stored "n" or "?" stays).
     */
    void OKBtnClick();
    /** Whether OK or Cancel closed the form since it was filled. */
    bool ended() const;

    QButtonGroup *SexRG() const { return fSexRG; }
    QButtonGroup *FormatRG() const { return fFormatRG; }
    QSpinBox *NumIndEB() const;
    QComboBox *AdoptionCB() const;
    QLineEdit *NHSEB() const;
    QCheckBox *VerifiedCB() const;

private:
    void setMask(int format);

    std::unique_ptr<Ui::TAdditionEditForm> fUi;
    QButtonGroup *fSexRG = nullptr;
    QButtonGroup *fFormatRG = nullptr;
    bool fReadOnly = false;
    bool fNumberEdited = false;
    bool fFormatChosen = false;
    int fShownNumInd = 1;
    bool fEnded = false;
};

/**
 * The additional quick edit form the window puts in place: a fresh form, without owner, per
 * call, shown through the presenter.
 */
class TWindowAdditionEditForm final : public IAdditionalEditForm
{
public:
    int showAdditionalEdit(TSymbol &sym, bool readOnly) override;
};
