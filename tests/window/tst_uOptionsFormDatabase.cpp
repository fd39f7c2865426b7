/*
 * Sets up a database and a logged-on administrator, opens the settings dialog on a chosen page and
 * compares what its widgets show with what was stored. Rows go in by plain SQL before the dialog
 * is shown, because the dialog takes its content from the tables and from the global user record.
 * Answers to message boxes and modal forms are queued on the scripted presenter before the click
 * that raises them. The fixture replaces the global user record for each test and puts the earlier
 * one back at the end.
 */
#include "../database/TSQLiteSource.h"
#include "TOptionsFormHost.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/uDiseaseListFile.h"
#include "window/forms/uLeastForms.h"
#include "window/forms/uOptionsForm.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

// The settings dialog on a pedigree database: the log-in memo, the users' grid and the
// disease list that the dialog falls back on.
class OptionsFormDatabase : public TSQLiteSourceTest, protected TOptionsFormHost
{
protected:
    void SetUp() override
    {
        // The copy comes first because Create() and logOnAs() below change the global record that
        // TearDown has to restore.
        fSavedUser = UserDetails();
        TSQLiteSourceTest::SetUp();
        UserDetails().Create(fDir.path() + QStringLiteral("/"), false, QString());
        logOnAs(true);
    }
    void TearDown() override
    {
        // The form is destroyed while the database is still there. The check for pending answers
        // must precede reset(): an answer that was queued but not asked for means that an expected
        // dialog did not appear.
        fForm.reset();
        EXPECT_EQ(ui().pending(), 0u);
        ui().reset();
        TSQLiteSourceTest::TearDown();
        UserDetails() = fSavedUser;
    }
    TOptionsForm &show(int tab = 0) { return showOn(fSettings, tab); }

    // The users' table as the open library reaches it: the disease list is kept there.
    TUserTableHooks fHooks = userTableHooksOfTheDatabase();
    // Members are built in the order of their declaration, so the hooks exist before they are put
    // in place and outlive that scope at destruction.
    TScopedInstance<TUserTableHooks> fHooksInPlace{fHooks};
};

TEST_F(OptionsFormDatabase, loginMemoShowsTheTextAfterItsFirstBarAsEightBitText)
{
    struct Row
    {
        const char *label;
        QVariant stored;
        QByteArray shown; // empty: the message instead
    };
    // The first row loses "Admin|" and keeps its second bar: 22 bytes remain, with the accented
    // letter as the single byte E9, and a closing zero byte follows. Text without a bar is shown
    // whole. An empty or null memo leads to the message.
    const Row rows[] = {
        {"with a header",
         QStringLiteral("Admin|Caf\u00e9 opens at 9|really"),
         QByteArray("Caf\xe9 opens at 9|really", 22) + '\0'},
        {"without a bar", QStringLiteral("Plain memo"), QByteArray("Plain memo") + '\0'},
        {"empty", QStringLiteral(""), QByteArray()},
        {"null", QVariant(), QByteArray()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        ui().reset();
        QSqlQuery update(pedigreeDB());
        ASSERT_TRUE(update.prepare(QStringLiteral("UPDATE DatabaseInformation SET Settings = ?")));
        update.addBindValue(row.stored);
        ASSERT_TRUE(update.exec());
        show();
        QByteArray shown;
        bool userMemo = false;
        // The click returns after the dialog has closed, so the answer has to be queued first. The
        // lambda reads the memo form while it is open and cancels it.
        if (row.shown.isEmpty())
            ui().answerMessage(mrOk);
        else
            ui().answerModal([&](QDialog &dialog) {
                auto &memo = dynamic_cast<TMessageMemoForm &>(dialog);
                shown = memo.annotationStream();
                userMemo = memo.showingUserMemo;
                return int(mrCancel);
            });
        find<QPushButton>("LoginMemoBtn")->click();
        if (row.shown.isEmpty()) {
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("Unable to show the login memo"));
            EXPECT_TRUE(ui().modals.empty());
        } else {
            EXPECT_EQ(shown, row.shown);
            EXPECT_TRUE(userMemo);
        }
    }
}

