/*
 * Edits a few details of one individual in a modal dialog: FormShow copies them from the symbol
 * into the boxes, and OKBtnClick copies them back. Three flags set between those two calls steer
 * the result: one for an edited number, one for a chosen format and one for a form that has ended.
 * showAdditionalEdit sets the symbol and the read-only state before filling the form, because both
 * filling and OK depend on them. It then lets the presenter run the dialog and hands back its
 * result.
 */
#include "window/forms/uAdditionEditForm.h"

#include "foundation/uAttributes.h"
#include "foundation/uEnumerations.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uSymbols.h"
#include "ui_uAdditionEditForm.h"

#include <QButtonGroup>

#include <algorithm>

namespace {

constexpr int kHelpContext = 2080;

// A masked box returns its separators even when nothing was typed, so a text such as "--" has to
// count as empty.
bool hasLetterOrDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

TAdditionEditForm::TAdditionEditForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TAdditionEditForm>())
{
    fUi->setupUi(this);
    // The ids are the enumerations' ordinals.
    fSexRG = new QButtonGroup(this);
    fSexRG->setObjectName(QStringLiteral("SexRG"));
    fSexRG->addButton(fUi->MaleRB, male);
    fSexRG->addButton(fUi->FemaleRB, female);
    fSexRG->addButton(fUi->SexUnknownRB, sexUnknown);
    fSexRG->addButton(fUi->SexAmbiguousRB, sexAmbiguous);
    fFormatRG = new QButtonGroup(this);
    fFormatRG->setObjectName(QStringLiteral("FormatRG"));
    fFormatRG->addButton(fUi->UnformattedRB, hnfNone);
    fFormatRG->addButton(fUi->NHSRB, hnfNHS);
    fFormatRG->addButton(fUi->SocialSecurityRB, hnfSocialSecurity);
    fFormatRG->addButton(fUi->KennitalaRB, hnfKennitala);
    fUi->NumIndEB->setRange(1, 70);
    // idClicked and textEdited fire for the user's actions but not for setChecked or setText, so
    // filling the form does not mark the number or format as changed.
    connect(fFormatRG, &QButtonGroup::idClicked, this, [this](int) { FormatRGClick(); });
    connect(fUi->NHSEB, &QLineEdit::textEdited, this, [this] { fNumberEdited = true; });
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] {
        fEnded = true;
        done(mrCancel);
    });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TAdditionEditForm::~TAdditionEditForm() = default;

QSpinBox *TAdditionEditForm::NumIndEB() const
{
    return fUi->NumIndEB;
}

QComboBox *TAdditionEditForm::AdoptionCB() const
{
    return fUi->AdoptionCB;
}

QLineEdit *TAdditionEditForm::NHSEB() const
{
    return fUi->NHSEB;
}

QCheckBox *TAdditionEditForm::VerifiedCB() const
{
    return fUi->VerifiedCB;
}

void TAdditionEditForm::setReadOnly(bool readOnly)
{
    fReadOnly = readOnly;
    // The casts give the list one element type; the loop could not deduce it from different widget
    // pointers.
    for (QWidget *box : {static_cast<QWidget *>(fUi->SexGroup),
                         static_cast<QWidget *>(fUi->NumIndEB),
                         static_cast<QWidget *>(fUi->AdoptionCB),
                         static_cast<QWidget *>(fUi->NHSEB),
                         static_cast<QWidget *>(fUi->FormatGroup),
                         static_cast<QWidget *>(fUi->VerifiedCB)})
        box->setEnabled(!readOnly);
}

bool TAdditionEditForm::ended() const
{
    return fEnded;
}

void TAdditionEditForm::setMask(int format)
{
    fUi->NHSEB->setInputMask(toInputMask(healthNumMask(eHealthNumFormats(format))));
}

void TAdditionEditForm::FormShow()
{
    fNumberEdited = false;
    fFormatChosen = false;
    fEnded = false;
    if (!sym)
        return;
    const eHealthNumFormats format =
        sym->HealthNumFormat() != hnfNone ? sym->HealthNumFormat() : settings().HealthNumFormat();
    fFormatRG->button(format)->setChecked(true);
    // The mask goes in before the number, so that setText lays the text out for the right format.
    setMask(format);
    // A sex without a button leaves the group as it was; on a fresh form checkedId is then -1 and
    // OK keeps the stored sex.
    if (QAbstractButton *sex = fSexRG->button(sym->sex()))
        sex->setChecked(true);
    // Remembers the clamped value, not the stored one: a stored 0 shows as 1, and OK leaves the 0
    // alone as long as the box still says 1.
    fShownNumInd = std::clamp(sym->numIndsRepresented(), 1, 70);
    fUi->NumIndEB->setValue(fShownNumInd);
    fUi->NHSEB->setText(sym->healthNum());
    fUi->VerifiedCB->setChecked(sym->healthNumVerified());
    fUi->AdoptionCB->setCurrentIndex(sym->AdoptionStatus());
}

void TAdditionEditForm::FormatRGClick()
{
    fFormatChosen = true;
    setMask(fFormatRG->checkedId());
}

void TAdditionEditForm::OKBtnClick()
{
    fEnded = true;
    // Disabled boxes do not stop OK itself, so the read-only state is tested again here; the form
    // still closes with mrOk.
    if (sym && !fReadOnly) {
        if (fSexRG->checkedId() >= 0)
            sym->setSex(eSexes(fSexRG->checkedId()));
        if (fUi->NumIndEB->value() != fShownNumInd)
            sym->setNumIndsRepresented(fUi->NumIndEB->value());
        if (fNumberEdited || fFormatChosen) {
            // The format first: the number is laid out for it.
            sym->setHealthNumFormat(eHealthNumFormats(fFormatRG->checkedId()));
            const QString number = fUi->NHSEB->text().trimmed();
            sym->setHealthNum(hasLetterOrDigit(number) ? number : QString());
        }
        sym->setHealthNumVerified(fUi->VerifiedCB->isChecked());
        sym->setAdoptionStatus(eAdoptionStatus(fUi->AdoptionCB->currentIndex()));
    }
    done(mrOk);
}

int TWindowAdditionEditForm::showAdditionalEdit(TSymbol &sym, bool readOnly)
{
    TAdditionEditForm form;
    form.sym = &sym;
    form.setReadOnly(readOnly);
    form.FormShow();
    const int result = presenter().execModal(form);
    // A presenter that answers without the form ending itself answers for the buttons.
    if (result == mrOk && !form.ended())
        form.OKBtnClick();
    return result;
}
