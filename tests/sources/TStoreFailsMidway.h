#pragma once

// A GEDCOM family whose two women bring tests the installation does not list, stored by "Open"
// as a new family and appended by "Append from GEDCOM" to a stored family, while the database
// refuses the test results: the tests the user let be added are written before the refusal, in
// the same store. On every engine every table is as it was after the refusal, and a second
// try stores each person once.

#include "TLineUpFirst.h"
#include "TOrvaneSourceFixture.h"
#include "TScriptedPresenter.h"
#include "TStoredRows.h"
#include "database/uPedigreeDB.h"
#include "foundation/uCurrentUser.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "sources/uGedcomWriter.h"
#include "sources/uOrvaneSource.h"

#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace midway {

/** Una with test P-NA1 (kind 2, 35.5) and Vi with test P-NA2 (kind 2, 12.25), family "NA". */
inline QByteArray unaAndVi()
{
    TPedigree family;
    family.setPedigreeNumber(QStringLiteral("NA"));
    const auto woman = [&family](const char *name, const char *test, double result, int col) {
        TSymbol *sym = family.addSymbol();
        sym->setSex(female);
        sym->setFirstName(QLatin1StringView(name));
        sym->setLastName(QStringLiteral("Nash"));
        sym->setCol(col);
        auto taken = std::make_unique<TTestResult>();
        taken->ttKind = 2;
        taken->ttTest = QLatin1StringView(test);
        taken->ttDate = qDateToDateTime(QDate(2024, 3, 9));
        taken->ttResult = result;
        sym->testResults().push_back(std::move(taken));
    };
    woman("Una", "P-NA1", 35.5, 0);
    woman("Vi", "P-NA2", 12.25, 4);
    gedcom::TWriteOptions options;
    options.fileName = QStringLiteral("/families/na.ged");
    options.drawnBy = currentUser().Name();
    return gedcom::gedcomBytes(family, options).bytes;
}

/** Yes to the question about the tests the list lacks, OK to every other message. */
inline void answerYesToTheTests(int messages)
{
    for (int i = 0; i < messages; ++i)
        scriptedPresenter().answerMessage([](const TMessageRequest &asked) {
            return asked.instruction.contains(QStringLiteral("not in the list of tests"))
                       ? int(mrYes)
                       : int(mrOk);
        });
}

inline int countOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << q.lastError().text().toStdString();
    return q.value(0).toInt();
}

/**
 * Runs both routes on the database of `db`: `refuse` makes a trigger called "refused" that
 * refuses every insert into IndividualTestResults (in the engine's own words), `folder` takes
 * the family files.
 */
inline void expectFailedStoresLeaveEveryTable(TPedigreeDBSource &db,
                                              TOrvaneSource &source,
                                              const QString &folder,
                                              const QString &refuse)
{
    const QSqlDatabase database = db.pedigreeConnection()->database();
    const auto exec = [&database](const QString &sql) {
        QSqlQuery q(database);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    };
    const QString file = QDir(folder).filePath(QStringLiteral("na.ged"));
    writeFile(file, unaAndVi());
    const QString base = QDir(folder).filePath(QStringLiteral("base.ged"));
    writeFile(base, orvanefixture::familyFile(QStringLiteral("BASE")));
    TScriptedPresenter &ui = scriptedPresenter();
    ui.reset();
    {
        TPedigree imported;
        QString info = base;
        bool boxSet = false;
        ASSERT_EQ(source.getPedigree(421, imported, info, {}, boxSet, false), 1);
        db.clearPedigreeLock(imported.DBPedigreeID());
    }
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;
    const QString people = QStringLiteral(
        "SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON p.PedigreeID = i.PedigreeID "
        "WHERE p.UserPedigreeID = '%1' AND i.Forenames = '%2'");
    const QString tests =
        QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name IN ('P-NA1', 'P-NA2')");

    struct TRoute
    {
        const char *name;
        const char *family; // where Una and Vi are stored
        bool appended;
    };
    const TRoute routes[] = {{"a new family opened", "NA", false},
                             {"appended to a stored family", "BASE", true}};
    for (const TRoute &route : routes) {
        SCOPED_TRACE(route.name);
        TPedigree open;
        if (route.appended) {
            QString number = QStringLiteral("BASE");
            bool boxSet = false;
            ASSERT_EQ(db.getPedigree(601, open, number, TCheckDBPedigree(), boxSet, false), 0);
            ASSERT_EQ(open.numSymbols(), 3);
        }
        // Stores the file by the route: true when the source says it stored it.
        const auto store = [&] {
            bool stored = false;
            if (route.appended) {
                TAppendRecorder host;
                int offered = 0;
                QList<QAction *> actions;
                source.getMenuActions(&open, offered, actions);
                EXPECT_EQ(actions.size(), 2);
                ui.answerFile(file);
                answerYesToTheTests(12);
                actions[1]->trigger();
                stored = open.numSymbols() == 5;
            } else {
                answerYesToTheTests(12);
                TPedigree pedigree;
                QString info = file;
                bool boxSet = false;
                stored = source.getPedigree(421, pedigree, info, {}, boxSet, false) == 1;
                if (stored)
                    db.clearPedigreeLock(pedigree.DBPedigreeID());
            }
            const bool asked = !ui.messages.empty()
                               && ui.messages.front().instruction.contains(
                                   QStringLiteral("not in the list of tests"));
            EXPECT_TRUE(asked) << "the tests are new each time";
            ui.reset();
            return stored;
        };

        exec(refuse);
        const QStringList before = storedrows::everyRow(database);
        EXPECT_FALSE(store());
        EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(database), before), "");
        EXPECT_EQ(countOf(database, tests), 0) << "the tests went with the failed store";
        if (route.appended) {
            EXPECT_EQ(open.numSymbols(), 3);
        }

        exec(QStringLiteral("DROP TRIGGER refused"));
        EXPECT_TRUE(store());
        for (const char *name : {"Una", "Vi"})
            EXPECT_EQ(
                countOf(database, people.arg(QLatin1String(route.family), QLatin1String(name))), 1)
                << name;
        EXPECT_EQ(countOf(database, tests), 2);
        EXPECT_EQ(
            countOf(database,
                    QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults r JOIN Tests t "
                                   "ON t.TestID = r.Test WHERE t.Name IN ('P-NA1', 'P-NA2')")),
            2);
        // The next route finds the tests new again.
        exec(QStringLiteral("DELETE FROM IndividualTestResults"));
        exec(QStringLiteral("DELETE FROM Tests WHERE Name IN ('P-NA1', 'P-NA2')"));
        if (route.appended)
            db.clearPedigreeLock(open.DBPedigreeID());
    }
}

} // namespace midway
