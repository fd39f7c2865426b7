// The page "Haplotype bars" of the individual data form.
#include "dataentry/forms/uHaplotypeBarsPanel.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/uHaplotypeBars.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "ui_uIndDataForm.h"

#include <QLayout>

void TIndDataForm::makeHaplotypeBarsPage()
{
    fBarsPanel = new THaplotypeBarsPanel(fUi->HaplotypeBarsPage);
    fUi->HaplotypeBarsPage->layout()->addWidget(fBarsPanel);
    fBarsPanel->setChangedHandler([this](eSymInfo flag) { markChanged(flag); });
    // The bars are prepared when the page is first shown in a showing, so the parents'
    // questions come only to a user who opens it; a second visit keeps the colours chosen.
    fBarsPanel->setShowingHandler([this] {
        if (!fSymbol)
            return;
        hapbars::TBarsContext context;
        context.readOnly = fReadOnly || (basePedigree && basePedigree->IsReadOnlyPedigree());
        // Written through the window's source, as the form's other writes of the family are.
        context.writeBarRow = [this](TSymbol &individual) {
            return hapbars::writeStoredBarRow(individual, databaseSource);
        };
        fBarsPanel->showBars(hapbars::prepareBars(basePedigree, *fSymbol, context),
                             context.readOnly);
    });
}

void TIndDataForm::prepareHaplotypeBarsPage()
{
    fBarsPanel->reset();
}

void TIndDataForm::applyHaplotypeBarsPage()
{
    if (fBarsPanel->isPrepared())
        hapbars::applyBarColours(fBarsPanel->state(), fIndInfo);
}
