#pragma once

// What the pedigree database holds of some individuals, every row below them with every value,
// so that two families holding the same people can be compared row by row and field by field.
// Each row is named by the person it belongs to rather than by keys: the database ids, the
// family's own id and the indexes and places that differ with where the people stand are left
// out. And the same people as a load gives them back.

#include "foundation/uRezuzDate.h"
#include "model/uGeneticMarkers.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace storedrows {

/** The columns two families holding the same people differ in by nature. */
inline bool differsByPlace(const QString &column)
{
    static const std::set<QString> columns{
        // keys and the family
        "InternalIndividualID", "PedigreeID", "pedigreeID", "IndividualManiestationsfID",
        "IndividualTestID", "RiskInfoID", "RelationshipID", "ManifestationID", "Test",
        // the individual's number in its family and its links by index
        "IDNum", "DadID", "MumID", "TwinID", "PregnancyNumber", "PRSRelID", "lockToSymbol",
        // where it is drawn
        "pX", "pY"};
    return columns.contains(column);
}

/**
 * The rows of the statement, each as "table who: column=value ..." where the named person
 * columns hold the person's name rather than the key.
 */
inline void addRows(QStringList &rows,
                    const QSqlDatabase &db,
                    const QString &table,
                    const QString &sql,
                    const QStringList &personColumns,
                    const QHash<QString, QString> &who)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    while (q.next()) {
        const QSqlRecord record = q.record();
        QStringList values;
        for (const QString &column : personColumns)
            values += column + u'=' + who.value(record.value(column).toString(), "someone else");
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            if (!personColumns.contains(name) && !differsByPlace(name))
                values += name + u'=' + record.value(i).toString();
        }
        rows += table + u' ' + values.join(u' ');
    }
}

/**
 * Every row stored for the individuals of the given ids (their InternalIndividualID): their
 * own, their diagnoses with the disease's name, their symbol marks, their test results with
 * the test's name and kind, their alleles, their risk details and the partnerships either of
 * them is in, sorted.
 */
inline QStringList storedRowsOf(const QSqlDatabase &db, const QStringList &ids)
{
    const QString in = QStringLiteral(" IN (") + ids.join(u',') + u')';
    QHash<QString, QString> who;
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT InternalIndividualID, Forenames, Surname, "
                                          "UserIndividualID FROM Individuals WHERE "
                                          "InternalIndividualID")
                           + in));
        while (q.next())
            who.insert(q.value(0).toString(),
                       q.value(1).toString() + u'/' + q.value(2).toString() + u'/'
                           + q.value(3).toString());
    }
    QStringList rows;
    addRows(rows,
            db,
            QStringLiteral("Individuals"),
            QStringLiteral("SELECT * FROM Individuals WHERE InternalIndividualID") + in,
            {QStringLiteral("InternalIndividualID")},
            who);
    addRows(rows,
            db,
            QStringLiteral("IndividualManifestations"),
            QStringLiteral("SELECT d.Name AS Disease, m.* FROM IndividualManifestations m JOIN "
                           "Manifestations d ON d.ManifestationID=m.ManifestationID WHERE "
                           "m.InternalIndividualID")
                + in,
            {QStringLiteral("InternalIndividualID")},
            who);
    addRows(rows,
            db,
            QStringLiteral("individualSymbols"),
            QStringLiteral("SELECT * FROM individualSymbols WHERE IndividualID") + in,
            {QStringLiteral("IndividualID")},
            who);
    addRows(rows,
            db,
            QStringLiteral("IndividualTestResults"),
            QStringLiteral("SELECT t.Name AS TestName, t.TestKind, r.* FROM IndividualTestResults "
                           "r JOIN Tests t ON t.TestID=r.Test WHERE r.Individual")
                + in,
            {QStringLiteral("Individual")},
            who);
    addRows(rows,
            db,
            QStringLiteral("IndAlleles"),
            QStringLiteral("SELECT * FROM IndAlleles WHERE IndividualID") + in,
            {QStringLiteral("IndividualID")},
            who);
    addRows(rows,
            db,
            QStringLiteral("CalcRiskInfo"),
            QStringLiteral("SELECT * FROM CalcRiskInfo WHERE IndividualsID") + in,
            {QStringLiteral("IndividualsID")},
            who);
    addRows(rows,
            db,
            QStringLiteral("Relationships"),
            QStringLiteral("SELECT * FROM Relationships WHERE Spouse1") + in
                + QStringLiteral(" OR Spouse2") + in,
            {QStringLiteral("Spouse1"), QStringLiteral("Spouse2")},
            who);
    rows.sort();
    return rows;
}

/** The ids of the individuals of a family in memory from `first` on that have a row. */
inline QStringList storedIdsFrom(const TPedigree &pedigree, int first)
{
    QStringList ids;
    for (int i = first; i < pedigree.numSymbols(); ++i)
        if (const QString id = pedigree.getSymbol(i)->getDBID(PedigreeDB); !id.isEmpty())
            ids += id;
    return ids;
}

