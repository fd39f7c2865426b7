#pragma once

#include "foundation/uEnumerations.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

/**
 * The items of an ADO-style connection string ("Key=Value;Key='Value';..."):
 * keys are matched without regard to case, surrounding blanks are dropped, a
 * value may be quoted with ' or " (the same quote doubled inside stands for
 * itself), "==" in a key stands for "=". A key given twice keeps its last value.
 */
class TConnectionItems
{
public:
    static TConnectionItems parse(const QString &text);

    /** The value of the key, or nothing when the string does not name it. */
    std::optional<QString> value(const QString &key) const;
    /** The value of the first of the keys the string names; empty when none. */
    QString valueOf(std::initializer_list<const char *> keys) const;
    bool contains(const QString &key) const { return value(key).has_value(); }
    const QList<QPair<QString, QString>> &items() const { return fItems; }

private:
    QList<QPair<QString, QString>> fItems;
};

/**
 * What a Qt connection needs to open the database an ADO-style connection
 * string names. The password is kept apart from every text that may be shown.
 */
struct TQtConnectionSpec
{
    /** The Qt driver of the engine's dialect; empty when the string names no engine we reach. */
    QString driver;
    /** The kind of database the string names (Access for the embedded files). */
    eDBTypes kind = dbtMSAccess;
    /** The file (SQLite), the database (MariaDB) or the ODBC string without the password (SQL
     * Server). */
    QString databaseName;
    QString hostName;
    int port = -1;
    QString userName;
    QString password;
    QString connectOptions;

    bool isValid() const { return !driver.isEmpty(); }
    /** The database as it may be shown to the user: never the password. */
    QString shownSource() const;
};

/**
 * Reads an ADO-style connection string: a Jet or ACE provider, or a data source
 * ending in ".mdb", opens that file with SQLite; a MySQL provider or driver
 * opens MariaDB (matched rows counted as affected); a SQLOLEDB or SQLNCLI provider
 * gives an ODBC string for FreeTDS; an MSDASQL provider, or a "DSN" or "Driver" item, gives
 * the ODBC string of the items for the driver manager (unixODBC). Anything else gives an
 * invalid spec.
 */
TQtConnectionSpec qtConnectionFor(const QString &adoText);

/** The connection string with the value of every password item replaced by "***". */
QString withoutPassword(const QString &adoText);

/** A value as it stands in a connection string: quoted when a plain one would not read back. */
QString connectionItemValue(const QString &value);

/** The connection string without its password items. */
QString withoutPasswordItems(const QString &adoText);

/** The value of the connection string's password item; empty without one. */
QString passwordItem(const QString &adoText);

/** The connection string with its password items replaced by one carrying `password`. */
QString withPasswordItem(const QString &adoText, const QString &password);

/** Whether the string names a server user, so that opening it needs a password. */
bool namesServerUser(const QString &adoText);
