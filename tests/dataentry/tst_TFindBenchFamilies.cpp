/*
 * Checks the families that findbench::writeFamilies() makes from a plan, which is a number of
 * families and a seed. The first tests write them to in-memory SQLite databases and check that
 * equal seeds give equal rows and that the rows of a family fit together. The later tests write
 * them into the database of the TStoredFindFamilies fixture, load one family through the program's
 * own source and run the find search as two different users.
 */
#include "TFindBenchFamilies.h"
#include "TStoredFindFamilies.h"
#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// The families of a plan in a database of their own, made in memory.
class TGeneratedDatabase
{
public:
    // The steps are joined by &&, so the first that fails ends the work and leaves made false.
    // Each object needs a name of its own, because addDatabase() replaces a connection that
    // already has the name. The database lives only as long as this connection.
    TGeneratedDatabase(const findbench::TFamiliesPlan &plan, const QString &name)
        : fName(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        made = db.open() && createSchema(db, eSchemaDatabase::sdPedigree, &error)
               && findbench::writeFamilies(db, plan, &written, &error);
    }
    // No QSqlDatabase is kept as a member: db() fetches a handle for each use, so the object holds
    // none when the connection is removed.
    ~TGeneratedDatabase() { QSqlDatabase::removeDatabase(fName); }

    QSqlDatabase db() const { return QSqlDatabase::database(fName); }
    /** Every row of a table in the order of its key, a line each. */
    QStringList rows(const char *table, const char *key) const
    {
        QSqlQuery q(db());
        QStringList lines;
        // Table and column names cannot be bound as parameters, so they are put into the text. The
        // order by key makes two databases comparable line by line.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                        .arg(QString::fromLatin1(table), QString::fromLatin1(key))))
            return {q.lastError().text()};
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            lines << values.join(QLatin1Char('|'));
        }
        return lines;
    }
    // Gives -1 when the statement fails or returns no row. No count can be -1, so a broken
    // statement fails the checks that expect 0 as well as those that expect more than 0.
    int scalar(const QString &sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    bool made = false;
    QString error;
    findbench::TFamiliesWritten written;

private:
    QString fName;
};

TEST(FindBenchFamilies, theSameSeedWritesTheSameRowsAndAnotherSeedOthers)
{
    const TGeneratedDatabase first({40, 5u}, QStringLiteral("seedFirst"));
    const TGeneratedDatabase again({40, 5u}, QStringLiteral("seedAgain"));
    const TGeneratedDatabase other({40, 6u}, QStringLiteral("seedOther"));
    ASSERT_TRUE(first.made && again.made && other.made) << first.error.toStdString();
    const std::pair<const char *, const char *> tables[] = {
        {"Pedigrees", "PedigreeID"},
        {"Individuals", "InternalIndividualID"},
        {"IndividualManifestations", "IndividualManiestationsfID"},
        {"IndividualTestResults", "IndividualTestID"},
        {"Users", "UserID"}};
    for (const auto &[table, key] : tables) {
        SCOPED_TRACE(table);
        // Two empty tables would be equal too, so there must be rows to compare.
        EXPECT_FALSE(first.rows(table, key).isEmpty());
        EXPECT_EQ(first.rows(table, key), again.rows(table, key));
    }
    EXPECT_NE(first.rows("Individuals", "InternalIndividualID"),
              other.rows("Individuals", "InternalIndividualID"));
}

