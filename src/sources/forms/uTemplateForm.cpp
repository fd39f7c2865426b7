#include "sources/forms/uTemplateForm.h"

#include "database/uPedigreeDB.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uTemplateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kHelpTopic = 1870;
constexpr int kTemplateChosen = 6;
const QString kNotSelected = QStringLiteral("Not selected");
const QString kTemplatePrefix = QStringLiteral("Template_");

} // namespace

TTemplateForm::TTemplateForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TTemplateForm>())
{
    fUi->setupUi(this);
    fUi->QuestionnaireCB->setObjectName(QStringLiteral("QCheckBox"));
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

TTemplateForm::~TTemplateForm() = default;

QLineEdit *TTemplateForm::NumberEB() const
{
    return fUi->NumberEB;
}

QComboBox *TTemplateForm::TemplateCB() const
{
    return fUi->TemplateCB;
}

QCheckBox *TTemplateForm::questionnaireBox() const
{
    return fUi->QuestionnaireCB;
}

void TTemplateForm::FormShow(const QStringList &templates)
{
    fUi->TemplateCB->clear();
    fUi->TemplateCB->addItem(kNotSelected);
    fUi->TemplateCB->addItems(templates);
    fUi->TemplateCB->setCurrentIndex(0);
    resize(width(), 200);
    fUi->NumberEB->setText(PedNum);
    fUi->QuestionnaireCB->setChecked(!settings().NewPedigreeIsEmpty());
    cancelling = true;
}

void TTemplateForm::OKBtnClick()
{
    PedNum = fUi->NumberEB->text();
    useQ = fUi->QuestionnaireCB->isChecked();
    cancelling = false;
    const QString chosen = fUi->TemplateCB->currentText();
    if (chosen != kNotSelected) {
        templateName = kTemplatePrefix + chosen;
        done(kTemplateChosen);
    } else {
        templateName.clear();
        done(mrOk);
    }
}

void TTemplateForm::CancelBtnClick()
{
    cancelling = true;
    done(mrCancel);
}

void TTemplateForm::HelpBtnClick()
{
    showHelpTopic(kHelpTopic);
}

void TTemplateForm::done(int result)
{
    if (!cancelling && fUi->NumberEB->text().isEmpty()) {
        showMessageDialog(QStringLiteral("Entering pedigree number"),
                          QStringLiteral("Please ensure that the pedigree has a number"),
                          QStringLiteral("Pedigrees must have a unique pedigree number, and "
                                         "cannot be empty"),
                          cbOK,
                          0,
                          tiInformation);
        cancelling = true;
        return;
    }
    QDialog::done(result);
}

void TTemplateForm::reject()
{
    CancelBtnClick();
}

int TTemplateForm::execute(const QStringList &templates)
{
    FormShow(templates);
    return presenter().execModal(*this);
}

TTemplateChoice TWindowTemplateForm::choose(TPedigreeDBSource &database, const QString &pedNum)
{
    QStringList templates;
    database.GetListOfTemplates(templates);
    TTemplateForm form;
    form.PedNum = pedNum;
    TTemplateChoice choice;
    choice.modalResult = form.execute(templates);
    choice.pedNum = form.PedNum;
    choice.templateName = form.templateName;
    choice.useQ = form.useQ;
    return choice;
}
