/*
 * Drives the load-query form with rows placed in the UserQueries table beforehand. The form reads
 * its list while it is being constructed, so rows, log-on, the answer to a load warning and the
 * statement recorder must be in place before that. The tests then switch between own and all
 * queries, select an item and click OK or Delete, and check the list, the userQuery handed back,
 * the table or the SQL itself.
 */
#include "TSavedQueries.h"
#include "dataentry/forms/uLoadQueryForm.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Loading a saved query: the user's own or every user's, the chosen one handed back, and
// deleting, which only the owner or an administrator may do.

namespace {

class LoadQuery : public TSavedQueriesTest
{
protected:
    // Keeps the order of the list, so comparisons with it check the sorting too.
    static QStringList names(TLoadQueryForm &form)
    {
        QStringList shown;
        for (int i = 0; i < form.queryList()->count(); ++i)
            shown << form.queryList()->item(i)->text();
        return shown;
    }
    static QPushButton *button(TLoadQueryForm &form, const char *name)
    {
        return form.findChild<QPushButton *>(QLatin1String(name));
    }
    static void showAllUsers(TLoadQueryForm &form)
    {
        form.findChild<QRadioButton *>(QStringLiteral("AllRB"))->setChecked(true);
    }
    // Needs exactly one item of that name. A failed assertion leaves only this helper; the calling
    // test goes on.
    static void choose(TLoadQueryForm &form, const QString &name)
    {
        const QList<QListWidgetItem *> found = form.queryList()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        form.queryList()->setCurrentItem(found[0]);
    }
};

} // namespace

TEST_F(LoadQuery, ownQueriesFirstThenEveryUsersByName)
{
    storeFourQueries();
    TLoadQueryForm form(fModule->PedigreeDBConnection);
    EXPECT_TRUE(form.findChild<QRadioButton *>(QStringLiteral("OwnRB"))->isChecked());
    EXPECT_EQ(names(form),
              (QStringList{QStringLiteral("Breast"),
                           QStringLiteral("Ovarian"),
                           QStringLiteral("Prostate")}));
    const QListWidgetItem *first = form.queryList()->item(0);
    EXPECT_EQ(first->toolTip(), QStringLiteral("SELECT 1"));
    EXPECT_EQ(first->data(Qt::UserRole + 1).toString(), QStringLiteral("Before 40"));

    showAllUsers(form);
    EXPECT_EQ(names(form),
              (QStringList{QStringLiteral("Breast"),
                           QStringLiteral("Colon"),
                           QStringLiteral("Ovarian"),
                           QStringLiteral("Prostate")}));
    // Switching back must filter again: of the four rows, Colon belongs to another user.
    form.findChild<QRadioButton *>(QStringLiteral("OwnRB"))->setChecked(true);
    EXPECT_EQ(names(form).size(), 3);
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(LoadQuery, okHandsTheChosenQueryBack)
{
    // The query text holds a line break and doubled quotes to check that it comes back unchanged.
    // The last two values, 0 and -1, come back as a false QueryOrientation and a true ShowSQL.
    storeRow(31,
             QStringLiteral("other"),
             QStringLiteral("O'Hara's"),
             QStringLiteral("it's hers"),
             QStringLiteral("SELECT *\nFROM Pedigrees WHERE Author='O''Hara'"),
             QStringLiteral("95;95;"),
             0,
             -1);
    TLoadQueryForm form(fModule->PedigreeDBConnection);
    ui().answerModal([&form](QDialog &) {
        // The row belongs to "other", so the starting list of own queries is empty.
        EXPECT_TRUE(form.queryList()->count() == 0);
        showAllUsers(form);
        // The list now has an entry, but both buttons stay disabled until one is selected.
        EXPECT_FALSE(button(form, "OKBtn")->isEnabled());
        EXPECT_FALSE(button(form, "DeleteBtn")->isEnabled());
        choose(form, QStringLiteral("O'Hara's"));
        EXPECT_TRUE(button(form, "OKBtn")->isEnabled());
        button(form, "OKBtn")->click();
        return form.result();
    });
    EXPECT_EQ(presenter().execModal(form), int(QDialog::Accepted));
    EXPECT_EQ(form.userQuery.ID, 31);
    EXPECT_EQ(form.userQuery.name, QStringLiteral("O'Hara's"));
    EXPECT_EQ(form.userQuery.Description, QStringLiteral("it's hers"));
    EXPECT_EQ(form.userQuery.owner, QStringLiteral("other"));
    EXPECT_EQ(form.userQuery.QueryText,
              QStringLiteral("SELECT *\nFROM Pedigrees WHERE Author='O''Hara'"));
    EXPECT_FALSE(form.userQuery.QueryOrientation);
    EXPECT_TRUE(form.userQuery.ShowSQL);
    // The stored widths "95;95;" put the second column at 100: the first one's width of 95 plus a
    // gap of 5.
    EXPECT_EQ(form.userQuery.ColStartPositions, (QVector<int>{0, 100}));
}

TEST_F(LoadQuery, deleteIsTheOwnersOrAnAdministrators)
{
    struct Case
    {
        const char *name;
        const char *user;
        bool administrator;
        const char *query;
        bool deletes;
    };
    // "TESTER" may delete a query of "tester", so the owner is compared without regard to case.
    // Colon belongs to "other": "tester" is refused, while an administrator may delete it whether
    // or not it is his own.
    const Case cases[] = {
        {"own query", "tester", false, "Breast", true},
        {"own query, other case of the id", "TESTER", false, "Ovarian", true},
        {"another user's", "tester", false, "Colon", false},
        {"an administrator, another user's", "adm1", true, "Colon", true},
        {"an administrator, own", "other", true, "Colon", true},
    };
    for (const Case &c : cases) {
        // A case may delete its row, so each one starts again from the same four.
        exec(QStringLiteral("DELETE FROM UserQueries"));
        storeFourQueries();
        logOnAs(QLatin1String(c.user), c.administrator);
        TLoadQueryForm form(fModule->PedigreeDBConnection);
        showAllUsers(form);
        choose(form, QLatin1String(c.query));
        EXPECT_TRUE(button(form, "OKBtn")->isEnabled()) << c.name;
        EXPECT_EQ(button(form, "DeleteBtn")->isEnabled(), c.deletes) << c.name;
        // click() does nothing on a disabled button, so the count stays at 4 where deleting is not
        // allowed.
        button(form, "DeleteBtn")->click();
        EXPECT_EQ(rows(), c.deletes ? 3 : 4) << c.name;
        EXPECT_EQ(names(form).contains(QLatin1String(c.query)), !c.deletes) << c.name;
        EXPECT_EQ(names(form).size(), rows()) << c.name << ": the list is loaded again";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserQueries WHERE QueryName='%1'")
                             .arg(QLatin1String(c.query)))
                      .toInt(),
                  c.deletes ? 0 : 1)
            << c.name;
    }
    // No message box came up in any of the cases, so Delete asks for no confirmation.
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(LoadQuery, widthsThatAreNoNumbersAreToldByTheQuerysName)
{
    storeRow(41,
             QStringLiteral("tester"),
             QStringLiteral("Hand-made"),
             QStringLiteral("d"),
             QStringLiteral("SELECT 1"),
             QStringLiteral("50;x;"));
    storeRow(42,
             QStringLiteral("tester"),
             QStringLiteral("Sound"),
             QStringLiteral("d"),
             QStringLiteral("SELECT 1"),
             QStringLiteral("50;"));
    ui().answerMessage(mrOk);
    TLoadQueryForm form(fModule->PedigreeDBConnection);
    // Only "Hand-made" causes a warning; "Sound" with its "50;" passes silently. The assertion
    // also guards the access to messages[0].
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].instruction.contains(QStringLiteral("\"Hand-made\"")))
        << ui().messages[0].instruction.toStdString();
    EXPECT_EQ(ui().messages[0].icon, tiWarning);
    EXPECT_EQ(names(form), (QStringList{QStringLiteral("Hand-made"), QStringLiteral("Sound")}));
    choose(form, QStringLiteral("Hand-made"));
    button(form, "OKBtn")->click();
    // The unreadable "x" becomes a width of 95 and the valid 50 is kept, so the query can still be
    // loaded.
    EXPECT_EQ(form.userQuery.ColLengths, (QVector<int>{50, 95}));
}

