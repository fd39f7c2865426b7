/*
 * Runs the pedigree's marker operations with the database writer in place and checks the resulting
 * rows in IndAlleles. The fixture builds a father, a mother and a daughter, each typed for one
 * marker in memory, and only the father's alleles are marked as stored. The tests then look up
 * markers, build haplotypes, refuse a row midway, and paste alleles from text. Most checks read
 * the table directly, so they show what was written and not just what the model holds.
 */
#include "TSQLiteSource.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uClock.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QSqlRecord>

#include <optional>

namespace {

// The family's marker operations written through the database writer onto the fixture
// database: Sean (10011, already typed for D17S250), his wife (10012) and their daughter
// (10013), whose alleles are new.
class PedigreeMarkersStored : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // The origin colours are not part of the fixture object, so they are reset both before and
        // after each test.
        resetOriginColours();
        fSettings.setChromosomeOrSet(QStringLiteral("17"));
        fPedigree.setDBPedigreeID(fixtures::kShowcaseID);
        fWriter.emplace(*fSource);
        fWriterInPlace.emplace(*fWriter);
        // The father takes position 0 and the mother position 1, and the child refers to them by
        // these numbers. Changing the order would change her parents.
        TSymbol &father = person(male, 10011, -1, -1);
        TSymbol &mother = person(female, 10012, -1, -1);
        TSymbol &child = person(female, 10013, 0, 1);
        typed(father, 3, 5, true);
        typed(mother, 7, 9, false);
        typed(child, 5, 7, false);
        // This comes after the typing, as the list of current markers is drawn from the family's
        // markers.
        fPedigree.loadCurrentMarkers();
    }
    void TearDown() override
    {
        resetOriginColours();
        fWriterInPlace.reset();
        fWriter.reset();
        TSQLiteSourceTest::TearDown();
    }
    // The parents are given as positions in the pedigree, with -1 for none, while id is the
    // database id. The individual's own id becomes "P-" and the number, which the pasted text
    // relies on.
    TSymbol &person(eSexes sex, int id, int dad, int mum)
    {
        TSymbol &symbol = *fPedigree.addSymbol();
        symbol.setSex(sex);
        symbol.setDBID(PedigreeDB, QString::number(id));
        symbol.setIndividualID(QStringLiteral("P-%1").arg(id));
        symbol.setDadID(dad);
        symbol.setMumID(mum);
        return symbol;
    }
    // Gives the symbol alleles a1 and a2 of D17S250 under marker id 601, with origins of 0. The
    // last argument tells the marker whether it already has a row.
    static void typed(TSymbol &symbol, int a1, int a2, bool stored)
    {
        symbol.Markers().AddMarker(QStringLiteral("D17S250"),
                                   QStringLiteral("17"),
                                   a1,
                                   0,
                                   0,
                                   a2,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   601,
                                   stored);
    }
    /** The stored alleles and origins of D17S250 for the individual, "" without a row. */
    QString stored(int id)
    {
        // The result reads as allele:origin twice, so "3:1 5:2" is allele 3 with origin 1 and
        // allele 5 with origin 2.
        QSqlQuery q(pedigreeDB());
        q.exec(QStringLiteral("SELECT Allele1, Origin1, Allele2, Origin2 FROM IndAlleles WHERE "
                              "MarkerID=601 AND IndividualID=%1")
                   .arg(id));
        if (!q.next())
            return QString();
        return QStringLiteral("%1:%2 %3:%4")
            .arg(q.value(0).toInt())
            .arg(q.value(1).toInt())
            .arg(q.value(2).toInt())
            .arg(q.value(3).toInt());
    }

    std::optional<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TFixedRandomSeed fSeed{7};
    TPedigree fPedigree;
};

TEST_F(PedigreeMarkersStored, markersShownAndMarkerIdsAreReadWithTheNameBound)
{
    EXPECT_EQ(fPedigree.CurrentMarkers(), QStringList{QStringLiteral("D17S250")});
    EXPECT_EQ(fWriter->markerIDByName(QStringLiteral("D13S260")), 602);
    // Pasted into the SQL, the OR part would match every marker. Bound as a value, the whole text
    // is one unknown name and gives -1.
    EXPECT_EQ(fWriter->markerIDByName(QStringLiteral("D13S260' OR '1'='1")), -1);
}

TEST_F(PedigreeMarkersStored, generalBuildingStoresEveryonesOrigins)
{
    fPedigree.makeHaplotypes(ehGeneral);
    // The founders' codes, and the daughter's passed down from them.
    EXPECT_EQ(stored(10011), QStringLiteral("3:16 5:17"));
    EXPECT_EQ(stored(10012), QStringLiteral("7:18 9:19"));
    // The daughter's 5 carries the father's code 17 and her 7 the mother's code 18. The father's 3
    // and the mother's 9 were not passed on, so codes 16 and 19 do not appear.
    EXPECT_EQ(stored(10013), QStringLiteral("5:17 7:18"));
    EXPECT_FALSE(fSource->transactionOpen());
}

TEST_F(PedigreeMarkersStored, aRefusedRowLeavesTheDatabaseAndTheAllelesAsTheyWere)
{
    // The recorder's function returns false to refuse a statement. Only the insert whose first
    // bound value is the daughter's id is refused, and the other statements go through.
    const TFreshInstance<TStatementRecorder> recording([](const QString &sql,
                                                          const QVariantList &values) {
        return !(sql.startsWith(QLatin1String("INSERT INTO IndAlleles"))
                 && values.value(0).toString() == QLatin1String("10013"));
    });
    // The answer is queued before the call, because the error report is shown while the call is
    // running.
    ui().answerMessage(mrOk); // the database error report
    EXPECT_THROW(fPedigree.makeHaplotypes(ehGeneral), TDatabaseError);
    // The father keeps the row he had before the call, and the mother has no row.
    EXPECT_EQ(stored(10011), QStringLiteral("3:1 5:2"));
    EXPECT_EQ(stored(10012), QString());
    // The model must be put back too. A mother still marked as stored would no longer match the
    // database, and the father's origin returns to the 0 that typed() gave it.
    EXPECT_FALSE(fPedigree.getSymbol(1)->Markers().getMarker(0)->IsInDB());
    EXPECT_EQ(fPedigree.getSymbol(0)->Markers().getMarker(0)->getAllele(1).origin, 0);
    EXPECT_FALSE(fSource->transactionOpen());
}

TEST_F(PedigreeMarkersStored, pastedAllelesBecomeRowsOfTheStoredIndividual)
{
    // The input answer assigns the four tab-separated columns in order: individual, marker, first
    // allele, second allele.
    ui().answerInput(QStringLiteral("1,2,3,4"));
    ui().answerMessage(mrOk);
    // The second line names an unknown marker and the third leaves its last allele empty. The
    // unknown marker must not stop the line after it, and the empty allele is stored as 0.
    fPedigree.pasteMarkerText(
        QStringLiteral("P-10012\tD13S260\t4\t6\nP-10012\tO'Hara\t1\t1\nP-10013\tD13S260\t2\t"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Allele1 || '/' || Allele2 FROM IndAlleles WHERE "
                                    "MarkerID=602 AND IndividualID=10012"))
                  .toString(),
              QStringLiteral("4/6"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Allele1 || '/' || Allele2 FROM IndAlleles WHERE "
                                    "MarkerID=602 AND IndividualID=10013"))
                  .toString(),
              QStringLiteral("2/0"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Marker \"O'Hara\" not recognised in the database."));
}

} // namespace
