#pragma once

// Recorded test results for the risk preparation's reading of them, the same on every engine:
// a stored family of four (the last hidden in the drawing), a second family, three tests whose
// names are stored in mixed case, and what the rows must hold after the reading.

#include "TPreparationFamily.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDataModule.h"
#include "risk/uRiskPreparation.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <vector>

inline ::testing::AssertionResult fillPreparationTestResults(QSqlDatabase db)
{
    const char *const statements[] = {
        "INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES (7, 'R-7')",
        "INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES (8, 'R-8')",
        "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum) VALUES (101, 7, '0')",
        "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum) VALUES (102, 7, '1')",
        "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum) VALUES (103, 7, '2')",
        "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum) VALUES (104, 7, '3')",
        "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum) VALUES (201, 8, '1')",
        "INSERT INTO Tests (TestID, Name) VALUES (1, 'BRCA1')",
        "INSERT INTO Tests (TestID, Name) VALUES (2, 'brca2')",
        "INSERT INTO Tests (TestID, Name) VALUES (3, 'MLH1')",
        // Individual, test, result: 1 is positive, anything else counts as negative.
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult) "
        "VALUES (1, 101, 1, 1)",
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult) "
        "VALUES (2, 101, 2, 0)",
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult) "
        "VALUES (3, 102, 2, 1)",
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult) "
        "VALUES (4, 102, 3, 1)", // a test not asked for
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult) "
        "VALUES (5, 103, 1, 2.5)",
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult) "
        "VALUES (6, 104, 1, 1)", // hidden in the drawing
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult) "
        "VALUES (7, 201, 1, 1)", // the other family's individual of the same number
    };
    QSqlQuery q(db);
    for (const char *sql : statements) {
        if (!q.exec(QString::fromLatin1(sql)))
            return ::testing::AssertionFailure()
                   << sql << ": " << q.lastError().text().toStdString();
    }
    return ::testing::AssertionSuccess();
}

/**
 * Reads the results through the module's open pedigree database into a family of four stored
 * as pedigree 7, asking for the tests in another case than stored, and checks the rows.
 */
inline void expectPreparationTestResultsRead()
{
    TPedigree pedigree;
    buildPreparationFamily(pedigree, {{male}, {female}, {female, 1, 0}, {male, 1, 0}});
    pedigree.setDBPedigreeID(7);
    pedigree.getSymbol(3)->setVisible(false);
    std::vector<TRiskOutputRec> rows(4);
    const auto entries = [&rows](int first) {
        std::vector<std::vector<int>> found;
        for (const TRiskOutputRec &row : rows)
            found.push_back({row.ints[std::size_t(first)], row.ints[std::size_t(first + 1)]});
        return found;
    };

    addTestResults(pedigree, rows, 40, {QStringLiteral("Brca1"), QStringLiteral("BRCA2")});
    EXPECT_EQ(entries(40), (std::vector<std::vector<int>>{{1, 2}, {0, 1}, {2, 0}, {0, 0}}));

    // Of two names that match, the later one takes the result.
    addTestResults(pedigree, rows, 44, {QStringLiteral("BRCA1"), QStringLiteral("brca1")});
    EXPECT_EQ(entries(44), (std::vector<std::vector<int>>{{0, 1}, {0, 0}, {0, 2}, {0, 0}}));

    // A name is a value, never statement text: this one matches no test and breaks nothing.
    addTestResults(pedigree, rows, 46, {QStringLiteral("x') OR ('1'='1")});
    EXPECT_EQ(entries(46), (std::vector<std::vector<int>>(4, {0, 0})));
    EXPECT_TRUE(scriptedPresenter().messages.empty()); // no database error was reported
}
