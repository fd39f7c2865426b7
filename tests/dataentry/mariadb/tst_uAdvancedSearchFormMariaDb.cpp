/*
 * Runs the search wizard's form, the statements it builds and the find dialog against a pedigree
 * database on a MariaDB server. The fixture adds the find families to the base fixture's database
 * and opens a pedigree source over the module's own connection, so a test's direct SQL and the
 * form under test share one session and one transaction. Where the outcome depends on the user's
 * rights, a test logs on again before it reads. Dialogs and messages opened within a call are
 * answered by the scripted presenter, so their answers have to be queued before that call.
 */
#include "../TFindFamilies.h"
#include "TFixtureFamilies.h"
#include "TPedigreeModuleMariaDb.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uAdvancedSearchForm.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "dataentry/forms/uReportFormatForm.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "foundation/uAttributes.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

// The search wizard's form over the loopback MariaDB server: the general-SQL page's lists and
// the expressions its clicks put on the clipboard, and the find dialog running its statement.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class AdvancedSearchFormMariaDb : public TPedigreeModuleMariaDbTest
{
protected:
    void SetUp() override
    {
        TPedigreeModuleMariaDbTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the code would go on and use fModule, which may still be null.
        if (HasFatalFailure())
            return;
        QSqlDatabase db = fModule->PedigreeDBConnection.database();
        QString error;
        ASSERT_TRUE(findfixtures::insertFindFamilies(db, &error)) << error.toStdString();
        fSource = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
        ASSERT_TRUE(fSource->checkPedigreeConnection(false));
    }
    void TearDown() override
    {
        // The log-on is shared by the whole test program, so an empty row replaces it; otherwise
        // an administrator's rights would reach the next test.
        UserDetails().fillFromLogOn(TUserRow{});
        // The source was given a raw pointer to the module, so it goes before the base TearDown
        // destroys the module.
        fSource.reset();
        TPedigreeModuleMariaDbTest::TearDown();
    }

    // Logs "tester" on with the permissions and groups given. The row is built anew at each call,
    // so every right a test needs has to be named; a test may call this again to change rights
    // midway, as the group reader's does.
    static void logOnAs(std::initializer_list<int> permissions, bitset groups = {})
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        for (const int permission : permissions)
            row.permissions.include(permission);
        row.groupMembership = groups;
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
    }

    // Declared before fSource and so destroyed after it, which keeps the pointer handed to the
    // source valid.
    QObject fOwner;
    std::unique_ptr<TPedigreeDBSource> fSource;
};

TEST_F(AdvancedSearchFormMariaDb, TheGeneralSqlPagesListsAndClipboardAreTheServers)
{
    // The administrator, who may write statements of his own.
    logOnAs({ICurrentUser::kAdministrator});
    TAdvancedSearchForm form(fSource->pedigreeConnection(), fSource->dbDateOrder());
    form.RunType = asfReport;
    form.FormShow();
    EXPECT_EQ(form.target().form, TStatementForm::MariaDb);
    form.goToPage(TAdvancedSearchForm::pgGeneralSql);
    QSqlDatabase db = fModule->PedigreeDBConnection.database();
    auto *tables = form.findChild<QListWidget *>(q("lstTables"));
    ASSERT_TRUE(tables);
    QStringList listed;
    for (int row = 0; row < tables->count(); ++row)
        listed << tables->item(row)->text();
    // The comparison covers the order as well as the names: the form has to list the tables just
    // as userTableNames returns them.
    EXPECT_EQ(listed, userTableNames(db));
    // The server may keep table names in small letters.
    EXPECT_TRUE(listed.contains(q("Pedigrees"), Qt::CaseInsensitive));

    form.tableClick(q("Individuals"));
    auto *fields = form.findChild<QListWidget *>(q("lstFields"));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->count(), tableFieldNames(db, q("Individuals")).size());
    for (const char *field : {"BirthDate", "Age", "Surname"}) {
        // Each click replaces the clipboard's text, so it is read before the next field is
        // clicked.
        form.fieldClick(q(field));
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  fieldClipboardExpression(q("Individuals"), q(field), TStatementForm::MariaDb))
            << field;
    }
    const QList<TTableLink> links = tableLinks(db, q("Pedigrees"));
    form.tableClick(q("Pedigrees"));
    auto *relations = form.findChild<QListWidget *>(q("lstRelations"));
    ASSERT_TRUE(relations);
    EXPECT_EQ(relations->count(), links.size());
    // The server may report no links for the table. The counts above then agree at zero and there
    // is no entry 0 to click.
    if (!links.isEmpty()) {
        form.relationClick(0);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  linkClipboardText(q("Pedigrees"), links[0]));
    }
}

