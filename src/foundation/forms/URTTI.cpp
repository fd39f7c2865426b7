/*
 * Moves values between an object's published properties and the widgets of a form, using nothing
 * but the widgets' object names to pair them. Filling walks the widget tree, splits each name into
 * property and number format, reads the value through GetPropertyValueByName and writes it in the
 * way the widget's class needs. Applying goes the other way: the widget's text, index or tick goes
 * to SetPropertyValueByName, which converts it to the property's kind before calling the setter.
 * Misfits are reported as ERTTI exceptions, and the two container loops swallow them so that one
 * control can't stop the others. The binder also keeps a flag for edited controls and a snapshot
 * of the values for change detection.
 */
#include "foundation/forms/URTTI.h"

#include "foundation/uEnumCaptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The match is case-sensitive, so a control named "PropName" is unbound although property names
// ignore case.
const QString kPrefix = QStringLiteral("prop");

// Fills only %1; a message that also holds %2 comes back with that marker open, and the caller
// supplies it with a further arg(), as the out-of-range errors do.
QString quoted(const char *message, const QString &name)
{
    return QString::fromLatin1(message).arg(name);
}

/** The property name and the format of a bound control's name; false for an unbound one. */
bool splitName(const QString &controlName, QString &propertyName, QString &format)
{
    if (!controlName.startsWith(kPrefix))
        return false;
    const QString rest = controlName.mid(kPrefix.size());
    // Only the first underscore separates, later ones belong to the format: "propSize_82_mm" gives
    // the property "Size" and the format "82_mm", whose underscore then means no scaling.
    const qsizetype underscore = rest.indexOf(QLatin1Char('_'));
    propertyName = (underscore < 0 ? rest : rest.left(underscore)).trimmed();
    format = underscore < 0 ? QString() : rest.mid(underscore + 1).trimmed();
    return true;
}

// Lets several controls show one property. It is applied after splitName, so the digits of the
// format aren't touched.
QString withoutTrailingDigits(QString name)
{
    while (!name.isEmpty() && name.back().isDigit())
        name.chop(1);
    return name;
}

// The factor multiplies the stored value to give the shown number, so "k" divides by a thousand:
// 2500 becomes 2.5. A character outside the list scales by 1, yet formatFloat still prints it, so
// "82cm" shows the value unscaled with "cm" after it.
double prefixFactor(QChar prefix)
{
    switch (prefix.unicode()) {
    case 'A':
        return 1e-12;
    case 'G':
        return 1e-9;
    case 'M':
        return 1e-6;
    case 'k':
        return 0.001;
    case 'm':
        return 1000;
    case 'u':
        return 1000000;
    case 'n':
        return 1e9;
    case 'p':
        return 1e12;
    default:
        return 1;
    }
}

// Bit n stands for names[n]: mask 5 over the names a, b, c gives "a,c". The bound of 64 keeps the
// shift within the width of the mask, since a shift by 64 is undefined; bits without a name are
// left out.
QString setToText(qulonglong mask, std::span<const char *const> names)
{
    QStringList members;
    for (std::size_t n = 0; n < names.size() && n < 64; ++n)
        if (mask & (qulonglong(1) << n))
            members << QString::fromLatin1(names[n]);
    return members.join(QLatin1Char(','));
}

// The position found is the ordinal of an enumeration or the bit number of a set member; -1 means
// no match, and callers must test for it before shifting or storing.
int nameIndex(std::span<const char *const> names, const QString &text)
{
    for (std::size_t n = 0; n < names.size(); ++n)
        if (text.compare(QLatin1String(names[n]), Qt::CaseInsensitive) == 0)
            return int(n);
    return -1;
}

// Decides how converted reads a value: a QString is parsed by the rules of the property's kind,
// anything else goes through QVariant's own numeric conversion.
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

