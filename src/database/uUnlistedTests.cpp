#include "database/uUnlistedTests.h"

#include "database/uConnectionTransaction.h"
#include "database/uDatabaseSchema.h"
#include "database/uListedNames.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uTestResultQueries.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uEnumerations.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"

#include <QSet>
#include <QSqlError>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// As the test administration decides it: permission 4 lists the tests without changing them.
bool mayEditTestList()
{
    return !currentUser().permissions().contains(up4) && !currentUser().UserCanReadOnly();
}

QString listed(const QStringList &names)
{
    return QStringLiteral("\"") + names.join(QStringLiteral("\", \"")) + QStringLiteral("\"");
}

// Adds every test to the list of tests, each with its kind, all or none.
bool addTests(TPedigreeDBSource &source,
              TDataConnection &connection,
              const std::vector<TNamedTest> &tests)
{
    TConnectionTransaction transaction(connection);
    for (const TNamedTest &test : tests) {
        const std::optional<int> key = testResults::newKey(
            source.dataModule(), QStringLiteral("TestID"), QStringLiteral("Tests"));
        if (!key)
            return false;
        if (!testResults::insertTest(connection, *key, test.name, test.name, test.kind)) {
            showDBErrors(connection.connection());
            return false;
        }
    }
    if (transaction.commit())
        return true;
    showDBErrors(connection.connection());
    return false;
}

} // namespace

std::vector<TNamedTest> testsOf(const TPedigree &pedigree)
{
    std::vector<TNamedTest> tests;
    QSet<QString> seen;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        for (const auto &test : pedigree.getSymbol(i)->testResults()) {
            if (!seen.contains(test->ttTest)) {
                seen.insert(test->ttTest);
                tests.push_back({test->ttTest, test->ttKind});
            }
        }
    }
    return tests;
}

QStringList testNamesOf(const TPedigree &pedigree)
{
    QStringList names;
    for (const TNamedTest &test : testsOf(pedigree))
        names << test.name;
    return names;
}

QStringList unlistedTests(TDataConnection &connection, const QStringList &names)
{
    QStringList missing;
    QSet<QString> seen;
    for (const QString &name : names) {
        // Names the engines cannot tell apart are one test: the first of them is added.
        const QString key = TSqlDialect::nameKey(name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (!findListedName(connection, kTestList, name))
            missing << name;
    }
    return missing;
}

namespace {

// The settling; with `toAdd`, the tests the user lets be added are given back there unadded.
bool settle(TPedigreeDBSource &source,
            const std::vector<TNamedTest> &tests,
            const QString &title,
            std::vector<TNamedTest> *toAdd)
{
    if (tests.empty())
        return true;
    TDataConnection *connection = source.pedigreeConnection();
    if (!connection)
        return false;
    // A name longer than the list keeps is looked up and added as the check before storing
    // cuts it, which a source may run after this question.
    const int width =
        keptTextWidth(connection->database(), QStringLiteral("Tests"), QStringLiteral("Name"));
    std::vector<TNamedTest> kept = tests;
    QStringList names;
    for (TNamedTest &test : kept) {
        if (width > 0)
            test.name = cutToWidth(test.name, width);
        names << test.name;
    }
    QStringList missing;
    try {
        missing = unlistedTests(*connection, names);
    } catch (const TDatabaseError &) {
        showDBErrors(connection->connection());
        return false;
    }
    if (missing.isEmpty())
        return true;
    // The first of each name gives the kind: unlistedTests keeps the first of each.
    std::vector<TNamedTest> added;
    for (const QString &name : std::as_const(missing))
        added.push_back(*std::find_if(
            kept.begin(), kept.end(), [&](const TNamedTest &test) { return test.name == name; }));

    const QString instruction =
        QStringLiteral("The family's results name tests that are not in the list of tests: ")
        + listed(missing) + QLatin1Char('.');
    // A question waits on the user: never while a store's transaction holds the database. The
    // family's own check-point may hold it, as it does for as long as the user keeps it.
    const bool storeOpen = source.transactionOpen() && !connection->atCheckPoint();
    if (storeOpen || !mayEditTestList()) {
        showMessageDialog(title,
                          instruction,
                          QStringLiteral("Nothing of the family has been stored. They must "
                                         "be added to the list of tests first (\"Test "
                                         "descriptions and types\")."),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    const int answer = showMessageDialog(title,
                                         instruction,
                                         QStringLiteral("Yes adds them to the list of tests and "
                                                        "stores the family. No stores nothing."),
                                         cbYes | cbNo,
                                         mrNo,
                                         tiQuestion);
    if (answer != mrYes)
        return false;
    if (!toAdd)
        return addTests(source, *connection, added);
    *toAdd = std::move(added);
    return true;
}

} // namespace

bool settleUnlistedTests(TPedigreeDBSource &source,
                         const std::vector<TNamedTest> &tests,
                         const QString &title)
{
    return settle(source, tests, title, nullptr);
}

bool settleUnlistedTests(TPedigreeDBSource &source,
                         const std::vector<TNamedTest> &tests,
                         const QString &title,
                         std::vector<TNamedTest> &toAdd)
{
    toAdd.clear();
    return settle(source, tests, title, &toAdd);
}

bool settleUnlistedTests(TPedigreeDBSource &source,
                         const TPedigree &pedigree,
                         const QString &title,
                         std::vector<TNamedTest> &toAdd)
{
    return settleUnlistedTests(source, testsOf(pedigree), title, toAdd);
}

bool addUnlistedTests(TPedigreeDBSource &source, const std::vector<TNamedTest> &tests)
{
    if (tests.empty())
        return true;
    TDataConnection *connection = source.pedigreeConnection();
    return connection && addTests(source, *connection, tests);
}

bool settleUnlistedTests(TPedigreeDBSource &source,
                         const QStringList &testNames,
                         const QString &title)
{
    std::vector<TNamedTest> tests;
    for (const QString &name : testNames)
        tests.push_back({name, 1});
    return settleUnlistedTests(source, tests, title);
}

bool settleUnlistedTests(TPedigreeDBSource &source, const TPedigree &pedigree, const QString &title)
{
    return settleUnlistedTests(source, testsOf(pedigree), title);
}