// The server names the report's columns as it will: a reader in group 1 still gets the rows of
// his group's families only, from the pedigree list and from the test results alike.
TEST_F(AdvancedSearchFormMariaDb, AGroupReadersReportRowsAreThoseOfHisGroup)
{
    TDataConnection &connection = fModule->PedigreeDBConnection;
    // The author of the find families, whom the pedigree list names.
    ASSERT_TRUE(QSqlQuery(connection.database())
                    .exec(q("INSERT INTO Users (UserID, Name, Permissions) VALUES ('tester', "
                            "'Tess Tester', 1)")));
    TSearchPages pages;
    pages.pedigree.field = 0;
    // No search text is set with this choice, and the list is expected to hold families of both
    // fixtures: 10 as well as FQ3 and fq2.
    pages.pedigree.contents = 4;
    const TStatementTarget target{statementFormOf(connection), dtStandard};
    const TBuildResult families = buildQuery(2, pages, asfReport, target);
    ASSERT_TRUE(families.ok());
    const TBuiltStatement tests = buildTestResultsQuery({}, target);
    // Runs a statement, then drops the rows the logged-on user may not see. The statement itself
    // stays the same between log-ons, so a difference in the numbers returned comes from
    // keepRowsUserMaySee.
    const auto rowsFor = [&](const TBuiltStatement &statement) {
        TWizardRows rows;
        QSqlError error;
        EXPECT_TRUE(runWizardStatement(connection, statement, rows, &error))
            << error.text().toStdString();
        keepRowsUserMaySee(connection, rows);
        QStringList numbers;
        for (const QVariantList &row : rows.rows)
            numbers << row.value(0).toString();
        numbers.sort(Qt::CaseInsensitive);
        // A family can fill several rows, one for each test result for example, but counts once
        // here.
        numbers.removeDuplicates();
        return numbers;
    };
    logOnAs({ICurrentUser::kAdministrator});
    const QStringList every = rowsFor(families.statement);
    EXPECT_TRUE(every.contains(q("10")) && every.contains(q("FQ3")) && every.contains(q("fq2")));
    EXPECT_EQ(rowsFor(tests), QStringList{q("10")});
    logOnAs({ICurrentUser::kGroupReader}, bitset{1});
    EXPECT_EQ(rowsFor(families.statement), QStringList{q("fq2")});
    // The test results all belong to family 10, as the administrator's list shows, and the group
    // reader sees only fq2, so nothing is left.
    EXPECT_EQ(rowsFor(tests), QStringList());
}