/** A value converted to what the property's setter takes. */
QVariant converted(const TPropertyObject::TProperty &property, const QVariant &value)
{
    const QString text = value.toString().trimmed();
    // Builds the exception without throwing it, so each case below has to write the throw itself.
    const auto notValid = [&](const char *what) {
        return ERTTI(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
    };
    switch (property.kind) {
    case ePropertyKind::pkInteger: {
        bool ok = true;
        // Empty text fails the parse and throws, so clearing a number field and applying it leaves
        // the property's value alone.
        const int number = isText(value) ? text.toInt(&ok) : value.toInt(&ok);
        if (!ok)
            throw notValid("integer value");
        return number;
    }
    case ePropertyKind::pkInt64: {
        bool ok = true;
        const qlonglong number = isText(value) ? text.toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            throw notValid("integer value");
        return number;
    }
    case ePropertyKind::pkFloat: {
        bool ok = true;
        double number = value.toDouble(&ok);
        // The default locale is the one formatFloat writes with, so a decimal comma reads back.
        // This result and its ok flag replace those of the first conversion, which doesn't follow
        // that locale.
        if (isText(value))
            number = QLocale().toDouble(text, &ok);
        if (!ok)
            throw notValid("floating point value");
        return number;
    }
    case ePropertyKind::pkString:
        // Returns the value itself and not the trimmed text, so blanks around a string property
        // are kept.
        return value.toString();
    case ePropertyKind::pkBoolean:
        // Ignoring case matters for text controls: a Boolean is shown there through QVariant's
        // toString, which gives "true" or "false" in lower case. Other text must be an integer,
        // with any non-zero one meaning true.
        if (isText(value)) {
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
            bool ok = false;
            const int number = text.toInt(&ok);
            if (!ok)
                throw notValid("Boolean value");
            return number != 0;
        }
        return value.toInt() != 0;
    case ePropertyKind::pkEnumeration: {
        int ordinal = -1;
        if (isText(value)) {
            ordinal = nameIndex(property.names, text);
            if (ordinal < 0)
                throw ERTTI(QStringLiteral("Invalid enumeration value: '%1'").arg(text));
        } else {
            // A list with no current entry gives index -1, which is rejected here, so the property
            // keeps its value.
            ordinal = value.toInt();
            if (ordinal < 0 || ordinal >= int(property.names.size()))
                throw ERTTI(quoted("Property \"%1\" value is out of range (%2)", property.name)
                                .arg(ordinal));
        }
        return ordinal;
    }
    case ePropertyKind::pkSet: {
        // A number is taken as the finished mask, without a check against the names.
        if (!isText(value))
            return value.toULongLong();
        // Accepts "[a,c]" as well as "a,c", the form setToText writes. With the names a, b, c both
        // give 1 | 4 = 5, and empty text or "[]" gives 0, the empty set.
        QString members = text;
        if (members.startsWith(QLatin1Char('[')) && members.endsWith(QLatin1Char(']')))
            members = members.mid(1, members.size() - 2);
        qulonglong mask = 0;
        for (const QString &member : members.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int n = nameIndex(property.names, member.trimmed());
            if (n < 0 || n >= 64)
                throw ERTTI(QStringLiteral("Invalid set member: '%1'").arg(member.trimmed()));
            mask |= qulonglong(1) << n;
        }
        return mask;
    }
    }
    // Reached only by a kind that has no case above; its value goes to the setter unconverted,
    // whereas GetPropertyValueByName throws for such a kind.
    return value;
}

/** Keeps the text shown at the top of a free-text combo box's entries. */
void keepRecentlyUsed(QComboBox &combo, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The search uses the untrimmed text, so entries that differ only in outer blanks count as
    // different; trimming serves just to keep blank text out of the list.
    const int at = combo.findText(text, Qt::MatchExactly);
    if (at < 0) {
        // Trimming runs before the insertion and stops at kMRUCount entries, so the list holds the
        // new text plus up to 30 older ones. The oldest go first because they are at the end.
        while (combo.count() > TRTTI::kMRUCount)
            combo.removeItem(combo.count() - 1);
        combo.insertItem(0, text);
    } else if (at > 0) {
        // Moving the entry instead of adding it again keeps the list free of duplicates.
        combo.removeItem(at);
        combo.insertItem(0, text);
    }
    combo.setCurrentIndex(0);
    combo.setEditText(text);
}

/** Whether a list shows an enumerated property's members, so that its entry's place is the value. */
bool isEnumerationList(const QComboBox &combo, const TPropertyObject::TProperty *property)
{
    // With a null property the answer is false, so applying falls back to the text and the setter
    // then reports the missing name.
    return !combo.isEditable() && property && property->kind == ePropertyKind::pkEnumeration;
}

// Tells PropertiesToNonEditControls what to leave alone, so that a refresh doesn't overwrite
// typing in progress. A read-only memo counts as display and is refreshed, but a line edit counts
// as an edit control even when read-only.
bool isEditControl(const QWidget *control)
{
    if (qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control)
        || qobject_cast<const QCheckBox *>(control))
        return true;
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return !memo->isReadOnly();
    if (const auto *memo = qobject_cast<const QTextEdit *>(control))
        return !memo->isReadOnly();
    return false;
}

} // namespace