// Many of the checks count the rows that break a rule and expect 0. Parents are stored as places
// in the family counted from 0, with -1 for none, while IDNum counts from 1: DadID 0 means the
// individual numbered 1, hence the + 1 in the query. IDNum is cast so that numbers are compared;
// as text, 9 would come after 10.
TEST(FindBenchFamilies, everyFamilyHoldsItsOwnConsistentRows)
{
    const TGeneratedDatabase generated({300, 20261213u}, QStringLiteral("consistent"));
    ASSERT_TRUE(generated.made) << generated.error.toStdString();
    // The generator's own counts are held against the rows found in the tables, here and for the
    // individuals, diagnoses and test results below.
    EXPECT_EQ(generated.written.families, 300);
    EXPECT_EQ(generated.scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")), 300);
    EXPECT_EQ(generated.scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals")),
              generated.written.individuals);
    // About ten a family: three generations of 7 to 13.
    EXPECT_EQ(generated.scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT PedigreeID FROM Individuals GROUP BY PedigreeID "
                  "HAVING COUNT(*) < 7 OR COUNT(*) > 13)")),
              0);
    // The range 7 to 13 has its middle at 10; over 300 families the total may lie between 2850 and
    // 3150.
    EXPECT_NEAR(generated.written.individuals / 300.0, 10.0, 0.5);
    // The stored size is the count, and the numbers run from 1 to it.
    EXPECT_EQ(generated.scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM Pedigrees WHERE PedigreeSize <> (SELECT COUNT(*) FROM "
                  "Individuals WHERE Individuals.PedigreeID = Pedigrees.PedigreeID) OR "
                  "PedigreeSize <> (SELECT MAX(CAST(IDNum AS INTEGER)) FROM Individuals WHERE "
                  "Individuals.PedigreeID = Pedigrees.PedigreeID)")),
              0);
    // Parents are listed (by their place in the family) as a father and a mother of it.
    EXPECT_EQ(generated.scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM Individuals AS child WHERE child.DadID <> -1 AND NOT "
                  "EXISTS (SELECT 1 FROM Individuals AS dad WHERE dad.PedigreeID = "
                  "child.PedigreeID AND CAST(dad.IDNum AS INTEGER) = child.DadID + 1 AND "
                  "dad.IndividualGender = 0) OR child.MumID <> -1 AND NOT EXISTS (SELECT 1 FROM "
                  "Individuals AS mum WHERE mum.PedigreeID = child.PedigreeID AND "
                  "CAST(mum.IDNum AS INTEGER) = child.MumID + 1 AND mum.IndividualGender = 1)")),
              0);
    EXPECT_EQ(generated.scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM IndividualManifestations WHERE InternalIndividualID NOT "
                  "IN (SELECT InternalIndividualID FROM Individuals) OR ManifestationID NOT IN "
                  "(SELECT ManifestationID FROM Manifestations)")),
              0);
    EXPECT_EQ(generated.scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations")),
              generated.written.diagnoses);
    // Test results of every test, each of an individual stored, values and signs by kind.
    EXPECT_EQ(generated.scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults")),
              generated.written.testResults);
    // Between 0.16 and 0.26 results for each individual, so about 480 to 780 for 3000 individuals.
    EXPECT_NEAR(double(generated.written.testResults) / generated.written.individuals, 0.21, 0.05);
    // The inner join drops a test whose kind is not stored, so a result of such a test counts as
    // an error too.
    EXPECT_EQ(generated.scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM IndividualTestResults WHERE Individual NOT IN (SELECT "
                  "InternalIndividualID FROM Individuals) OR Test NOT IN (SELECT Tests.TestID FROM "
                  "Tests INNER JOIN TestKinds ON TestKinds.TestKindID = Tests.TestKind)")),
              0);
    EXPECT_EQ(
        generated.scalar(QStringLiteral("SELECT COUNT(DISTINCT Test) FROM IndividualTestResults")),
        findbench::testNames().size());
    EXPECT_EQ(
        generated.scalar(QStringLiteral(
            "SELECT COUNT(*) FROM IndividualTestResults INNER JOIN Tests ON Tests.TestID = "
            "IndividualTestResults.Test WHERE Tests.TestKind = 1 AND TestResult NOT IN (0, 1)")),
        0);
    // Each kind of lock, check-outs, and families of no group and of every group.
    for (const char *where : {"IsInUse = 0 AND LockedBy = 'Nil' AND LockDateTime IS NULL",
                              "IsInUse = 1 AND LockDateTime IS NOT NULL",
                              "IsInUse = 2 AND LockDateTime IS NOT NULL",
                              "CheckedOut = 1 AND CheckedOutBy LIKE 'clin%'",
                              "GroupMembership = 0",
                              "GroupMembership = 1",
                              "GroupMembership = 2",
                              "GroupMembership = 4",
                              "GroupMembership = 8",
                              "BirthDate IS NULL",
                              "HealthNumber LIKE '4_________'"}) {
        SCOPED_TRACE(where);
        // Joined to the individuals because the last two conditions are about them and the others
        // about the family. In the health number pattern each underscore matches exactly one
        // character, so the length is checked as well as the leading 4. The group values are bit
        // masks: 8 is 1 shifted by 3, the group 3 of the search test below.
        EXPECT_GT(generated.scalar(
                      QStringLiteral("SELECT COUNT(*) FROM Pedigrees INNER JOIN Individuals ON "
                                     "Individuals.PedigreeID = Pedigrees.PedigreeID WHERE ")
                      + QString::fromLatin1(where)),
                  0);
    }
}