TEST_F(OptionsFormDatabase, usersGridHidesPasswordsAndMasksConnectionStrings)
{
    // 'zed' is inserted before 'amy', so a grid in order of insertion would fail the sorting check
    // below.
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Password, CheckInOutDBConnectionString) "
                        "VALUES ('zed', 'Zed', 'hash', 'Driver=x;Password=topsecret;Server=y')"));
    exec(QStringLiteral(
        "INSERT INTO Users (UserID, Name, Password) VALUES ('amy', 'Amy', 'hash2')"));
    show(7);
    auto *grid = find<QTableView>("UsersGrid");
    QAbstractItemModel *model = grid->model();
    ASSERT_NE(model, nullptr);
    // Columns are found by their header, without regard to case; -1 means not found and stops the
    // test before it is used as an index.
    int password = -1;
    int connection = -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString name = model->headerData(column, Qt::Horizontal).toString();
        if (name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0)
            password = column;
        if (name.compare(QStringLiteral("CheckInOutDBConnectionString"), Qt::CaseInsensitive) == 0)
            connection = column;
    }
    ASSERT_GE(password, 0);
    ASSERT_GE(connection, 0);
    EXPECT_TRUE(grid->isColumnHidden(password));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toLower(), QStringLiteral("userid"));
    // Sorted by the user's id.
    QStringList ids;
    int zed = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        ids << model->index(row, 0).data().toString();
        if (ids.last() == QStringLiteral("zed"))
            zed = row;
    }
    // Comparing with a sorted copy allows for other users that the database may hold already.
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(ids, sorted);
    ASSERT_GE(zed, 0);
    const QModelIndex cell = model->index(zed, connection);
    EXPECT_FALSE(cell.data().toString().contains(QStringLiteral("topsecret")));
    // The cell shows something other than the stored string, so editing it would start from the
    // altered text.
    EXPECT_FALSE(model->flags(cell) & Qt::ItemIsEditable);

    // Nobody else sees the page.
    logOnAs(false);
    show(7);
    EXPECT_EQ(fForm->pageCount(), 12);
}

TEST_F(OptionsFormDatabase, diseaseTreeFallsBackOnTheCommonListAndMakesItTheUsers)
{
    const QString folder = UserDetails().CommonDataPathName();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The leading tab makes "Breast" a child of "Cancer", hence one top-level item with one
    // checked child below.
    TDiseaseList list =
        TDiseaseList::fromLines({QStringLiteral("Cancer"), QStringLiteral("\tBreast")});
    ASSERT_TRUE(list.write(folder + QString::fromUtf16(kFallbackDiseaseList)));
    // The row must exist beforehand, since the UPDATE in the loop changes nothing without it.
    exec(QStringLiteral("INSERT INTO Users (UserID, Name) VALUES ('tester', 'Tess')"));
    // A list that is missing, and no list at all (the name is then the folder alone).
    for (const char *own : {"mine.dsl", ""}) {
        SCOPED_TRACE(own);
        exec(QStringLiteral("UPDATE Users SET diseaseList = '%1' WHERE UserID = 'tester'")
                 .arg(QLatin1String(own)));
        // The logged-on record gets the same list name as the table row, so that both start each
        // round from the same value and both can be seen to change.
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.diseaseList = QLatin1String(own);
        row.permissions.include(TUserDetails::kAdministrator);
        UserDetails().fillFromLogOn(row);
        ui().reset();

        show(4);
        EXPECT_TRUE(ui().messages.empty());
        auto *tree = find<QTreeWidget>("DiseaseTree");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Breast"));
        EXPECT_EQ(UserDetails().diseaseList(), QString::fromUtf16(kFallbackDiseaseList));
        EXPECT_EQ(scalar(QStringLiteral("SELECT diseaseList FROM Users WHERE UserID = 'tester'"))
                      .toString(),
                  QString::fromUtf16(kFallbackDiseaseList));
        EXPECT_EQ(find<QLabel>("DiseaseListLbl")->text(),
                  QStringLiteral("Current disease list: Standard disease list"));
    }
}
