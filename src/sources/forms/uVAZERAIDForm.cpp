#include "sources/forms/uVAZERAIDForm.h"

#include "foundation/uPresenter.h"
#include "ui_uVAZERAIDForm.h"

#include <QPushButton>

TVAZERAIDForm::TVAZERAIDForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TVAZERAIDForm>())
{
    fUi->setupUi(this);
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TVAZERAIDForm::~TVAZERAIDForm() = default;

void TVAZERAIDForm::OKBtnClick()
{
    if (const QString id = fUi->VAZERAIDEB->text(); !id.isEmpty())
        VAZERAID = id;
    else
        FileNumber = fUi->FileNumberEB->text();
    accept();
}

bool TWindowVAZERAIDForm::ask(QObject *owner, QString &vazeraID, QString &fileNumber)
{
    auto *window = qobject_cast<QWidget *>(owner);
    TVAZERAIDForm form(window);
    if (window)
        form.move(window->geometry().center() - form.rect().center());
    if (presenter().execModal(form) != QDialog::Accepted)
        return false;
    vazeraID = form.VAZERAID;
    fileNumber = form.FileNumber;
    return true;
}
