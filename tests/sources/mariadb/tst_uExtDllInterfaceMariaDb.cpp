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

namespace {

// On the server as on SQLite: a load stores the family whole with its parents, diagnoses and
// alleles, and a reply that fails after rows were written leaves none of them.
TEST(ExtDllInterfaceMariaDb, aLoadIsStoredWholeAndAFailedOneLeavesNothing)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_plugin")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString library = dir.filePath(QStringLiteral("library"));
    ASSERT_TRUE(QDir().mkpath(library));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LINEACOR_SAMPLE_PLUGIN_FOLDER "/libQZExtSample.so"),
                            library + QStringLiteral("/libQZExtSample.so")));
    TSettingsFiles files(dir.filePath(QStringLiteral("VantiroIniFile.ini")),
                         dir.filePath(QStringLiteral("UserVantiroIniFile.ini")),
                         dir.filePath(QStringLiteral("GlobalVantiroIniFile.ini")));
    const TScopedInstance<TSettingsFiles> filesInPlace(files);
    const auto setReply = [&](const QStringList &strings, const QString &key) {
        const QString file = dir.filePath(key + QStringLiteral(".bin"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(TPluginSourceTest::replyBytes(strings));
        files.userSettings().WriteString(QStringLiteral("Sample plug-in"), key, file);
    };

    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource database(&owner, &module);
    TPedigreeDBWriter writer(database);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TPedigreeDBSource *databasePointer = &database;
    TExternalDllSource source(
        &owner, [databasePointer] { return databasePointer; }, library);
    ASSERT_EQ(source.DBName(), QStringLiteral("527Sample data"));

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
    setReply({QStringLiteral("1"),
              QStringLiteral("11|D11S1"),
              QStringLiteral("1"),
              QStringLiteral("C1"),
              QStringLiteral("3"),
              QStringLiteral("5")},
             QStringLiteral("Marker file"));

    const auto load = [&source](TPedigree &pedigree) {
        QString info;
        bool boxSet = false;
        return source.getPedigree(527, pedigree, info, {}, boxSet, false);
    };
    const auto scalar = [&module](const QString &sql) {
        QSqlQuery q(module.PedigreeDBConnection.database());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    };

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
    setReply({QStringLiteral("1"), QStringLiteral("11|D11S2"), QStringLiteral("900000")},
             QStringLiteral("Marker file"));
    scriptedPresenter().answerInput(QStringLiteral("PLUG-2"));
    scriptedPresenter().answerMessage(mrCancel);
    TPedigree failed;
    EXPECT_EQ(load(failed), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='PLUG-2'"))
                  .toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE OtherDatabaseID='C1'"))
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers WHERE MarkerName='D11S2'"))
                  .toInt(),
              0);
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}

} // namespace
