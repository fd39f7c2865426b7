#pragma once

#include "foundation/uExtDiseaseListDefinition.h"

#include <QStringList>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

/**
 * The column choices the two disease-list dialogs share: the column with the disease names, the
 * four code columns and the other coding system's name, as rows of the dialog's form. Each list
 * starts with an empty entry (no column).
 */
class TDiseaseColumnChoice
{
public:
    /** Adds the rows to `form`; the ICD10 and other-number captions differ between the dialogs. */
    TDiseaseColumnChoice(QWidget *parent,
                         QFormLayout &form,
                         const QString &icd10Caption,
                         const QString &otherNumCaption);

    /** Lists the columns in every combo box and shows the definition's columns found there. */
    void fill(const QStringList &columns, const TExtDiseaseListDefinition &shown);
    /** The chosen columns and the system's name into the definition. */
    void take(TExtDiseaseListDefinition &into) const;

    QComboBox *DiseaseFieldCombo = nullptr;
    QComboBox *OMIMCombo = nullptr;
    QComboBox *ICD10Combo = nullptr;
    QComboBox *SNOMEDCombo = nullptr;
    QComboBox *OtherNumCombo = nullptr;
    QLineEdit *OtherSysEdit = nullptr;
};
