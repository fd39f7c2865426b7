#pragma once

#include "foundation/uProperties.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;

/** A binding error; the binder's copying and applying catch it per control. */
class ERTTI : public std::runtime_error
{
public:
    explicit ERTTI(const QString &message)
        : std::runtime_error(message.toStdString())
        , fMessage(message)
    {}
    QString message() const { return fMessage; }

private:
    QString fMessage;
};

/**
 * Binds one object's published properties to the controls of a form by name, so that a form
 * shows an object and writes the edited values back without code per field.
 *
 * A control is bound when its object name starts with "prop": the rest up to the first "_" is
 * the property's name (matched without regard to case), the rest after it a number format for
 * float properties: width and decimals as two digits, then a scale prefix ("A" 1e-12, "G" 1e-9,
 * "M" 1e-6, "k" 1e-3, "m" 1e3, "u" 1e6, "n" 1e9, "p" 1e12, "_" none) and a unit, the prefix
 * counting only in formats of four characters or more. When filling, digits at the end of the
 * property's name are dropped, so propName1 and propName2 both show Name; when applying they
 * are kept.
 */
class TRTTI
{
public:
    explicit TRTTI(TPropertyObject object);

    int PropertyCount() const { return fObject.count(); }
    bool ControlsChanged() const { return fControlsChanged; }

    /**
     * The property's value: enumerations as their identifier with `preferStrings`, else their
     * ordinal (a bool for Boolean properties); sets as their members' identifiers joined by ","
     * with `preferStrings`, else their mask; 64-bit integers as a double. A missing property
     * gives an invalid QVariant, or throws ERTTI when `mustExist`.
     */
    QVariant
    GetPropertyValueByName(const QString &propertyName, bool mustExist, bool preferStrings) const;
    /**
     * Sets the property, converting a text to the property's type (identifiers for
     * enumerations and sets, numbers for numbers, "True"/"False" for Booleans). Throws ERTTI
     * when the property is missing or read only, or the text does not fit.
     */
    void SetPropertyValueByName(const QString &propertyName, const QVariant &value);

    /**
     * Shows the properties in the bound controls of `container` and of every widget inside it,
     * at any depth, in child order; a control whose property is missing or does not fit is
     * left as it is. Then ControlsChanged is false.
     */
    void PropertiesToAllControls(QWidget *container);
    /** The same, skipping line edits, editable memos, combo boxes and check boxes. */
    void PropertiesToNonEditControls(QWidget *container);
    /**
     * Writes the bound combo boxes, line edits and check boxes that are direct children of
     * `container` (not deeper) into the object, each by its own control name; errors are
     * ignored control by control. Then ControlsChanged is false.
     */
    void ApplyControlsToProperties(QWidget *container);

    /** For the forms' change events: ControlsChanged becomes true. */
    void OnControlsChanged() { fControlsChanged = true; }
    /**
     * True on the first call, and afterwards when any property's value differs from the one
     * kept at the previous call; the current values are kept for the next.
     */
    bool PropertiesChanged();

    /** The text a float shows under `format` (the part of a control name after "_"). */
    static QString formatFloat(double value, const QString &format);

    /** Most-recently-used entries a free-text combo box keeps below the text shown. */
    static constexpr int kMRUCount = 30;

private:
    const TPropertyObject::TProperty &property(const QString &propertyName) const;
    void propertiesToControls(QWidget *container, bool editControlsToo);
    void propertyToControl(QWidget *control, const QString &propertyName, const QString &format);

    TPropertyObject fObject;
    std::optional<std::vector<QVariant>> fPropertyValues;
    bool fControlsChanged = false;
};
