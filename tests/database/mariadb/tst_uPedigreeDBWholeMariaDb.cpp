#include "../TDateOrderFamily.h"
#include "../TRoundTripFamily.h"
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uClock.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QLocale>
#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The round trip on MariaDB, whose sessions are told to read a backslash in a literal as text
// (a server's default takes it as an escape): the family stored whole
// loads back field by field, also under day-first dates and a decimal comma, and the same
// family collected as statements of this dialect and run here gives it again.
TEST(PedigreeDBWholeMariaDb, aFamilyStoredWholeOrCollectedLoadsBackFieldByField)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_whole")));

    const TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    const TFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::LocalTime));
    const QLocale formerLocale;
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        auto load = [&source](const QString &number, TPedigree &pedigree) {
            QString info = number;
            bool boxSet = false;
            return source.getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false);
        };
        for (const bool dayFirst : {false, true}) {
            std::optional<TDateFormatGuard> dates;
            if (dayFirst) {
                QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
                dates.emplace(QStringLiteral("DD.MM.YYYY"), QLatin1Char('.'));
            }
            const TFreshInstance<TManifestations> key;
            TPedigree original;
            roundtrip::buildFamily(original);
            original.setPedigreeNumber(dayFirst ? QStringLiteral("RT'\\2")
                                                : QStringLiteral("RT'\\1"));
            ASSERT_EQ(source.createPedigreeInDB(original, true, true, nullptr, false), cpOK);
            ASSERT_TRUE(source.savePedigree(original, false));
            source.clearPedigreeLock(original.DBPedigreeID());
            TPedigree loaded;
            ASSERT_EQ(load(original.PedigreeNumber(), loaded), 0);
            const QStringList differences = roundtrip::differences(original, loaded);
            EXPECT_TRUE(differences.isEmpty()) << dayFirst << joined(differences).toStdString();
            source.clearPedigreeLock(loaded.DBPedigreeID());
            QLocale::setDefault(formerLocale);
        }

        // Collected as statements for another database, then run here after the family was
        // erased.
        const TFreshInstance<TManifestations> collectedKey;
        TPedigree copy;
        ASSERT_EQ(load(QStringLiteral("RT'\\1"), copy), 0);
        source.clearPedigreeLock(copy.DBPedigreeID());
        copy.ClearDBIDs(false);
        copy.PrepareForCopy();
        QStringList list;
        ASSERT_EQ(source.createPedigreeInDB(copy, true, true, &list, false), cpOK);
        ASSERT_TRUE(source.saveSQLPedigree(copy, list));
        list.removeFirst();
        source.EraseFamily(QStringLiteral("RT'\\1"), false);
        const QSqlDatabase db = dm.PedigreeDBConnection.database();
        for (const QString &sql : list) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        // The disease key is shared: kept, the copy's diagnoses still name the same diseases.
        TPedigree again;
        ASSERT_EQ(load(QStringLiteral("RT'\\1"), again), 0);
        const QStringList differences = roundtrip::differences(copy, again);
        EXPECT_TRUE(differences.isEmpty()) << joined(differences).toStdString();
        source.clearPedigreeLock(again.DBPedigreeID());
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
    EXPECT_TRUE(onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_whole")));
}

// Every date the writer stores loads back with its value and certainty under each of the
// database's date orders.
TEST(PedigreeDBWholeMariaDb, datesOfEveryCertaintyLoadBackUnderEveryDateOrder)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_dates")));
    const TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    const TFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::LocalTime));
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        const QStringList found = dateorders::storeAndLoadUnderEachOrder(dm);
        EXPECT_TRUE(found.isEmpty()) << joined(found).toStdString();
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
    EXPECT_TRUE(onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_dates")));
}

} // namespace
