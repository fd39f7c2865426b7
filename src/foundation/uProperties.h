#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <span>
#include <vector>

/** How a published property's value is held, which decides how forms show and read it. */
enum class ePropertyKind { pkInteger, pkFloat, pkString, pkBoolean, pkEnumeration, pkSet, pkInt64 };

/**
 * One published property of a class T, as the forms' binder reaches it: its name, its kind,
 * a getter and a setter (null for a read-only property). Getters answer an int for integers
 * and enumerations (the ordinal), a double, a QString, a bool, a qulonglong mask for sets
 * (bit n for member n) and a qlonglong for 64-bit integers; setters take the same.
 * `names` lists an enumeration's or a set's member identifiers in declared order.
 */
template <typename T> struct TPropertyInfo
{
    const char *name;
    ePropertyKind kind;
    QVariant (*getter)(const T &);
    void (*setter)(T &, const QVariant &);
    std::span<const char *const> names = {};
};

/**
 * One object seen through its property table: the class's published properties, each bound
 * to this object. The object is not owned and must outlive this view.
 */
class TPropertyObject
{
public:
    struct TProperty
    {
        QString name;
        ePropertyKind kind;
        std::span<const char *const> names;
        std::function<QVariant()> get;
        std::function<void(const QVariant &)> set; // empty: read only
    };

    template <typename T> TPropertyObject(T &object, std::span<const TPropertyInfo<T>> table)
    {
        fProperties.reserve(table.size());
        for (const TPropertyInfo<T> &info : table) {
            TProperty property{QString::fromLatin1(info.name), info.kind, info.names, {}, {}};
            property.get = [&object, getter = info.getter] { return getter(object); };
            if (info.setter)
                property.set = [&object, setter = info.setter](const QVariant &value) {
                    setter(object, value);
                };
            fProperties.push_back(std::move(property));
        }
    }

    int count() const { return int(fProperties.size()); }
    const TProperty &at(int index) const { return fProperties.at(std::size_t(index)); }
    /** The property of that name, matched without regard to case; nullptr when there is none. */
    const TProperty *find(const QString &name) const;

private:
    std::vector<TProperty> fProperties;
};
