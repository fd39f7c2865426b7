#pragma once

#include "admin/forms/uGroupsForm.h"
#include "admin/forms/uPermissionsSelectForm.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "foundation/uEnumerations.h"

#include <QDialog>
#include <QString>

// The library's smaller forms in their first form: each is a plain dialog with OK and Cancel,
// shown through the presenter, that changes nothing. Their own units fill them in later.

/** A plain OK/Cancel dialog with the form's caption; `showModalForm` runs it through the presenter.
 */
class TLeastForm : public QDialog
{
    Q_OBJECT
public:
    TLeastForm(const QString &objectName, const QString &caption, QWidget *parent);
    ~TLeastForm() override;
    /** Shows the form modally through the presenter and answers its modal result. */
    int showModalForm();
};

