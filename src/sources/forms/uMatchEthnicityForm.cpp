/*
 * Lists the database's ethnicities for an imported name and closes with the id of the one chosen
 * or created. FormShow builds one grid row per ethnicity in the module's order, and
 * MatchListBtnClick uses the chosen row number as an index into that same list. Both button
 * handlers write through guarded, so a failed write closes the form as cancelled.
 */
#include "sources/forms/uMatchEthnicityForm.h"

#include "database/uImportMatch.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uHelp.h"
#include "ui_uMatchEthnicityForm.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int kHelpContext = 265;

} // namespace

TMatchEthnicityForm::TMatchEthnicityForm(QWidget *parent)
    : TMatchEthnicityForm(nullptr, parent)
{}

TMatchEthnicityForm::TMatchEthnicityForm(TPedigreeDataModule *module, QWidget *parent)
    : TImportMatchForm(module, kCancelled, parent)
    , fUi(std::make_unique<Ui::TMatchEthnicityForm>())
{
    fUi->setupUi(this);
    // The widgets exist only after setupUi, so the binding has to follow it. BitBtn1 is bound as
    // the cancel button.
    bindControls(fUi->EthnicitiesGrid, fUi->MatchListBtn, fUi->NewEB, fUi->NewBtn, fUi->BitBtn1);
    connect(fUi->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TMatchEthnicityForm::~TMatchEthnicityForm() = default;

void TMatchEthnicityForm::FormShow()
{
    fUi->InputLbl->setText(displayName);
    std::vector<QStringList> rows;
    if (module())
        for (const TPedigreeDataModule::TEthnicity &e : module()->ethnicities())
            rows.push_back({QString::number(e.id), e.description, e.provenance, e.externalCode});
    fillGrid({QStringLiteral("Id"),
              QStringLiteral("Ethnicity"),
              QStringLiteral("Provenance"),
              QStringLiteral("Code")},
             rows);
}

void TMatchEthnicityForm::MatchListBtnClick()
{
    const int row = chosenRow();
    if (!module() || row < 0 || row >= int(module()->ethnicities().size()))
        return;
    // A copy is taken, so the id and description stay usable even if the write changes the
    // module's list.
    const TPedigreeDataModule::TEthnicity chosen = module()->ethnicities()[std::size_t(row)];
    guarded([&] {
        took(importmatch::recordMatch(
            *module(), importmatch::kEthnicities, displayName, chosen.id, chosen.description));
        // Reached only when recordMatch has not thrown, so an id is never returned for a failed
        // write.
        done(chosen.id);
    });
}

void TMatchEthnicityForm::NewBtnClick()
{
    // The checks run from left to right, so the user is not asked when there is no module or no
    // name.
    if (!module() || newName().isEmpty()
        || !reallyCreate(QStringLiteral("Creating new ethnicity"),
                         QStringLiteral("Really create a new ethnicity type - ")))
        return;
    guarded([&] {
        // displayName is the name as imported, while newName() is what the user may have edited it
        // to; both are passed on.
        const importmatch::TMatched made =
            importmatch::createEthnicity(*module(), displayName, newName(), code, codeSystemName);
        took(made);
        done(made.id);
    });
}

void TMatchEthnicityForm::BitBtn2Click()
{
    showHelpTopic(kHelpContext);
}
