#pragma once

// Stores made while a family is check-pointed, on the database of a pedigree source and its
// GEDCOM source: a GEDCOM append and an append from the pedigree database that the database
// refuses midway take back exactly what they wrote and leave the check-point as it was; the post
// then stores what the window shows, and the same store again stores each person once. A new
// family's import is another family's store: the check-point refuses it before it writes. A list's
// store beside the check-point is refused before it writes, told once, and neither dooms nor joins
// it: post and clear both work, and the next family is stored whole. Every table is compared as a
// second connection reads it.

#include "TLineUpFirst.h"
#include "TOrvaneSourceFixture.h"
#include "TScriptedPresenter.h"
#include "TStoredRows.h"
#include "database/uManifestationsEditing.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uOrvaneSource.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace checkpointstores {

/** Ned, Ora and their daughter Pia, family `number`. */
inline QByteArray nedOraAndPia(const QString &number)
{
    return "0 HEAD\r\n1 SOUR Lineacor\r\n1 CHAR Ansel\r\n1 _FHDR\r\n2 _FAMNUM " + number.toUtf8()
           + "\r\n2 _FAMNAME Nolan\r\n"
             "0 @I1@ INDI\r\n1 SEX M\r\n1 NAME Ned/Nolan/\r\n"
             "0 @I2@ INDI\r\n1 SEX F\r\n1 NAME Ora/Nolan/\r\n"
             "0 @I3@ INDI\r\n1 SEX F\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME Pia/Nolan/\r\n"
             "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n0 TRLR\r\n";
}

/**
 * How the engine refuses Pia's row: `setUp` before anything (and `tearDown` at the end) on the
 * source's connection, `refuse` and `allow` on it inside a check-point, where they must neither
 * end nor commit its transaction. The code `BAD` of a disease is refused in every mode.
 */
struct TRefusal
{
    QStringList setUp;
    QString refuse;
    QString allow;
    QStringList tearDown;
};

inline int countOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << q.lastError().text().toStdString();
    return q.value(0).toInt();
}

/** The rows with the kind of the lock left out: a post makes the check-point lock ordinary. */
inline QStringList withoutLockKind(QStringList rows)
{
    static const QRegularExpression kind(QStringLiteral(" IsInUse=\\d*"));
    for (QString &row : rows)
        row.remove(kind);
    rows.sort();
    return rows;
}

// Opening a family to append it is logged as every opening is: the log is no part of the store.
inline QStringList withoutOpenings(QStringList rows)
{
    rows.removeIf([](const QString &row) {
        return row.startsWith(QLatin1String("useractionlog "), Qt::CaseInsensitive)
               && row.endsWith(QLatin1String(" PedigreeAction=1"));
    });
    return rows;
}

