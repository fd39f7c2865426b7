#include "window/forms/uLeastForms.h"

TMessageMemoForm::TMessageMemoForm(QWidget *parent)
    : TAnnotationForm(parent)
{
    setObjectName(QStringLiteral("TMessageMemoForm"));
}

TOptionsForm::TOptionsForm(QWidget *parent)
    : TLeastForm(QStringLiteral("TOptionsForm"), QStringLiteral("Options"), parent)
{}

TAdvancedSearchForm::TAdvancedSearchForm(QWidget *parent, TasfRunType type)
    : TLeastForm(QStringLiteral("TAdvancedSearchForm"), QStringLiteral("Pedigree reports"), parent)
    , runType(type)
{}