// The generated families in the fixture's database, opened as the program opens it.
class FindBenchFamiliesStored : public TStoredFindFamilies
{
protected:
    void SetUp() override
    {
        TStoredFindFamilies::SetUp();
        // An ASSERT that fails in the base SetUp() returns only from there, so the failure has to
        // be looked for before its database is used.
        if (HasFatalFailure())
            return;
        // The fixture's numbers would meet the generated ones.
        for (const char *table : {"Pedigrees", "Individuals", "IndividualManifestations"})
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        QSqlDatabase db = pedigreeDB();
        QString error;
        ASSERT_TRUE(findbench::writeFamilies(db, {60, 20261213u}, nullptr, &error))
            << error.toStdString();
    }

    const TFreshInstance<TManifestations> fKey;
    const TFreshInstance<TGeneticMarkerBox> fMarkerBox;
};

TEST_F(FindBenchFamiliesStored, aFamilyLoadsWithItsParentsAndDiagnoses)
{
    // Takes the lowest family that has a diagnosis, so the sum of diagnoses at the end has
    // something to find. With no diagnosis at all MIN gives null, which reads as 0 and stops the
    // test.
    const int withDiagnosis =
        scalar(QStringLiteral("SELECT MIN(Individuals.PedigreeID) FROM Individuals "
                              "INNER JOIN IndividualManifestations ON "
                              "IndividualManifestations.InternalIndividualID = "
                              "Individuals.InternalIndividualID"))
            .toInt();
    ASSERT_GT(withDiagnosis, 0);
    TPedigree pedigree;
    QString info = QString::number(withDiagnosis);
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false), 0);
    EXPECT_EQ(pedigree.numSymbols(),
              scalar(QStringLiteral("SELECT PedigreeSize FROM Pedigrees WHERE PedigreeID = %1")
                         .arg(withDiagnosis))
                  .toInt());
    // The grandparents' children: the third is theirs.
    const TSymbol *child = pedigree.getSymbol(2);
    // The IDs are places in the pedigree: 0 and 1 are the father and mother whose sex is checked
    // through getSymbol() below.
    EXPECT_EQ(child->DadID(), 0);
    EXPECT_EQ(child->MumID(), 1);
    EXPECT_EQ(pedigree.getSymbol(0)->sex(), male);
    EXPECT_EQ(pedigree.getSymbol(1)->sex(), female);
    int diagnoses = 0;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        diagnoses += pedigree.getSymbol(i)->numManifestations();
    EXPECT_GT(diagnoses, 0);
    pedigree.FreeObjects();
}

TEST_F(FindBenchFamiliesStored, theBenchmarksSearchesListWhatTheUserMayRead)
{
    TFindTarget target;
    target.dialect = fModule->PedigreeDBConnection.dialect();
    target.indexedEngine = fModule->PedigreeDBConnection.dialect()->makesTables();
    TFindCriteria criteria;
    criteria.today = QDate(2026, 12, 13);
    criteria.birthDate = criteria.today;
    const QString name = scalar(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE "
                                               "GroupMembership = 8"))
                             .toString();
    ASSERT_FALSE(name.isEmpty());
    // Three lower-case letters of a family name serve as the surname prefix. That works because
    // the family's name is also the surname of someone in it, which the check on all confirms.
    criteria.surname = name.left(3).toLower();
    // Built once, before either user logs on: the lists can then differ only through the rights in
    // force when it is run.
    const TFindStatement search = buildFindStatement(criteria, target);

    const auto listed = [&](std::initializer_list<int> permissions, quint32 groups) {
        logOnAs(permissions, bitset::fromMask(groups));
        TFindResultsModel model;
        EXPECT_TRUE(model.run(fModule->PedigreeDBConnection, search.lines, search.params))
            << model.lastError().text().toStdString();
        QStringList surnames;
        for (int r = 0; r < model.rowCount(); ++r)
            surnames << model.value(r, QStringLiteral("Surname")).toString();
        return surnames;
    };
    // The administrator is given no group, mask 0, and still gets the family whose mask is 8.
    const QStringList all = listed({TUserDetails::kAdministrator}, 0);
    const QStringList searching = listed({TUserDetails::kEditor}, findbench::kSearchingUserGroups);
    // The family of group 3 only the administrator sees.
    EXPECT_GT(all.size(), searching.size());
    EXPECT_TRUE(all.contains(name));
    for (const QString &surname : all)
        EXPECT_TRUE(surname.startsWith(name.left(3), Qt::CaseInsensitive)) << surname.toStdString();
}

} // namespace
