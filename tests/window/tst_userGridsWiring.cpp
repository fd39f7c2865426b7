/*
 * Runs the library's user-facing grids and dialogs end to end against the fixture database. Each
 * test opens the library with given user rights, queues answers for the dialogs to come, then
 * starts the action as the program would. The queued answers work on the real forms while these
 * are shown, and the results are checked afterwards in the database and in the presenter's record
 * of dialogs. Answers are used in the order they were queued, so that order must match the order
 * in which the dialogs appear.
 */
#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "admin/forms/uUserLogsForm.h"
#include "database/uBoundQueryModel.h"
#include "database/uLibraryDBSource.h"
#include "dataentry/forms/uAdvancedSearchForm.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "window/forms/uOptionsForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class UserGridsWiring : public LibraryFixture
{
};

// The grid opened by the library picks its pedigrees with the search wizard in its edit run
// type, on page 3: a number "like" nothing lists them all, and an edit made in it is stored.
TEST_F(UserGridsWiring, theLibrarysGridListsThePedigreesTheWizardPicked)
{
    open({TUserDetails::kAdministrator});
    const int pedigrees = scalar(q("SELECT COUNT(*) FROM Pedigrees")).toInt();
    // With a single pedigree, listing them all could not be told from listing just one.
    ASSERT_GT(pedigrees, 1);
    // The start value can't equal a row count, so a grid that never opened fails the comparison
    // below.
    int listed = -1;
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &wizard = dynamic_cast<TAdvancedSearchForm &>(dialog);
        EXPECT_EQ(wizard.RunType, asfEdit);
        EXPECT_EQ(wizard.currentPage(), int(TAdvancedSearchForm::pgPedigree));
        wizard.findChild<QComboBox *>(q("PedFieldCB"))->setCurrentIndex(0);
        wizard.ContentsClick(4);
        wizard.findChild<QLineEdit *>(q("edt1"))->clear();
        wizard.findChild<QPushButton *>(q("CreatePedReportBtn"))->click();
        return wizard.result();
    });
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = dynamic_cast<TEditPedsForm &>(dialog);
        listed = form.model().rowCount();
        // The view can order its rows differently from the model, so the first row on screen is
        // mapped to its model row before the edit.
        const int row = form.view().mapToSource(form.view().index(0, 0)).row();
        form.model().setData(form.model().index(row, 1), q("Renamed by the grid"));
        form.OKBtnClick();
        return form.result();
    });
    EXPECT_EQ(editPedigreeDetails(nullptr), int(mrOk));
    EXPECT_EQ(listed, pedigrees);
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>({q("TAdvancedSearchForm"), q("TEditPedsForm")}));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    // Exactly one match shows that the edit reached the database and changed no other pedigree.
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM Pedigrees WHERE PedigreeName='Renamed by the grid'"))
                  .toInt(),
              1);

    // A cancelled wizard opens no grid.
    scriptedPresenter().reset();
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_NE(editPedigreeDetails(nullptr), int(mrOk));
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TAdvancedSearchForm")});
}

TEST_F(UserGridsWiring, theWizardsRunTypesAnswerTheirStatements)
{
    open({TUserDetails::kAdministrator});
    for (TasfRunType runType : {asfEdit, asfSearch}) {
        const std::unique_ptr<TAdvancedSearchWizard> wizard =
            libraryAdvancedSearch(runType, nullptr);
        ASSERT_TRUE(wizard);
        scriptedPresenter().answerModal([](QDialog &dialog) {
            auto &form = dynamic_cast<TAdvancedSearchForm &>(dialog);
            // The query type is looked up by its caption, so the test does not depend on its place
            // in the group.
            form.QueryRGClick(int(form.queryTypes().indexOf(q("Select all pedigrees"))));
            return form.result();
        });
        EXPECT_EQ(wizard->run(), int(mrOk));
        // Two entries are required before they are indexed: [0] holds the select and [1] the
        // ordering.
        ASSERT_EQ(wizard->AFQuery().size(), 2);
        EXPECT_EQ(wizard->AFQuery()[1], q("ORDER BY UserPedigreeID;"));
        EXPECT_TRUE(wizard->Params().isEmpty());
        // The column list tells the run types apart: the search statement renames GroupMembership
        // to Groups, while the edit statement keeps the name and adds columns such as IsLocked.
        EXPECT_EQ(wizard->AFQuery()[0].contains(q("GroupMembership AS Groups")),
                  runType == asfSearch);
        EXPECT_EQ(
            wizard->AFQuery()[0].contains(q("GroupMembership, Comments, PedigreeSize, IsLocked")),
            runType == asfEdit);
    }
    // The reports' wizard hands back no statement.
    const std::unique_ptr<TAdvancedSearchWizard> reports =
        libraryAdvancedSearch(asfReport, nullptr);
    ASSERT_TRUE(reports);
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_EQ(reports->run(), int(mrCancel));
    EXPECT_TRUE(reports->AFQuery().isEmpty());
}

