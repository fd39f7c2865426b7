#pragma once

// A GEDCOM family appended to a stored one whose yes/no results give dates or not: Iris's BRCA2
// has no value, no test date and no received date ("awaiting report"); her MLH1 came back
// negative on a date. On every engine a date the file does not give is stored as none (NULL),
// not as day 0, and the family read back shows the BRCA2 as awaited and the MLH1 as negative.

#include "foundation/uCurrentUser.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "sources/uGedcomWriter.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace awaited {

/** The tests of the file, listed as the installation lists them: both yes/no. */
inline const char *const kListTests[] = {
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (961, 'BRCA2', 1)",
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (962, 'MLH1', 1)"};

/** Family "IRIS": Iris with the two results. */
inline QByteArray familyFile()
{
    TPedigree family;
    family.setPedigreeNumber(QStringLiteral("IRIS"));
    TSymbol *iris = family.addSymbol();
    iris->setSex(female);
    iris->setFirstName(QStringLiteral("Iris"));
    iris->setLastName(QStringLiteral("Hale"));
    const auto test =
        [iris](const char *name, double date, double received, double result, const char *detail) {
            auto taken = std::make_unique<TTestResult>();
            taken->ttKind = 1;
            taken->ttTest = QLatin1StringView(name);
            taken->ttDate = date;
            taken->ttDateReceived = received;
            taken->ttResult = result;
            taken->ttDetail = QLatin1StringView(detail);
            iris->testResults().push_back(std::move(taken));
        };
    test("BRCA2", 0, 0, std::numeric_limits<double>::quiet_NaN(), "awaiting report");
    test("MLH1",
         qDateToDateTime(QDate(2024, 3, 9)),
         qDateToDateTime(QDate(2024, 4, 2)),
         0,
         "no change found");
    gedcom::TWriteOptions options;
    options.fileName = QStringLiteral("/families/iris.ged");
    options.drawnBy = currentUser().Name();
    return gedcom::gedcomBytes(family, options).bytes;
}

/** A stored date as its day, "NULL" for none. */
inline QString storedDay(const QSqlQuery &q, int i)
{
    if (q.isNull(i))
        return QStringLiteral("NULL");
    const QVariant value = q.value(i);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date().toString(Qt::ISODate)
                                                  : value.toString().left(10);
}

/**
 * The results of the individual named `firstName` as stored, by test name: test date, received
 * date and value ("NULL" for none).
 */
inline QStringList storedResults(const QSqlDatabase &db, const QString &firstName)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT t.Name, r.TestDate, r.DateResultReceived, r.TestResult FROM IndividualTestResults "
        "r JOIN Tests t ON t.TestID = r.Test JOIN Individuals i ON i.InternalIndividualID = "
        "r.Individual WHERE i.Forenames = :name ORDER BY t.Name"));
    q.bindValue(QStringLiteral(":name"), firstName);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(),
                            storedDay(q, 1),
                            storedDay(q, 2),
                            q.isNull(3) ? QStringLiteral("NULL") : q.value(3).toString()}
                    .join(u' ');
    return rows;
}

/** What every engine stores for Iris. */
inline const QStringList kStored{"BRCA2 NULL NULL NULL", "MLH1 2024-03-09 2024-04-02 0"};

/** The result texts drawn under the individual named `firstName` of the family, in order. */
inline QStringList shownResults(const TPedigree &family, const QString &firstName)
{
    QStringList texts;
    for (int i = 0; i < family.numSymbols(); ++i)
        if (family.getSymbol(i)->FirstName() == firstName)
            for (const auto &test : family.getSymbol(i)->testResults())
                texts << test->ttResultOutput;
    texts.sort();
    return texts;
}

/** What the family read back draws under Iris. */
inline const QStringList kShown{"BRCA2 awaited", "MLH1 -ve"};

} // namespace awaited
