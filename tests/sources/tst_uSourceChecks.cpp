#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uPresenter.h"
#include "sources/uSourceChecks.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

void logOn(int permission)
{
    TUserRow row;
    row.userID = QStringLiteral("tester");
    if (permission >= 0)
        row.permissions.include(permission);
    UserDetails().fillFromLogOn(row);
}

} // namespace

TEST(SourceChecks, aUserWhoMayOnlyReadIsRefusedWithTheMessageAndAWriterIsNot)
{
    scriptedPresenter().reset();
    logOn(TUserDetails::kEditor);
    EXPECT_FALSE(sources::refuseReadOnlyUser(QStringLiteral("Rezuz")));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    logOn(-1);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(sources::refuseReadOnlyUser(QStringLiteral("Rezuz")));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Rezuz"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, sources::kReadOnlyUser);
    logOn(TUserDetails::kEditor);
}

TEST(SourceChecks, aCodeWithoutFamilyIsTold)
{
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(sources::refuseCodeWithoutFamily(521), -1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Loading pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Input type 521 names no family to load."));
}

// The first message stops the load as it comes; the rest wait for its end, at most 20 of them
// shown with the count of the others.
TEST(SourceChecks, rowMessagesShowTheFirstAtOnceAndGatherTheRest)
{
    struct Case
    {
        int added;
        int shown;    // messages on screen in all
        QString tail; // the last line of the gathered text
    };
    const Case cases[] = {
        {0, 0, QString()},
        {1, 1, QString()},
        {2, 2, QStringLiteral("row 2")},
        {21, 2, QStringLiteral("row 21")},
        {25, 2, QStringLiteral("... and 4 more.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        scriptedPresenter().reset();
        for (int i = 0; i < c.shown; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            sources::TRowMessages rows(QStringLiteral("Loading"));
            for (int i = 1; i <= c.added; ++i)
                rows.add(QStringLiteral("row %1").arg(i));
            EXPECT_EQ(rows.count(), c.added);
            if (c.added > 0) {
                ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
                EXPECT_EQ(scriptedPresenter().messages[0].instruction, QStringLiteral("row 1"));
            }
        }
        ASSERT_EQ(int(scriptedPresenter().messages.size()), c.shown);
        if (c.shown == 2) {
            const TMessageRequest &gathered = scriptedPresenter().messages[1];
            EXPECT_EQ(
                gathered.instruction,
                QStringLiteral("%1 further messages while loading the pedigree:").arg(c.added - 1));
            const QStringList lines = gathered.content.split(QLatin1Char('\n'));
            EXPECT_EQ(lines.first(), QStringLiteral("row 2"));
            EXPECT_EQ(lines.last(), c.tail);
            EXPECT_LE(lines.size(), sources::TRowMessages::kShownAtEnd + 1);
        }
    }
}

// Rows of different statements, read in turn with the same names, each give their own columns,
// also when the rows have as many fields and the names swap places.
TEST(SourceChecks, columnsAreFoundByNameInRowsOfEveryLayoutInTurn)
{
    const QString name = QStringLiteral("source-checks-columns");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        const auto rowOf = [&db](const char *sql) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QString::fromLatin1(sql)));
            EXPECT_TRUE(query.next());
            return query.record();
        };
        const QSqlRecord first = rowOf("SELECT 1 AS a, 2 AS b, 3 AS B");
        const QSqlRecord swapped = rowOf("SELECT 4 AS b, 5 AS a, 6 AS c");
        QSqlRecord built;
        built.append(QSqlField(QStringLiteral("c"), QMetaType(QMetaType::Int)));
        built.append(QSqlField(QStringLiteral("B"), QMetaType(QMetaType::Int)));
        built.setValue(1, 7);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(sources::column(first, "b").toInt(), 2);
            EXPECT_EQ(sources::column(swapped, "b").toInt(), 4);
            EXPECT_EQ(sources::column(built, "b").toInt(), 7);
            EXPECT_EQ(sources::column(first, "a").toInt(), 1);
            EXPECT_EQ(sources::column(swapped, "a").toInt(), 5);
            EXPECT_TRUE(sources::column(built, "a").isNull());
            EXPECT_TRUE(sources::column(first, "c").isNull());
        }
    }
    QSqlDatabase::removeDatabase(name);
}
