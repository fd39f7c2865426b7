/*
 * Lists a family's individuals with a check mark on the hidden ones and writes the changed states
 * when the user accepts. FormShow fills the list and remembers each row's state; OKBtnClick
 * compares against it, so only rows that differ are saved. A failed save is held in fError until
 * the modal run is over, then thrown to the caller of showHideUnhide. The family has to be set
 * before FormShow, which does nothing without one.
 */
#include "window/forms/uHideUnhide.h"

#include "foundation/uGraphics.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "ui_uHideUnhide.h"

#include <QListWidget>
#include <QPalette>

#include <exception>

namespace {

constexpr int kHelpContext = 340;
constexpr TColor kListColour = 10930928;

} // namespace

THideUnhideForm::THideUnhideForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::THideUnhideForm>())
{
    fUi->setupUi(this);
    QPalette palette = fUi->HiddenCheckList->palette();
    palette.setColor(QPalette::Base, toQColor(kListColour));
    fUi->HiddenCheckList->setPalette(palette);
    connect(fUi->HideAllBtn, &QPushButton::clicked, this, [this] { HideAllBtnClick(); });
    connect(fUi->ShowAllBtn, &QPushButton::clicked, this, [this] { ShowAllBtnClick(); });
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

THideUnhideForm::~THideUnhideForm() = default;

QListWidget *THideUnhideForm::HiddenCheckList() const
{
    return fUi->HiddenCheckList;
}

void THideUnhideForm::FormShow()
{
    if (!fPedigree)
        return;
    QListWidget *list = fUi->HiddenCheckList;
    list->clear();
    // Despite its name, the array holds true for a visible individual. It is indexed by list row,
    // not by the individual's index.
    hiddenArr.assign(std::size_t(fPedigree->numSymbols()), true);
    int n = -1;
    for (TSymbol *sym = fPedigree->firstSymbol(n, true); sym;
         sym = fPedigree->nextSymbol(n, n, true)) {
        // OKBtnClick reads the index back from this text, so the number has to stay in front of
        // the first dash.
        QString text = QString::number(n);
        if (!sym->FirstName().isEmpty() || !sym->LastName().isEmpty())
            text += QStringLiteral(" - ") + sym->FirstName() + QLatin1Char(' ') + sym->LastName();
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(sym->visible() ? Qt::Unchecked : Qt::Checked);
        hiddenArr[std::size_t(list->count() - 1)] = sym->visible();
    }
}

void THideUnhideForm::checkAll(bool checked)
{
    QListWidget *list = fUi->HiddenCheckList;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void THideUnhideForm::HideAllBtnClick()
{
    checkAll(true);
}

void THideUnhideForm::ShowAllBtnClick()
{
    checkAll(false);
}

void THideUnhideForm::OKBtnClick()
{
    QListWidget *list = fUi->HiddenCheckList;
    // A write that fails ends the writes and closes the form; the failure is kept for the
    // caller, which takes the whole edit back (see rethrowError).
    try {
        for (int i = 0; fPedigree && i < list->count() && i < int(hiddenArr.size()); ++i) {
            // The index is the text before the first "-"; a name may hold one of its own.
            const QString text = list->item(i)->text();
            const int dash = text.indexOf(QLatin1Char('-'));
            bool ok = false;
            // "12 - Anna Berg-Dahl" gives 12, and a row without a name is the number alone. Text
            // that is no number skips the row.
            const int idx = (dash < 0 ? text : text.left(dash)).trimmed().toInt(&ok);
            TSymbol *sym = ok ? fPedigree->getSymbol(idx) : nullptr;
            if (!sym)
                continue;
            const bool visible = list->item(i)->checkState() != Qt::Checked;
            // The individual in memory takes the state in either case; only the write depends on a
            // difference.
            sym->setVisible(visible);
            if (visible != hiddenArr[std::size_t(i)])
                pedigreeWriter().saveIndDetail(setSymInfo{siHidden}, *sym, *fPedigree);
        }
    } catch (const std::exception &) {
        // The individual whose write failed already has its new state in memory, and the rows
        // after it are not touched.
        fError = std::current_exception();
    }
    // The result is mrOk after a failure too, so it does not tell whether the writes succeeded;
    // rethrowError does.
    done(mrOk);
}

void THideUnhideForm::rethrowError() const
{
    if (fError)
        std::rethrow_exception(fError);
}

int TWindowHideUnhideForm::showHideUnhide(TPedigree &pedigree)
{
    THideUnhideForm form;
    form.setPedigree(&pedigree);
    form.FormShow();
    const int result = presenter().execModal(form);
    // Thrown only here, after the modal loop has ended, because Qt does not support exceptions
    // passing through its event loop. On a failure the caller gets the exception instead of a
    // result.
    form.rethrowError();
    return result;
}