inline void expectCheckPointedStoresWholeOrAbsent(TPedigreeDBSource &db,
                                                  TOrvaneSource &source,
                                                  const QString &folder,
                                                  const TRefusal &refusal)
{
    const QSqlDatabase database = db.pedigreeConnection()->database();
    const auto exec = [&database](const QString &sql) {
        QSqlQuery q(database);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    };
    // Another workstation's view of the database.
    QSqlDatabase other = QSqlDatabase::cloneDatabase(database, QStringLiteral("checkPointOther"));
    ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    struct TCloseOther
    {
        QSqlDatabase &db;
        ~TCloseOther()
        {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("checkPointOther"));
        }
    } closeOther{other};

    TScriptedPresenter &ui = scriptedPresenter();
    ui.reset();
    const auto file = [&folder](const QString &number) {
        const QString path = QDir(folder).filePath(number + QStringLiteral(".ged"));
        writeFile(path, nedOraAndPia(number));
        return path;
    };
    // Opens a family file as a new family; the source's answer.
    const auto importFile = [&](const QString &path) {
        TPedigree pedigree;
        QString info = path;
        bool boxSet = false;
        const int answer = source.getPedigree(421, pedigree, info, {}, boxSet, false);
        if (answer == 1 && !db.PedigreeIsCheckPointed())
            db.clearPedigreeLock(pedigree.DBPedigreeID());
        return answer;
    };
    const auto storeBase = [&](const QString &number) {
        const QString path = QDir(folder).filePath(number + QStringLiteral(".ged"));
        writeFile(path, orvanefixture::familyFile(number));
        ASSERT_EQ(importFile(path), 1);
    };
    for (const QString &sql : refusal.setUp)
        exec(sql);
    ASSERT_NO_FATAL_FAILURE(storeBase(QStringLiteral("CP-DB")));
    // The family appended from the pedigree database, stored before any refusal.
    ASSERT_EQ(importFile(file(QStringLiteral("NOP-DB"))), 1);
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;
    TFreshInstance<TFindPedigreePrompt> prompt{
        TFindPedigreePrompt{[](QObject *) -> std::optional<TFindPedigreeAnswer> {
            return TFindPedigreeAnswer{QStringLiteral("NOP-DB"), false, -1};
        }}};
    const QString people = QStringLiteral(
        "SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON p.PedigreeID = i.PedigreeID "
        "WHERE p.UserPedigreeID = '%1' AND i.Forenames = '%2'");

    struct TRoute
    {
        const char *name;
        const char *base;   // the family check-pointed
        const char *family; // where Ned, Ora and Pia are stored
        // Stores them by the route into the open family: true when the route says it stored.
        std::function<bool(TPedigree &open)> store;
        // Another family than the one check-pointed: refused while the check-point is open.
        bool beside = false;
    };
    const auto appendBy = [&](TPedigreeSources &from, int action, const QString &path) {
        return [&from, action, path, &ui](TPedigree &open) {
            const int before = open.numSymbols();
            TAppendRecorder host;
            int offered = 0;
            QList<QAction *> actions;
            from.getMenuActions(&open, offered, actions);
            EXPECT_GT(actions.size(), action);
            if (actions.size() <= action)
                return false;
            if (!path.isEmpty())
                ui.answerFile(path);
            for (int i = 0; i < 12; ++i)
                ui.answerMessage(mrOk);
            actions[action]->trigger();
            return open.numSymbols() == before + 3;
        };
    };
    const TRoute routes[] = {
        {"a GEDCOM append", "CP-GED", "CP-GED", appendBy(source, 1, file(QStringLiteral("NOP")))},
        {"an append from the pedigree database", "CP-DB", "CP-DB", appendBy(db, 0, QString())},
        {"a new family's import",
         "CP-NEW",
         "NOP-NEW",
         [&](TPedigree &) {
             for (int i = 0; i < 12; ++i)
                 ui.answerMessage(mrOk);
             return importFile(file(QStringLiteral("NOP-NEW"))) == 1;
         },
         true},
    };
    for (const TRoute &route : routes) {
        SCOPED_TRACE(route.name);
        const QString base = QLatin1String(route.base);
        if (base != QLatin1String("CP-DB")) {
            ASSERT_NO_FATAL_FAILURE(storeBase(base));
        }
        TPedigree open;
        QString number = base;
        bool boxSet = false;
        ASSERT_EQ(db.getPedigree(601, open, number, TCheckDBPedigree(), boxSet, false), 0);
        ASSERT_EQ(open.numSymbols(), 3);
        ui.reset();
        ui.answerMessage(mrOk);
        ASSERT_TRUE(db.CreateCheckPoint(open));
        // A change the check-point holds before the store.
        open.getSymbol(0)->setFirstName(QStringLiteral("Tomas"));
        db.saveIndDetail({siFirstName}, *open.getSymbol(0), open);

        exec(refusal.refuse);
        const QStringList before = storedrows::everyRow(database);
        EXPECT_FALSE(route.store(open));
        EXPECT_EQ(storedrows::rowDifferences(withoutOpenings(storedrows::everyRow(database)),
                                             withoutOpenings(before)),
                  "");
        EXPECT_EQ(open.numSymbols(), 3);
        EXPECT_TRUE(db.PedigreeIsCheckPointed());
        exec(refusal.allow);

        // The post stores what the window shows: the change before the store, nothing of it.
        ui.reset();
        ASSERT_TRUE(db.PostFromCheckPoint());
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(storedrows::rowDifferences(
                      withoutOpenings(withoutLockKind(storedrows::everyRow(other))),
                      withoutOpenings(withoutLockKind(before))),
                  "");
        EXPECT_EQ(countOf(other, people.arg(base, QStringLiteral("Tomas"))), 1);

        // Again, in a check-point of its own: each person once.
        ui.answerMessage(mrOk);
        ASSERT_TRUE(db.CreateCheckPoint(open));
        EXPECT_EQ(route.store(open), !route.beside);
        ASSERT_TRUE(db.PostFromCheckPoint());
        for (const char *name : {"Ned", "Ora", "Pia"})
            EXPECT_EQ(countOf(other, people.arg(QLatin1String(route.family), QLatin1String(name))),
                      route.beside ? 0 : 1)
                << name;
        db.clearPedigreeLock(open.DBPedigreeID());
        ui.reset();
    }

    // A list's store beside a check-point: refused and told before it writes a row.
    const int disease = countOf(database, QStringLiteral("SELECT MIN(ManifestationID) FROM "
                                                         "Manifestations"));
    const QString icd = QStringLiteral(
        "SELECT COUNT(*) FROM Manifestations WHERE ManifestationID = %1 AND ICD10_Code = '%2'");
    struct TEnd
    {
        const char *name;
        bool post;
    };
    for (const TEnd end : {TEnd{"posted", true}, TEnd{"cleared", false}}) {
        SCOPED_TRACE(end.name);
        TPedigree open;
        QString number = QStringLiteral("CP-GED");
        bool boxSet = false;
        ASSERT_EQ(db.getPedigree(601, open, number, TCheckDBPedigree(), boxSet, false), 0);
        ui.reset();
        ui.answerMessage(mrOk);
        ASSERT_TRUE(db.CreateCheckPoint(open));
        const QString name = QLatin1String(end.name);
        open.getSymbol(1)->setFirstName(name);
        db.saveIndDetail({siFirstName}, *open.getSymbol(1), open);
        ui.reset();
        ui.answerMessage(mrOk);
        EXPECT_FALSE(manifestationsediting::storeCodes(
            *db.pedigreeConnection(),
            manifestationsediting::eCodeColumn::ccICD10,
            {{disease, QStringLiteral("C50.9")}, {disease, QStringLiteral("BAD")}}));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].instruction,
                  QStringLiteral("The pedigree window holds a checkpoint, so nothing else can be "
                                 "written to the database now."));
        ui.reset();
        EXPECT_EQ(countOf(database, icd.arg(disease).arg(QStringLiteral("C50.9"))), 0);
        EXPECT_TRUE(db.PedigreeIsCheckPointed());
        if (end.post) {
            EXPECT_TRUE(db.PostFromCheckPoint());
        } else {
            db.ClearCheckPoint(open);
        }
        EXPECT_FALSE(db.transactionOpen());
        EXPECT_EQ(countOf(other, people.arg(QStringLiteral("CP-GED"), name)), end.post ? 1 : 0);
        db.clearPedigreeLock(open.DBPedigreeID());
    }
    // The next family, stored with no check-point, is there for every workstation.
    ui.reset();
    ASSERT_NO_FATAL_FAILURE(storeBase(QStringLiteral("NEXT")));
    EXPECT_FALSE(db.transactionOpen());
    EXPECT_EQ(countOf(other,
                      QStringLiteral("SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON "
                                     "p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = 'NEXT'")),
              3);
    for (const QString &sql : refusal.tearDown)
        exec(sql);
}

} // namespace checkpointstores
