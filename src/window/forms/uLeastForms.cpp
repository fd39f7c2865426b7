#include "window/forms/uLeastForms.h"

#include "foundation/uPresenter.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TLeastForm::TLeastForm(const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TLeastForm::~TLeastForm() = default;

int TLeastForm::showModalForm()
{
    return presenter().execModal(*this);
}

TPartnershipForm::TPartnershipForm(QWidget *parent)
    : TLeastForm(QStringLiteral("TPartnershipForm"), QStringLiteral("Partnership"), parent)
{}

TIndDataForm::TIndDataForm(QWidget *parent)
    : TLeastForm(QStringLiteral("TIndDataForm"), QStringLiteral("Individual data"), parent)
{}

TMessageMemoForm::TMessageMemoForm(QWidget *parent)
    : TAnnotationForm(parent)
{
    setObjectName(QStringLiteral("TMessageMemoForm"));
}

TAboutBox::TAboutBox(QWidget *parent)
    : TLeastForm(QStringLiteral("TAboutBox"), QStringLiteral("About Lineacor"), parent)
{}

TOptionsForm::TOptionsForm(QWidget *parent)
    : TLeastForm(QStringLiteral("TOptionsForm"), QStringLiteral("Options"), parent)
{}

TUserAdministrationForm::TUserAdministrationForm(QWidget *parent)
    : TLeastForm(
        QStringLiteral("TUserAdministrationForm"), QStringLiteral("User administration"), parent)
{}

TCheckInOutForm::TCheckInOutForm(QWidget *parent)
    : TLeastForm(
        QStringLiteral("TCheckInOutForm"), QStringLiteral("Check pedigrees in and out"), parent)
{}

TAdvancedSearchForm::TAdvancedSearchForm(QWidget *parent, TasfRunType type)
    : TLeastForm(QStringLiteral("TAdvancedSearchForm"), QStringLiteral("Pedigree reports"), parent)
    , runType(type)
{}