TRTTI::TRTTI(TPropertyObject object)
    : fObject(std::move(object))
{}

// For callers that can't go on without the property: it throws instead of returning null, so the
// reference can be used unchecked.
const TPropertyObject::TProperty &TRTTI::property(const QString &propertyName) const
{
    const TPropertyObject::TProperty *found = fObject.find(propertyName);
    if (!found)
        throw ERTTI(quoted("Property \"%1\" not found", propertyName));
    return *found;
}

QVariant
TRTTI::GetPropertyValueByName(const QString &propertyName, bool mustExist, bool preferStrings) const
{
    const TPropertyObject::TProperty *found = fObject.find(propertyName);
    if (!found) {
        if (mustExist)
            throw ERTTI(quoted("Property \"%1\" not found", propertyName));
        return {};
    }
    const QVariant value = found->get();
    switch (found->kind) {
    case ePropertyKind::pkInteger:
        return value.toInt();
    case ePropertyKind::pkFloat:
        return value.toDouble();
    case ePropertyKind::pkString:
        return value.toString();
    case ePropertyKind::pkBoolean:
        return value.toBool();
    case ePropertyKind::pkEnumeration: {
        const int ordinal = value.toInt();
        if (!preferStrings)
            return ordinal;
        // Checked before indexing, because the ordinal comes from the object's getter and could
        // lie outside the names.
        if (ordinal < 0 || ordinal >= int(found->names.size()))
            throw ERTTI(
                quoted("Property \"%1\" value is out of range (%2)", found->name).arg(ordinal));
        return QString::fromLatin1(found->names[std::size_t(ordinal)]);
    }
    case ePropertyKind::pkSet:
        if (preferStrings)
            return setToText(value.toULongLong(), found->names);
        return value.toULongLong();
    case ePropertyKind::pkInt64:
        // As a double, the value takes the formatFloat path in propertyToControl, so a control's
        // number format applies to 64-bit integers too, but not to pkInteger ones.
        return double(value.toLongLong());
    }
    throw ERTTI(quoted("Property \"%1\" is invalid", found->name));
}

void TRTTI::SetPropertyValueByName(const QString &propertyName, const QVariant &value)
{
    const TPropertyObject::TProperty &found = property(propertyName);
    // Tested before the conversion, so a read-only property is reported as such even when the
    // value wouldn't fit either.
    if (!found.set)
        throw ERTTI(quoted("Property \"%1\" is read-only", found.name));
    QVariant given = value;
    // A tick becomes 1 or 0 before conversion; a string property bound to a check box therefore
    // receives "1" or "0", not "true" or "false".
    if (given.typeId() == QMetaType::Bool)
        given = given.toBool() ? 1 : 0;
    found.set(converted(found, given));
}