TEST_F(LoadQuery, listsAndDeletesWithTheOwnerAndTheIdBound)
{
    storeFourQueries();
    std::vector<std::pair<QString, QVariantList>> statements;
    // The optional lets reset() end the recording before the checks. Returning true lets the
    // statements run, so the row is really deleted.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&statements](const QString &sql, const QVariantList &values) {
            statements.emplace_back(sql, values);
            return true;
        });
    TLoadQueryForm form(fModule->PedigreeDBConnection);
    showAllUsers(form);
    choose(form, QStringLiteral("Ovarian"));
    button(form, "DeleteBtn")->click();
    recording.reset();

    const QString own = QStringLiteral("SELECT * FROM UserQueries WHERE UserQueries.UserID=:param0 "
                                       "ORDER BY UserQueries.QueryName;");
    const QString all = QStringLiteral("SELECT * FROM UserQueries ORDER BY UserQueries.QueryName;");
    // The four statements are the own list at construction, the full list after the switch, the
    // delete, and the full list again because the choice of all users is kept.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].first, own);
    EXPECT_EQ(statements[0].second, QVariantList{QStringLiteral("tester")});
    EXPECT_EQ(statements[1].first, all);
    EXPECT_TRUE(statements[1].second.isEmpty());
    EXPECT_EQ(statements[2].first, QStringLiteral("DELETE FROM UserQueries WHERE QueryID = ?;"));
    // The id of Ovarian, 11, is bound as text and does not appear in the SQL.
    EXPECT_EQ(statements[2].second, QVariantList{QStringLiteral("11")});
    EXPECT_EQ(statements[3].first, all);
    EXPECT_EQ(names(form),
              (QStringList{
                  QStringLiteral("Breast"), QStringLiteral("Colon"), QStringLiteral("Prostate")}));
}
