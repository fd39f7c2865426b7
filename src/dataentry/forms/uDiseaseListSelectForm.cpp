/*
 * Offers the disease-list files of one folder and carries the choice in `diseaseListName`.
 * FormShow puts the name into the box and FormClose takes the box's text out again. Every ending
 * goes through done, which calls FormClose, so the name can change after Cancel too and the result
 * must be tested first.
 */
#include "dataentry/forms/uDiseaseListSelectForm.h"

#include "admin/uDiseaseListFile.h"
#include "admin/uUserDetails.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "ui_uDiseaseListSelectForm.h"

TDiseaseListSelectForm::TDiseaseListSelectForm(QWidget *parent, const QString &folder)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TDiseaseListSelectForm>())
{
    fUi->setupUi(this);
    QString listFolder = folder;
    // The folder passed in comes first, then the user's own common data folder, and the general
    // one only when both are empty.
    if (listFolder.isEmpty())
        listFolder = UserDetails().CommonDataPathName();
    if (listFolder.isEmpty())
        listFolder = folders::commonDataFolder();
    // In the order the file system gives them, as the lists have always been offered.
    fUi->DiseaseListCB->addItems(diseaseListFiles(listFolder));
    connect(fUi->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TDiseaseListSelectForm::~TDiseaseListSelectForm() = default;

void TDiseaseListSelectForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDiseaseListSelectForm::FormShow()
{
    fUi->DiseaseListCB->setCurrentText(diseaseListName);
}

void TDiseaseListSelectForm::FormClose()
{
    diseaseListName = fUi->DiseaseListCB->currentText();
}

void TDiseaseListSelectForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

std::optional<QString> chooseDiseaseList(const QString &current, QWidget *parent)
{
    TDiseaseListSelectForm form(parent);
    form.diseaseListName = current;
    // Filling here and reading back after the presenter returns keeps the name right even if the
    // presenter answers without showing or closing the form.
    form.FormShow();
    const int result = presenter().execModal(form);
    form.FormClose();
    if (result != QDialog::Accepted)
        return std::nullopt;
    if (!isBareListName(form.diseaseListName)) {
        tellDiseaseListNotAvailable(form.diseaseListName);
        return std::nullopt;
    }
    return form.diseaseListName;
}
