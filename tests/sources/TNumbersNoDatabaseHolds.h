#pragma once

// A GEDCOM family whose numbers are no numbers a database holds (inf, -inf, and nan of a height
// or weight), and a result without a value (nan in memory). On every engine the check before
// storing names each number in its one message, but not the result without a value, and the
// family is stored with no value for them, the same rows on every engine, and read back so.
// A family whose results of every kind of test have no value goes through the file and back
// without a word.

#include "TScriptedPresenter.h"
#include "foundation/uCurrentUser.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "sources/uGedcomWriter.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace numbers {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

/** The tests of the family, listed as the installation lists them. */
inline const char *const kListTests[] = {
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (951, 'P-NA1', 2)",
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (952, 'P-NA2', 2)"};

/**
 * Family "NUM": Una (P-NA1 35.5, height inf, weight 60.5) and Vi (P-NA2 nan, P-NA1 -inf,
 * height 1.5, weight nan).
 */
inline QByteArray familyFile()
{
    TPedigree family;
    family.setPedigreeNumber(QStringLiteral("NUM"));
    const auto woman = [&family](const char *name, int col, float height, float weight) {
        TSymbol *sym = family.addSymbol();
        sym->setSex(female);
        sym->setFirstName(QLatin1StringView(name));
        sym->setLastName(QStringLiteral("Nash"));
        sym->setCol(col);
        sym->RiskInfoRec().setHeight(height);
        sym->RiskInfoRec().setWeight(weight);
        return sym;
    };
    const auto test = [](TSymbol *sym, const char *name, double result) {
        auto taken = std::make_unique<TTestResult>();
        taken->ttKind = 2;
        taken->ttTest = QLatin1StringView(name);
        taken->ttDate = qDateToDateTime(QDate(2024, 3, 9));
        taken->ttResult = result;
        sym->testResults().push_back(std::move(taken));
    };
    TSymbol *una = woman("Una", 0, float(kInf), 60.5f);
    test(una, "P-NA1", 35.5);
    TSymbol *vi = woman("Vi", 4, 1.5f, float(kNaN));
    test(vi, "P-NA2", kNaN);
    test(vi, "P-NA1", -kInf);
    gedcom::TWriteOptions options;
    options.fileName = QStringLiteral("/families/num.ged");
    options.drawnBy = currentUser().Name();
    return gedcom::gedcomBytes(family, options).bytes;
}

/** The one message's instruction and the lines that name the numbers. */
inline const QString kToldInstruction =
    QStringLiteral("Some numbers were ones the pedigree database cannot hold and are stored "
                   "without a value.");

inline const QString kToldLines =
    QStringLiteral("1 (Una Nash): height (inf)\n2 (Vi Nash): result of test \"P-NA1\" (-inf), "
                   "weight (nan)");

/** Each stored value as text, "NULL" for none. */
inline QStringList rowsOf(const QSqlDatabase &db, const QString &sql)
{
    QStringList rows;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("NULL")
                                   : QString::number(q.value(i).toDouble(), 'g', 6));
        rows << values.join(u' ');
    }
    return rows;
}

/** The family's results and risk details as stored: Una's first. */
inline QStringList storedNumbers(const QSqlDatabase &db,
                                 const QString &number = QStringLiteral("NUM"))
{
    const QString ofFamily =
        QStringLiteral(" JOIN Individuals i ON i.InternalIndividualID = %1 JOIN Pedigrees p ON "
                       "p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = '")
        + number + QStringLiteral("' ORDER BY i.Forenames, %2");
    return rowsOf(db,
                  QStringLiteral("SELECT r.Test, r.TestResult FROM IndividualTestResults r")
                      + ofFamily.arg(QStringLiteral("r.Individual"), QStringLiteral("r.Test")))
           + rowsOf(
               db,
               QStringLiteral("SELECT c.Height, c.Weight FROM CalcRiskInfo c")
                   + ofFamily.arg(QStringLiteral("c.IndividualsID"), QStringLiteral("c.Height")));
}

/**
 * What every engine stores: the results by their tests' ids 951 and 952, with no value (NULL)
 * for the two that were none; a height or weight that was none is not given (0), as the risk
 * details keep one.
 */
inline const QStringList kStored{"951 35.5", "951 NULL", "952 NULL", "0 60.5", "1.5 0"};

/** The family as read back. */
inline const QStringList kReadBack{"Una P-NA1=35.5 height=0 weight=60.5",
                                   "Vi P-NA1=none P-NA2=none height=1.5 weight=0"};

