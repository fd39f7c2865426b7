/*
 * Stores, replaces, lists and deletes saved queries on a MariaDB server, first through the
 * functions in userQueries and then through the save and load forms. The sample built by query()
 * is full of characters that SQL treats specially, and the tests compare what comes back with what
 * was put in. The last test drops seven columns of the table, opens the connection again and
 * stores a query in the result.
 */
#include "TPedigreeModuleMariaDb.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uLoadQueryForm.h"
#include "dataentry/forms/uSaveQueryForm.h"
#include "dataentry/uUserQueries.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Saved queries on a pedigree database shared through the loopback MariaDB server: texts with
// apostrophes and backslashes stored as typed, replaced, listed by owner and deleted, and an
// older table given its columns at opening.

namespace {

class UserQueriesMariaDb : public TPedigreeModuleMariaDbTest
{
protected:
    void TearDown() override
    {
        fKeys.reset();
        TPedigreeModuleMariaDbTest::TearDown();
    }
    // Empty unless a test needs to know the key of a new row in advance.
    std::optional<TFreshInstance<TRecordKeySource>> fKeys;
    TDataConnection &connection() { return fModule->PedigreeDBConnection; }
    static TUserQuery query(int id, const QString &owner, const QString &name)
    {
        TUserQuery q;
        q.ID = id;
        q.owner = owner;
        q.name = name;
        // The double backslash in the source is one backslash followed by the letter n, two
        // characters that must come back as they are. QueryText below holds a real line break and
        // a backslash before a quote, which MariaDB by default reads as an escaped quote inside a
        // string literal.
        q.Description = QStringLiteral("it's \\n not a line break");
        q.QueryText = QStringLiteral("SELECT * FROM Pedigrees\nWHERE Author='O''Brien\\' OR 1=1");
        q.QueryOrientation = true;
        q.NumCols = 2;
        q.ColLengths = {95, 95};
        return q;
    }
};

} // namespace

TEST_F(UserQueriesMariaDb, textsAreStoredAsTypedAndReplacedInPlace)
{
    const TUserQuery saved = query(71, QStringLiteral("tester"), QStringLiteral("O'Brien's"));
    ASSERT_TRUE(userQueries::insert(connection(), saved))
        << connection().connection().errors().value(0).description.toStdString();
    ASSERT_TRUE(userQueries::insert(connection(),
                                    query(72, QStringLiteral("other"), QStringLiteral("Alpha"))));
    // True is kept as -1, and read back as true in the list below.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT reportLandscape FROM UserQueries WHERE QueryID=71")).toInt(),
        -1);

    // Asks for the owner in capitals to show that case is ignored; the query owned by other is
    // left out.
    userQueries::TListed listed = userQueries::list(connection(), true, QStringLiteral("TESTER"));
    ASSERT_TRUE(listed.ok);
    ASSERT_EQ(listed.queries.size(), 1);
    EXPECT_EQ(listed.queries[0].name, saved.name);
    EXPECT_EQ(listed.queries[0].Description, saved.Description);
    EXPECT_EQ(listed.queries[0].QueryText, saved.QueryText);
    EXPECT_TRUE(listed.queries[0].QueryOrientation);
    EXPECT_FALSE(listed.queries[0].ShowSQL);
    // The first column starts at 0 and the second at 100, five past the first one's width of 95.
    EXPECT_EQ(listed.queries[0].ColStartPositions, (QVector<int>{0, 100}));

    // Has no name, description or owner: replace() leaves those as stored and overwrites the text,
    // the flags and the widths. The DROP TABLE inside the text must stay plain data, which the
    // look for Users at the end confirms.
    TUserQuery replacement;
    replacement.QueryText = QStringLiteral("SELECT 'x'';DROP TABLE Users;--'");
    replacement.ShowSQL = true;
    replacement.NumCols = 1;
    replacement.ColLengths = {30};
    ASSERT_TRUE(userQueries::replace(connection(), 71, replacement));
    // False lists the queries of all owners. Alpha comes first although it was inserted second.
    listed = userQueries::list(connection(), false, QString());
    ASSERT_EQ(listed.queries.size(), 2);
    EXPECT_EQ(listed.queries[0].name, QStringLiteral("Alpha"));
    const TUserQuery &replaced = listed.queries[1];
    EXPECT_EQ(replaced.QueryText, replacement.QueryText);
    EXPECT_EQ(replaced.name, saved.name);
    EXPECT_EQ(replaced.Description, saved.Description);
    EXPECT_EQ(replaced.owner, QStringLiteral("tester"));
    EXPECT_FALSE(replaced.QueryOrientation);
    EXPECT_TRUE(replaced.ShowSQL);
    EXPECT_EQ(replaced.ColLengths, QVector<int>{30});
    EXPECT_TRUE(
        connection().database().tables().contains(QStringLiteral("Users"), Qt::CaseInsensitive));
}

