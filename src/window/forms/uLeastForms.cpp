#include "window/forms/uLeastForms.h"

TMessageMemoForm::TMessageMemoForm(QWidget *parent)
    : TAnnotationForm(parent)
{
    setObjectName(QStringLiteral("TMessageMemoForm"));
}

TAdvancedSearchForm::TAdvancedSearchForm(QWidget *parent, TasfRunType type)
    : TLeastForm(QStringLiteral("TAdvancedSearchForm"), QStringLiteral("Pedigree reports"), parent)
    , runType(type)
{}
