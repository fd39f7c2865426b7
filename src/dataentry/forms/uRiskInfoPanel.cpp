/*
 * Moves a risk record into a page of controls and back, driven by the riskFields() table, which
 * names each field's control and kind and how its value is read and written. The constructor,
 * showRecord and applyTo each walk this table and switch on the kind, so a new kind needs a case
 * in all three. Height and weight sit in metric and imperial boxes at once; an edit in one set
 * refreshes the other, and applyTo reads the metric ones. fLoading silences the callbacks while
 * the page is filled, and fConverting stops a converted box from converting back.
 */
#include "dataentry/forms/uRiskInfoPanel.h"

#include "dataentry/uRiskInfoPage.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "model/uTestResults.h"
#include "ui_uRiskInfoPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QIntValidator>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using namespace riskinfo;

namespace {

// Direct children come back in the order they were created, which is the order of the field's
// entries, so a position in this list is the stored value.
QList<QRadioButton *> radiosOf(const QWidget *group)
{
    return group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
}

int wholeNumber(const QLineEdit *box)
{
    return box->text().trimmed().toInt();
}

} // namespace

TRiskInfoPanel::TRiskInfoPanel(QWidget *parent)
    : QWidget(parent)
    , fUi(std::make_unique<Ui::TRiskInfoPanel>())
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TRiskInfoPanel"));

    // Age texts: a number with the marks of the age code ("c42", "40s", "40+", "40-45"); the
    // approximately sign is typed where the font offers it.
    const QRegularExpression ageCharacters(QStringLiteral("[0-9sc+\\-\u2248]*"));
    for (const TRiskField &field : riskFields()) {
        // Every control named in the table must exist in the form with the widget class its kind
        // implies, because the casts below are unchecked.
        QWidget *widget = control(field.control);
        switch (field.kind) {
        case eControlKind::list: {
            auto *list = static_cast<QComboBox *>(widget);
            // Filling an empty combo box selects its first entry and emits currentIndexChanged, so
            // the entries go in before the signal is connected.
            list->addItems(field.entries);
            connect(list, &QComboBox::currentIndexChanged, this, &TRiskInfoPanel::changed);
            break;
        }
        case eControlKind::check:
            connect(static_cast<QCheckBox *>(widget),
                    &QCheckBox::toggled,
                    this,
                    &TRiskInfoPanel::changed);
            break;
        case eControlKind::radio: {
            auto *group = new QButtonGroup(widget);
            for (int i = 0; i < field.entries.size(); ++i) {
                auto *radio = new QRadioButton(field.entries.at(i), widget);
                radio->setObjectName(
                    QStringLiteral("%1Entry%2").arg(QLatin1String(field.control)).arg(i));
                widget->layout()->addWidget(radio);
                group->addButton(radio, i);
            }
            // Moving the choice toggles two buttons, one off and one on; only the one switched on
            // is reported.
            connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
                if (on)
                    changed();
            });
            break;
        }
        case eControlKind::age: {
            auto *box = static_cast<QLineEdit *>(widget);
            // Only the characters are limited, not their arrangement: "+4-" can be typed, and
            // textToAgeCode gets the text as it stands.
            box->setValidator(new QRegularExpressionValidator(ageCharacters, box));
            connect(box, &QLineEdit::textChanged, this, &TRiskInfoPanel::changed);
            break;
        }
        }
    }

    auto *metres = new QDoubleValidator(0, 9.99, 2, fUi->MetresEB);
    // The default scientific notation would let an exponent such as "1e0" be typed.
    metres->setNotation(QDoubleValidator::StandardNotation);
    fUi->MetresEB->setValidator(metres);
    auto *kilograms = new QDoubleValidator(0, 999.9, 1, fUi->KgEB);
    kilograms->setNotation(QDoubleValidator::StandardNotation);
    fUi->KgEB->setValidator(kilograms);
    for (QLineEdit *box : {fUi->FeetEB, fUi->InchesEB, fUi->StonesEB, fUi->PoundsEB})
        box->setValidator(new QIntValidator(0, 99, box));
    for (QLineEdit *box :
         {fUi->MetresEB, fUi->FeetEB, fUi->InchesEB, fUi->KgEB, fUi->StonesEB, fUi->PoundsEB})
        connect(box, &QLineEdit::textChanged, this, &TRiskInfoPanel::changed);
    // These connections follow the ones to changed(), and slots run in connection order, so the
    // change handler is first called before the other unit's boxes are refreshed.
    connect(fUi->MetresEB, &QLineEdit::textChanged, this, &TRiskInfoPanel::metresChanged);
    connect(fUi->FeetEB, &QLineEdit::textChanged, this, &TRiskInfoPanel::feetInchesChanged);
    connect(fUi->InchesEB, &QLineEdit::textChanged, this, &TRiskInfoPanel::feetInchesChanged);
    connect(fUi->KgEB, &QLineEdit::textChanged, this, &TRiskInfoPanel::kilogramsChanged);
    connect(fUi->StonesEB, &QLineEdit::textChanged, this, &TRiskInfoPanel::stonesPoundsChanged);
    connect(fUi->PoundsEB, &QLineEdit::textChanged, this, &TRiskInfoPanel::stonesPoundsChanged);

    connect(fUi->HRTUseCB, &QComboBox::currentIndexChanged, this, &TRiskInfoPanel::showHrtLayout);
    // clicked, unlike toggled, is not emitted by setChecked, so showRecord cannot reset the stored
    // age through this slot.
    connect(fUi->OophorectomyCB, &QCheckBox::clicked, this, &TRiskInfoPanel::oophorectomyClicked);
    // The units are a setting of the workstation, not a field of the individual: choosing them
    // marks nothing.
    connect(fUi->MetricRB, &QRadioButton::toggled, this, [this](bool metric) {
        showUnits(metric);
        if (!fLoading)
            settings().setMetric(metric);
    });
    connect(fUi->AshkenaziCB, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!fLoading && fAshkenazi)
            fAshkenazi(ticked);
    });
}

