/*
 * Lets the user say which source column holds the disease name and each code, and moves those
 * choices to and from a TExtDiseaseListDefinition. The constructor builds the rows once, fill
 * lists the columns and preselects the definition's own, and take copies back what is shown. An
 * empty text means "no column" in both directions.
 */
#include "admin/forms/uDiseaseColumnChoice.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

QComboBox *columnCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

/** Lists the names after an empty entry and shows `current` when listed (any case). */
void fillCombo(QComboBox &combo, const QStringList &names, const QString &current)
{
    combo.clear();
    combo.addItem(QString());
    combo.addItems(names);
    // MatchFixedString compares whole texts without regard to case: with columns "Name" and
    // "OMIM", a current "omim" gives 2, as the empty entry is 0. A name not listed gives -1, shown
    // as entry 0.
    const int at = current.isEmpty() ? 0 : combo.findText(current, Qt::MatchFixedString);
    combo.setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

TDiseaseColumnChoice::TDiseaseColumnChoice(QWidget *parent,
                                           QFormLayout &form,
                                           const QString &icd10Caption,
                                           const QString &otherNumCaption)
    : DiseaseFieldCombo(columnCombo(parent, "DiseaseFieldCombo"))
    , OMIMCombo(columnCombo(parent, "OMIMCombo"))
    , ICD10Combo(columnCombo(parent, "ICD10Combo"))
    , SNOMEDCombo(columnCombo(parent, "SNOMEDCombo"))
    , OtherNumCombo(columnCombo(parent, "OtherNumCombo"))
    , OtherSysEdit(new QLineEdit(parent))
{
    OtherSysEdit->setObjectName(QStringLiteral("OtherSysEdit"));
    form.addRow(QStringLiteral("Disease field name:"), DiseaseFieldCombo);
    form.addRow(QStringLiteral("OMIM number:"), OMIMCombo);
    form.addRow(icd10Caption, ICD10Combo);
    form.addRow(QStringLiteral("SNOMED number:"), SNOMEDCombo);
    form.addRow(otherNumCaption, OtherNumCombo);
    form.addRow(QStringLiteral("Other code system name:"), OtherSysEdit);
}

// OtherSysEdit is left untouched, as it holds free text and no column.
void TDiseaseColumnChoice::fill(const QStringList &columns, const TExtDiseaseListDefinition &shown)
{
    fillCombo(*DiseaseFieldCombo, columns, shown.nameField);
    fillCombo(*OMIMCombo, columns, shown.omimField);
    fillCombo(*ICD10Combo, columns, shown.icd10Field);
    fillCombo(*SNOMEDCombo, columns, shown.snomedField);
    fillCombo(*OtherNumCombo, columns, shown.otherNumField);
}

// A column that fill could not find is shown as empty, so it comes back empty and replaces the old
// name.
void TDiseaseColumnChoice::take(TExtDiseaseListDefinition &into) const
{
    into.nameField = DiseaseFieldCombo->currentText();
    into.omimField = OMIMCombo->currentText();
    into.icd10Field = ICD10Combo->currentText();
    into.snomedField = SNOMEDCombo->currentText();
    into.otherNumField = OtherNumCombo->currentText();
    into.otherSysName = OtherSysEdit->text();
}
