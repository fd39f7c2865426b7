#include "database/uUnlistedTests.h"

#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uTestResultQueries.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uEnumerations.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"

#include <QSet>
#include <QSqlError>

#include <optional>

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

// Adds every name to the list of tests, all or none.
bool addTests(TPedigreeDBSource &source, TDataConnection &connection, const QStringList &names)
{
    TConnectionTransaction transaction(connection);
    for (const QString &name : names) {
        const std::optional<int> key = testResults::newKey(
            source.dataModule(), QStringLiteral("TestID"), QStringLiteral("Tests"));
        if (!key)
            return false;
        if (!testResults::insertTest(connection, *key, name, name)) {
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

QStringList testNamesOf(const TPedigree &pedigree)
{
    QStringList names;
    QSet<QString> seen;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        for (const auto &test : pedigree.getSymbol(i)->testResults()) {
            if (!seen.contains(test->ttTest)) {
                seen.insert(test->ttTest);
                names << test->ttTest;
            }
        }
    }
    return names;
}

QStringList unlistedTests(TDataConnection &connection, const QStringList &names)
{
    QStringList missing;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        TStatementResult count = connection.run(
            QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name=:param0;"), {name});
        if (!count.ok() || !count.query.next()) {
            connection.connection().setLastError(count.error);
            throw TDatabaseError("The list of tests could not be read.");
        }
        if (count.query.value(0).toInt() == 0)
            missing << name;
    }
    return missing;
}

bool settleUnlistedTests(TPedigreeDBSource &source,
                         const QStringList &testNames,
                         const QString &title)
{
    if (testNames.isEmpty())
        return true;
    TDataConnection *connection = source.pedigreeConnection();
    if (!connection)
        return false;
    QStringList missing;
    try {
        missing = unlistedTests(*connection, testNames);
    } catch (const TDatabaseError &) {
        showDBErrors(connection->connection());
        return false;
    }
    if (missing.isEmpty())
        return true;

    const QString instruction =
        QStringLiteral("The family's results name tests that are not in the list of tests: ")
        + listed(missing) + QLatin1Char('.');
    // A question waits on the user: never while a transaction holds the database.
    if (source.transactionOpen() || !mayEditTestList()) {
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
    return answer == mrYes && addTests(source, *connection, missing);
}

bool settleUnlistedTests(TPedigreeDBSource &source, const TPedigree &pedigree, const QString &title)
{
    return settleUnlistedTests(source, testNamesOf(pedigree), title);
}
