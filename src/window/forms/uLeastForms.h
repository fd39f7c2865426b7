#pragma once

#include "admin/forms/uStandInForms.h"
#include "model/forms/uAnnotationForm.h"

#include <QDialog>
#include <QString>
#include <QStringList>

// The library's smaller forms in their first form: each is a plain dialog with OK and Cancel,
// shown through the presenter, that changes nothing. Their own units fill them in later. The
// users' ones (and the plain form they all build on) live with the users' forms.

/** The message-memo form, an annotation editor of its own. */
class TMessageMemoForm : public TAnnotationForm
{
    Q_OBJECT
public:
    explicit TMessageMemoForm(QWidget *parent);
    /** Whether the form shows the user's log-in memo rather than a message. */
    bool showingUserMemo = false;
};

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
