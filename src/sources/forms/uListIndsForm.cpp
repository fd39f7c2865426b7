/*
 * Offers the individuals of a pedigree that may be the same person as an incoming record, and
 * returns the pedigree index of the one checked. showListInds sets the pedigree and the record,
 * execute fills the list and runs the form modally, and OKBtnClick leaves its answer in indPos,
 * which is read once the form has closed.
 */
#include "sources/forms/uListIndsForm.h"

#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "ui_uListIndsForm.h"

#include <QListWidget>
#include <QPushButton>

namespace {

/** How the form names an individual: its general id and its date of birth. */
QString shownName(const TSymbol &sym)
{
    return sym.generalID() + QLatin1Char(' ') + sym.DOB().AsString();
}

} // namespace

TListIndsForm::TListIndsForm(TDBs matchedSlot, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TListIndsForm>())
    , fMatchedSlot(matchedSlot)
{
    fUi->setupUi(this);
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TListIndsForm::~TListIndsForm() = default;

QLabel *TListIndsForm::IndLabel() const
{
    return fUi->IndLabel;
}

QListWidget *TListIndsForm::NamesLB() const
{
    return fUi->NamesLB;
}

void TListIndsForm::FormShow()
{
    indPos = -1;
    fUi->IndLabel->setText(ind ? shownName(*ind) : QString());
    QListWidget *list = fUi->NamesLB;
    list->clear();
    // Without a pedigree the list stays empty, so only Cancel can close the form.
    if (!pedigree)
        return;
    for (const int idx : unmatchedIndividuals(*pedigree, fMatchedSlot, ind)) {
        auto *item = new QListWidgetItem(shownName(*pedigree->getSymbol(idx)), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The pedigree index travels with the item because row numbers differ from it. If the
        // unmatched individuals are 2, 5 and 7, checking the second row gives 5, not 1.
        item->setData(Qt::UserRole, idx);
    }
}

void TListIndsForm::OKBtnClick()
{
    const QListWidget *list = fUi->NamesLB;
    // Several boxes may be checked; the topmost one wins.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked) {
            indPos = list->item(row)->data(Qt::UserRole).toInt();
            done(mrOk);
            return;
        }
    showMessageDialog(QStringLiteral("Matching individuals"),
                      QStringLiteral("You must select a match or click on the \"Cancel\" button."),
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
}

int TListIndsForm::execute()
{
    FormShow();
    return presenter().execModal(*this);
}

int TWindowListIndsForm::showListInds(TPedigree &pedigree, TSymbol &ind, TDBs matchedSlot)
{
    TListIndsForm form(matchedSlot);
    form.pedigree = &pedigree;
    form.ind = &ind;
    // indPos is read only after OK, so every other way of closing gives -1.
    return form.execute() == mrOk ? form.indPos : -1;
}