TRiskInfoPanel::~TRiskInfoPanel() = default;

QWidget *TRiskInfoPanel::control(const char *name) const
{
    return findChild<QWidget *>(QLatin1String(name));
}

void TRiskInfoPanel::showRecord(const TRiskInfoRec &record, const QString &ethnicity, bool metric)
{
    fLoading = true;
    fUi->AshkenaziCB->setChecked(isAshkenaziEthnicity(ethnicity));
    for (const TRiskField &field : riskFields()) {
        QWidget *widget = control(field.control);
        const int value = field.get(record);
        switch (field.kind) {
        case eControlKind::list:
            // A stored value beyond the entries leaves nothing selected (index -1), and applyTo
            // then keeps that value.
            static_cast<QComboBox *>(widget)->setCurrentIndex(value);
            break;
        case eControlKind::check:
            static_cast<QCheckBox *>(widget)->setChecked(value != 0);
            break;
        case eControlKind::radio: {
            const QList<QRadioButton *> radios = radiosOf(widget);
            if (value >= 0 && value < radios.size())
                radios.at(value)->setChecked(true);
            break;
        }
        case eControlKind::age: {
            auto *box = static_cast<QLineEdit *>(widget);
            box->setText(ageToText(value, box->font()));
            break;
        }
        }
    }
    // Called outright because the combo box emits nothing when its index stays the same as at the
    // last showing.
    showHrtLayout();
    fUi->MetricRB->setChecked(metric);
    fUi->ImperialRB->setChecked(!metric);
    showUnits(metric);
    // Both units from the stored values; none of the boxes converts while they are filled.
    fConverting = true;
    const QLocale locale;
    // The boxes hold two decimals of a metre and one of a kilogram, and applyTo reads these texts,
    // so a height of 1.756 comes back as 1.76.
    fUi->MetresEB->setText(locale.toString(record.Height(), 'f', 2));
    fUi->KgEB->setText(locale.toString(record.Weight(), 'f', 1));
    const TFeetInches height = metresToFeetInches(record.Height());
    fUi->FeetEB->setText(QString::number(height.feet));
    fUi->InchesEB->setText(QString::number(height.inches));
    const TStonesPounds weight = kilogramsToStonesPounds(record.Weight());
    fUi->StonesEB->setText(QString::number(weight.stones));
    fUi->PoundsEB->setText(QString::number(weight.pounds));
    fConverting = false;
    fLoading = false;
}

void TRiskInfoPanel::applyTo(TRiskInfoRec &record) const
{
    for (const TRiskField &field : riskFields()) {
        QWidget *widget = control(field.control);
        // Starting from the record's own value means that a list or radio group with no choice
        // made is written back unchanged.
        int value = field.get(record);
        switch (field.kind) {
        case eControlKind::list: {
            // A list without a choice keeps the stored value.
            const int index = static_cast<QComboBox *>(widget)->currentIndex();
            if (index >= 0)
                value = index;
            break;
        }
        case eControlKind::check:
            value = static_cast<QCheckBox *>(widget)->isChecked() ? 1 : 0;
            break;
        case eControlKind::radio: {
            const QList<QRadioButton *> radios = radiosOf(widget);
            for (int i = 0; i < radios.size(); ++i)
                if (radios.at(i)->isChecked())
                    value = i;
            break;
        }
        case eControlKind::age:
            value = textToAgeCode(static_cast<QLineEdit *>(widget)->text());
            break;
        }
        field.set(record, value);
    }
    // This holds in imperial mode too, since each edit of the imperial boxes refreshes the hidden
    // metric ones. An empty box stores 0.
    record.setHeight(float(number(fUi->MetresEB)));
    record.setWeight(float(number(fUi->KgEB)));
}

void TRiskInfoPanel::setReadOnly(bool readOnly)
{
    // Disabling a widget disables everything inside it, so the direct children are enough.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(!readOnly);
}

