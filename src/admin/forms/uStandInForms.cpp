/*
 * Builds a dialog whose only content is an OK/Cancel box wired to accept and reject, and leaves
 * its modal run to the presenter.
 */
#include "admin/forms/uStandInForms.h"

#include "foundation/uPresenter.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TLeastForm::TLeastForm(const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    // The name is given per instance, so forms sharing this class can be told apart.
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

