#include "sources/forms/uTMatchManifestationForm.h"

#include "database/uImportMatch.h"
#include "foundation/uGraphics.h"
#include "foundation/uPresenter.h"
#include "ui_uTMatchManifestationForm.h"

#include <QTableWidget>

namespace {

constexpr int kColourColumn = 2;

} // namespace

TMatchManifestationForm::TMatchManifestationForm(QWidget *parent)
    : TMatchManifestationForm(nullptr, parent)
{}

TMatchManifestationForm::TMatchManifestationForm(TPedigreeDataModule *module, QWidget *parent)
    : TImportMatchForm(module, mrCancel, parent)
    , fUi(std::make_unique<Ui::TMatchManifestationForm>())
    , fColourSeed(QRandomGenerator::global()->generate())
    , fColours(fColourSeed)
{
    fUi->setupUi(this);
    bindControls(fUi->ManifestationsGrid, fUi->MatchListBtn, fUi->NewEB, fUi->NewBtn, fUi->BitBtn1);
}

TMatchManifestationForm::~TMatchManifestationForm() = default;

void TMatchManifestationForm::setColourSeed(quint32 seed)
{
    fColourSeed = seed;
    fColours.seed(seed);
}

void TMatchManifestationForm::FormShow()
{
    fUi->Label1->setText(displayName);
    fUi->Label2->setText(QLatin1Char('(') + codeSystemName + QLatin1Char(')'));
    fRows.clear();
    std::vector<QStringList> rows;
    std::vector<TColor> colours;
    guarded([&] {
        if (!module())
            return;
        for (const importmatch::TDiagnosisRow &d : importmatch::readDiagnoses(*module())) {
            fRows.emplace_back(d.id, d.name);
            colours.push_back(d.colour);
            rows.push_back({d.name,
                            QString::number(d.id),
                            QString(),
                            d.comments,
                            d.McKusick_Code,
                            d.ICD10_Code,
                            d.SNOMED_Code,
                            d.Other_Code,
                            d.Other_Code_Name});
        }
    });
    fillGrid({QStringLiteral("Name"),
              QStringLiteral("Id"),
              QStringLiteral("Colour"),
              QStringLiteral("Comments"),
              QStringLiteral("OMIM code"),
              QStringLiteral("ICD10 code"),
              QStringLiteral("SNOMED code"),
              QStringLiteral("Other code"),
              QStringLiteral("Other code name")},
             rows);
    for (int r = 0; r < int(colours.size()); ++r)
        fUi->ManifestationsGrid->item(r, kColourColumn)
            ->setBackground(toQColor(colours[std::size_t(r)]));
}

void TMatchManifestationForm::MatchListBtnClick()
{
    const int row = chosenRow();
    if (!module() || row < 0 || row >= int(fRows.size()))
        return;
    const auto [id, name] = fRows[std::size_t(row)];
    guarded([&] {
        took(importmatch::recordMatch(
            *module(), importmatch::kManifestations, displayName, id, name));
        done(mrOk);
    });
}

void TMatchManifestationForm::NewBtnClick()
{
    if (!module() || newName().isEmpty()
        || !reallyCreate(QStringLiteral("Creating new manifestation"),
                         QStringLiteral("Really create a new manifestation - ")))
        return;
    guarded([&] {
        took(importmatch::createDiagnosis(
            *module(), displayName, newName(), code, codeSystemName, fColours));
        done(mrOk);
    });
}
