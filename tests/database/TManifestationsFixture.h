#pragma once

// A new embedded pedigree database on a data connection of its own, with the diseases and the
// rows that point at them given as text ("|"-separated columns), and read back the same way.

#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TManifestationsFixture : public ::testing::Test
{
protected:
    TManifestationsFixture()
    {
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        QString error;
        EXPECT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree, &error))
            << error.toStdString();
        fConnection.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        EXPECT_TRUE(fConnection.Open());
        for (const char *table : {"Manifestations",
                                  "IndividualManifestations",
                                  "PedigreeManifestations",
                                  "ManifestationAnalyses"})
            exec(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(table)));
    }
    void exec(const QString &sql)
    {
        QSqlQuery query(fConnection.database());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    }

    /** Rows "a|b|c" into the columns named; "NULL" stays a null. */
    void insert(const QString &table, const QString &columns, const QStringList &rows)
    {
        for (const QString &row : rows) {
            QStringList values;
            for (const QString &value : row.split(QLatin1Char('|')))
                values << (value == QLatin1String("NULL")
                               ? value
                               : QLatin1Char('\'')
                                     + QString(value).replace(QLatin1Char('\''),
                                                              QStringLiteral("''"))
                                     + QLatin1Char('\''));
            exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                     .arg(table, columns, values.join(QLatin1Char(','))));
        }
    }

    /** The rows of a statement, each "a|b|c" with nulls as "NULL", in the statement's order. */
    QStringList rows(const QString &sql)
    {
        QStringList found;
        QSqlQuery query(fConnection.database());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        while (query.next()) {
            QStringList cells;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                cells << (query.value(i).isNull() ? QStringLiteral("NULL")
                                                  : query.value(i).toString());
            found << cells.join(QLatin1Char('|'));
        }
        return found;
    }

    QTemporaryDir fDir;
    TDataConnection fConnection{QStringLiteral("ManifestationsFixture")};
};
