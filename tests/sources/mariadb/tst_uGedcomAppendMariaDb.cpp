// A GEDCOM file appended to a family stored on the loopback MariaDB server, whose people have
// the family's diseases under names in other letter case: the key lists each disease once, the
// family stores it once, and both are so when the family is read again.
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
#include <QSqlQuery>

#include <gtest/gtest.h>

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

TEST(GedcomAppendMariaDb, theFamilysDiseasesUnderOtherLetterCaseAreListedAndStoredOnce)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_gedcom_append")));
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
    Manifestations().setDefColourList(module.PedigreeDiseaseTable);
    TOrvaneSource source(&owner, [&db] { return &db; });
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString baseFile = dir.filePath(QStringLiteral("base.ged"));
    const QString addedFile = dir.filePath(QStringLiteral("added.ged"));
    writeFile(baseFile, familyWith("BASE", "Breast cancer", "Ovarian cancer"));
    writeFile(addedFile, familyWith("ADDED", "BREAST CANCER", "ovarian cancer"));
    {
        TPedigree imported;
        QString info = baseFile;
        bool boxSet = false;
        ASSERT_EQ(source.getPedigree(421, imported, info, {}, boxSet, false), 1);
    }
    const auto readBase = [&db](TPedigree &family) {
        Manifestations().clearAll();
        QString number = QStringLiteral("BASE");
        bool boxSet = false;
        return db.getPedigree(601, family, number, TCheckDBPedigree(), boxSet, false);
    };
    TPedigree base;
    ASSERT_EQ(readBase(base), 0);
    const QStringList names{"Breast cancer", "Ovarian cancer"};
    ASSERT_EQ(keyNames(), names);

    // "Insert pedigree", "Append from GEDCOM".
    {
        TAppendRecorder host;
        int offered = 0;
        QList<QAction *> actions;
        source.getMenuActions(&base, offered, actions);
        ASSERT_EQ(actions.size(), 2);
        scriptedPresenter().answerFile(addedFile);
        actions[1]->trigger();
        ASSERT_EQ(host.appends, 1);
    }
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

    db.clearPedigreeLock(base.DBPedigreeID());
    TPedigree again;
    ASSERT_EQ(readBase(again), 0);
    ASSERT_EQ(again.numSymbols(), 4);
    EXPECT_EQ(keyNames(), names);
    EXPECT_EQ(diagnoses(again), expected);
    Manifestations().setDiseaseTable(nullptr);
}

} // namespace
