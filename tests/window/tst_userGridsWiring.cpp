#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "admin/forms/uUserLogsForm.h"
#include "database/uBoundQueryModel.h"
#include "database/uLibraryDBSource.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "window/forms/uLeastForms.h"
#include "window/forms/uStirpexExports.h"

#include <QAction>
#include <QComboBox>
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

// Until the wizard's pages exist, its edit run says so in place of an empty box and answers
// every pedigree: the grid opened by the library lists them all and stores an edit made in it.
TEST_F(UserGridsWiring, theLibrarysGridListsEveryPedigreeThroughTheWizard)
{
    open({TUserDetails::kAdministrator});
    const int pedigrees = scalar(q("SELECT COUNT(*) FROM Pedigrees")).toInt();
    ASSERT_GT(pedigrees, 1);
    int listed = -1;
    scriptedPresenter().answerMessage(mrOk); // the wizard's notice
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = dynamic_cast<TEditPedsForm &>(dialog);
        listed = form.model().rowCount();
        const int row = form.view().mapToSource(form.view().index(0, 0)).row();
        form.model().setData(form.model().index(row, 1), q("Renamed by the grid"));
        form.OKBtnClick();
        return form.result();
    });
    EXPECT_EQ(editPedigreeDetails(nullptr), int(mrOk));
    EXPECT_EQ(listed, pedigrees);
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TEditPedsForm")});
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, q("Edit pedigree details"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              q("Choosing pedigrees with the search wizard is not available yet."));
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM Pedigrees WHERE PedigreeName='Renamed by the grid'"))
                  .toInt(),
              1);
}

TEST_F(UserGridsWiring, theWizardsRunTypesAnswerTheirStatements)
{
    const TAdvancedSearchForm edit(nullptr, asfEdit);
    ASSERT_EQ(edit.AFQuery().size(), 2);
    EXPECT_TRUE(edit.AFQuery()[0].contains(q("GroupMembership, Comments, PedigreeSize, IsLocked")));
    EXPECT_EQ(edit.AFQuery()[1], q("ORDER BY UserPedigreeID;"));
    EXPECT_TRUE(edit.Params().isEmpty());
    const TAdvancedSearchForm search(nullptr, asfSearch);
    EXPECT_TRUE(search.AFQuery()[0].contains(q("GroupMembership AS Groups")));
    EXPECT_TRUE(TAdvancedSearchForm(nullptr, asfReport).AFQuery().isEmpty());
}

TEST_F(UserGridsWiring, theLibrarysLogsReadThePedigreeDatabase)
{
    open({TUserDetails::kAdministrator});
    QSqlQuery sql(database());
    ASSERT_TRUE(sql.exec(q("INSERT INTO Users (UserID, Name) VALUES ('zed', 'Zed')")));
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto *users = dialog.findChild<QComboBox *>(q("UsersCB"));
        EXPECT_GE(users ? users->findText(q("Zed(zed)")) : -1, 1);
        return int(mrClose);
    });
    EXPECT_EQ(showUserLogs(nullptr), int(mrClose));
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
        scriptedPresenter().answerModal([&](QDialog &form) {
            auto &tests = dynamic_cast<TTestAdministrationForm &>(form);
            listed = tests.model()->rowCount();
            scriptedPresenter().answerInput(q("PALB2"));
            scriptedPresenter().answerInput(q("Partner and localiser of BRCA2"));
            tests.addTest();
            added = tests.model()->findRow(q("Name"), q("PALB2"));
            return int(mrOk);
        });
        admin.action(q("EditListOfTestsAction"))->trigger();
        return int(mrCancel);
    });
    UserAdministration();
    EXPECT_EQ(listed, stored);
    EXPECT_GE(added, 0);
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM Tests WHERE Name='PALB2'")).toInt(), 1);
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}
