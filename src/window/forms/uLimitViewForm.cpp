/*
 * Lets the user pick a side of the family and a number of degrees in a modal dialog.
 * editViewLimits sets the form's fields, FormShow puts them into the controls, and done reads the
 * controls back before the dialog closes. The caller's variables are written only after mrOk.
 */
#include "window/forms/uLimitViewForm.h"

#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "ui_uLimitViewForm.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

constexpr int kHelpContext = 4060;

} // namespace

TLimitViewForm::TLimitViewForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TLimitViewForm>())
{
    fUi->setupUi(this);
    // The ids are the enum's values, so FormShow and FormClose convert between button and side by
    // a cast.
    fUi->SideRG->setId(fUi->BothRB, spBoth);
    fUi->SideRG->setId(fUi->MaternalRB, spMaternal);
    fUi->SideRG->setId(fUi->PaternalRB, spPaternal);
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TLimitViewForm::~TLimitViewForm() = default;

void TLimitViewForm::FormShow()
{
    // A side without a button gives null, and Both is ticked instead.
    QAbstractButton *side = fUi->SideRG->button(int(sideOfPedigree));
    (side ? side : fUi->BothRB)->setChecked(true);
    fUi->DegreesEB->setValue(numGenerations);
}

void TLimitViewForm::FormClose()
{
    const int side = fUi->SideRG->checkedId();
    // checkedId is -1 with no button ticked; that becomes spBoth.
    sideOfPedigree = side >= spBoth && side <= spPaternal ? eSideOfPedigree(side) : spBoth;
    numGenerations = fUi->DegreesEB->value();
}

void TLimitViewForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool editViewLimits(QWidget *owner, eSideOfPedigree &side, int &numGenerations)
{
    TLimitViewForm form(owner);
    form.sideOfPedigree = side;
    form.numGenerations = numGenerations;
    form.FormShow();
    if (presenter().execModal(form) != mrOk)
        return false;
    form.FormClose();
    side = form.sideOfPedigree;
    numGenerations = form.numGenerations;
    return true;
}