void TRiskInfoPanel::changed()
{
    // The page fills its lists one by one; the stored pair is shown as it is.
    if (fLoading)
        return;
    // Runs after a change to any field, not just these two lists. If setting the result below
    // emits changed() again, brcaResultAfterChange must return an already settled result
    // unchanged, or the nested calls would not end.
    const int result = brcaResultAfterChange(fUi->BRCATestCB->currentIndex(),
                                             fUi->BRCATestResultCB->currentIndex());
    if (result != fUi->BRCATestResultCB->currentIndex())
        fUi->BRCATestResultCB->setCurrentIndex(result);
    // One edit can get here several times, since a converted measurement box emits textChanged as
    // well, so the handler has to tolerate repeated calls.
    if (fChanged)
        fChanged();
}

void TRiskInfoPanel::showHrtLayout()
{
    const THrtLayout layout = hrtLayout(fUi->HRTUseCB->currentIndex());
    for (QWidget *widget : {static_cast<QWidget *>(fUi->HRTLengthLabel),
                            static_cast<QWidget *>(fUi->HRTLengthEB),
                            static_cast<QWidget *>(fUi->HRTTypeLabel),
                            static_cast<QWidget *>(fUi->HRTTypeCB),
                            static_cast<QWidget *>(fUi->HRTAgoLabel),
                            static_cast<QWidget *>(fUi->HRTAgoEB)})
        widget->setVisible(layout.detailsShown);
    if (layout.detailsShown)
        fUi->HRTAgoLabel->setText(layout.agoCaption);
}

void TRiskInfoPanel::showUnits(bool metric)
{
    for (QWidget *widget : {static_cast<QWidget *>(fUi->MetresEB),
                            static_cast<QWidget *>(fUi->MetresLabel),
                            static_cast<QWidget *>(fUi->KgEB),
                            static_cast<QWidget *>(fUi->KgLabel)})
        widget->setVisible(metric);
    for (QWidget *widget : {static_cast<QWidget *>(fUi->FeetEB),
                            static_cast<QWidget *>(fUi->FeetLabel),
                            static_cast<QWidget *>(fUi->InchesEB),
                            static_cast<QWidget *>(fUi->InchesLabel),
                            static_cast<QWidget *>(fUi->StonesEB),
                            static_cast<QWidget *>(fUi->StonesLabel),
                            static_cast<QWidget *>(fUi->PoundsEB),
                            static_cast<QWidget *>(fUi->PoundsLabel)})
        widget->setVisible(!metric);
}

void TRiskInfoPanel::oophorectomyClicked()
{
    if (fUi->OophorectomyCB->isChecked())
        return;
    fUi->OophorectomyAgeEB->setText(QStringLiteral("0"));
    fUi->OophorectomyAgeEB->setFocus();
}

void TRiskInfoPanel::convert(const std::function<void()> &conversion)
{
    // Filling a box emits textChanged, which leads back here while the first conversion is still
    // running. Without this guard, 5 ft 8 in would become 1.73 m, and that rounded figure would at
    // once rewrite the feet and inches being typed.
    if (fConverting)
        return;
    fConverting = true;
    conversion();
    fConverting = false;
}

double TRiskInfoPanel::number(const QLineEdit *box) const
{
    const QString text = box->text().trimmed();
    bool ok = false;
    // The default locale is tried first, then the plain form with a decimal point: under a French
    // locale "1,75" is read at the first attempt and "1.75" at the second. Empty or unreadable
    // text gives 0.
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok ? value : 0;
}

void TRiskInfoPanel::metresChanged()
{
    convert([this] {
        // Runs at every change of the text, so clearing the metres box passes 0 to the conversion
        // and half-typed figures are converted as they stand.
        const TFeetInches height = metresToFeetInches(number(fUi->MetresEB));
        fUi->FeetEB->setText(QString::number(height.feet));
        fUi->InchesEB->setText(QString::number(height.inches));
    });
}

void TRiskInfoPanel::feetInchesChanged()
{
    convert([this] {
        fUi->MetresEB->setText(QLocale().toString(
            feetInchesToMetres(wholeNumber(fUi->FeetEB), wholeNumber(fUi->InchesEB)), 'f', 2));
    });
}

void TRiskInfoPanel::kilogramsChanged()
{
    convert([this] {
        const TStonesPounds weight = kilogramsToStonesPounds(number(fUi->KgEB));
        fUi->StonesEB->setText(QString::number(weight.stones));
        fUi->PoundsEB->setText(QString::number(weight.pounds));
    });
}

void TRiskInfoPanel::stonesPoundsChanged()
{
    convert([this] {
        // 10 st 7 lb is 147 lb or about 66.68 kg, so the box gets 66.7, the figure applyTo then
        // stores.
        fUi->KgEB->setText(QLocale().toString(
            stonesPoundsToKilograms(wholeNumber(fUi->StonesEB), wholeNumber(fUi->PoundsEB)),
            'f',
            1));
    });
}
