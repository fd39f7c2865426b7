/*
 * Reads an ADO connection string into key and value items and turns these into the settings of a
 * Qt connection. TConnectionItems::parse does the splitting for every function here that takes
 * such a text; qtConnectionFor then picks the database's make from the provider, driver and data
 * source, testing the makes in a fixed order. The remaining functions take the password item out,
 * mask it, read it or replace it, and write the items back as text through joinedItems, whose
 * quoting parse can undo. ADO and ODBC quote values differently, so each text has its own helper:
 * adoValue for the first, odbcValue for the second.
 */
#include "database/uConnectionString.h"

#include "database/uSqlDialect.h"

namespace {

const QString kFreeTdsDriver = QStringLiteral("FreeTDS");

// Both spellings count, in any case. The functions that mask or drop the password and the general
// ODBC branch share this test, so a further spelling belongs here and in the valueOf calls that
// read the password.
bool isPasswordKey(const QString &key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0;
}

// An ODBC value in braces when it holds a character that ends or opens one.
QString odbcValue(const QString &value)
{
    static const QString special = QStringLiteral(";{}=");
    // A space at either end also calls for braces, so that it stays part of the value.
    bool needsBraces = value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    for (const QChar c : value)
        needsBraces = needsBraces || special.contains(c);
    if (!needsBraces)
        return value;
    QString braced = value;
    // A closing brace inside the value is doubled, or it would end the value early: "a}b" becomes
    // "{a}}b}".
    braced.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

// An ADO value quoted when a plain one would not read back the same. A value that begins with
// "=" is quoted too: after the key's "=" it would read as "==", an "=" of the key.
QString adoValue(const QString &value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('\''))
                       && !value.contains(QLatin1Char('"')) && value.trimmed() == value
                       && !value.startsWith(QLatin1Char('='));
    if (plain)
        return value;
    QString quoted = value;
    // Only the double quote needs doubling, as it is the one used around the value: a"b becomes
    // "a""b", while a single quote stays as it is.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The reverse of parse: an "=" in a key is doubled again, so the key "a=b" with the value "c" is
// written "a==b=c".
QString joinedItems(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[key, value] : items) {
        QString shownKey = key;
        shownKey.replace(QLatin1Char('='), QLatin1String("=="));
        parts << shownKey + QLatin1Char('=') + adoValue(value);
    }
    return parts.join(QLatin1Char(';'));
}

// Gives -1 for an empty text, one that is no number, or a number outside 1 to 65535.
int portNumber(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : -1;
}

} // namespace

// Keeps one item per key, compared without regard to case. Malformed parts raise no error: an item
// without "=" or with an empty key is skipped, and a quote that is never closed takes the rest of
// the text as its value.
TConnectionItems TConnectionItems::parse(const QString &text)
{
    TConnectionItems result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text.at(i).isSpace() || text.at(i) == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        // The key runs to the first single "="; "==" stands for "=".
        QString key;
        bool hasEquals = false;
        while (i < n) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('=')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('=')) {
                    key += c;
                    i += 2;
                    continue;
                }
                hasEquals = true;
                ++i;
                break;
            }
            if (c == QLatin1Char(';'))
                break;
            key += c;
            ++i;
        }
        // The position is at a ";" or at the end of the text here, and the loop's first step
        // passes over the separator.
        if (!hasEquals)
            continue; // an item without a value means nothing
        key = key.trimmed();
        // Spaces before the value are passed over first, so that a quote after them is still seen
        // as the opening one.
        while (i < n && text.at(i).isSpace() && text.at(i) != QLatin1Char(';'))
            ++i;
        QString value;
        if (i < n && (text.at(i) == QLatin1Char('\'') || text.at(i) == QLatin1Char('"'))) {
            const QChar quote = text.at(i++);
            while (i < n) {
                if (text.at(i) == quote) {
                    // Two quotes of the opening kind stand for one; the other kind is an ordinary
                    // character. Thus 'it''s' reads as it's.
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // Whatever follows the closing quote up to the next ";" is not part of the value.
            while (i < n && text.at(i) != QLatin1Char(';'))
                ++i;
        } else {
            while (i < n && text.at(i) != QLatin1Char(';'))
                value += text.at(i++);
            // Only an unquoted value is trimmed; spaces inside quotes belong to the value.
            value = value.trimmed();
        }
        if (key.isEmpty())
            continue;
        // The last of several items with the same key wins and takes its place at the end:
        // "A=1;B=2;a=3" leaves B=2, then a=3.
        for (qsizetype k = 0; k < result.fItems.size(); ++k) {
            if (result.fItems.at(k).first.compare(key, Qt::CaseInsensitive) == 0) {
                result.fItems.removeAt(k);
                break;
            }
        }
        result.fItems.append({key, value});
    }
    return result;
}

