/*
 * Builds a list of readable differences between a live database and its description, where an
 * empty list means the two agree. schemaDifferences drives the work: it picks the dialect from the
 * connection, compares the sets of table names, then for each described table that exists compares
 * columns, declared types, primary key and indexes in turn. The readers below it hide the two
 * engines' catalogue queries behind one form, so the comparisons need no engine branches. Nothing
 * is cached, so each call sees the database as it stands.
 */
#pragma once

// Reads the tables, columns, declared types and indexes of an open SQLite or
// MariaDB database back from the engine and lists every difference from the
// schema description.

#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace schemacheck {

struct TReadIndex
{
    QString column;
    bool unique = false;
};

// Table and column names are compared in this form, because an engine or platform may report them
// in a different case from the description.
inline QString lower(const QString &text)
{
    return text.toLower();
}

// The single-column indexes of a table other than its primary key.
inline QList<TReadIndex> readIndexes(const QSqlDatabase &db, const QString &table, bool sqlite)
{
    QList<TReadIndex> result;
    QSqlQuery q(db);
    if (sqlite) {
        q.exec(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table));
        QList<QPair<QString, bool>> names;
        while (q.next()) {
            // Origin "c" marks an index made by CREATE INDEX. Those SQLite makes itself for a
            // PRIMARY KEY ("pk") or UNIQUE constraint ("u") are passed over.
            if (q.value(QStringLiteral("origin")).toString() == QLatin1String("c"))
                names << qMakePair(q.value(QStringLiteral("name")).toString(),
                                   q.value(QStringLiteral("unique")).toInt() != 0);
        }
        // index_list gives no column names, so each index found needs a second query for them.
        for (const auto &name : names) {
            QSqlQuery info(db);
            info.exec(QStringLiteral("PRAGMA index_info(\"%1\")").arg(name.first));
            while (info.next())
                result << TReadIndex{info.value(QStringLiteral("name")).toString(), name.second};
        }
    } else {
        q.exec(QStringLiteral("SHOW INDEX FROM `%1`").arg(table));
        while (q.next()) {
            // MariaDB gives the primary key's index this fixed name; the key is compared
            // separately through primaryIndex.
            if (q.value(QStringLiteral("Key_name")).toString() == QLatin1String("PRIMARY"))
                continue;
            // The engine reports the opposite sense: Non_unique 0 becomes unique = true.
            result << TReadIndex{q.value(QStringLiteral("Column_name")).toString(),
                                 q.value(QStringLiteral("Non_unique")).toInt() == 0};
        }
    }
    return result;
}

// The columns of a table's single-column indexes whose names begin with `prefix`, sorted.
inline QStringList
indexedColumns(const QSqlDatabase &db, const QString &table, bool sqlite, const QString &prefix)
{
    QStringList columns;
    for (const TReadIndex &index : readIndexes(db, table, sqlite))
        if (index.column.startsWith(prefix))
            columns << index.column;
    // Sorting makes the result independent of the order in which the engine lists the indexes.
    columns.sort();
    return columns;
}

