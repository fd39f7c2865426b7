#pragma once

#include "TScriptedPresenter.h"
#include "TStoredRows.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uPresenter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

/**
 * A read that lets the ethnicity `name` be added to the list (Yes, country "UK", code `code`)
 * and whose store then fails, once for each table of `refused`, whose inserts a trigger refuses.
 * `read` runs the read and checks its result. After each, every table of the pedigree database
 * is as it was and the list does not offer the ethnicity.
 */
inline void expectEthnicityTakenBackAfterRefusedStores(const QSqlDatabase &db,
                                                       const TPedigreeDataModule &module,
                                                       const QString &name,
                                                       const QString &code,
                                                       std::initializer_list<const char *> refused,
                                                       const std::function<void()> &read)
{
    const auto exec = [&db](const QString &sql) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    };
    TScriptedPresenter &ui = scriptedPresenter();
    for (const char *table : refused) {
        SCOPED_TRACE(table);
        exec(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON %1 BEGIN SELECT "
                            "RAISE(ABORT, 'refused'); END")
                 .arg(QLatin1String(table)));
        const QStringList before = storedrows::everyRow(db);
        ui.answerMessage([name](const TMessageRequest &asked) {
            EXPECT_EQ(asked.instruction,
                      name + QStringLiteral(" is not in the list of ethnicities."));
            return int(mrYes);
        });
        ui.answerInput(QStringLiteral("UK"));
        ui.answerInput(code);
        for (int i = 0; i < 10; ++i)
            ui.answerMessage(mrOk);
        read();
        EXPECT_EQ(ui.inputs.size(), 2u) << "the ethnicity was added as the family was read";
        ui.reset();
        exec(QStringLiteral("DROP TRIGGER refused"));
        EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(db), before), "");
        for (const TPedigreeDataModule::TEthnicity &listed : module.ethnicities())
            EXPECT_NE(listed.description, name);
    }
}