QString TRTTI::formatFloat(double value, const QString &format)
{
    // Infinities end here as well; a NaN doesn't, since its comparison is false.
    if (std::fabs(value) > 1e20)
        return QStringLiteral("----");
    // The format gives the number's form, and it has no thousands separator: the workstation
    // gives only the decimal sign, so that the text reads back into the same value.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString plain = locale.toString(value, 'g', 15);
    if (format.isEmpty())
        return plain;
    // A format without digits is a plain unit: 2.5 with "kg" shows "2.5 kg", unscaled. One digit
    // anywhere makes the strict form below apply, where the first two characters must be digits.
    if (!std::any_of(format.begin(), format.end(), [](QChar c) { return c.isDigit(); }))
        return plain + QLatin1Char(' ') + format;
    const QChar widthChar = format.at(0);
    // A one-character format such as "8" leaves a null character here, which fails the precision
    // check below and throws.
    const QChar decimalsChar = format.size() > 1 ? format.at(1) : QChar();
    // isDigit above also accepts digits of other scripts, so the range is tested against ASCII 0
    // to 9 explicitly.
    if (widthChar < QLatin1Char('0') || widthChar > QLatin1Char('9'))
        throw ERTTI(QStringLiteral("Float digits must be 0..9"));
    if (decimalsChar < QLatin1Char('0') || decimalsChar > QLatin1Char('9'))
        throw ERTTI(QStringLiteral("Float precision must be 0..9"));
    const int width = widthChar.digitValue();
    const int decimals = decimalsChar.digitValue();
    QString prefix;
    QString unit;
    double scaled = value;
    // Example: 0.005 with "82mm" has width 8, 2 decimals, scale "m" and unit "m". It is multiplied
    // by 1000 and shown as "5.00", padded on the left to 8 characters, then " mm".
    if (format.size() >= 4) {
        const QChar scale = format.at(2);
        if (scale != QLatin1Char('_'))
            prefix = scale;
        scaled = value * prefixFactor(scale);
        unit = format.mid(3);
    }
    QString number = locale.toString(scaled, 'f', decimals);
    // Width is a minimum: longer numbers are never cut, and 0 turns padding off.
    if (width > 0 && number.size() < width)
        number = number.rightJustified(width, QLatin1Char(' '));
    return number + QLatin1Char(' ') + prefix + unit;
}

// Picks the representation by widget class and throws ERTTI on a misfit; propertiesToControls
// catches it. Check boxes and combo boxes return early, the text widgets share the formatting at
// the end.
void TRTTI::propertyToControl(QWidget *control, const QString &propertyName, const QString &format)
{
    if (auto *check = qobject_cast<QCheckBox *>(control)) {
        // Asks for the raw value, since an enumeration's identifier would not convert to a tick by
        // its ordinal.
        check->setChecked(GetPropertyValueByName(propertyName, true, false).toBool());
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (!combo->isEditable()) {
            const TPropertyObject::TProperty &found = property(propertyName);
            // This test and the range test come before the list is cleared, so a failure leaves
            // the old entries in place.
            if (found.kind != ePropertyKind::pkEnumeration)
                throw ERTTI(quoted("Property \"%1\" is not an enumerated property", found.name));
            const int ordinal = found.get().toInt();
            if (ordinal < 0 || ordinal >= int(found.names.size()))
                throw ERTTI(
                    quoted("Property \"%1\" value is out of range (%2)", found.name).arg(ordinal));
            // The list shows the members' captions in declared order; the entry's place is
            // the ordinal that applying reads back.
            const std::span<const char *const> captions = enumCaptionsFor(found.names);
            combo->clear();
            for (const char *name : captions.empty() ? found.names : captions)
                combo->addItem(QString::fromLatin1(name));
            combo->setCurrentIndex(ordinal);
            return;
        }
        const QVariant value = GetPropertyValueByName(propertyName, true, true);
        const QString text = value.typeId() == QMetaType::Double
                                 ? formatFloat(value.toDouble(), format)
                                 : value.toString();
        // Needed in addition to the next call, which returns at once for blank text and would
        // leave the former text showing.
        combo->setEditText(text);
        keepRecentlyUsed(*combo, text);
        return;
    }
    // Settled before the property is read, so other widget classes cause neither a getter call nor
    // an exception.
    const bool showsText = qobject_cast<QLabel *>(control) || qobject_cast<QLineEdit *>(control)
                           || qobject_cast<QPlainTextEdit *>(control)
                           || qobject_cast<QTextEdit *>(control);
    if (!showsText)
        return;
    const QVariant value = GetPropertyValueByName(propertyName, true, true);
    const QString text = value.typeId() == QMetaType::Double ? formatFloat(value.toDouble(), format)
                                                             : value.toString();
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setPlainText(text);
}