std::optional<QString> TConnectionItems::value(const QString &key) const
{
    for (const auto &item : fItems) {
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return item.second;
    }
    return std::nullopt;
}

// The order of the keys is their precedence. The first key present decides even when its value is
// empty; an empty text also comes back when none is present.
QString TConnectionItems::valueOf(std::initializer_list<const char *> keys) const
{
    for (const char *key : keys) {
        if (const auto found = value(QLatin1String(key)))
            return *found;
    }
    return QString();
}

QString TQtConnectionSpec::shownSource() const
{
    if (!isValid())
        return QString();
    return TSqlDialect::ofKind(kind).shownSource(hostName, port, databaseName);
}

TQtConnectionSpec qtConnectionFor(const QString &adoText)
{
    const TConnectionItems items = TConnectionItems::parse(adoText);
    const QString provider = items.valueOf({"Provider"});
    const QString driver = items.valueOf({"Driver"});
    const QString dataSource = items.valueOf({"Data Source"});
    TQtConnectionSpec spec;

    const bool jetOrAce =
        provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive)
        || provider.startsWith(QLatin1String("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive);
    // This test comes first, and a data source ending in ".mdb" is enough for it whatever the
    // provider says. The file's path becomes the database name, and the other items are not used.
    if (jetOrAce || dataSource.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) {
        spec.driver = TSqliteDialect().driverName();
        spec.kind = dbtMSAccess;
        spec.databaseName = dataSource;
        return spec;
    }

    if (provider.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)) {
        spec.driver = TMariaDbDialect().driverName();
        spec.kind = dbtMySql;
        spec.hostName = items.valueOf({"Server"});
        spec.port = portNumber(items.valueOf({"Port"}));
        spec.databaseName = items.valueOf({"Database"});
        spec.userName = items.valueOf({"User", "Uid"});
        spec.password = items.valueOf({"Password", "Pwd"});
        // "Rows affected" counts the rows matched, as the other engines do.
        spec.connectOptions = QStringLiteral("CLIENT_FOUND_ROWS");
        return spec;
    }

    if (provider.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive)
        || provider.startsWith(QLatin1String("SQLNCLI"), Qt::CaseInsensitive)) {
        spec.driver = TSqlServerDialect().driverName();
        spec.kind = dbtSQLServer;
        QString server = items.valueOf({"Data Source", "Server", "Address", "Addr"});
        QString port;
        // "host,port" names the port; "host\instance" stays as it is.
        if (const qsizetype comma = server.indexOf(QLatin1Char(',')); comma >= 0) {
            // Only the part before the comma stays as the server: "host,1433" gives the server
            // "host" and the port "1433".
            port = server.mid(comma + 1).trimmed();
            server = server.left(comma).trimmed();
        }
        // Both values go into one arg call, which fills the places in a single pass, so a "%1"
        // within the server's name is left alone. The port, database and user follow only when
        // they are given.
        QString odbc =
            QStringLiteral("DRIVER={%1};SERVER=%2").arg(kFreeTdsDriver, odbcValue(server));
        if (portNumber(port) > 0)
            odbc += QStringLiteral(";PORT=") + QString::number(portNumber(port));
        const QString database = items.valueOf({"Initial Catalog", "Database"});
        if (!database.isEmpty())
            odbc += QStringLiteral(";DATABASE=") + odbcValue(database);
        const QString user = items.valueOf({"User ID", "UID"});
        if (!user.isEmpty())
            odbc += QStringLiteral(";UID=") + odbcValue(user);
        spec.databaseName = odbc;
        // The driver appends the password as ";PWD=" itself, so it never stands in the text.
        const QString password = items.valueOf({"Password", "Pwd"});
        // An empty password stays empty; any other is put in ODBC form here, because it ends up in
        // the same ODBC text as the other values.
        spec.password = password.isEmpty() ? QString() : odbcValue(password);
        return spec;
    }

    // Any other make through its own ODBC driver: an MSDASQL provider, a data source name or a
    // driver. The items reach the driver as they are given, those of "Extended Properties"
    // (where MSDASQL keeps the ODBC string) among them; ADO's own items stay behind.
    if (provider.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive)
        || items.contains(QStringLiteral("DSN")) || items.contains(QStringLiteral("Driver"))) {
        // The SQL Server dialect supplies the driver and the kind here too, whatever engine the
        // ODBC source leads to.
        spec.driver = TSqlServerDialect().driverName();
        spec.kind = dbtSQLServer;
        // Items from the extended properties come after the outer ones, so a password given in
        // both places is taken from the extended properties.
        QList<QPair<QString, QString>> given = items.items();
        if (const auto extended = items.value(QStringLiteral("Extended Properties")))
            given += TConnectionItems::parse(*extended).items();
        QStringList odbc;
        for (const auto &[key, value] : std::as_const(given)) {
            if (isPasswordKey(key)) {
                // The password goes into its own field and not into the ODBC text.
                spec.password = odbcValue(value);
                continue;
            }
            const bool adoOnly =
                key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("Persist Security Info"), Qt::CaseInsensitive) == 0;
            // A value given in braces ("Driver={SQLite3}") is in ODBC's form already.
            const bool braced =
                value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}'));
            // Braces are kept as given, since a second pair would make them part of the value:
            // "{SQLite3}" would become "{{SQLite3}}}".
            if (!adoOnly)
                odbc << key + QLatin1Char('=') + (braced ? value : odbcValue(value));
        }
        spec.databaseName = odbc.join(QLatin1Char(';'));
        return spec;
    }
    // No make was recognised, so the spec goes back with none of its fields set here; callers tell
    // this by isValid.
    return spec;
}

