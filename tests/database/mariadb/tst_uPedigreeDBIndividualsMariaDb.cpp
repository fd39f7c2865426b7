/*
 * Saves one individual through TPedigreeDBSource to a MariaDB database and reads the rows back
 * with plain SQL. The steps build on each other: saving the individual gives the symbol its
 * database ID, and the manifestation, the test result and the marker alleles are then stored and
 * looked up under it. A German default locale is in force during the saves. The data module and
 * the queries live in an inner block, so they are gone before the locale is put back and the
 * database dropped.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uRezuzDate.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QLocale>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Gives an empty record when the statement fails or finds no row, without reporting either; the
// caller's comparison with the expected text then fails instead.
QSqlRecord firstRow(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return {};
    return q.record();
}

// On MariaDB, where a backslash escapes inside a literal, an individual, a diagnosis and a test
// result keep apostrophes, backslashes, other scripts and line breaks; a result written under a
// decimal-comma locale keeps its fraction, and the same result on the same day is stored once; the
// alleles of two stored markers, written again together, each reach their own marker's row.
TEST(PedigreeDBIndividualsMariaDb, textsAndNumbersReachTheServerAsTyped)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_individuals")));

    const TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    // A default-constructed QLocale copies the default of that moment, so it has to be made before
    // setDefault changes it.
    const QLocale formerLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        const QSqlDatabase db = dm.PedigreeDBConnection.database();
        TPedigree pedigree;
        pedigree.setDBPedigreeID(fixtures::kShowcaseID);
        TSymbol &sym = *pedigree.addSymbol();
        const QString surname = QStringLiteral("O'Brien \\' Ünal");
        // The stored name ends in a single backslash. Spliced into a literal it would escape the
        // closing quote and let the text run on into the rest of the statement.
        sym.setFirstName(QStringLiteral("D'Arcy\\"));
        sym.setLastName(surname);
        sym.setPtNo(QStringLiteral("77"));
        sym.setComment({QStringLiteral("a\\nb"), QStringLiteral("Ταυτότητα")});
        source.saveIndividual({}, sym, 0, pedigree, nullptr);
        // The save has put the new key into the symbol. It is checked at once because the queries
        // below append it to their WHERE clause.
        const QString id = sym.getDBID(PedigreeDB);
        ASSERT_FALSE(id.isEmpty());
        QSqlRecord row = firstRow(
            db, QStringLiteral("SELECT * FROM Individuals WHERE InternalIndividualID=") + id);
        EXPECT_EQ(row.value(QStringLiteral("Forenames")).toString(), QStringLiteral("D'Arcy\\"));
        EXPECT_EQ(row.value(QStringLiteral("Surname")).toString(), surname);
        // Each comment line is stored with a carriage return and line feed after it, the last one
        // included. The first line holds a typed backslash and the letter n, which must not turn
        // into a line break.
        EXPECT_EQ(row.value(QStringLiteral("Comments")).toString(),
                  QStringLiteral("a\\nb\r\nΤαυτότητα\r\n"));

        Manifestations().addManifestation(QStringLiteral("Breast cancer"), 255, 0, 501, QString());
        TManifestationStatuses statuses;
        statuses.setConfirmationSource(1, QStringLiteral("Lab\\1"));
        statuses.setHospital(1, QStringLiteral("St Mary's"));
        statuses.setComment(QStringLiteral("it's \\' odd"));
        int index = -1;
        bool changed = false;
        // index is handed back through the reference and then tells saveIndividualManifestation
        // which of the symbol's manifestations to write.
        sym.addManifestation(0, statuses, index, changed, -1, 501);
        source.saveIndividualManifestation(pedigree, sym, index, nullptr);
        row = firstRow(db,
                       QStringLiteral("SELECT * FROM IndividualManifestations WHERE "
                                      "InternalIndividualID=")
                           + id);
        // The confirmation source and the hospital share this column, source first, with the sign
        // U+00AC between them.
        EXPECT_EQ(row.value(QStringLiteral("ConfirmationSource1")).toString(),
                  QStringLiteral("Lab\\1\u00acSt Mary's"));
        EXPECT_EQ(row.value(QStringLiteral("Comments")).toString(), QStringLiteral("it's \\' odd"));

        const double morning = qDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        // Times are counted in days, so adding 0.25 means six hours: 09:30 becomes 15:30 on the
        // same day. The second save differs in time alone and must count as the same result.
        for (double when : {morning, morning + 0.25})
            source.saveIndTest(2,
                               QStringLiteral("Mammogram"),
                               when,
                               morning + 2,
                               id,
                               2.5,
                               QStringLiteral("x\\' y"),
                               true,
                               -1,
                               -1,
                               nullptr);
        QSqlQuery results(db);
        ASSERT_TRUE(
            results.exec(QStringLiteral("SELECT TestResult, Description, ResultPlusMinus FROM "
                                        "IndividualTestResults WHERE Individual=")
                         + id));
        ASSERT_TRUE(results.next());
        // Written as text under the German locale, 2.5 would become 2,5, which is no single number
        // in SQL.
        EXPECT_DOUBLE_EQ(results.value(0).toDouble(), 2.5);
        EXPECT_EQ(results.value(1).toString(), QStringLiteral("x\\' y"));
        // Only compared with 0, since true may be stored as 1 or as -1.
        EXPECT_NE(results.value(2).toInt(), 0);
        // A second row would mean that the save six hours later was stored as a result of its own.
        EXPECT_FALSE(results.next());

        TIndMarkers &markers = sym.Markers();
        for (const int marker : {601, 602})
            markers.AddMarker(QStringLiteral("M%1").arg(marker),
                              QStringLiteral("17"),
                              1,
                              1,
                              1,
                              1,
                              1,
                              1,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              marker,
                              false);
        // This first write makes the rows for both markers. The alleles are set only afterwards,
        // so the next write has to change two rows that already exist.
        source.writeIndMarkers(sym, nullptr);
        // Allele a of marker m: allele m*100+a*10+1, colour +2, origin +3.
        for (int m = 0; m < 2; ++m)
            for (int a = 1; a <= 4; ++a) {
                // For m = 0 and a = 2 the base is 620, so allele 2 of marker 601 gets 621, colour
                // 622 and origin 623. None of these numbers occurs twice over both markers, so a
                // value in the wrong row or column shows.
                const int base = (m + 6) * 100 + a * 10;
                markers.getMarker(m)->setAllele(a, {base + 1, base + 2, 0, base + 3});
            }
        source.writeIndMarkers(sym, nullptr);
        QSqlQuery alleles(db);
        ASSERT_TRUE(alleles.exec(
            QStringLiteral("SELECT MarkerID, Allele1, Colour2, Origin4 FROM IndAlleles WHERE "
                           "IndividualID=")
            + id + QStringLiteral(" ORDER BY MarkerID")));
        for (const int marker : {601, 602}) {
            ASSERT_TRUE(alleles.next());
            // Marker 601 must give 611, 622 and 643, and marker 602 must give 711, 722 and 743.
            // Each column belongs to a different allele, so a shift between alleles is caught too.
            const int base = marker == 601 ? 600 : 700;
            EXPECT_EQ(alleles.value(0).toInt(), marker);
            EXPECT_EQ(alleles.value(1).toInt(), base + 11);
            EXPECT_EQ(alleles.value(2).toInt(), base + 22);
            EXPECT_EQ(alleles.value(3).toInt(), base + 43);
        }
        // Two rows in all: the second write replaced the values and added no rows.
        EXPECT_FALSE(alleles.next());
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
    QLocale::setDefault(formerLocale);
    EXPECT_TRUE(onMariaDbServer(server, QStringLiteral("DROP DATABASE lineacor_individuals")));
}

} // namespace