void TRTTI::propertiesToControls(QWidget *container, bool editControlsToo)
{
    if (!container)
        return;
    for (QObject *child : container->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control)
            continue;
        // Descends before looking at the name, so bound controls inside unnamed panels are
        // reached. The container itself is not treated as a control.
        propertiesToControls(control, editControlsToo);
        QString propertyName;
        QString format;
        if (!splitName(control->objectName(), propertyName, format))
            continue;
        if (!editControlsToo && isEditControl(control))
            continue;
        // A misnamed or mistyped control keeps what it shows; the others are still filled.
        try {
            propertyToControl(control, withoutTrailingDigits(propertyName), format);
        } catch (const std::exception &) {
        }
    }
}

void TRTTI::PropertiesToAllControls(QWidget *container)
{
    propertiesToControls(container, true);
    // Cleared last, because filling can fire the form's change events, and those set the flag
    // through OnControlsChanged.
    fControlsChanged = false;
}

void TRTTI::PropertiesToNonEditControls(QWidget *container)
{
    // Leaves the changed flag alone, as the user's edits are still waiting to be applied.
    propertiesToControls(container, false);
}

void TRTTI::ApplyControlsToProperties(QWidget *container)
{
    if (container) {
        for (QObject *child : container->children()) {
            auto *control = qobject_cast<QWidget *>(child);
            QString propertyName;
            QString format;
            if (!control || !splitName(control->objectName(), propertyName, format))
                continue;
            QVariant value;
            // A fixed list hands over its index because its entries may be captions, which
            // nameIndex would not find among the identifiers. An editable combo box hands over its
            // text, which for an enumeration must be an identifier.
            if (auto *combo = qobject_cast<QComboBox *>(control))
                value = isEnumerationList(*combo, fObject.find(propertyName))
                            ? QVariant(combo->currentIndex())
                            : QVariant(combo->currentText());
            else if (auto *edit = qobject_cast<QLineEdit *>(control))
                value = edit->text();
            else if (auto *check = qobject_cast<QCheckBox *>(control))
                value = check->isChecked();
            else
                continue;
            try {
                // Setters run in child order, so when two controls name the same property the
                // later one wins.
                SetPropertyValueByName(propertyName, value);
            } catch (const std::exception &) {
            }
        }
    }
    fControlsChanged = false;
}

// Calls the getter of every property each time and compares the results in index order with the
// kept ones.
bool TRTTI::PropertiesChanged()
{
    std::vector<QVariant> values;
    values.reserve(std::size_t(fObject.count()));
    for (int i = 0; i < fObject.count(); ++i)
        values.push_back(fObject.at(i).get());
    // An empty snapshot counts like a missing one, so an object without properties reports a
    // change on each call.
    const bool changed = !fPropertyValues || fPropertyValues->empty() || *fPropertyValues != values;
    // Must follow the comparison, as it replaces the snapshot and leaves the local list moved
    // from.
    fPropertyValues = std::move(values);
    return changed;
}
