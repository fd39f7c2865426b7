#pragma once

// The statements of an SQL script file, as a client that runs the file reads them.

#include <QString>
#include <QStringList>

/** The statements of a script, split at the semicolons outside quoted texts; comments dropped. */
inline QStringList scriptStatements(const QString &script)
{
    QStringList statements;
    QString current;
    bool quoted = false;
    bool comment = false;
    for (const QChar c : script) {
        if (comment) {
            comment = c != QLatin1Char('\n');
            continue;
        }
        if (!quoted && c == QLatin1Char('-') && current.endsWith(QLatin1Char('-'))) {
            current.chop(1);
            comment = true;
            continue;
        }
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}