/** The family read back: each person's results and risk numbers, nan shown as "none". */
inline QStringList readBack(const TPedigree &family)
{
    const auto shown = [](double value) {
        return std::isfinite(value) ? QString::number(value, 'g', 6) : QStringLiteral("none");
    };
    QStringList people;
    for (int i = 0; i < family.numSymbols(); ++i) {
        const TSymbol &sym = *family.getSymbol(i);
        QStringList tests;
        for (const auto &test : sym.testResults())
            tests << test->ttTest + u'=' + shown(test->ttResult);
        tests.sort();
        QStringList line{sym.FirstName()};
        line << tests << QStringLiteral("height=") + shown(sym.RiskInfoRec().Height())
             << QStringLiteral("weight=") + shown(sym.RiskInfoRec().Weight());
        people << line.join(u' ');
    }
    people.sort();
    return people;
}

/** The tests of family "NOV", listed: positive or negative, numeric, described outcome. */
inline const char *const kNoValueTests[] = {
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (961, 'N-PM', 1)",
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (962, 'N-NUM', 2)",
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (963, 'N-DESC', 3)",
    "INSERT INTO Tests (TestID, Name, TestKind) VALUES (964, 'N-VAL', 2)"};

/**
 * Family "NOV": Wyn, whose results of a positive or negative, a numeric and a described-outcome
 * test have no value (their result field was left empty; read from the database they are nan),
 * and one result of 4.25.
 */
inline void noValueFamily(TPedigree &family)
{
    family.setPedigreeNumber(QStringLiteral("NOV"));
    TSymbol *wyn = family.addSymbol();
    wyn->setSex(female);
    wyn->setFirstName(QStringLiteral("Wyn"));
    wyn->setLastName(QStringLiteral("Noval"));
    const double day = qDateToDateTime(QDate(2024, 3, 9));
    const struct
    {
        const char *test;
        int kind;
        double result;
        const char *description;
    } results[] = {{"N-PM", 1, kNaN, ""},
                   {"N-NUM", 2, kNaN, ""},
                   {"N-DESC", 3, kNaN, "awaited"},
                   {"N-VAL", 2, 4.25, ""}};
    for (const auto &r : results)
        wyn->addTestResult(true,
                           day,
                           0,
                           r.result,
                           r.kind,
                           QLatin1StringView(r.test),
                           QLatin1StringView(r.description),
                           false,
                           false);
}

/** The family as a GEDCOM file. */
inline QByteArray fileOf(TPedigree &family)
{
    gedcom::TWriteOptions options;
    options.fileName = QStringLiteral("/families/nov.ged");
    options.drawnBy = currentUser().Name();
    return gedcom::gedcomBytes(family, options).bytes;
}

/** The file's test results: each "2 _TEST" line with the lines under it, as written, one a line. */
inline std::string testLines(const QByteArray &file)
{
    QStringList tests;
    for (const QString &line : QString::fromUtf8(file).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("2 _TEST ")))
            tests << line;
        else if (line.startsWith(QLatin1String("3 _TEST")) && !tests.isEmpty())
            tests.last() += QStringLiteral("|") + line;
    }
    tests.sort();
    return tests.join(u'\n').toStdString();
}

/** Family "NOV" in the file: a result without a value is a "_TESTRESULT" line without one. */
inline const std::string kNoValueLines =
    "2 _TEST N-DESC|3 _TESTKIND 3|3 _TESTDATE 9 Mar 2024|3 _TESTRESULT|3 _TESTDETAIL awaited\n"
    "2 _TEST N-NUM|3 _TESTKIND 2|3 _TESTDATE 9 Mar 2024|3 _TESTRESULT|3 _TESTDETAIL\n"
    "2 _TEST N-PM|3 _TESTKIND 1|3 _TESTDATE 9 Mar 2024|3 _TESTRESULT|3 _TESTDETAIL\n"
    "2 _TEST N-VAL|3 _TESTKIND 2|3 _TESTDATE 9 Mar 2024|3 _TESTRESULT    4.250|3 _TESTDETAIL";

/** Family "NOV" as stored: no value (NULL) for the three. */
inline const QStringList kNoValueStored{"961 NULL", "962 NULL", "963 NULL", "964 4.25"};

/** Family "NOV" as read back. */
inline const QStringList kNoValueReadBack{
    "Wyn N-DESC=none N-NUM=none N-PM=none N-VAL=4.25 height=0 weight=0"};

} // namespace numbers
