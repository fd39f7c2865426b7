// A GEDCOM file read and stored on the loopback MariaDB server: the family, its diagnoses and
// its typings in one transaction; a failure in the middle leaves none of its rows.
#include "TFamilyRowsMariaDb.h"
#include "TMariaDbFixtureDatabase.h"
#include "TOrvaneSourceFixture.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uPedigree.h"
#include "sources/uOrvaneSource.h"

#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Gives the first column of the first row as a number, or -1 when the statement fails or has no
// row, which no real count can be.
int count(TDataConnection &connection, const QString &sql)
{
    QSqlQuery q(connection.database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// The failing import runs first and the good one second, with the same file on the same database.
// Both are measured against one count taken before either, so a row left by the failure would also
// upset the second case.
TEST(OrvaneSourceMariaDb, aGedcomFileIsStoredWholeOrNotAtAll)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_orvane")));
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

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes = orvanefixture::familyFile(QStringLiteral("MDB-1"), "1 _PHENS 1 4/5\r\n");
    // Adds the typing to the fixture's text. replace() changes nothing when the text is not found;
    // the typing would then be missing and the second case would add 5 rows, not 6.
    bytes.replace("2 _COLOUR 255\r\n",
                  "2 _COLOUR 255\r\n2 _CHROMOSOME 13\r\n3 _NUMMARK 1\r\n4 _NAME D13S7\r\n");
    const QString file = dir.filePath(QStringLiteral("family.ged"));
    writeFile(file, bytes);
    const auto rows = [&module] {
        // One sum over the four tables, so a row left in one of them shows in the number.
        return count(module.PedigreeDBConnection,
                     QStringLiteral("SELECT (SELECT COUNT(*) FROM Pedigrees) + (SELECT COUNT(*) "
                                    "FROM Individuals) + (SELECT COUNT(*) FROM IndAlleles) + "
                                    "(SELECT COUNT(*) FROM IndividualManifestations)"));
    };
    // The cases compare against this count, so rows the fixture database already holds do not
    // matter.
    const int before = rows();

    struct Case
    {
        const char *name;
        bool failing;
        int result;
        int added;
    };
    // Three individuals, their pedigree row, the mother's diagnosis and the daughter's typing.
    const Case cases[] = {{"a write fails", true, -1, 0}, {"stored", false, 1, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        // A new counter for each case, declared before the recorder so that it outlives it.
        int inserts = 0;
        std::optional<TFreshInstance<TStatementRecorder>> recording;
        if (c.failing) {
            recording.emplace(failSecondIndividualInsert(inserts));
            // Answers for the messages the failure may raise; how many are really shown is not
            // checked.
            for (int i = 0; i < 4; ++i)
                scriptedPresenter().answerMessage(mrOk);
        }
        TPedigree pedigree;
        QString info = file;
        bool boxSet = false;
        EXPECT_EQ(source.getPedigree(421, pedigree, info, {}, boxSet, false), c.result);
        // The recorder is taken away before the counting, so the statements below run without it.
        recording.reset();
        scriptedPresenter().reset();
        EXPECT_EQ(rows(), before + c.added);
        // A count that fails gives -1 and so matches neither case.
        EXPECT_EQ(count(module.PedigreeDBConnection,
                        QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID = "
                                       "'MDB-1'")),
                  c.failing ? 0 : 1);
    }
    Manifestations().setDiseaseTable(nullptr);
}

} // namespace
