#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/forms/uUserLogsForm.h"
#include "database/uBoundQueryModel.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uSymbolsListForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uRegistration.h"

#include <QComboBox>
#include <QDir>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The library's context: what openDll puts in place is taken back by closedll in the reverse
// order, and a library opened again in the same process, on another installation, reaches only
// the new database.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class LibraryContext : public LibraryFixture
{
protected:
    /** The installation moves to a folder of its own, with a new pedigree database. */
    void moveToSecondInstallation()
    {
        ASSERT_TRUE(fSecondRoot.isValid());
        fConnections.reset();
        folders::setFolderRoot(fSecondRoot.path());
        fConnections.emplace();
    }
    static QString databaseFile() { return database().databaseName(); }
    static void showFamily(const char *number)
    {
        int32_t type = 601;
        ::showFamily(&type, number, "", "", "", nullptr);
    }
    /** Every slot the trace saw holds nothing. */
    static void expectEverySlotEmpty(const TRegistrationTrace &trace)
    {
        ASSERT_FALSE(trace.events.empty());
        for (const TRegistrationTrace::TEvent &event : trace.events)
            EXPECT_EQ(event.slot(), nullptr) << event.name.toStdString();
        EXPECT_TRUE(trace.inPlace().empty());
        EXPECT_EQ(libraryDBSource(), nullptr);
        EXPECT_EQ(PedigreeDataModule(), nullptr);
        EXPECT_EQ(stirpex::pedigreeForm(), nullptr);
    }

    QTemporaryDir fSecondRoot;
};

} // namespace

TEST_F(LibraryContext, closedllTakesBackInTheReverseOrderWhatOpenDllPutInPlace)
{
    TFreshInstance<TRegistrationTrace> trace;
    open();
    TIndEditCallback callback = [](int32_t, int32_t *, const char *, int32_t) { return true; };
    setupIndEdit("Edit", 1, &callback);
    const std::vector<QString> installed = trace->inPlace();
    // The window's notices are the model's forms until the individual data form takes their
    // place, and come back when it goes.
    const auto at = [&installed](const char *name) {
        return std::find(installed.begin(), installed.end(), q(name)) - installed.begin();
    };
    EXPECT_LT(at("model forms notices"), at("individual data form"));
    EXPECT_LT(at("individual data form"), std::ptrdiff_t(installed.size()));
    // The data module, the risk models, the window and the user's rules put their hooks in
    // place as they are made: the open module and its look-ups first, the window's after the
    // models'.
    for (const char *name : {"data module",
                             "model look-ups",
                             "risk model default folders",
                             "symbol rules",
                             "undo manager",
                             "pedigree append host",
                             "user field rules",
                             "user rule abbreviations",
                             "user table hooks"})
        EXPECT_LT(at(name), std::ptrdiff_t(installed.size())) << name;
    // The users' table is reachable before anything that may ask it for a name is made.
    EXPECT_LT(at("user table hooks"), at("data module"));
    EXPECT_LT(at("model look-ups"), at("risk model default folders"));
    EXPECT_LT(at("risk model default folders"), at("symbol rules"));
    EXPECT_LT(at("pedigree append host"), at("user field rules"));
    EXPECT_EQ(installed.back(), q("individual edit host"));
    ASSERT_EQ(trace->events.size(), installed.size());
    closedll();

    // Each registration is taken back in the reverse order, while it is still the one in its
    // slot, and leaves the slot as it found it.
    ASSERT_EQ(trace->events.size(), 2 * installed.size());
    for (std::size_t i = 0; i < installed.size(); ++i) {
        const TRegistrationTrace::TEvent &put = trace->events[i];
        const TRegistrationTrace::TEvent &taken = trace->events[trace->events.size() - 1 - i];
        SCOPED_TRACE(put.name.toStdString());
        EXPECT_TRUE(put.installed);
        EXPECT_FALSE(taken.installed);
        EXPECT_EQ(taken.name, put.name);
        EXPECT_EQ(taken.before, put.after);
        EXPECT_EQ(taken.after, put.before);
    }
    expectEverySlotEmpty(*trace);
}

TEST_F(LibraryContext, openedAgainOnAnotherDatabaseEveryFormReachesTheNewOne)
{
    TFreshInstance<TRegistrationTrace> trace;
    open({TUserDetails::kAdministrator});
    const QString firstFile = databaseFile();
    ASSERT_NE(libraryDBSource(), nullptr);
    scriptedPresenter().answerModal(mrOk);
    showFamily("10");
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TPedigreeForm")});
    const std::vector<QString> registered = trace->inPlace();
    closedll();
    expectEverySlotEmpty(*trace);

    // The second installation: its own database, told apart by a family's name, a user and a
    // marker the first has not.
    moveToSecondInstallation();
    trace->events.clear();
    scriptedPresenter().reset();
    open({TUserDetails::kAdministrator});
    const QString secondFile = databaseFile();
    ASSERT_NE(secondFile, firstFile);
    EXPECT_TRUE(secondFile.startsWith(QDir(fSecondRoot.path()).canonicalPath())
                || secondFile.startsWith(fSecondRoot.path()))
        << secondFile.toStdString();
    EXPECT_EQ(trace->inPlace(), registered);
    QSqlQuery sql(database());
    ASSERT_TRUE(sql.exec(q("UPDATE Pedigrees SET PedigreeName='Second installation' "
                           "WHERE UserPedigreeID='10'")));
    ASSERT_TRUE(sql.exec(q("INSERT INTO Users (UserID, Name) VALUES ('zed', 'Zed')")));
    ASSERT_TRUE(sql.exec(q("INSERT INTO GeneticMarkers (MarkerName, NumAlleles, Chromosome, Rank) "
                           "VALUES ('D9SECOND', 2, '9', 1)")));

    // The one route to the library's source answers the new one.
    TPedigreeDBSource *source = libraryDBSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source, stirpex::pedigreeDBSource());
    ASSERT_NE(source->dataModule(), nullptr);
    EXPECT_EQ(source->dataModule(), PedigreeDataModule());
    EXPECT_EQ(source->dataModule()->PedigreeDBConnection.database().databaseName(), secondFile);

    // The user logs list the new database's users.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto *users = dialog.findChild<QComboBox *>(q("UsersCB"));
        EXPECT_GE(users ? users->findText(q("Zed(zed)")) : -1, 1);
        return int(mrClose);
    });
    EXPECT_EQ(showUserLogs(nullptr), int(mrClose));
    // The markers form, as a host makes it, lists the new database's markers.
    settings().setChromosomeOrSet(q("9"));
    TGeneticMarkersForm markers;
    markers.FormShow();
    QStringList listed;
    for (int row = 0; row < markers.markers().rowCount(); ++row)
        listed << markers.markers().fieldValue(row, q("MarkerName")).toString();
    EXPECT_TRUE(listed.contains(q("D9SECOND"))) << listed.join(q(", ")).toStdString();
    markers.FormClose();
    // The symbol sets form stores through the new source.
    TSymbolsListForm symbols;
    EXPECT_EQ(symbols.source(), source);
    // A family of the new database opens in the window.
    QString shownName;
    scriptedPresenter().answerModal([&shownName](QDialog &) {
        shownName = family().name();
        return int(mrOk);
    });
    showFamily("10");
    EXPECT_EQ(shownName, q("Second installation"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    closedll();
    expectEverySlotEmpty(*trace);
}
