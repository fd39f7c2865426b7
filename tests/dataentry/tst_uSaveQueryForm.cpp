/*
 * Runs the save-query dialog against stored queries and reads the rows back. A test hands the
 * fixture's query to the form, fills in the new-query page or picks an entry on the replace page,
 * clicks a button, and checks the modal result, the messages and the stored columns. Answers to
 * expected messages are queued before the form runs. Two tests install a statement recorder that
 * sees the SQL text: one counts what is not a SELECT, the other makes it fail.
 */
#include "TSavedQueries.h"
#include "dataentry/forms/uSaveQueryForm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

// Saving the wizard's statement: as a new query of the logged-on user (name and description
// required), over one of the user's own queries, or not at all.

namespace {

class SaveQuery : public TSavedQueriesTest
{
protected:
    void SetUp() override
    {
        TSavedQueriesTest::SetUp();
        // The statement contains a doubled apostrophe of its own, and the tests expect it back
        // from the database character for character.
        fQuery.QueryText = QStringLiteral("SELECT * FROM Pedigrees WHERE Author='O''Neill'");
        fQuery.QueryOrientation = false;
        fQuery.ShowSQL = true;
        fQuery.NumCols = 2;
        fQuery.ColLengths = {60, 140};
        // The start positions do not show up in the stored row: the reportFieldPositions column
        // gets ColLengths, written as "60;140;".
        fQuery.ColStartPositions = {0, 65};
    }

    /**
     * Shows the form with the wizard's query and acts in it, the messages it shows there answered
     * OK (`messages` of them); its modal result.
     */
    int inForm(const std::function<void(TSaveQueryForm &)> &act, int messages = 0)
    {
        TSaveQueryForm form(fModule->PedigreeDBConnection);
        form.userQuery = fQuery;
        // The callback works on the typed form, not on the QDialog it is given; both are the same
        // object.
        ui().answerModal([&form, &act](QDialog &) {
            act(form);
            // A dialog that no button has closed still gives 0, the value QDialog starts with and
            // also that of QDialog::Rejected.
            return form.result();
        });
        // One answer for each message the act will bring up, all in place before execModal starts
        // the act.
        for (int i = 0; i < messages; ++i)
            ui().answerMessage(mrOk);
        return presenter().execModal(form);
    }
    static void fillNew(TSaveQueryForm &form, const QString &name, const QString &description)
    {
        form.findChild<QLineEdit *>(QStringLiteral("IdentifierEdit"))->setText(name);
        form.findChild<QLineEdit *>(QStringLiteral("DescriptionEdit"))->setText(description);
    }
    static void click(TSaveQueryForm &form, const char *button)
    {
        form.findChild<QPushButton *>(QLatin1String(button))->click();
    }
    // The page in front decides what OK does, so a test has to switch here before it clicks OK to
    // replace a query.
    static void showReplacePage(TSaveQueryForm &form)
    {
        auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        pages->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("ReplaceQuerySheet")));
    }

    TUserQuery fQuery;
};

} // namespace

TEST_F(SaveQuery, aNewQueryNeedsANameAndADescription)
{
    struct Case
    {
        const char *name;
        const char *identifier;
        const char *description;
    };
    const Case cases[] = {
        {"no name", "", "Early onset"},
        {"no description", "Breast", ""},
        {"neither", "", ""},
    };
    for (const Case &c : cases) {
        // Clears the previous pass's message; otherwise the second case would find two messages
        // instead of one.
        ui().reset();
        const int result = inForm(
            [&c](TSaveQueryForm &form) {
                fillNew(form, QLatin1String(c.identifier), QLatin1String(c.description));
                click(form, "OKBtn");
            },
            1);
        EXPECT_EQ(result, 0) << c.name << ": the dialog stays open";
        ASSERT_EQ(ui().messages.size(), 1u) << c.name;
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Saving a query"));
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("The query cannot be closed as either the name or the "
                                 "description are missing."));
        EXPECT_EQ(ui().messages[0].content,
                  QStringLiteral("Ensure there is a name and a description for the query."));
        EXPECT_EQ(ui().messages[0].icon, tiInformation);
        EXPECT_EQ(ui().messages[0].commonButtons, TCommonButtons(cbOK));
    }
    // Counted after all three passes, so none of them may have left a row behind.
    EXPECT_EQ(rows(), 0);
}

TEST_F(SaveQuery, aNewQueryBelongsToTheLoggedOnUser)
{
    logOnAs(QStringLiteral("clinic1"));
    // Fixes the key the new row gets, so the test can look the row up as 4242.
    fKeys.emplace([] { return 4242; });
    EXPECT_EQ(inForm([](TSaveQueryForm &form) {
                  // Apostrophes and quotes in both texts show that they reach the database
                  // unchanged and do not break the statement.
                  fillNew(form, QStringLiteral("D'Arcy's query"), QStringLiteral("Two 'quoted'"));
                  click(form, "OKBtn");
              }),
              int(mrClose));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(field("UserID", 4242).toString(), QStringLiteral("clinic1"));
    EXPECT_EQ(field("QueryName", 4242).toString(), QStringLiteral("D'Arcy's query"));
    EXPECT_EQ(field("QueryDescription", 4242).toString(), QStringLiteral("Two 'quoted'"));
    EXPECT_EQ(field("Query", 4242).toString(), fQuery.QueryText);
    EXPECT_EQ(field("reportLandscape", 4242).toInt(), 0);
    // True is stored as -1 and false as 0.
    EXPECT_EQ(field("reportShowSQL", 4242).toInt(), -1);
    EXPECT_EQ(field("reportFieldPositions", 4242).toString(), QStringLiteral("60;140;"));
}

