// Names of tests, markers and ethnicities that differ only in letter case or accents, read from
// GEDCOM files onto the loopback MariaDB server, whose columns cannot tell them apart: stored
// exactly as the embedded database stores them.
#include "TMariaDbFixtureDatabase.h"
#include "TNameCasesFamily.h"
#include "TOrvaneSourceFixture.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uSqlDialect.h"
#include "model/uPedigree.h"
#include "sources/uOrvaneSource.h"

#include <QObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

// Three steps run on one database and each builds on the rows the one before it left: a first file
// that raises two messages, an edit of the family it gave, and a later file that raises none.
// After each step the whole stored text is compared, so a difference in an early step also shows
// in the later ones.
TEST(NameCasesMariaDb, namesDifferingInCaseOrAccentsAreOneEntryAsOnTheEmbeddedFiles)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_namecases")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource db(&owner, &module);
    // Both scoped instances are declared after the objects they refer to, so they are destroyed
    // before the writer, the source and the module.
    const TScopedInstance<TPedigreeDBSource> dbInPlace(db);
    TPedigreeDBWriter writer(db);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    TOrvaneSource source(&owner, [&db] { return &db; });
    const QSqlDatabase database = module.PedigreeDBConnection.database();
    ASSERT_TRUE(namecases::listEntries(database));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path and the box flag are fresh locals on each call, so nothing one load leaves in them
    // can reach the next.
    const auto load = [&](const char *name, const QByteArray &bytes, TPedigree &pedigree) {
        QString info = dir.filePath(QLatin1String(name));
        writeFile(info, bytes);
        bool boxSet = false;
        return source.getPedigree(421, pedigree, info, {}, boxSet, false);
    };
    scriptedPresenter().reset();
    // Answers are queued in the order the messages come: OK for the one listing the merged names,
    // Yes for the one that ends with "H-Case".
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrYes);
    TPedigree pedigree;
    EXPECT_EQ(load("first.ged", namecases::firstFile(), pedigree), 1);
    // A wrong number of messages ends the test here, before the list is indexed below.
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, namecases::kMergedInstruction);
    EXPECT_EQ(scriptedPresenter().messages[0].content, namecases::mergedLines());
    EXPECT_TRUE(scriptedPresenter().messages[1].instruction.endsWith(
        QStringLiteral(": \"H-Case\".")))
        << scriptedPresenter().messages[1].instruction.toStdString();
    // The rows are joined into one text, so their order counts as much as their content, and a
    // surplus row fails the comparison too.
    EXPECT_EQ(namecases::storedText(database),
              namecases::firstRows().join(QLatin1Char('\n')));

    // Works on the family the first load filled in, so it has to come after that load and before
    // the later file.
    EXPECT_TRUE(namecases::editAdasTyping(pedigree, db));
    EXPECT_EQ(namecases::storedText(database),
              namecases::rowsAfterEdit().join(QLatin1Char('\n')));

    // Drops the two messages recorded so far; the count of 0 below then speaks for the later file
    // alone. No answer is queued, as no question is expected.
    scriptedPresenter().reset();
    TPedigree later;
    EXPECT_EQ(load("later.ged", namecases::laterFile(), later), 1);
    EXPECT_EQ(scriptedPresenter().messages.size(), 0u);
    EXPECT_EQ(namecases::storedText(database),
              namecases::rowsAfterLater().join(QLatin1Char('\n')));

    scriptedPresenter().reset();
    // An empty list means that there was nothing to report.
    EXPECT_EQ(namecases::ethnicityFindings(module, db), QStringList());
    EXPECT_EQ(scriptedPresenter().messages.size(), 0u);
    scriptedPresenter().reset();
    // The key is shared by the whole test program while the table belongs to the local module, so
    // the address must not stay in the key once the module is gone.
    Manifestations().setDiseaseTable(nullptr);
}

// The program's rule for names agrees with the server's own comparison of a list's column:
// names of one key are one name there, and names of two keys are two.
TEST(NameCasesMariaDb, theNameKeyTellsNamesApartAsTheServersColumnsDo)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_namekeys")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    const QSqlDatabase database = module.PedigreeDBConnection.database();
    const QString e = namecases::kE;
    // The first name of a pair is stored and the second is searched for. The pairs differ in
    // letter case, accents, sharp s against SS, a combining acute accent, a digit, or a space at
    // the end or the start. No outcome is written down for any of them: the test asks only that
    // the server and the program give the same one.
    const std::pair<QString, QString> pairs[] = {
        {QStringLiteral("KM1"), QStringLiteral("km1")},
        {QStringLiteral("KM") + e, QStringLiteral("KMe")},
        {QStringLiteral("Kw") + e + QStringLiteral("lsh"), QStringLiteral("KWELSH")},
        {QStringLiteral("Stra") + QChar(0x00DF) + QStringLiteral("e"), QStringLiteral("STRASSE")},
        {QStringLiteral("KM1 "), QStringLiteral("KM1")},
        {QStringLiteral("Kwe") + QChar(0x0301) + QStringLiteral("lsh"), QStringLiteral("Kwelsh")},
        {QStringLiteral("KM1"), QStringLiteral("KM2")},
        {QStringLiteral(" KM1"), QStringLiteral("KM1")},
    };
    // Prepared once and executed for each pair, with the number and then the name bound anew by
    // position.
    QSqlQuery insert(database);
    ASSERT_TRUE(insert.prepare(
        QStringLiteral("INSERT INTO GeneticMarkers (MarkerID, MarkerName) VALUES (?, ?)")));
    // Raised before it is bound, so the eight pairs get the numbers 5001 to 5008.
    int id = 5000;
    for (const auto &[listed, asked] : pairs) {
        insert.addBindValue(++id);
        insert.addBindValue(listed);
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        QSqlQuery same(database);
        // The number keeps the search to the row just inserted. "KM1" is stored for the first pair
        // and again for the seventh, so a search by name alone could count rows of other pairs.
        ASSERT_TRUE(same.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM GeneticMarkers WHERE MarkerID = ? AND MarkerName = ?")));
        same.addBindValue(id);
        same.addBindValue(asked);
        ASSERT_TRUE(same.exec() && same.next());
        // The count is 1 when the server takes both names as equal and 0 when it does not; either
        // is right as long as sameName() says the same.
        EXPECT_EQ(same.value(0).toInt() == 1, TSqlDialect::sameName(listed, asked))
            << listed.toStdString() << " / " << asked.toStdString();
    }
}
