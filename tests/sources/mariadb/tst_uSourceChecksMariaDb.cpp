// Texts longer than their columns, read from a GEDCOM file onto the loopback MariaDB server,
// which refuses a text longer than its column: stored cut at the end of a character, with one
// message, exactly as the embedded database stores them.
#include "TLongTextsFamily.h"
#include "TMariaDbFixtureDatabase.h"
#include "TNumbersNoDatabaseHolds.h"
#include "TOrvaneOnServer.h"
#include "TOrvaneSourceFixture.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uOrvaneSource.h"
#include "sources/uSourceChecks.h"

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

// The server keeps a partnership's over-long comment cut exactly as the embedded database does,
// with the same line in the check.
TEST(SourceChecksMariaDb, anOverLongPartnershipCommentIsStoredCutWithTheCheckMessage)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_longcomment")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource db(&owner, &module);
    const TFreshInstance<TManifestations> key;
    const longtexts::TText &comment = longtexts::partnershipComment();
    TPedigree pedigree;
    longtexts::buildCommentedFamily(pedigree);
    const QSqlDatabase database = module.PedigreeDBConnection.database();
    const QStringList told = sources::checkBeforeStoring(pedigree, &database).textsCut;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(longtexts::kToldCommentCut)) << told[0].toStdString();
    ASSERT_EQ(db.createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
    ASSERT_TRUE(db.savePedigree(pedigree, false));
    EXPECT_EQ(longtexts::storedText(database, comment), comment.stored + QStringLiteral("||255"));
    db.clearPedigreeLock(pedigree.DBPedigreeID());
    TPedigree stored;
    QString info = pedigree.PedigreeNumber();
    bool boxSet = false;
    ASSERT_EQ(db.getPedigree(601, stored, info, {}, boxSet, false), 0);
    db.clearPedigreeLock(stored.DBPedigreeID());
    EXPECT_EQ(longtexts::commentRead(stored), comment.stored);
}

// A file's numbers that no database holds (inf, -inf, a height's or weight's nan), which the
// server refuses, are named in the check's one message and stored without a value, as is a result
// without one, unnamed, as the embedded database stores them.
TEST(SourceChecksMariaDb, numbersNoDatabaseHoldsAreStoredWithoutAValueWithOneMessage)
{
    TOrvaneOnServer on;
    ASSERT_TRUE(on.open(QStringLiteral("lineacor_numbers"))) << "the MariaDB fixture did not run";
    const QSqlDatabase database = on.database();
    for (const char *sql : numbers::kListTests)
        ASSERT_TRUE(QSqlQuery(database).exec(QString::fromLatin1(sql)));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("num.ged"));
    writeFile(file, numbers::familyFile());
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    QString info = file;
    bool boxSet = false;
    EXPECT_EQ(on.orvane->getPedigree(421, pedigree, info, {}, boxSet, false), 1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, numbers::kToldInstruction);
    EXPECT_EQ(scriptedPresenter().messages[0].content, numbers::kToldLines);
    scriptedPresenter().reset();
    EXPECT_EQ(numbers::storedNumbers(database), numbers::kStored);
    on.db->clearPedigreeLock(pedigree.DBPedigreeID());
    TPedigree stored;
    QString number = QStringLiteral("NUM");
    ASSERT_EQ(on.db->getPedigree(601, stored, number, {}, boxSet, false), 0);
    on.db->clearPedigreeLock(stored.DBPedigreeID());
    EXPECT_EQ(numbers::readBack(stored), numbers::kReadBack);
}

// Results without a value, of every kind of test, go from the file onto the server and back
// into a file without a word, as on the embedded database.
TEST(SourceChecksMariaDb, resultsWithoutAValueGoThroughTheFileAndBackWithoutAWord)
{
    TOrvaneOnServer on;
    ASSERT_TRUE(on.open(QStringLiteral("lineacor_novalue"))) << "the MariaDB fixture did not run";
    const QSqlDatabase database = on.database();
    for (const char *sql : numbers::kNoValueTests)
        ASSERT_TRUE(QSqlQuery(database).exec(QString::fromLatin1(sql)));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("nov.ged"));
    TPedigree family;
    numbers::noValueFamily(family);
    writeFile(file, numbers::fileOf(family));
    scriptedPresenter().reset();
    TPedigree pedigree;
    QString info = file;
    bool boxSet = false;
    EXPECT_EQ(on.orvane->getPedigree(421, pedigree, info, {}, boxSet, false), 1);
    QStringList told;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        told << message.instruction;
    EXPECT_EQ(told, QStringList());
    scriptedPresenter().reset();
    EXPECT_EQ(numbers::storedNumbers(database, QStringLiteral("NOV")), numbers::kNoValueStored);
    on.db->clearPedigreeLock(pedigree.DBPedigreeID());
    TPedigree stored;
    QString number = QStringLiteral("NOV");
    ASSERT_EQ(on.db->getPedigree(601, stored, number, {}, boxSet, false), 0);
    on.db->clearPedigreeLock(stored.DBPedigreeID());
    EXPECT_EQ(numbers::readBack(stored), numbers::kNoValueReadBack);
    EXPECT_EQ(numbers::testLines(numbers::fileOf(stored)), numbers::kNoValueLines);
}