TEST_F(SaveQuery, theReplaceListHoldsTheUsersOwnQueriesByName)
{
    storeFourQueries();
    inForm([](TSaveQueryForm &form) {
        QComboBox *box = form.queriesBox();
        // storeFourQueries leaves four rows, but only three are offered. They are in order of
        // name, not key: "Breast" is 12 and comes before "Ovarian", which is 11.
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->currentIndex(), 0);
        const QAbstractItemModel *model = box->model();
        // The drop-down's model has the columns name, description, owner and key; the name in the
        // first row is bold.
        ASSERT_EQ(model->columnCount(), 4);
        const QStringList row0{model->index(0, 0).data().toString(),
                               model->index(0, 1).data().toString(),
                               model->index(0, 2).data().toString(),
                               model->index(0, 3).data().toString()};
        EXPECT_EQ(row0,
                  (QStringList{QStringLiteral("Breast"),
                               QStringLiteral("Before 40"),
                               QStringLiteral("tester"),
                               QStringLiteral("12")}));
        EXPECT_TRUE(model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(box->itemText(1), QStringLiteral("Ovarian"));
        EXPECT_EQ(box->itemText(2), QStringLiteral("Prostate"));
        click(form, "CancelBtn");
    });
}

TEST_F(SaveQuery, replacingKeepsTheChosenQuerysNameDescriptionAndOwner)
{
    storeFourQueries();
    EXPECT_EQ(inForm([](TSaveQueryForm &form) {
                  showReplacePage(form);
                  form.queriesBox()->setCurrentIndex(1); // "Ovarian", 11
                  click(form, "OKBtn");
              }),
              int(mrClose));
    // Still four rows: the chosen one was updated and none was added.
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(field("Query", 11).toString(), fQuery.QueryText);
    EXPECT_EQ(field("reportShowSQL", 11).toInt(), -1);
    EXPECT_EQ(field("reportLandscape", 11).toInt(), 0);
    EXPECT_EQ(field("reportFieldPositions", 11).toString(), QStringLiteral("60;140;"));
    EXPECT_EQ(field("QueryName", 11).toString(), QStringLiteral("Ovarian"));
    EXPECT_EQ(field("QueryDescription", 11).toString(), QStringLiteral("Two or more"));
    EXPECT_EQ(field("UserID", 11).toString(), QStringLiteral("tester"));
    // The other rows keep their 0, so the update was limited to the chosen key.
    for (const int other : {12, 13, 14})
        EXPECT_EQ(field("reportShowSQL", other).toInt(), 0) << other;
}

TEST_F(SaveQuery, nothingIsWrittenWithoutAQueryToReplaceOrOnCancel)
{
    // The only stored query belongs to another user, which leaves the replace list empty.
    storeRow(13,
             QStringLiteral("other"),
             QStringLiteral("Colon"),
             QStringLiteral("Lynch"),
             QStringLiteral("SELECT 3"));
    int writes = 0;
    // Held in an optional so that reset() can take the recorder away before the scope ends.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&writes](const QString &sql, const QVariantList &) {
            // The comparison adds 1 for a statement that does not start with SELECT and 0 for one
            // that does.
            writes += !sql.startsWith(QLatin1String("SELECT"));
            return true;
        });
    // OK with nothing to replace neither closes the dialog nor shows a message; the result stays
    // 0.
    EXPECT_EQ(inForm([](TSaveQueryForm &form) {
                  EXPECT_EQ(form.queriesBox()->count(), 0);
                  showReplacePage(form);
                  click(form, "OKBtn");
              }),
              0);
    EXPECT_EQ(inForm([](TSaveQueryForm &form) {
                  fillNew(form, QStringLiteral("Kept?"), QStringLiteral("No"));
                  click(form, "CancelBtn");
              }),
              int(QDialog::Rejected));
    recording.reset();
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(field("Query", 13).toString(), QStringLiteral("SELECT 3"));
}

TEST_F(SaveQuery, aFailedWriteIsReportedAndTheDialogCloses)
{
    storeFourQueries();
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &sql, const QVariantList &) {
            // Only statements that start with SELECT succeed, so the form can still fill its list
            // while each write fails.
            return sql.startsWith(QLatin1String("SELECT"));
        });
    EXPECT_EQ(inForm(
                  [](TSaveQueryForm &form) {
                      fillNew(form, QStringLiteral("Name"), QStringLiteral("Description"));
                      click(form, "OKBtn");
                  },
                  1),
              int(mrClose));
    // The list is left at its first entry, "Breast" with key 12, which is the row checked at the
    // end.
    EXPECT_EQ(inForm(
                  [](TSaveQueryForm &form) {
                      showReplacePage(form);
                      click(form, "OKBtn");
                  },
                  1),
              int(mrClose));
    recording.reset();
    // The messages of both runs add up because nothing resets them in between, and no pending
    // answer means that each run used the one queued for it.
    EXPECT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().pending(), 0u);
    EXPECT_EQ(rows(), 4);
    // Row 12 still has its old statement, although the dialog closed with mrClose just as after a
    // successful save.
    EXPECT_EQ(field("Query", 12).toString(), QStringLiteral("SELECT 1"));
}
