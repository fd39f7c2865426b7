// GEDCOM files appended to a family stored on the loopback MariaDB server: people with the
// family's diseases under names in other letter case (the key lists each disease once, the
// family stores it once, and both are so when the family is read again), and results whose
// dates the file does not give.
#include "../TAwaitedResults.h"
#include "TLineUpFirst.h"
#include "TMariaDbFixtureDatabase.h"
#include "TOrvaneSourceFixture.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uOrvaneSource.h"

#include <QAction>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

/** The key's listed diseases, in order. */
QStringList keyNames()
{
    QStringList names;
    for (int i = 0; i < Manifestations().numManifestations(); ++i)
        if (Manifestations().getManifestation(i)->isVisible())
            names << Manifestations().getManifestation(i)->description();
    return names;
}

/** Each diagnosis as "first name: disease", sorted, the disease as the key names it. */
QStringList diagnoses(const TPedigree &family)
{
    QStringList result;
    for (int i = 0; i < family.numSymbols(); ++i) {
        const TSymbol &sym = *family.getSymbol(i);
        for (int d = 0; d < sym.numManifestations(); ++d) {
            const TManifestation *disease =
                Manifestations().getManifestation(sym.getManifestation(d)->ID());
            result << sym.FirstName() + QStringLiteral(": ")
                          + (disease ? disease->description() : QStringLiteral("?"));
        }
    }
    result.sort();
    return result;
}

QByteArray familyWith(const char *number, const char *first, const char *second)
{
    return QByteArray("0 HEAD\r\n1 SOUR Lineacor\r\n1 CHAR Ansel\r\n1 _FHDR\r\n2 _FAMNUM ") + number
           + "\r\n2 _DISEASE " + first + "\r\n2 _DISEASE " + second
           + "\r\n0 @I1@ INDI\r\n1 SEX M\r\n1 NAME Tom/" + number
           + "/\r\n0 @I2@ INDI\r\n1 SEX F\r\n1 NAME Ada/" + number
           + "/\r\n1 _AFF T 1\r\n2 _AGE 42\r\n1 _AFF T 2\r\n2 _AGE 50\r\n"
             "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n0 TRLR\r\n";
}

/**
 * A fixture database of its own on the loopback server, its database source and writer in
 * place, the key knowing its diseases, and the GEDCOM source over it; made by open().
 */
class GedcomAppendMariaDb : public ::testing::Test
{
protected:
    void open(const char *database)
    {
        ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(server, QLatin1String(database)));
        installation.emplace(server);
        ASSERT_TRUE(installation->ready());
        ASSERT_TRUE(
            module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        db.emplace(&owner, &module);
        dbInPlace.emplace(*db);
        writer.emplace(*db);
        writerInPlace.emplace(*writer);
        Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
        Manifestations().setDefColourList(module.PedigreeDiseaseTable);
        source.emplace(&owner, [this] { return &*db; });
    }
    void TearDown() override { Manifestations().setDiseaseTable(nullptr); }

    /** The stored family of that number read into `family`. */
    int readFamily(TPedigree &family, const QString &number)
    {
        Manifestations().clearAll();
        QString info = number;
        bool boxSet = false;
        return db->getPedigree(601, family, info, TCheckDBPedigree(), boxSet, false);
    }
    /** The GEDCOM file stored as a new family. */
    void importFile(const QString &file)
    {
        TPedigree imported;
        QString info = file;
        bool boxSet = false;
        ASSERT_EQ(source->getPedigree(421, imported, info, {}, boxSet, false), 1);
    }
    /** "Insert pedigree", "Append from GEDCOM" with the file on the family. */
    void appendFile(TPedigree &base, const QString &file)
    {
        TAppendRecorder host;
        int offered = 0;
        QList<QAction *> actions;
        source->getMenuActions(&base, offered, actions);
        ASSERT_EQ(actions.size(), 2);
        scriptedPresenter().answerFile(file);
        actions[1]->trigger();
        ASSERT_EQ(host.appends, 1);
    }

    TMariaDbServer server;
    std::optional<TMariaDbInstallation> installation;
    TPedigreeDataModule module;
    QObject owner;
    std::optional<TPedigreeDBSource> db;
    std::optional<TScopedInstance<TPedigreeDBSource>> dbInPlace;
    std::optional<TPedigreeDBWriter> writer;
    std::optional<TScopedInstance<IPedigreeWriter>> writerInPlace;
    std::optional<TOrvaneSource> source;
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;
    QTemporaryDir dir;
};