// The declared type of each column, as the engine reports it: "VARCHAR(50)", "INT", ...
inline QMap<QString, QString> readTypes(const QSqlDatabase &db, const QString &table, bool sqlite)
{
    QMap<QString, QString> types;
    QSqlQuery q(db);
    if (sqlite) {
        // In table_info's rows, value 1 is the column name and value 2 the type as written in
        // CREATE TABLE.
        q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (q.next())
            types[lower(q.value(1).toString())] = q.value(2).toString().toUpper();
    } else {
        // DATABASE() limits the search to the connected schema, as another one on the server may
        // hold a table of the same name. DATA_TYPE carries no length, so it is added for VARCHAR
        // alone: "varchar" with 50 becomes "VARCHAR(50)", while "int" becomes plain "INT".
        q.prepare(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM "
                                 "information_schema.COLUMNS "
                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
        q.addBindValue(table);
        q.exec();
        while (q.next()) {
            QString type = q.value(1).toString().toUpper();
            if (type == QLatin1String("VARCHAR"))
                type += QStringLiteral("(%1)").arg(q.value(2).toLongLong());
            types[lower(q.value(0).toString())] = type;
        }
    }
    return types;
}

// Upper case here matches what readTypes returns, so the two texts can be compared directly.
inline QString expectedType(const TColumnDef &column, const TSqlDialect &dialect)
{
    QString type = columnTypeText(column, dialect).toUpper();
    return type;
}

/**
 * Every difference between the database and the description of `which` as it
 * stands at `version`; empty when they are equal. `inOrder` also compares the
 * order of the columns (a database that was upgraded has the added columns last).
 */
inline QStringList schemaDifferences(const QSqlDatabase &db,
                                     eSchemaDatabase which,
                                     const QString &version,
                                     bool inOrder)
{
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDatabase(db);
    // An unknown driver must give a non-empty list, or the caller would take it for a match.
    if (!dialect)
        return {QStringLiteral("no dialect for the driver ") + db.driverName()};
    const bool sqlite = dialect->isFileDatabase();
    QStringList out;
    QSet<QString> described;
    for (const TTableDef &table : schemaTables()) {
        if (table.database == which)
            described.insert(lower(QString::fromLatin1(table.name)));
    }
    QSet<QString> present;
    for (const QString &name : db.tables()) {
        // SQLite reserves this prefix for its own tables, such as sqlite_sequence, which no
        // description lists.
        if (!name.startsWith(QLatin1String("sqlite_")))
            present.insert(lower(name));
    }
    for (const QString &name : present - described)
        out << QStringLiteral("table %1 is not described").arg(name);
    for (const QString &name : described - present)
        out << QStringLiteral("table %1 is missing").arg(name);

    for (const TTableDef &table : schemaTables()) {
        const QString name = QString::fromLatin1(table.name);
        // A missing table has already been reported above; going on would add a difference for
        // each of its parts.
        if (table.database != which || !present.contains(lower(name)))
            continue;
        QStringList expectedColumns;
        QString keyColumn;
        for (const TColumnDef &column : table.columns) {
            // A column not present at the requested version is neither expected nor considered as
            // the key.
            if (!columnPresentAt(column, version))
                continue;
            expectedColumns << QString::fromLatin1(column.name);
            if (column.key)
                keyColumn = QString::fromLatin1(column.name);
        }
        const QSqlRecord record = db.record(name);
        QStringList readColumns;
        for (int i = 0; i < record.count(); ++i)
            readColumns << record.fieldName(i);
        if (inOrder) {
            if (readColumns != expectedColumns)
                out << QStringLiteral("%1 has columns %2, described %3")
                           .arg(name,
                                readColumns.join(QLatin1Char(',')),
                                expectedColumns.join(QLatin1Char(',')));
        } else {
            QStringList a = readColumns;
            QStringList b = expectedColumns;
            a.sort();
            b.sort();
            if (a != b)
                out << QStringLiteral("%1 has columns %2, described %3")
                           .arg(name, a.join(QLatin1Char(',')), b.join(QLatin1Char(',')));
        }

        const QMap<QString, QString> types = readTypes(db, name, sqlite);
        // A described column absent from the table yields an empty type here, so it is reported a
        // second time after the column list. An extra column in the table shows only in that list.
        for (const QString &columnName : expectedColumns) {
            const TColumnDef *column = table.column(columnName);
            const QString want = expectedType(*column, *dialect);
            const QString got = types.value(lower(columnName));
            if (got != want)
                out << QStringLiteral("%1.%2 is %3, described %4").arg(name, columnName, got, want);
        }

        const QSqlIndex primary = db.primaryIndex(name);
        // With no primary key on either side both names are empty and match. A key of several
        // columns is always a difference, and its message shows an empty key name.
        const QString readKey = primary.count() == 1 ? primary.fieldName(0) : QString();
        if (primary.count() > 1 || lower(readKey) != lower(keyColumn))
            out << QStringLiteral("%1 has primary key %2, described %3")
                       .arg(name, readKey, keyColumn);

        QStringList readIndexes;
        // The local list hides the function of the same name, hence the qualified call. Entries
        // read like "pedigreeid unique"; index names play no part.
        for (const TReadIndex &index : schemacheck::readIndexes(db, name, sqlite))
            readIndexes << lower(index.column)
                               + (index.unique ? QStringLiteral(" unique") : QString());
        QStringList describedIndexes;
        for (const TIndexDef &index : table.indexes)
            if (indexMadeOn(table, index, *dialect))
                describedIndexes << lower(QString::fromLatin1(index.column))
                                    + (index.unique ? QStringLiteral(" unique") : QString());
        // Duplicates survive the sort, so two indexes on one column do not equal a single
        // described one.
        readIndexes.sort();
        describedIndexes.sort();
        if (readIndexes != describedIndexes)
            out << QStringLiteral("%1 has indexes %2, described %3")
                       .arg(name,
                            readIndexes.join(QLatin1Char(',')),
                            describedIndexes.join(QLatin1Char(',')));
    }
    return out;
}

} // namespace schemacheck
