#include "database/forms/uConnectionStringForm.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uPresenter.h"
#include "ui_uConnectionStringForm.h"

TConnectionStringForm::TConnectionStringForm(const QString &label, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TConnectionStringForm>())
{
    fUi->setupUi(this);
    fUi->PromptLabel->setText(QStringLiteral("Connection string for the ") + label
                              + QStringLiteral(" database:"));
}

TConnectionStringForm::~TConnectionStringForm() = default;

QString TConnectionStringForm::connectionString() const
{
    return fUi->ConnectionStringEdit->text().trimmed();
}

void TConnectionStringForm::setConnectionString(const QString &text)
{
    fUi->ConnectionStringEdit->setText(text);
}

QString editConnectionString(const QString &label, const QString &startText)
{
    TConnectionStringForm form(label);
    form.setConnectionString(startText);
    if (presenter().execModal(form) != mrOk)
        return QString();
    return form.connectionString();
}

void installConnectionStringForm()
{
    setConnectionStringPrompt(editConnectionString);
}
