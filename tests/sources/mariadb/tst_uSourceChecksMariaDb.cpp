// Texts longer than their columns, read from a GEDCOM file onto the loopback MariaDB server,
// which refuses a text longer than its column: stored cut at the end of a character, with one
// message, exactly as the embedded database stores them.
#include "TLongTextsFamily.h"
#include "TMariaDbFixtureDatabase.h"
#include "TOrvaneSourceFixture.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uPedigree.h"
#include "sources/uOrvaneSource.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SourceChecksMariaDb, overLongTextsAreStoredCutAtACharacterWithOneMessage)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_longtexts")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource db(&owner, &module);
    const TScopedInstance<TPedigreeDBSource> dbInPlace(db);
    TPedigreeDBWriter writer(db);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    TOrvaneSource source(&owner, [&db] { return &db; });
    const QSqlDatabase database = module.PedigreeDBConnection.database();
    ASSERT_TRUE(longtexts::listCutTest(database));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("long.ged"));
    writeFile(file, longtexts::familyFile());
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    QString info = file;
    bool boxSet = false;
    EXPECT_EQ(source.getPedigree(421, pedigree, info, {}, boxSet, false), 1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, longtexts::kToldInstruction);
    EXPECT_EQ(scriptedPresenter().messages[0].content, longtexts::toldCuts());
    EXPECT_EQ(longtexts::storedTexts(database), longtexts::keptTexts());
    scriptedPresenter().reset();
    Manifestations().setDiseaseTable(nullptr);
}
