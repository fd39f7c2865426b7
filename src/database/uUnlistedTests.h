#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TDataConnection;
class TPedigree;
class TPedigreeDBSource;

// A test result is stored against a row of the installation's list of tests. A family that comes
// from a file, another program or another database may name tests the list lacks; they are
// settled for the whole family before anything of it is written, with one message.

/**
 * A test a family's results name, with the kind its first result gives it. The kind belongs to
 * the test (its row of the list), so a test the list lacks is added with that kind, and every
 * result of the test is read back with it.
 */
struct TNamedTest
{
    QString name;
    int kind = 1;
};

/** The tests the family's results name, each once, in the order met. */
std::vector<TNamedTest> testsOf(const TPedigree &pedigree);
/** Their names alone. */
QStringList testNamesOf(const TPedigree &pedigree);

/**
 * The names the connection's list of tests lacks in any letter case or accents
 * (findListedName), in the order given; names that differ only so are one test, named by the
 * first of them. Throws `TDatabaseError` when the list cannot be read.
 */
QStringList unlistedTests(TDataConnection &connection, const QStringList &names);

/**
 * Settles the tests the names give that the source's database does not list, before any row of
 * the family is written. True when none is missing, or when the user let all be added. Otherwise
 * one message lists them: a user who may edit the list of tests is asked whether to add them
 * (Yes adds each as the test administration adds a test); anyone else is told that nothing is
 * stored. While a write transaction is open on the source nothing is asked: the message only
 * names the tests. False means nothing of the family may be stored; a failure to read or add has
 * been reported.
 */
bool settleUnlistedTests(TPedigreeDBSource &source,
                         const std::vector<TNamedTest> &tests,
                         const QString &title);
/** The same for tests named without a kind: those added are of kind 1. */
bool settleUnlistedTests(TPedigreeDBSource &source,
                         const QStringList &testNames,
                         const QString &title);
/** The same for the tests of the family's results, each added with its kind. */
bool settleUnlistedTests(TPedigreeDBSource &source,
                         const TPedigree &pedigree,
                         const QString &title);
/**
 * The same, but the tests the user lets be added are given back in `toAdd` unadded, for the
 * transaction that stores the family to add (addUnlistedTests): a store that fails keeps none.
 */
bool settleUnlistedTests(TPedigreeDBSource &source,
                         const TPedigree &pedigree,
                         const QString &title,
                         std::vector<TNamedTest> &toAdd);
/** The same for the tests given. */
bool settleUnlistedTests(TPedigreeDBSource &source,
                         const std::vector<TNamedTest> &tests,
                         const QString &title,
                         std::vector<TNamedTest> &toAdd);
/**
 * Adds the tests to the list of tests, each with its kind, all or none; inside the transaction
 * open on the source, when one is. False after a reported failure.
 */
bool addUnlistedTests(TPedigreeDBSource &source, const std::vector<TNamedTest> &tests);
