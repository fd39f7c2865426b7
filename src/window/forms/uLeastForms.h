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
