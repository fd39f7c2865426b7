/*
 * Stores a snapshot, an annotation and a set of symbol meanings in a fixture database on a running
 * MariaDB server, and checks that each text or byte sequence comes back exactly. Snapshot and
 * meanings are read with plain queries, while the annotation goes the full way round through the
 * source's own loader into a second, empty pedigree. The clock is fixed so that the snapshot's
 * date can be predicted, and the database is dropped only after the module and its connection are
 * gone.
 */
#include "../TFixtureFamilies.h"
#include "../TTestFiles.h"
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"

#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// First column of the first row, or an invalid value when the query fails or finds nothing. The
// snapshot queries below have no WHERE, so they count on the table holding just the one snapshot
// saved here.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// On MariaDB, where a backslash escapes in a literal, texts with apostrophes and backslashes
// reach the rows unchanged: a snapshot's comment and a picture past 64 KB, an annotation read
// back by the loader, and symbol meanings collected as statements and run there.
TEST(PedigreeDBSaveMariaDb, textsWithApostrophesAndBackslashesArriveUnchanged)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_save")));

    const TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    const TFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::LocalTime));
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        const QSqlDatabase db = dm.PedigreeDBConnection.database();
        TPedigree pedigree;
        pedigree.setDBPedigreeID(fixtures::kShowcaseID);

        // The snapshot.
        const QString comment = QStringLiteral("O'Brien \\' x \\\\");
        QByteArray picture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\">";
        // Grows the picture to at least 70000 bytes, past the 65535 that a plain BLOB column can
        // hold, so a column that is too small would show up.
        for (int i = 0; picture.size() < 70000; ++i)
            picture += "<rect x=\"" + QByteArray::number(i % 9) + "\" width=\"1\" height=\"1\"/>";
        picture += "</svg>";
        folders::makeFolder(folders::perUserDataFolder(), true);
        // The picture is not an argument of saveSnapshot: it is taken from this file, so the
        // folder and then the file must exist before the call.
        writeFile(TPedigreeDBSource::snapshotFileName(), picture);
        ASSERT_TRUE(source.saveSnapshot(pedigree, comment));
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT Comment FROM pedigreeSnapshots")).toString(),
                  comment);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT EMF FROM pedigreeSnapshots")).toByteArray(),
                  picture);
        // The clock stands at 09:00 but midnight is expected, as only the day is kept. The cast
        // makes the server deliver text, which leaves the driver's date conversion out of the
        // comparison.
        EXPECT_EQ(scalar(db,
                         QStringLiteral("SELECT CAST(snapshotDate AS CHAR) FROM "
                                        "pedigreeSnapshots"))
                      .toString(),
                  QStringLiteral("2024-05-06 00:00:00"));

        // An annotation stored, updated with the same values, and loaded back.
        TAnnotation annotation;
        // The lone 0x80 byte is not valid UTF-8, so the stream survives only if it is handled as
        // bytes and not as text. The closing zero byte is added separately because building from a
        // literal stops at the first one.
        const QByteArray rtf = "{\\rtf1 O'Brien \\\\ \\'e9 \x80}";
        annotation.stream() = rtf + '\0';
        annotation.setPosition({40, 50});
        source.savePedigreeObject(pedigree, annotation, nullptr);
        const int id = annotation.PedigreeDBID();
        // MariaDB may report no affected rows for an update that changes nothing. The id must stay
        // the same, so that result must not lead to a second row.
        source.savePedigreeObject(pedigree, annotation, nullptr);
        EXPECT_EQ(annotation.PedigreeDBID(), id);

        // Symbol meanings collected as statements of this dialect run here.
        TSymbolMeanings meanings;
        for (int i = 0; i < int(meanings.size()); ++i)
            meanings[std::size_t(i)] = symbolTypeName(eSymbolTypes(i));
        // Replaces one default name with a text that needs quoting; the row with SymbolID 2 is
        // checked for it after the statements have run.
        meanings[2] = QStringLiteral("it's \\ ours");
        QStringList list;
        source.saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, &list);
        ASSERT_EQ(list.size(), 25);
        for (const QString &sql : list) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        EXPECT_EQ(scalar(db,
                         QStringLiteral("SELECT SymbolMeaning FROM SymbolMeanings WHERE "
                                        "PedigreeID = 1003 AND SymbolID = 2"))
                      .toString(),
                  meanings[2]);

        TPedigree loaded;
        QString number = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(source.getPedigree(601, loaded, number, TCheckDBPedigree(), boxSet, false), 0);
        // The comparison sits inside the loop and would be skipped if the annotation were missing,
        // so the flag makes its absence a failure.
        bool found = false;
        for (int i = 0; i < loaded.numAnnotations(); ++i)
            if (loaded.getAnnotation(i)->PedigreeDBID() == id) {
                found = true;
                EXPECT_EQ(loaded.getAnnotation(i)->stream(), rtf + '\0');
            }
        EXPECT_TRUE(found);
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        source.clearPedigreeLock(fixtures::kShowcaseID);
    }
    EXPECT_TRUE(onMariaDbServer(server, QStringLiteral("DROP DATABASE lineacor_save")));
}

} // namespace