// The window's "Pedigree reports..." and the settings dialog's "Reports..." show the wizard in
// its report run type.
TEST_F(UserGridsWiring, theWindowsAndTheSettingsReportsShowTheReportWizard)
{
    open({TUserDetails::kAdministrator});
    TPedigreeForm *window = stirpex::pedigreeForm();
    ASSERT_TRUE(window);
    std::vector<TasfRunType> shownIn;
    // One answer serves both dialogs; it notes the run type it was shown in and cancels, so no
    // report is made.
    const auto answer = [&shownIn](QDialog &dialog) {
        shownIn.push_back(dynamic_cast<TAdvancedSearchForm &>(dialog).RunType);
        return int(mrCancel);
    };
    QAction *reports = window->action(q("ReportsAction"));
    ASSERT_TRUE(reports);
    EXPECT_TRUE(reports->isEnabled());
    EXPECT_FALSE(reports->toolTip().contains(q("Not available yet.")));
    scriptedPresenter().answerModal(answer);
    reports->trigger();
    // The settings dialog is built but not shown, so its button's wizard is the only dialog it
    // adds to modals.
    TOptionsForm options(window);
    auto *button = options.findChild<QPushButton *>(q("BitBtn3"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    scriptedPresenter().answerModal(answer);
    button->click();
    EXPECT_EQ(shownIn, (std::vector<TasfRunType>{asfReport, asfReport}));
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>({q("TAdvancedSearchForm"), q("TAdvancedSearchForm")}));
}

TEST_F(UserGridsWiring, theLibrarysLogsReadThePedigreeDatabase)
{
    open({TUserDetails::kAdministrator});
    QSqlQuery sql(database());
    ASSERT_TRUE(sql.exec(q("INSERT INTO Users (UserID, Name) VALUES ('zed', 'Zed')")));
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto *users = dialog.findChild<QComboBox *>(q("UsersCB"));
        // A missing box counts as -1 and fails. Requiring at least 1 also means that some other
        // entry stands before the users.
        EXPECT_GE(users ? users->findText(q("Zed(zed)")) : -1, 1);
        return int(mrClose);
    });
    EXPECT_EQ(showUserLogs(nullptr), int(mrClose));
    // The library must be closed first, as the check that follows expects its database source to
    // be gone.
    closedll();
    // Closed, the library's forms have no database to read.
    EXPECT_EQ(libraryDBSource(), nullptr);
}

} // namespace

// "Edit list of tests..." opens the list read from the database, and a test added there is
// listed at once.
TEST_F(UserGridsWiring, theListOfTestsShowsTheStoredTestsAndOneJustAdded)
{
    open({TUserDetails::kAdministrator, TUserDetails::kEditor});
    const int stored = scalar(q("SELECT COUNT(*) FROM Tests")).toInt();
    int listed = -1;
    int added = -1;
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &admin = dynamic_cast<TUserAdministrationForm &>(dialog);
        // The inner answer is queued from within the outer one because the action triggered below
        // opens the list of tests while the administration dialog is still being answered.
        scriptedPresenter().answerModal([&](QDialog &form) {
            auto &tests = dynamic_cast<TTestAdministrationForm &>(form);
            listed = tests.model()->rowCount();
            // addTest asks for its texts in turn, so both are queued beforehand; the first ends up
            // in the Name column.
            scriptedPresenter().answerInput(q("PALB2"));
            scriptedPresenter().answerInput(q("Partner and localiser of BRCA2"));
            tests.addTest();
            // The row is searched before the list closes, which shows that the new test appears
            // without a reload by the caller; findRow must give 0 or more.
            added = tests.model()->findRow(q("Name"), q("PALB2"));
            return int(mrOk);
        });
        admin.action(q("EditListOfTestsAction"))->trigger();
        return int(mrCancel);
    });
    UserAdministration();
    EXPECT_EQ(listed, stored);
    EXPECT_GE(added, 0);
    // The new test is stored once, even though the administration dialog around the list was
    // cancelled.
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM Tests WHERE Name='PALB2'")).toInt(), 1);
    // Nothing left pending means that both dialogs were shown and both texts were asked for.
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}