/** The ids of all the family's individuals that have a row. */
inline QStringList storedIdsOf(const QSqlDatabase &db, int pedigreeID)
{
    QStringList ids;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT InternalIndividualID FROM Individuals WHERE "
                                      "PedigreeID=%1 ORDER BY InternalIndividualID")
                           .arg(pedigreeID)));
    while (q.next())
        ids += q.value(0).toString();
    return ids;
}

/**
 * The rows one list holds more often than the other, each with its side ("+" only in `got`,
 * "-" only in `expected`), the first 20 of them; empty when both hold the same rows.
 */
inline std::string rowDifferences(const QStringList &got, const QStringList &expected)
{
    QHash<QString, int> balance;
    for (const QString &row : got)
        ++balance[row];
    for (const QString &row : expected)
        --balance[row];
    QStringList lines;
    for (auto it = balance.cbegin(); it != balance.cend(); ++it)
        if (it.value() != 0)
            lines += (it.value() > 0 ? u'+' : u'-') + it.key();
    lines.sort();
    const qsizetype all = lines.size();
    if (all > 20)
        lines = lines.mid(0, 20) << QStringLiteral("... %1 rows differ").arg(all);
    return lines.join(u'\n').toStdString();
}

/**
 * Every row of every table of the database, each as "table column=value ...", sorted: what a
 * change that should leave the database as it was is compared by with rowDifferences. The time
 * a family's lock was last made fresh is left out: keeping a lock fresh is no change of data.
 */
inline QStringList everyRow(const QSqlDatabase &db)
{
    QStringList rows;
    for (const QString &table : db.tables(QSql::Tables)) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM ")
                           + db.driver()->escapeIdentifier(table, QSqlDriver::TableName)))
            << table.toStdString();
        while (q.next()) {
            const QSqlRecord record = q.record();
            QStringList values;
            for (int i = 0; i < record.count(); ++i)
                if (record.fieldName(i).compare(QLatin1String("LockDateTime"), Qt::CaseInsensitive)
                    != 0)
                    values += record.fieldName(i) + u'=' + record.value(i).toString();
            rows += table + u' ' + values.join(u' ');
        }
    }
    rows.sort();
    return rows;
}

/** How many rows of each kind, so that a comparison of nothing with nothing shows. */
inline int rowsOfTable(const QStringList &rows, const QString &table)
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const QString &row) {
        return row.startsWith(table + u' ');
    }));
}

/**
 * The people of a loaded family from `first` on: their names, parents, tests with their kinds,
 * risk details and how many diagnoses, partners and markers each has, sorted.
 */
inline QStringList loadedPeople(const TPedigree &pedigree, int first)
{
    const auto name = [&](int index) {
        const TSymbol *s = pedigree.getSymbol(index);
        return s ? s->FirstName() + u' ' + s->LastName() : QString();
    };
    // Each person's partners by name, from the couples' attributes and the childless couples.
    std::vector<std::set<QString>> partners(std::size_t(pedigree.numSymbols()));
    const auto couple = [&](int a, int b) {
        if (a >= 0 && b >= 0 && a < pedigree.numSymbols() && b < pedigree.numSymbols()) {
            partners[std::size_t(a)].insert(name(b));
            partners[std::size_t(b)].insert(name(a));
        }
    };
    for (int i = 0; i < pedigree.famAttributes().number(); ++i) {
        const TFamAttributes &attributes = *pedigree.famAttributes().getAttributes(i);
        couple(pedigree.indexOfSymbol(attributes.Mum()), pedigree.indexOfSymbol(attributes.Dad()));
    }
    for (int i = 0; i < pedigree.noIssueRelationshipList.Count(); ++i) {
        const TNoIssueRelationship &childless = *pedigree.noIssueRelationshipList.getRelationship(i);
        couple(childless.partner1(), childless.partner2());
    }
    QStringList people;
    for (int i = first; i < pedigree.numSymbols(); ++i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        QStringList tests;
        for (const auto &test : s.testResults())
            tests += QStringLiteral("%1 kind %2 on %3: %4 %5")
                         .arg(test->ttTest)
                         .arg(test->ttKind)
                         .arg(dateTimeToQDate(test->ttDate).toString(Qt::ISODate))
                         .arg(test->ttResult)
                         .arg(test->ttDetail);
        tests.sort();
        const TRiskInfoRec &risk = s.RiskInfoRec();
        people += QStringLiteral("%1 (%2, %3): tests [%4] risk ER %5 PR %6 menarche %7 height %8 "
                                 "diagnoses %9 partners [%10] markers %11")
                      .arg(name(i), name(s.MumID()), name(s.DadID()), tests.join(u';'))
                      .arg(int(risk.ER()))
                      .arg(int(risk.PR()))
                      .arg(risk.MenarcheAge())
                      .arg(risk.Height())
                      .arg(s.numManifestations())
                      .arg(QStringList(partners[std::size_t(i)].begin(),
                                       partners[std::size_t(i)].end())
                               .join(u';'))
                      .arg(s.Markers().numMarkers());
    }
    people.sort();
    return people;
}

} // namespace storedrows