TEST_F(UserQueriesMariaDb, theFormsSaveLoadAndDeleteOnTheServer)
{
    // The query handed to the save form has ID 0; the row is stored under the key 8080 this source
    // gives.
    fKeys.emplace([] { return 8080; });
    {
        TSaveQueryForm save(connection());
        save.userQuery = query(0, QString(), QString());
        scriptedPresenter().answerModal([&save](QDialog &) {
            save.findChild<QLineEdit *>(QStringLiteral("IdentifierEdit"))
                ->setText(QStringLiteral("D'Arcy"));
            save.findChild<QLineEdit *>(QStringLiteral("DescriptionEdit"))
                ->setText(QStringLiteral("a \\ backslash"));
            save.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return save.result();
        });
        // The form ends with mrClose after a save as well, so the row read below is what proves
        // the saving.
        EXPECT_EQ(presenter().execModal(save), int(mrClose));
    }
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT UserID FROM UserQueries WHERE QueryID=8080")).toString(),
        QStringLiteral("tester"));

    TLoadQueryForm load(connection());
    ASSERT_EQ(load.queryList()->count(), 1);
    load.queryList()->setCurrentRow(0);
    load.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
    EXPECT_EQ(load.userQuery.name, QStringLiteral("D'Arcy"));
    EXPECT_EQ(load.userQuery.Description, QStringLiteral("a \\ backslash"));
    EXPECT_EQ(load.userQuery.QueryText, query(0, {}, {}).QueryText);

    // Deletes the row still selected; no message goes through the presenter, as the last check
    // shows.
    load.findChild<QPushButton *>(QStringLiteral("DeleteBtn"))->click();
    EXPECT_EQ(load.queryList()->count(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserQueries")).toInt(), 0);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(UserQueriesMariaDb, anOlderTableGetsTheColumnsAtOpening)
{
    QSqlQuery alter(connection().database());
    ASSERT_TRUE(alter.exec(QStringLiteral(
        "ALTER TABLE UserQueries DROP COLUMN UserID, DROP COLUMN QueryName, DROP COLUMN "
        "QueryDescription, DROP COLUMN Query, DROP COLUMN reportLandscape, DROP COLUMN "
        "reportShowSQL, DROP COLUMN reportFieldPositions")))
        << alter.lastError().text().toStdString();
    connection().Close();
    ASSERT_TRUE(fModule->openNamedConnection(connection(), QStringLiteral("PedigreeDB")));
    const QSqlRecord record = connection().database().record(QStringLiteral("UserQueries"));
    // The one column left and the seven put back make eight.
    EXPECT_EQ(record.count(), 8);
    ASSERT_TRUE(userQueries::insert(connection(),
                                    query(73, QStringLiteral("tester"), QStringLiteral("After"))));
    EXPECT_EQ(userQueries::list(connection(), true, QStringLiteral("tester")).queries.size(), 1);
}