TEST_F(AdvancedSearchFormMariaDb, TheFindDialogListsWhatTheWizardFound)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    settings.setDBVersion(q("1.42"));
    const TFreshInstance<TPreviousFindSearch> previous;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The settings files lie in the temporary directory. It is declared first, so it is removed
    // only after the object that uses them has gone.
    const TFreshInstance<TSettingsFiles> files(dir.filePath(q("VantiroIniFile.ini")),
                                               dir.filePath(q("UserVantiroIniFile.ini")),
                                               dir.filePath(q("GlobalVantiroIniFile.ini")));
    const TScopedInstance<TPedigreeDBSource> sourceInPlace(*fSource);
    // The find dialog gets its wizard from this factory, so the button below opens the real form
    // in its search mode.
    const TFreshInstance<TFindSearchWizardFactory> factory(
        TFindSearchWizardFactory{[](QWidget *owner) {
            return std::unique_ptr<IFindSearchWizard>(libraryAdvancedSearch(asfSearch, owner));
        }});
    TFindPedigreeForm form;
    form.setSource(fSource.get());
    form.FormShow();
    scriptedPresenter().reset();
    // Both answers must be ready before AdvancedBtnClick, because the message and the wizard open
    // within that call.
    scriptedPresenter().answerMessage(mrCustomFirst); // the first run's explanation
    // Plays the user's part in the wizard: choose the pedigree page, enter "FQ" and run. The cast
    // to a reference throws if some other dialog opens, and the result returned is the one the
    // button's click has set.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &wizard = dynamic_cast<TAdvancedSearchForm &>(dialog);
        wizard.QueryRGClick(2);
        wizard.findChild<QComboBox *>(q("PedFieldCB"))->setCurrentIndex(0);
        wizard.ContentsClick(4);
        wizard.findChild<QLineEdit *>(q("edt1"))->setText(q("FQ"));
        wizard.findChild<QPushButton *>(q("RunQuery3Btn"))->click();
        return wizard.result();
    });
    form.AdvancedBtnClick();
    QStringList numbers;
    for (int row = 0; row < form.results().rowCount(); ++row)
        numbers << form.results().value(row, q("UserPedigreeID")).toString();
    // Ignoring case puts fq2 between FQ1 and FQ3; a case-sensitive sort would put it last.
    numbers.sort(Qt::CaseInsensitive);
    EXPECT_EQ(numbers, QStringList({q("FQ1"), q("fq2"), q("FQ3")}));
    EXPECT_EQ(form.numCol(), 11);
}

// "Create checkpoint" holds a transaction open on the window's connection. A report run meanwhile
// must not end it (a read-only transaction begun on the server commits the open one first):
// clearing the check-point still takes its edits back.
TEST_F(AdvancedSearchFormMariaDb, AReportDuringACheckPointLeavesItsEditsToBeCleared)
{
    constexpr int kID = fixtures::kShowcaseID;
    const TScopedInstance<TPedigreeDBSource> sourceInPlace(*fSource);
    const QString name = QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=")
                         + QString::number(kID);
    // Read before the edit, as the value that clearing the check-point has to bring back.
    const QString original = scalar(name).toString();
    TPedigree pedigree;
    pedigree.setDBPedigreeID(kID);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(pedigree));
    QSqlQuery edit(fModule->PedigreeDBConnection.database());
    // The edit goes through the module's connection, on which the check-point's transaction is
    // open, so it belongs to that transaction and can be rolled back with it.
    ASSERT_TRUE(edit.exec(QStringLiteral("UPDATE Pedigrees SET PedigreeName='In the check-point' "
                                         "WHERE PedigreeID=")
                          + QString::number(kID)));

    logOnAs({ICurrentUser::kAdministrator});
    TAdvancedSearchForm form(fSource->pedigreeConnection(), fSource->dbDateOrder());
    form.RunType = asfReport;
    form.FormShow();
    form.goToPage(TAdvancedSearchForm::pgGeneralSql);
    form.findChild<QPlainTextEdit *>(q("SQLMemo"))->setPlainText(name);
    // The format dialog opening is the sign that the statement ran. Cancelling it is enough, since
    // no report is needed.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_TRUE(dynamic_cast<TReportFormatForm *>(&dialog));
        return int(mrCancel);
    });
    form.btnFormatClick();
    ASSERT_EQ(scriptedPresenter().modals.size(), 1u) << "the report's statement did not run";
    EXPECT_TRUE(fSource->PedigreeIsCheckPointed());
    // This alone would not reveal a transaction ended too early, because a committed edit reads
    // the same. Only the return of the original name after ClearCheckPoint proves that the edit
    // was still uncommitted.
    EXPECT_EQ(scalar(name).toString(), QStringLiteral("In the check-point"));

    fSource->ClearCheckPoint(pedigree);
    EXPECT_EQ(scalar(name).toString(), original);
}

} // namespace