QString withoutPassword(const QString &adoText)
{
    // Masks the value but keeps the item, so the text still shows that a password is given. The
    // other items are written anew, with quoting only where it is needed.
    QList<QPair<QString, QString>> shown = TConnectionItems::parse(adoText).items();
    for (auto &item : shown) {
        if (isPasswordKey(item.first))
            item.second = QStringLiteral("***");
    }
    return joinedItems(shown);
}

QString connectionItemValue(const QString &value)
{
    return adoValue(value);
}

QString withoutPasswordItems(const QString &adoText)
{
    // Unlike withoutPassword, this drops the item altogether, so the result can take a new
    // password, as withPasswordItem does.
    QList<QPair<QString, QString>> kept;
    const TConnectionItems items = TConnectionItems::parse(adoText);
    for (const auto &item : items.items()) {
        if (!isPasswordKey(item.first))
            kept << item;
    }
    return joinedItems(kept);
}

QString passwordItem(const QString &adoText)
{
    return TConnectionItems::parse(adoText).valueOf({"Password", "Pwd"});
}

QString withPasswordItem(const QString &adoText, const QString &password)
{
    // Old password items go first, under either spelling; otherwise a "Pwd" could remain beside
    // the new "Password". The new one comes last, and joinedItems quotes it if needed: a;b is
    // written Password="a;b".
    QList<QPair<QString, QString>> items =
        TConnectionItems::parse(withoutPasswordItems(adoText)).items();
    items << qMakePair(QStringLiteral("Password"), password);
    return joinedItems(items);
}

bool namesServerUser(const QString &adoText)
{
    // A text of no known make and a file database both give false, even when the text holds a user
    // item.
    const TQtConnectionSpec spec = qtConnectionFor(adoText);
    if (!spec.isValid() || TSqlDialect::ofKind(spec.kind).isFileDatabase())
        return false;
    const TConnectionItems items = TConnectionItems::parse(adoText);
    // A user item with an empty value counts as no user.
    return !items.valueOf({"User", "Uid", "User ID"}).isEmpty();
}
