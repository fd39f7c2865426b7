#include "../TSnapshotFixtures.h"
#include "TMariaDbConnection.h"
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "addons/forms/uShowSnapshots.h"
#include "foundation/uDateDisplay.h"

#include <QLabel>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

// The snapshot browser on a pedigree database of the loopback MariaDB server: the pictures come
// back whole from the server's blob column, in date order, a row that holds no drawing among
// them; a database the server does not have is named and no window shows.

namespace {

constexpr int kFamily = 4711;

class SnapshotsBrowserMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_snapshots")));
        scriptedPresenter().reset();
    }
    void TearDown() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        onMariaDbServer(fServer, QStringLiteral("DROP DATABASE IF EXISTS lineacor_snapshots"));
    }

    void store(int key, const char *date, const QByteArray &picture)
    {
        const QString name = QStringLiteral("snapshots-setup");
        {
            ASSERT_TRUE(fServer.open(name));
            QSqlQuery q(QSqlDatabase::database(name));
            ASSERT_TRUE(q.prepare(QStringLiteral(
                "INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, "
                "snapshotDate, Comment, EMF) VALUES (?, 'tester', ?, ?, ?, ?)")));
            q.addBindValue(key);
            q.addBindValue(kFamily);
            q.addBindValue(QString::fromLatin1(date));
            q.addBindValue(QStringLiteral("visit ") + QString::number(key));
            q.addBindValue(picture);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    TMariaDbServer fServer;
};

} // namespace

TEST_F(SnapshotsBrowserMariaDb, theStoredDrawingsAreListedInDateOrder)
{
    const QByteArray large = snapshots::drawing(2500, 1200, "red");
    store(1, "2019-06-02 00:00:00", large);
    store(2, "2018-01-15 00:00:00", snapshots::drawing(300, 100, "blue"));
    store(3, "2020-11-30 00:00:00", QByteArray("not a drawing"));

    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = dynamic_cast<addons::TSnapshotsForm &>(dialog);
        const auto *list = form.findChild<QListWidget *>(QStringLiteral("imgLbSnapshots"));
        EXPECT_EQ(list->count(), 3);
        const QDate days[] = {QDate(2018, 1, 15), QDate(2019, 6, 2), QDate(2020, 11, 30)};
        for (int i = 0; i < list->count() && i < 3; ++i)
            EXPECT_EQ(list->item(i)->text(), shownDateText(days[i])) << i;
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("imgLbSnapshotsFooterText"))->text(),
                  QStringLiteral("M 1 [3 Records]"));
        form.show();
        form.grab();
        EXPECT_TRUE(snapshots::waitForPictures(form));
        EXPECT_EQ(form.metafiles.size(), 3u);
        if (form.metafiles.size() == 3) {
            using eState = addons::TSnapshotPicture::eState;
            EXPECT_EQ(form.metafiles[0].state, eState::psDrawn);
            EXPECT_EQ(form.metafiles[1].size, QSize(2500, 1200));
            EXPECT_EQ(form.metafiles[2].state, eState::psNone);
        }
        return int(QDialog::Accepted);
    });
    addons::showSnapshots(mariaDbConnectionString(fServer), QStringLiteral("M 1"), kFamily);
    EXPECT_EQ(scriptedPresenter().modals.size(), 1u);
}

TEST_F(SnapshotsBrowserMariaDb, aDatabaseTheServerDoesNotHaveIsNamedAndNoWindowShows)
{
    TMariaDbServer elsewhere = fServer;
    elsewhere.database = QStringLiteral("lineacor_no_such_database");
    scriptedPresenter().answerMessage(mrOk);
    addons::showSnapshots(mariaDbConnectionString(elsewhere), QStringLiteral("M 1"), kFamily);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].instruction.contains(elsewhere.database))
        << scriptedPresenter().messages[0].instruction.toStdString();
    if (!fServer.password.isEmpty()) {
        EXPECT_FALSE(scriptedPresenter().messages[0].instruction.contains(fServer.password));
    }
    EXPECT_TRUE(scriptedPresenter().modals.empty());
}
