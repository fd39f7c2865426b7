/*
 * Runs the batch tool from inside the scripted administration dialog and then checks the stored
 * families, the log text and the list of user tables. The source file is made first and its
 * connection string is set once the library is open, before UserAdministration() starts the
 * dialog. All answers are queued ahead, because the tool raises its message, its log and a closing
 * question while the dialog's own answer is still running.
 */
#include "TLibraryFixture.h"
#include "TOrvane3Fixture.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "window/forms/uStirpexExports.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// The administration's "Orvane3 DB" tool over the real source: every family of the version-3
// file, the first one too, stored through the window, with its log.
class Orvane3Batch : public LibraryFixture
{
};

TEST_F(Orvane3Batch, theToolStoresEveryFamilyOfTheDatabaseAndShowsItsLog)
{
    const QString file = fRoot.filePath(QStringLiteral("Orvane3Clinic.mdb"));
    QString error;
    ASSERT_TRUE(orvane3fixture::makeSQLiteFile(file, &error)) << error.toStdString();
    open({TUserDetails::kAdministrator, TUserDetails::kEditor});
    DBConnections().Connections[std::size_t(Orvane3DB)].connectionStr =
        orvane3fixture::jetConnection(file);

    // Read before trigger(), because a disabled QAction ignores a trigger and the later checks
    // would then fail without showing the reason.
    bool enabled = false;
    scriptedPresenter().answerModal([&enabled](QDialog &dialog) {
        auto &form = dynamic_cast<TUserAdministrationForm &>(dialog);
        QAction *tool = form.action(QStringLiteral("Orvane3BatchAction"));
        enabled = tool->isEnabled();
        tool->trigger();
        return form.result();
    });
    scriptedPresenter().answerMessage([](const TMessageRequest &shown) {
        EXPECT_EQ(shown.title, QStringLiteral("Adding Orvane3 family"));
        return int(mrOk);
    });
    scriptedPresenter().acceptText();
    // This second message answer is used after the one that checks the title; the two are taken in
    // the order in which they were queued.
    scriptedPresenter().answerMessage(mrNo);
    UserAdministration();

    EXPECT_TRUE(enabled);
    // A null or invalid value converts to 0, so an id above 0 proves that the family was stored.
    EXPECT_GT(scalar(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID = "
                                    "'V3-1'"))
                  .toInt(),
              0);
    EXPECT_GT(scalar(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID = "
                                    "'V3-2'"))
                  .toInt(),
              0);
    ASSERT_EQ(scriptedPresenter().texts.size(), 1u);
    const QString log = scriptedPresenter().texts[0].text;
    EXPECT_TRUE(log.startsWith(QStringLiteral("Loading families from Orvane3 database\n from DB ")
                               + file + QStringLiteral("\n\n     V3-1\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\n     V3-2\n"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Failed"))) << log.toStdString();

    // The user tables were classified as the library started: the new table gets its button on
    // "User DB info" when the library is loaded again.
    TUserDatabase *shown = userDatabase();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->tableList().isEmpty());
    EXPECT_FALSE(shown->tableList().contains(QStringLiteral("Orvane3Clinic")));
    // A second TUserDatabase on the same data module takes the part of a restart: prepare() reads
    // the tables again, while the instance already shown keeps its old list. A table that is not
    // found gives index -1.
    TUserDatabase restarted(*PedigreeDataModule());
    restarted.prepare();
    const qsizetype table = restarted.tableList().indexOf(QStringLiteral("Orvane3Clinic"));
    ASSERT_GE(table, 0);
    EXPECT_TRUE(restarted.buttonTables().contains(int(table)));
}

} // namespace
