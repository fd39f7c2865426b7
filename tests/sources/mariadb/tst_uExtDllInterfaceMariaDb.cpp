/*
 * Loads a family from a plug-in library into a pedigree database on a MariaDB server and checks
 * which rows are left after a good load and after a failed one. One class builds the whole ground
 * in its constructor and reports through a flag whether it reached the end, so a test asserts that
 * flag before it touches the source. A test then writes the plug-in's replies to files named in
 * the user settings, queues the answers for the prompts to come, loads, and queries the server.
 * The scripted presenter is shared between the tests, so answers must be queued before the load
 * that uses them.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TPluginSourceFixture.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "sources/uExtDllInterface.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The sample plug-in over a fixture database of its own on the loopback server, its replies
// named in a user settings file of its own.
class TPluginOnServer
{
public:
    // A constructor cannot return a result, so each failed step just returns and leaves fReady
    // false. The optionals after that step are then empty, and source() must not be called.
    explicit TPluginOnServer(const QString &name)
    {
        if (!fServer.load() || !makeFixtureDatabase(fServer, name))
            return;
        fInstallation.emplace(fServer);
        if (!fInstallation->ready() || !fDir.isValid())
            return;
        // The sample library is copied into a subfolder of its own, so the source is pointed at a
        // folder that holds this one library and none of the settings or reply files written
        // beside it.
        const QString library = fDir.filePath(QStringLiteral("library"));
        if (!QDir().mkpath(library)
            || !QFile::copy(QStringLiteral(LINEACOR_SAMPLE_PLUGIN_FOLDER "/libQZExtSample.so"),
                            library + QStringLiteral("/libQZExtSample.so")))
            return;
        // All three settings files lie in the temporary folder, so the replies named by setReply()
        // go with the fixture. They are put in place before the source is made.
        fFiles.emplace(fDir.filePath(QStringLiteral("VantiroIniFile.ini")),
                       fDir.filePath(QStringLiteral("UserVantiroIniFile.ini")),
                       fDir.filePath(QStringLiteral("GlobalVantiroIniFile.ini")));
        fFilesInPlace.emplace(*fFiles);
        if (!fModule.openNamedConnection(fModule.PedigreeDBConnection,
                                         QStringLiteral("PedigreeDB")))
            return;
        fDatabase.emplace(&fOwner, &fModule);
        fWriter.emplace(*fDatabase);
        fWriterInPlace.emplace(*fWriter);
        // The source's callback holds a plain pointer to the object inside fDatabase. It stays
        // valid because fDatabase is filled once and, being declared earlier, is destroyed after
        // fSource.
        TPedigreeDBSource *databasePointer = &*fDatabase;
        fSource.emplace(&fOwner, [databasePointer] { return databasePointer; }, library);
        // Set as the last step, so true means that everything above succeeded.
        fReady = true;
    }
    bool ready() const { return fReady; }
    TExternalDllSource &source() { return *fSource; }
    QSqlDatabase db() { return fModule.PedigreeDBConnection.database(); }

    // Writes the strings to "<key>.bin" and stores that path under the key in the plug-in's
    // section. A second call with the same key replaces the file's content, as the write-only open
    // truncates it. The file is flushed and closed on return, before a load can read it. A failed
    // ASSERT_TRUE leaves only this method, not the calling test.
    void setReply(const QStringList &strings, const QString &key)
    {
        const QString file = fDir.filePath(key + QStringLiteral(".bin"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(TPluginSourceTest::replyBytes(strings));
        fFiles->userSettings().WriteString(QStringLiteral("Sample plug-in"), key, file);
    }
    // The code passed is the number that the source's DBName() starts with, "527Sample data".
    int load(TPedigree &pedigree)
    {
        QString info;
        bool boxSet = false;
        return fSource->getPedigree(527, pedigree, info, {}, boxSet, false);
    }
    // Gives the first column of the first row. A query that fails or finds no row gives an invalid
    // value, which toInt() turns into 0 and toString() into an empty text.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    // Members are destroyed from the bottom up, so the order is part of the design: the source
    // goes before the database source it asks for, each scoped instance before the object it
    // refers to, and the server last.
    TMariaDbServer fServer;
    std::optional<TMariaDbInstallation> fInstallation;
    QTemporaryDir fDir;
    std::optional<TSettingsFiles> fFiles;
    std::optional<TScopedInstance<TSettingsFiles>> fFilesInPlace;
    TPedigreeDataModule fModule;
    QObject fOwner;
    std::optional<TPedigreeDBSource> fDatabase;
    std::optional<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    std::optional<TExternalDllSource> fSource;
    bool fReady = false;
};

// On the server as on SQLite: a load stores the family whole with its parents, diagnoses and
// alleles, and a reply that fails after rows were written leaves none of them.
TEST(ExtDllInterfaceMariaDb, aLoadIsStoredWholeAndAFailedOneLeavesNothing)
{
    // Each test names a database of its own, so the counts over whole tables below see no rows of
    // the other test.
    TPluginOnServer plugin(QStringLiteral("lineacor_plugin"));
    ASSERT_TRUE(plugin.ready()) << "the MariaDB fixture did not run";
    TExternalDllSource &source = plugin.source();
    ASSERT_EQ(source.DBName(), QStringLiteral("527Sample data"));
    const auto setReply = [&plugin](const QStringList &strings, const QString &key) {
        plugin.setReply(strings, key);
    };
    const auto load = [&plugin](TPedigree &pedigree) { return plugin.load(pedigree); };
    const auto scalar = [&plugin](const QString &sql) { return plugin.scalar(sql); };

    // C1 names D1 and M1 as parents, but only M1 has a row of its own. The 2 in the head below
    // matches these two rows, while three individuals are expected after the load: D1 is made from
    // the mention in C1's row. The apostrophe in O'Brien shows that a quote in a text survives the
    // insert.
    const QStringList rows =
        TPluginSourceTest::row({{1, QStringLiteral("C1")},
                                {3, QStringLiteral("O'Brien")},
                                {11, QStringLiteral("D1")},
                                {12, QStringLiteral("M1")},
                                {13, QStringLiteral("Breast cancer")},
                                {14, QStringLiteral("45")}})
        + TPluginSourceTest::row({{1, QStringLiteral("M1")}, {7, QStringLiteral("F")}});
    setReply(QStringList{QStringLiteral("1")}
                 + TPluginSourceTest::fileHead(QStringLiteral("F1"), 2, 42, QStringLiteral("1"))
                 + rows,
             QStringLiteral("Reply file"));
    // One marker, D11S1, with one typing: C1 has the alleles 3 and 5, so Allele2 is read back as 5
    // further down.
    setReply({QStringLiteral("1"),
              QStringLiteral("11|D11S1"),
              QStringLiteral("1"),
              QStringLiteral("C1"),
              QStringLiteral("3"),
              QStringLiteral("5")},
             QStringLiteral("Marker file"));

    // The input becomes the family's number in UserPedigreeID, and the one message is the closing
    // count of new individuals.
    scriptedPresenter().answerInput(QStringLiteral("PLUG-1"));
    scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(pedigree), 0);
    EXPECT_EQ(scriptedPresenter().messages.back().instruction,
              QStringLiteral("3 new individuals have been added."));
    const int id = pedigree.DBPedigreeID();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1").arg(id))
                  .toInt(),
              3);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Surname FROM Individuals WHERE OtherDatabaseID='C1' AND "
                              "PedigreeID=%1")
                   .arg(id))
            .toString(),
        QStringLiteral("O'Brien"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT m.AgeOfOnset1 FROM IndividualManifestations m JOIN "
                              "Individuals i ON i.InternalIndividualID=m.InternalIndividualID "
                              "WHERE i.PedigreeID=%1")
                   .arg(id))
            .toInt(),
        45);
    EXPECT_EQ(scalar(QStringLiteral("SELECT a.Allele2 FROM IndAlleles a JOIN Individuals i ON "
                                    "i.InternalIndividualID=a.IndividualID WHERE i.PedigreeID=%1")
                         .arg(id))
                  .toInt(),
              5);

    // The same reply whose marker reply cannot be read.
    scriptedPresenter().reset();
    // Where the good reply had 1, this one has 900000 with no strings after it. The family reply
    // is left as it was, so the individuals can still be read and the failure comes from the
    // markers alone.
    setReply({QStringLiteral("1"), QStringLiteral("11|D11S2"), QStringLiteral("900000")},
             QStringLiteral("Marker file"));
    scriptedPresenter().answerInput(QStringLiteral("PLUG-2"));
    scriptedPresenter().answerMessage(mrCancel);
    TPedigree failed;
    EXPECT_EQ(load(failed), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='PLUG-2'"))
                  .toInt(),
              0);
    // The one C1 left is that of PLUG-1. A row kept from the failed load would make it 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE OtherDatabaseID='C1'"))
                  .toInt(),
              1);
    // A marker row carries no family number in this check, so it is looked for by the name that
    // only the failed reply used.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers WHERE MarkerName='D11S2'"))
                  .toInt(),
              0);
    // No answer is left over, so the failed load did ask for its number and did show its message,
    // and did not stop before them.
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}

// Marker names that differ only in letter case or accents are one marker here as on SQLite,
// with the same message and the first typing kept.
TEST(ExtDllInterfaceMariaDb, markerNamesInOtherSpellingsAreOneMarkerNamedInTheCheck)
{
    TPluginOnServer plugin(QStringLiteral("lineacor_plugin_spellings"));
    ASSERT_TRUE(plugin.ready()) << "the MariaDB fixture did not run";
    plugin.setReply(QStringList{QStringLiteral("1")}
                        + TPluginSourceTest::fileHead(
                            QStringLiteral("F1"), 1, 42, QStringLiteral("1"))
                        + TPluginSourceTest::row({{1, QStringLiteral("A1")}}),
                    QStringLiteral("Reply file"));
    plugin.setReply(TPluginSourceTest::markersInOtherSpellings(), QStringLiteral("Marker file"));
    // Clears what an earlier test left, since the messages are read by position from 0 below.
    scriptedPresenter().reset();
    scriptedPresenter().answerInput(QStringLiteral("PLUG-S"));
    // Two messages are answered: the note on the names taken as one, checked below as messages[0],
    // and the one that follows it.
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(plugin.load(pedigree), 0);
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Names that differ only in letter case or accents were taken as one."));
    EXPECT_EQ(scriptedPresenter().messages[0].content,
              TPluginSourceTest::toldMarkersInOtherSpellings());
    // The typings are stored under the individual's database ID, so A1 is first found in the
    // pedigree by its plug-in ID.
    const TSymbol *a1 = pedigree.getSymbol(pedigree.symbolIndexFromExternalDBID(QStringLiteral("A1")));
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(TPluginSourceTest::storedTypings(plugin.db(), a1->getDBID(PedigreeDB)),
              (QStringList{QStringLiteral("D11S1 3/5"), QStringLiteral("D11S2 7/8")}));
    // Counts the markers themselves: two rows mean that no other spelling was given a row, even
    // one without typings.
    EXPECT_EQ(plugin.scalar(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers WHERE "
                                           "Chromosome='11'"))
                  .toInt(),
              2);
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
    scriptedPresenter().reset();
}

} // namespace
