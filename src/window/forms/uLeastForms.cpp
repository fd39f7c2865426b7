#include "window/forms/uLeastForms.h"

TAdvancedSearchForm::TAdvancedSearchForm(QWidget *parent, TasfRunType type)
    : TLeastForm(QStringLiteral("TAdvancedSearchForm"), QStringLiteral("Pedigree reports"), parent)
    , runType(type)
{}
