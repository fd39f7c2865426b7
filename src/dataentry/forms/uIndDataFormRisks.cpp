// The page "Info for risks" of the individual data form.
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uRiskInfoPanel.h"
#include "dataentry/uRiskInfoPage.h"
#include "foundation/uAttributes.h"
#include "model/uSymbols.h"
#include "ui_uIndDataForm.h"

#include <QComboBox>
#include <QLayout>

// The panel reports through two handlers: an edit of the risk details marks only siRiskInfo, while
// the Ashkenazi tick changes the first page's ethnicity and marks siEthnicity.
void TIndDataForm::makeRiskInfoPage()
{
    fRiskInfoPanel = new TRiskInfoPanel(fUi->RiskInfoPage);
    fUi->RiskInfoPage->layout()->addWidget(fRiskInfoPanel);
    fRiskInfoPanel->setChangedHandler([this] { markChanged(siRiskInfo); });
    // The tick stands for the first page's ethnicity, which closing writes.
    fRiskInfoPanel->setAshkenaziHandler([this](bool ticked) {
        QComboBox &list = *fUi->EthnicityCB;
        int entry = -1;
        if (ticked) {
            QStringList ethnicities;
            for (int i = 0; i < list.count(); ++i)
                ethnicities << list.itemText(i);
            entry = riskinfo::ashkenaziEntry(ethnicities);
        }
        // An index of -1 leaves the box with nothing chosen, so clearing the tick empties the
        // ethnicity.
        list.setCurrentIndex(entry);
        markChanged(siEthnicity);
    });
}

void TIndDataForm::prepareRiskInfoPage()
{
    fRiskInfoPanel->setReadOnly(fReadOnly);
    // The ethnicity is read from the first page's box, which must already hold this individual's
    // value.
    fRiskInfoPanel->showRecord(
        fSymbol->RiskInfoRec(), fUi->EthnicityCB->currentText(), settings().Metric());
}

void TIndDataForm::applyRiskInfoPage()
{
    // Without the mark the record stays untouched.
    if (fIndInfo.contains(siRiskInfo))
        fRiskInfoPanel->applyTo(fSymbol->RiskInfoRec());
}
