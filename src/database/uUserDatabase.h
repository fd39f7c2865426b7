#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uUserDataReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class TDataConnection;
class TPedigree;
class TPedigreeDataModule;

/**
 * The installation's own tables in the user database ("UserDB"): the tables of individuals
 * shown on the individual data form and beside the symbols, and the look-up lists ("LIST...")
 * that turn their coded values into text. One object lives while the library is open; the
 * connection is tried at most once in that time, by whichever needs it first, and the answer
 * holds until the library is loaded again.
 */
class TUserDatabase final : public IUserDataReader
{
public:
    explicit TUserDatabase(TPedigreeDataModule &module);
    ~TUserDatabase() override;
    TUserDatabase(const TUserDatabase &) = delete;
    TUserDatabase &operator=(const TUserDatabase &) = delete;

    /** How a table of the user database is used, by its name and keys. */
    enum class eTableKind {
        tkExternal, // "EXT...": not used here
        tkHidden,   // "~...": not used here
        tkLookup,   // "LIST...": a look-up list
        tkUser,     // "USER...": not used here
        tkData,     // any other table with AccessionNo and PedigreeID: one row per individual
        tkOther     // any other table
    };
    /** The kind of a table, given its name and whether it has both key fields. */
    static eTableKind tableKind(const QString &name, bool hasKeys);

    /** The control a field of a data table gets, by its declared column type. */
    enum class eFieldControl { fcEdit, fcCheckBox, fcDate, fcMemo, fcPicture };
    /**
     * BOOLEAN, BIT, YESNO (and, on a MariaDB server, TINYINT and SMALLINT) give the "Yes/No"
     * check box; DATE, DATETIME, TIMESTAMP a date; MEMO, LONGTEXT, MEDIUMTEXT, NTEXT, CLOB a memo;
     * BLOB, IMAGE a picture; anything else an edit. Widths and modifiers ("TINYINT(1)") are
     * ignored.
     */
    static eFieldControl fieldControl(const QString &declaredType, bool smallIntegersAreFlags);
    /** Whether a declared type holds numbers with decimals (REAL, FLOAT, DOUBLE, DECIMAL, ...). */
    static bool isFloatType(const QString &declaredType);

    /** Tries the connection once; whether the user database is open. */
    bool connect();
    bool connectionTried() const { return fTried; }
    bool connectionSet() const { return fConnectionSet; }
    TDataConnection &connection();
    /** Whether the user database's small whole-number columns hold flags (as on MariaDB). */
    bool smallIntegersAreFlags() const;
    /** A table or field name as the database's driver quotes it. */
    QString quotedTable(const QString &name) const;
    QString quotedField(const QString &name) const;

    /**
     * Reads the table list, the look-up lists and the data tables once (at the first need
     * after a successful connection); later calls do nothing.
     */
    void prepare();
    /** Every table of the user database, as the connection lists them (no system tables). */
    const QStringList &tableList() const { return fTableList; }
    /** The indexes in tableList of the data tables that get the form's buttons (at most 8). */
    const QList<int> &buttonTables() const { return fButtonTables; }
    static constexpr int kMaxButtons = 8;

    /** One look-up list: the table "LIST" + key and the values of its last field. */
    struct TLookup
    {
        QString table;
        /** The table's field count minus 1. */
        int numFields = 0;
        /** Every row's last field, in table order, without values that begin "s_" or "H$". */
        QStringList values;
        /** The rows' first field and the field shown (the only one, else the second). */
        QVariantList keys;
        QStringList texts;
    };
    /** The look-up list for a field of that name (compared in capitals); null when none. */
    const TLookup *lookup(const QString &fieldName) const;
    /**
     * The display text of a user-database value: the look-up list's entry `idx` when `idx` is a
     * whole number from 0 below the length of the list named like the field; otherwise `idx`.
     */
    QString checkUserDBForListText(const QString &FieldName, const QString &idx) const;

    /**
     * The declared types of a table's columns, upper-cased, by upper-cased column name; empty
     * when they cannot be read.
     */
    QHash<QString, QString> declaredColumnTypes(const QString &table) const;

    /** What the user-symbol rules say of one field of a user table. */
    struct TFieldRule
    {
        /** "NIL" in any case writes the value without a prefix. */
        QString Abbreviation;
        /**
         * True when the rule puts a mark on the symbol instead of writing the value; the rule's
         * mark is then added to the set when the value meets the rule's condition.
         */
        std::function<bool(TPedigree &pedigree, TSymbolSets &marks, const QString &value)>
            checkSymbol;
    };
    /**
     * The rule for a table's field, none when it has none. The open library's user-symbol rules
     * put theirs in place (`TScopedInstance<TFieldRules>`); without one no field has a rule.
     */
    struct TFieldRules
    {
        std::function<std::optional<TFieldRule>(const QString &table, const QString &field)>
            ruleFor;
    };

    // ---- The settings object's reader ----

    /**
     * Every table in list order except those whose name starts "~", "LIST" or "USER" (in any
     * case) that has both key fields, up to 12, with the fields from the third on whose names do
     * not begin "s_" or "H$".
     */
    QList<TUserTable> findUserTables() override;
    QList<QStringList>
    readUserData(int PedID,
                 TPedigree &pedigree,
                 const QList<std::pair<QString, TUserFieldSet>> &chosen) override;

    /** Whether a field is kept from view and choice ("s_..." or "H$..."). */
    static bool isHiddenField(const QString &name);

    /**
     * The field names of a table, in table order, from a query that finds no row; empty after
     * the database error report.
     */
    QStringList fieldNames(const QString &table);

private:
    void readLookup(const QString &table);
    bool hasKeyFields(const QString &table) const;

    TPedigreeDataModule &fModule;
    bool fTried = false;
    bool fConnectionSet = false;
    bool fPrepared = false;
    QStringList fTableList;
    QList<int> fButtonTables;
    QHash<QString, TLookup> fLookupList;
};

/** The user database while the library is open; null otherwise. */
inline TUserDatabase *userDatabase()
{
    return TScopedInstance<TUserDatabase>::installed();
}