TEST_F(GedcomAppendMariaDb, theFamilysDiseasesUnderOtherLetterCaseAreListedAndStoredOnce)
{
    ASSERT_NO_FATAL_FAILURE(open("lineacor_gedcom_append"));
    ASSERT_TRUE(dir.isValid());
    const QString baseFile = dir.filePath(QStringLiteral("base.ged"));
    const QString addedFile = dir.filePath(QStringLiteral("added.ged"));
    writeFile(baseFile, familyWith("BASE", "Breast cancer", "Ovarian cancer"));
    writeFile(addedFile, familyWith("ADDED", "BREAST CANCER", "ovarian cancer"));
    ASSERT_NO_FATAL_FAILURE(importFile(baseFile));
    TPedigree base;
    ASSERT_EQ(readFamily(base, QStringLiteral("BASE")), 0);
    const QStringList names{"Breast cancer", "Ovarian cancer"};
    ASSERT_EQ(keyNames(), names);

    ASSERT_NO_FATAL_FAILURE(appendFile(base, addedFile));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    ASSERT_EQ(base.numSymbols(), 4);
    const QStringList expected{
        "Ada: Breast cancer", "Ada: Breast cancer", "Ada: Ovarian cancer", "Ada: Ovarian cancer"};
    EXPECT_EQ(keyNames(), names);
    EXPECT_EQ(diagnoses(base), expected);
    EXPECT_EQ(tableRows(module.PedigreeDBConnection,
                        "SELECT m.Name FROM PedigreeManifestations p JOIN Manifestations m ON "
                        "m.ManifestationID = p.ManifestationID JOIN Pedigrees f ON f.PedigreeID = "
                        "p.PedigreeID WHERE f.UserPedigreeID = 'BASE' ORDER BY m.Name"),
              names);

    db->clearPedigreeLock(base.DBPedigreeID());
    TPedigree again;
    ASSERT_EQ(readFamily(again, QStringLiteral("BASE")), 0);
    ASSERT_EQ(again.numSymbols(), 4);
    EXPECT_EQ(keyNames(), names);
    EXPECT_EQ(diagnoses(again), expected);
}

// Results appended without dates are stored without them (NULL), as on the embedded database,
// read so from a second connection, and the family read again shows the awaited result as
// awaited and the negative one as negative.
TEST_F(GedcomAppendMariaDb, datesTheFileDoesNotGiveAreStoredAsNoneAndTheResultReadsAsAwaited)
{
    ASSERT_NO_FATAL_FAILURE(open("lineacor_gedcom_awaited"));
    ASSERT_TRUE(dir.isValid());
    const struct TDatesHidden
    {
        bool shown = settings().ShowTestDate();
        ~TDatesHidden() { settings().setShowTestDate(shown); }
    } putBack;
    settings().setShowTestDate(false);
    {
        QSqlQuery list(module.PedigreeDBConnection.database());
        for (const char *insert : awaited::kListTests)
            ASSERT_TRUE(list.exec(QString::fromLatin1(insert))) << insert;
    }
    const QString baseFile = dir.filePath(QStringLiteral("base.ged"));
    const QString addedFile = dir.filePath(QStringLiteral("iris.ged"));
    writeFile(baseFile, familyWith("BASE", "Breast cancer", "Ovarian cancer"));
    writeFile(addedFile, awaited::familyFile());
    ASSERT_NO_FATAL_FAILURE(importFile(baseFile));
    TPedigree base;
    ASSERT_EQ(readFamily(base, QStringLiteral("BASE")), 0);
    ASSERT_NO_FATAL_FAILURE(appendFile(base, addedFile));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    db->clearPedigreeLock(base.DBPedigreeID());

    const QString second = QStringLiteral("second-workstation");
    ASSERT_TRUE(server.open(second));
    EXPECT_EQ(awaited::storedResults(QSqlDatabase::database(second), QStringLiteral("Iris")),
              awaited::kStored);
    QSqlDatabase::removeDatabase(second);
    TPedigree again;
    ASSERT_EQ(readFamily(again, QStringLiteral("BASE")), 0);
    EXPECT_EQ(awaited::shownResults(again, QStringLiteral("Iris")), awaited::kShown);
    db->clearPedigreeLock(again.DBPedigreeID());
}

} // namespace
