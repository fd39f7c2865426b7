/*
 * Works the test results page and its dialog on pedigree tables held by a MariaDB server. The base
 * fixture provides the open module and scalar(), which reads single values back from the tables to
 * compare with what the page shows. The dialog for a new result is driven by a function queued in
 * the scripted presenter before the page opens it. The last test changes the table itself and
 * opens the connection again.
 */
#include "../TYesNoReadings.h"
#include "TPedigreeModuleMariaDb.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uBoundQueryModel.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uTestResultQueries.h"
#include "dataentry/forms/uTestResultForm.h"
#include "dataentry/forms/uTestResultsPage.h"
#include "model/uSymbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

// The page "Test results" on a pedigree database shared through the loopback MariaDB server:
// the engine's form of the results statement, a result added with a decimal comma, and each
// yes/no result read as everywhere else.

namespace {

class TestResultsMariaDb : public TPedigreeModuleMariaDbTest
{
protected:
    // The default locale belongs to the whole process, so the German one set by a test would
    // otherwise change how later tests read and show numbers.
    void TearDown() override
    {
        QLocale::setDefault(fFormerLocale);
        TPedigreeModuleMariaDbTest::TearDown();
    }

    // Filled by QLocale's default constructor, which copies the default in force when the fixture
    // is made, before the test body can change it.
    QLocale fFormerLocale;
};

} // namespace

TEST_F(TestResultsMariaDb, theServerReadsTheResultsAndTakesANewOne)
{
    TDataConnection &connection = fModule->PedigreeDBConnection;
    TStatementResult read = connection.run(connection.dialect()->testResultsStatement(), {10013});
    ASSERT_TRUE(read.ok()) << read.error.text().toStdString();
    EXPECT_EQ(read.query.record().count(), 10);
    ASSERT_TRUE(read.query.next());
    // The fixture's BRCA1 screen holds 12.5: only 1 is positive.
    EXPECT_EQ(read.query.value(QStringLiteral("Result")).toString(), QStringLiteral("-ve"));
    EXPECT_EQ(storedTestDate(read.query.value(QStringLiteral("TestDate"))).date(),
              QDate(2019, 3, 1));
    // Releases the result set before further statements are run.
    read.query.finish();

    // German writes the decimal sign as a comma, so 7,25 typed below must be stored as the number
    // 7.25 and listed as 7,25 again.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    TSymbol wife;
    wife.setDBID(PedigreeDB, QStringLiteral("10012"));
    TTestResultsPage page;
    page.showIndividual(&wife, nullptr, false, nullptr);
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &tests = *dialog.findChild<QComboBox *>(QStringLiteral("TestCB"));
        const int measured = tests.findText(QStringLiteral("Mammogram"));
        tests.setCurrentIndex(measured);
        // QComboBox sends activated only when a user chooses, not on setCurrentIndex(), so the
        // choice is announced by hand.
        Q_EMIT tests.activated(measured);
        dialog.findChild<QLineEdit *>(QStringLiteral("ValueEdit"))->setText(QStringLiteral("7,25"));
        dialog.findChild<QLineEdit *>(QStringLiteral("DescriptionEdit"))
            ->setText(QStringLiteral("O'Hara's note"));
        dialog.findChild<QCheckBox *>(QStringLiteral("ReceivedCheck"))->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return dialog.result();
    });
    page.addResult();
    EXPECT_TRUE(page.wrote());
    ASSERT_EQ(page.grid()->model()->rowCount(), 1);
    EXPECT_EQ(page.grid()->model()->index(0, 2).data().toString(), QStringLiteral("7,25"));
    EXPECT_DOUBLE_EQ(
        scalar(
            QStringLiteral("SELECT TestResult FROM IndividualTestResults WHERE Individual=10012"))
            .toDouble(),
        7.25);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT Description FROM IndividualTestResults WHERE Individual=10012"))
                  .toString(),
              QStringLiteral("O'Hara's note"));
    // The box was only ticked and no date typed, yet the row must hold a received date.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT DateResultReceived FROM IndividualTestResults WHERE "
                                       "Individual=10012"))
                     .isNull());
    page.closePage();
}

// Each stored value of a yes/no test against each received date, as the server gives them
// back: the list and the result dialog read the word the drawing reads, and the dialog left
// with OK stores nothing over it.
TEST_F(TestResultsMariaDb, eachYesNoResultIsListedAndOpenedWithTheWordItReadsEverywhere)
{
    QSqlDatabase db = fModule->PedigreeDBConnection.database();
    QString error;
    ASSERT_TRUE(yesno::insertCases(db, {10012}, &error)) << error.toStdString();
    // Taken after the cases are inserted and before the page is opened; the comparison at the end
    // is against this state.
    const QMap<QString, QString> stored = yesno::storedRows(db);
    TSymbol wife;
    wife.setDBID(PedigreeDB, QStringLiteral("10012"));
    TTestResultsPage page;
    page.showIndividual(&wife, nullptr, false, nullptr);
    yesno::TPageReadings readings;
    yesno::readPage(page, readings);
    yesno::expectWords("data form's list", readings.listed);
    yesno::expectWords("result dialog", readings.ticked);
    EXPECT_EQ(yesno::storedRows(db), stored);
    // No scripted answer is left over, so no dialog that was prepared for went unopened.
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}

TEST_F(TestResultsMariaDb, aServerDatabaseWithoutTheTestColumnsGetsThemAtOpening)
{
    QSqlQuery alter(fModule->PedigreeDBConnection.database());
    ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE Tests DROP COLUMN Description, DROP COLUMN "
                                          "Units, DROP COLUMN Sensitivity, DROP COLUMN "
                                          "Specificity")))
        << alter.lastError().text().toStdString();
    // The columns are put back while the connection is being opened, so it has to be closed and
    // opened again for the dropped ones to return.
    fModule->PedigreeDBConnection.Close();
    ASSERT_TRUE(
        fModule->openNamedConnection(fModule->PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    const QSqlRecord record =
        fModule->PedigreeDBConnection.database().record(QStringLiteral("Tests"));
    for (const char *column : {"Description", "Units", "Sensitivity", "Specificity"})
        EXPECT_TRUE(record.contains(QLatin1String(column))) << column;
    // The rows survive the change of the table: test 701 still has its name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Tests WHERE TestID=701")).toString(),
              QStringLiteral("BRCA1 screen"));
}
