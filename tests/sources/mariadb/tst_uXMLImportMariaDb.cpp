// An HL7 family file imported into the loopback MariaDB server: its row and its individuals in
// one transaction; a write that fails in the middle leaves none of them.
#include "TFamilyRowsMariaDb.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uXMLInput.h"

#include <QFile>
#include <QObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/** A proband with her mother and her mother's brother, nothing to match. */
const char kFamily[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FamilyHistory>"
    "<id root=\"H-MDB\" extension=\"1\"/><effectiveTime value=\"201203151200\"/>"
    "<subject><patient><patientPerson><id extension=\"P1\"/>"
    "<name formatted=\"Mary O'Neill\"/><administrativeGenderCode code=\"F\"/>"
    "<birthTime value=\"19650412\"/>"
    "<relative><code code=\"NMTH\"/><relationshipHolder><id extension=\"X-1\"/>"
    "<name formatted=\"Ida O'Neill\"/><administrativeGenderCode code=\"F\"/>"
    "</relationshipHolder></relative>"
    "<relative><code code=\"MUNCLE\"/><relationshipHolder><id extension=\"X-2\"/>"
    "<name formatted=\"Tom Byrne\"/><administrativeGenderCode code=\"M\"/>"
    "</relationshipHolder></relative>"
    "</patientPerson></patient></subject><methodCode displayName=\"HL7\"/></FamilyHistory>";

// Runs one import twice under the same family number, first with a write made to fail and then
// undisturbed, and compares row counts and surnames after each.
TEST(XMLImportMariaDb, anHL7FamilyIsStoredWholeOrNotAtAll)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_xml_import")));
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
    // Manifestations() is shared, while the table belongs to the local module, so the pointer is
    // set back to null at the end, before the module goes out of scope.
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    TXMLSource source(&owner, &module, [&db] { return &db; });

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("family.xml"));
    {
        // The inner block closes the file when `out` is destroyed, so its contents are written out
        // before the import opens it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kFamily);
    }
    const auto rows = [&module] { return familyRowCount(module); };
    // Counted before the first import, and both cases are measured against it: rows left behind by
    // the failed case would also upset the second count.
    const int before = rows();
    struct Case
    {
        const char *name;
        bool failing;
        int result;
        int added;
    };
    // The failing case expects result -2 and no new rows. The good one expects 0 and four rows,
    // which fits one family row and the three people in kFamily.
    const Case cases[] = {{"a write fails", true, -2, 0}, {"stored", false, 0, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        scriptedPresenter().answerFile(file);
        scriptedPresenter().answerInput(QStringLiteral("MDB-X1"));
        // Declared ahead of the recorder, which is handed this counter, so the counter outlives it
        // in each pass.
        int inserts = 0;
        // Optional, so that the recorder is in place for the failing case alone.
        std::optional<TFreshInstance<TStatementRecorder>> recording;
        if (c.failing) {
            recording.emplace(failSecondIndividualInsert(inserts));
            for (int i = 0; i < 4; ++i)
                scriptedPresenter().answerMessage(mrOk);
        }
        TPedigree pedigree;
        QString info;
        bool boxSet = false;
        EXPECT_EQ(source.getPedigree(111, pedigree, info, {}, boxSet, false), c.result);
        // Taken away before the test runs its own queries, so the counts and the SELECT below go
        // to the database undisturbed.
        recording.reset();
        scriptedPresenter().reset();
        EXPECT_EQ(rows(), before + c.added);
        QSqlQuery stored(module.PedigreeDBConnection.database());
        stored.prepare(QStringLiteral("SELECT i.Surname FROM Individuals i JOIN Pedigrees p "
                                      "ON p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = ? "
                                      "ORDER BY i.IDNum"));
        stored.addBindValue(QStringLiteral("MDB-X1"));
        ASSERT_TRUE(stored.exec());
        QStringList names;
        while (stored.next())
            names.append(stored.value(0).toString());
        // Ordered by IDNum, the proband comes first, then her mother and her mother's brother.
        // After the failed import no row matches, so the joined text is empty.
        EXPECT_EQ(names.join(QLatin1Char(',')),
                  c.failing ? QString() : QStringLiteral("O'Neill,O'Neill,Byrne"));
    }
    Manifestations().setDiseaseTable(nullptr);
}

} // namespace
