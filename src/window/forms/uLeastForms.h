#pragma once

#include "admin/forms/uMessageMemoForm.h"
#include "admin/forms/uStandInForms.h"
#include "model/forms/uAnnotationForm.h"

#include <QDialog>
#include <QString>
#include <QStringList>

// The library's smaller forms in their first form: each is a plain dialog with OK and Cancel,
// shown through the presenter, that changes nothing. Their own units fill them in later. The
// users' ones (and the plain form they all build on) live with the users' forms.

/** How the search wizard runs. */
enum TasfRunType { asfReport, asfSearch, asfEdit };

/** The search wizard. */
class TAdvancedSearchForm : public TLeastForm
{
    Q_OBJECT
public:
    TAdvancedSearchForm(QWidget *parent, TasfRunType runType);
    TasfRunType runType;
    /**
     * The statement OK answers with `asfSearch` and `asfEdit`: every pedigree, in the fields
     * of the run type, by number ("Select all pedigrees"); nothing with `asfReport`.
     */
    QStringList AFQuery() const;
    /** The values of its parameters: none. */
    QStringList Params() const { return {}; }
};
