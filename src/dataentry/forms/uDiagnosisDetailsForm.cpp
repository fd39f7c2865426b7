/*
 * Copies three diagnosis entries and a comment from a statuses object owned by the caller into
 * rows of boxes, and writes them back on OK. FormShow fills the boxes and applyDetails checks and
 * stores them, both through the table of boxes built in the constructor. The object counts its
 * entries from 1 to 3 and the arrays count from 0, so each index is `i - 1`. The object must be
 * set before FormShow is called, because showing the dialog does not fill the boxes;
 * showDiagnosisDetails keeps that order.
 */
#include "dataentry/forms/uDiagnosisDetailsForm.h"

#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"
#include "ui_uDiagnosisDetailsForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kHelpContext = 450;
/** The status of a confirmed entry; any other entry is stored as unconfirmed. */
constexpr int kConfirmed = 2;
constexpr int kNotConfirmed = 1;

} // namespace

TDiagnosisDetailsForm::TDiagnosisDetailsForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TDiagnosisDetailsForm>())
{
    fUi->setupUi(this);
    Ui::TDiagnosisDetailsForm &ui = *fUi;
    for (QLineEdit *date : {ui.DateEB1, ui.DateEB2, ui.DateEB3})
        showDateOrderBeside(date);
    // Row i - 1 holds the boxes of entry i. The pointers exist only after setupUi, so this table
    // cannot be filled earlier.
    fEntries = {{
        {ui.AgeEB1, ui.ConfirmedCB1, ui.DateEB1, ui.SourceEB1, ui.HospitalEB1},
        {ui.AgeEB2, ui.ConfirmedCB2, ui.DateEB2, ui.SourceEB2, ui.HospitalEB2},
        {ui.AgeEB3, ui.ConfirmedCB3, ui.DateEB3, ui.SourceEB3, ui.HospitalEB3},
    }};
    connect(ui.OKBtn, &QPushButton::clicked, this, &TDiagnosisDetailsForm::OKBtnClick);
    connect(ui.CancelBtn, &QPushButton::clicked, this, &TDiagnosisDetailsForm::reject);
    connect(ui.HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TDiagnosisDetailsForm::~TDiagnosisDetailsForm() = default;

void TDiagnosisDetailsForm::FormShow()
{
    if (!ManifestationStatus)
        return;
    const TManifestationStatuses &status = *ManifestationStatus;
    for (int i = 1; i <= 3; ++i) {
        const TEntryBoxes &boxes = fEntries[std::size_t(i - 1)];
        boxes.age->setText(ageToText(status.getAgeDiagnosed(i)));
        // A stored status of 0, for example, shows as unticked, and OK then writes 1 in its place.
        boxes.confirmed->setChecked(status.getConfirmationStatus(i) == kConfirmed);
        const TRezuzDate *date = status.getDateDiagnosed(i);
        boxes.date->setText(date ? date->AsString() : QString());
        boxes.source->setText(status.getConfirmationSource(i));
        boxes.hospital->setText(status.getHospital(i));
    }
    fUi->CommentEB->setPlainText(status.Comment());
    fUi->NameLabel->setText(ManifestationName);
}

const TRezuzDate *TDiagnosisDetailsForm::entryDate(int i) const
{
    return ManifestationStatus ? ManifestationStatus->getDateDiagnosed(i) : nullptr;
}

bool TDiagnosisDetailsForm::applyDetails()
{
    // Every box is read first, so that a box that does not read leaves the object as it was.
    std::array<TRezuzDate, 3> dates;
    for (int i = 1; i <= 3; ++i) {
        const TEntryBoxes &boxes = fEntries[std::size_t(i - 1)];
        if (!checkAgeText(boxes.age->text())) {
            boxes.age->setFocus();
            return false;
        }
        TRezuzDate &date = dates[std::size_t(i - 1)];
        // The temporary takes over the held date's rule on future dates before the text is set, so
        // the text is judged as the stored date would be. An entry without a date keeps the
        // default rule.
        if (const TRezuzDate *held = entryDate(i))
            date.setAllowFutureDates(held->AllowFutureDates());
        date.setAsString(boxes.date->text());
        if (date.error()) {
            date.showErrorMessage(QStringLiteral("Date of diagnosis ") + QString::number(i));
            boxes.date->setFocus();
            return false;
        }
    }
    // Without an object the checks alone decide, so OK still closes the form when every box reads.
    if (!ManifestationStatus)
        return true;
    TManifestationStatuses &status = *ManifestationStatus;
    // Nothing in this second pass can refuse. The ages are converted from the boxes again, while
    // the dates come from the temporaries parsed above.
    for (int i = 1; i <= 3; ++i) {
        const TEntryBoxes &boxes = fEntries[std::size_t(i - 1)];
        status.setAgeDiagnosed(i, textToAgeCode(boxes.age->text()));
        status.setConfirmationStatus(i, boxes.confirmed->isChecked() ? kConfirmed : kNotConfirmed);
        if (TRezuzDate *held = status.getDateDiagnosed(i))
            held->Assign(dates[std::size_t(i - 1)]);
        status.setConfirmationSource(i, boxes.source->text());
        status.setHospital(i, boxes.hospital->text());
    }
    status.setComment(fUi->CommentEB->toPlainText());
    return true;
}

void TDiagnosisDetailsForm::OKBtnClick()
{
    if (!applyDetails())
        return;
    // Set before the form ends, so that showDiagnosisDetails does not write the boxes a second
    // time.
    fApplied = true;
    done(mrOk);
}

void TDiagnosisDetailsForm::reject()
{
    done(mrCancel);
}

int showDiagnosisDetails(const QString &manifestationName,
                         TManifestationStatuses &statuses,
                         QWidget *parent)
{
    TDiagnosisDetailsForm form(parent);
    form.ManifestationName = manifestationName;
    form.ManifestationStatus = &statuses;
    form.FormShow();
    const int result = presenter().execModal(form);
    // A presenter that answers OK without the form ending itself answers for the OK button.
    if (result == mrOk && !form.applied() && !form.applyDetails())
        return mrCancel;
    return result;
}
