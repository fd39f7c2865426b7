/*
 * Runs the manifestation key, which Manifestations() hands out as shared state, against a
 * TDiseaseTable on a new SQLite database. Two paths are followed: setDefColourList reads names,
 * colours and numbers into default lists, and findBy_ICD10 searches the key and can then add a
 * disease from the table given with setDiseaseTable. Rows are written with plain SQL, a dropped
 * table provokes a database error, and the scripted presenter collects the messages that result.
 */
#include "TScriptedPresenter.h"
#include "database/uDiseaseTable.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A new embedded pedigree database, opened through a data connection, and its table of
// diseases; the disease key starts empty.
class DiseaseTable : public ::testing::Test
{
protected:
    DiseaseTable()
    {
        // The key outlives each fixture, so it is reset before a test and again in the destructor.
        // The destructor's body runs while fTable still exists, and the key may have been given a
        // pointer to it.
        resetManifestationState();
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        QString error;
        EXPECT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree, &error))
            << error.toStdString();
        fConnection.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        EXPECT_TRUE(fConnection.Open());
        // Whatever diseases the new database brings are removed, so each test knows every row it
        // reads.
        EXPECT_TRUE(fConnection.run(QStringLiteral("DELETE FROM Manifestations;")).ok());
        // Comes last, so that nothing shown while the database was made and opened counts among a
        // test's messages.
        scriptedPresenter().reset();
    }
    ~DiseaseTable() override { resetManifestationState(); }

    void add(int id, const QString &name, int colour, const QString &icd10)
    {
        const TStatementResult added = fConnection.run(
            QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, Colour, ICD10_Code) "
                           "VALUES (:param0, :param1, :param2, :param3);"),
            {id, name, colour, icd10});
        EXPECT_TRUE(added.ok()) << added.error.text().toStdString();
    }
    void dropTable() { EXPECT_TRUE(fConnection.run(QStringLiteral("DROP TABLE Manifestations;"))); }
    TManifestations &key() { return Manifestations(); }

    // The order of the members matters: the settings are in place before the connection is made,
    // and fTable is built on fConnection. Destruction runs the other way round.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    QTemporaryDir fDir;
    TDataConnection fConnection{QStringLiteral("DiseaseTableConnection")};
    TDiseaseTable fTable{fConnection};
};

TEST_F(DiseaseTable, defaultColourListWinsCaseInsensitivelyAndKeepsFirstValues)
{
    add(11, QStringLiteral("Cystic fibrosis"), 255, QString());
    add(12, QStringLiteral("Huntington"), 65280, QString());
    key().setDefColourList(fTable);

    // A second read adds new names only: the lists are never emptied, first values stay.
    EXPECT_TRUE(fConnection.run(QStringLiteral("DELETE FROM Manifestations;")).ok());
    add(99, QStringLiteral("CYSTIC FIBROSIS"), 1, QString());
    add(13, QStringLiteral("Marfan"), 128, QString());
    key().setDefColourList(fTable);

    // CYSTIC FIBROSIS is the same name in another case, so its later colour 1 and number 99 are
    // ignored, and 255 and 11 stay. Huntington keeps its values although its row is gone, and
    // Marfan, new in the second read, is added with 13.
    EXPECT_EQ(key().defaultColour(QStringLiteral("cystic FIBROSIS")), TColor(255));
    EXPECT_EQ(key().defaultID(QStringLiteral("cystic FIBROSIS")), 11);
    EXPECT_EQ(key().defaultColour(QStringLiteral("huntington")), TColor(65280));
    EXPECT_EQ(key().defaultID(QStringLiteral("Marfan")), 13);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(DiseaseTable, aFailingDefaultColourReadIsReportedAndChangesNothing)
{
    add(11, QStringLiteral("anything"), 255, QString());
    dropTable();
    scriptedPresenter().answerMessage(mrOk);
    key().setDefColourList(fTable);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    // The row existed before the table was dropped, but no read has succeeded, so the result is an
    // empty optional and not a default colour.
    EXPECT_FALSE(key().defaultColour(QStringLiteral("anything")).has_value());
    EXPECT_FALSE(fConnection.connection().errors().isEmpty());
}

TEST_F(DiseaseTable, icd10LookUpAddsFromTheDatabase)
{
    add(31, QStringLiteral("Polycystic kidney"), 255, QStringLiteral("Q61.3"));
    key().setDiseaseTable(&fTable);

    // The code is in the database but not yet in the key. With false as the last argument the
    // result is -1 and nothing is added; with true, the disease is added and its index, 0, comes
    // back.
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QString(), 1, 1, false), -1);
    EXPECT_EQ(key().numManifestations(), 0);

    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QStringLiteral("n"), 1, 1, true), 0);
    const TManifestation *m = key().getManifestation(0);
    EXPECT_EQ(m->description(), QStringLiteral("Polycystic kidney"));
    EXPECT_EQ(m->DBID(), 31);
    EXPECT_EQ(m->ICD10Code(), QStringLiteral("Q61.3"));

    // Found in the list now, without another row added.
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QString(), 1, 1, true), 0);
    EXPECT_EQ(key().numManifestations(), 1);
}

TEST_F(DiseaseTable, icd10LookUpBindsTheCodeAndSaysWhenNotFound)
{
    add(31, QStringLiteral("Polycystic kidney"), 255, QStringLiteral("Q61.3"));
    key().setDiseaseTable(&fTable);
    scriptedPresenter().answerMessage(mrOk);

    // Pasted into the SQL, this text would make the condition true for every row and find disease
    // 31. Bound as a value, it is compared as a whole and matches nothing.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(key().findBy_ICD10(hostile, QString(), 1, 1, true), -1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Manifestation search"));
    EXPECT_EQ(message.instruction,
              QStringLiteral("ICD10 code ") + hostile
                  + QStringLiteral(" was not found in the database"));
    EXPECT_EQ(message.content, QStringLiteral("Sorry"));
    EXPECT_EQ(key().numManifestations(), 0);
}

TEST_F(DiseaseTable, icd10LookUpReportsADatabaseError)
{
    dropTable();
    key().setDiseaseTable(&fTable);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QString(), 1, 1, true), -1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    // The title must differ from the one for an unknown code, so that a failed query is not taken
    // for a code that does not exist.
    EXPECT_NE(scriptedPresenter().messages.front().title, QStringLiteral("Manifestation search"));
    EXPECT_FALSE(fConnection.connection().errors().isEmpty());
    EXPECT_EQ(key().numManifestations(), 0);
}

} // namespace
