#pragma once

// One yes/no result for each stored value (0, 1, 12.5, 2, -1, none) and each received date (a
// date, none, and the 30 and 31 December 1899 that older stores wrote for none), with the word
// every place reads for it: only 1 is "+ve"; anything else is "awaited" until a result has been
// received, and "-ve" once it has. Each result has a test of its own, "YN01" to "YN24", so that
// a text that names the test shows which result it reads.

#include "TFixtureFamilies.h"
#include "TScriptedPresenter.h"
#include "dataentry/forms/uTestResultsPage.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDialog>
#include <QMap>
#include <QMetaType>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace yesno {

struct TCase
{
    QString test;
    /** The stored value; null for none. */
    QVariant value;
    /** The stored received date as text; null for none. */
    QVariant received;
    QString word;
    /** What the case is, for a failure's message. */
    std::string label;
};

/** Every value against every received date, with the word each reads. */
inline std::vector<TCase> cases()
{
    const char *const received[] = {
        "2024-03-01 00:00:00", nullptr, "1899-12-30 00:00:00", "1899-12-31 00:00:00"};
    const struct
    {
        QVariant value;
        const char *words[4];
    } values[] = {
        {0.0, {"-ve", "awaited", "awaited", "awaited"}},
        {1.0, {"+ve", "+ve", "+ve", "+ve"}},
        {12.5, {"-ve", "awaited", "awaited", "awaited"}},
        {2.0, {"-ve", "awaited", "awaited", "awaited"}},
        {-1.0, {"-ve", "awaited", "awaited", "awaited"}},
        {QVariant(QMetaType::fromType<double>()), {"-ve", "awaited", "awaited", "awaited"}},
    };
    std::vector<TCase> all;
    for (const auto &v : values)
        for (int d = 0; d < 4; ++d) {
            TCase c;
            c.test = QStringLiteral("YN%1").arg(int(all.size()) + 1, 2, 10, QLatin1Char('0'));
            c.value = v.value;
            c.received = received[d] ? QVariant(QString::fromLatin1(received[d]))
                                     : QVariant(QMetaType::fromType<QString>());
            c.word = QString::fromLatin1(v.words[d]);
            c.label = (c.test + QStringLiteral(": value ")
                       + (v.value.isNull() ? QStringLiteral("none") : v.value.toString())
                       + QStringLiteral(", received ")
                       + QString::fromLatin1(received[d] ? received[d] : "none"))
                          .toStdString();
            all.push_back(c);
        }
    return all;
}

/**
 * Stores the cases: a yes/no test (kind 1) for each, and its result tested on 10 February 2024,
 * for the individuals given in turn. False with the error at the first row that fails.
 */
inline bool insertCases(QSqlDatabase &db, const std::vector<int> &individuals, QString *error)
{
    const std::vector<TCase> all = cases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TCase &c = all[i];
        if (!fixtures::insertRow(
                db, "Tests", {{"TestID", int(7300 + i)}, {"Name", c.test}, {"TestKind", 1}}, error)
            || !fixtures::insertRow(db,
                                    "IndividualTestResults",
                                    {{"IndividualTestID", int(7400 + i)},
                                     {"Individual", individuals[i % individuals.size()]},
                                     {"Test", int(7300 + i)},
                                     {"TestDate", QStringLiteral("2024-02-10 00:00:00")},
                                     {"TestResult", c.value},
                                     {"DateResultReceived", c.received}},
                                    error))
            return false;
    }
    return true;
}

/** The word that follows each case's test name in the text (a drawing's lines, a page), by test. */
inline QMap<QString, QString> wordsIn(const QString &text)
{
    static const QRegularExpression named(QStringLiteral("\\b(YN\\d\\d) (\\S+)"));
    QMap<QString, QString> words;
    for (auto match = named.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        words.insert(m.captured(1), m.captured(2));
    }
    return words;
}

/** Every case reads its word in `words` (by test), as `place` shows it. */
inline void expectWords(const char *place, const QMap<QString, QString> &words)
{
    for (const TCase &c : cases())
        EXPECT_EQ(words.value(c.test), c.word) << place << ", " << c.label;
}

/** Each case's stored value, test date and received date, by test. */
inline QMap<QString, QString> storedRows(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral(
        "SELECT t.Name, r.TestResult, r.TestDate, r.DateResultReceived FROM "
        "IndividualTestResults r JOIN Tests t ON t.TestID = r.Test WHERE t.Name LIKE 'YN%'")));
    QMap<QString, QString> rows;
    const auto text = [&q](int i) {
        return q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString();
    };
    while (q.next())
        rows.insert(q.value(0).toString(),
                    QStringList{text(1), text(2), text(3)}.join(QStringLiteral(" | ")));
    return rows;
}

/** What the data form's page and its result dialog say of the results it lists. */
struct TPageReadings
{
    /** The word of the list's "Test result" column, by test. */
    QMap<QString, QString> listed;
    /** What "Edit result..." opens with: "+ve" ticked, else "-ve" with the received date ticked,
     * else "awaited"; by test. */
    QMap<QString, QString> ticked;
};

/**
 * Reads every row of the page showing an individual's results, and opens each in the result
 * dialog through "Edit result...", which is left with OK as it was shown.
 */
inline void readPage(TTestResultsPage &page, TPageReadings &readings)
{
    QAbstractItemModel &rows = *page.grid()->model();
    const auto testOf = [&rows](int row) { return rows.index(row, 1).data().toString(); };
    QStringList tests;
    for (int row = 0; row < rows.rowCount(); ++row)
        if (testOf(row).startsWith(QLatin1String("YN"))) {
            tests << testOf(row);
            readings.listed.insert(testOf(row), rows.index(row, 2).data().toString());
        }
    // The list is read again after each OK: each result of this page is found by its test.
    for (const QString &test : std::as_const(tests)) {
        int row = 0;
        while (row < rows.rowCount() && testOf(row) != test)
            ++row;
        ASSERT_LT(row, rows.rowCount()) << test.toStdString();
        scriptedPresenter().answerModal([&readings, test](QDialog &dialog) {
            const auto ticked = [&dialog](const char *name) {
                const auto *box = dialog.findChild<QCheckBox *>(QLatin1String(name));
                EXPECT_TRUE(box) << name;
                return box && box->isChecked();
            };
            readings.ticked.insert(test,
                                   ticked("PositiveCheck")   ? QStringLiteral("+ve")
                                   : ticked("ReceivedCheck") ? QStringLiteral("-ve")
                                                             : QStringLiteral("awaited"));
            dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return dialog.result();
        });
        page.grid()->selectRow(row);
        page.editResult();
    }
}

} // namespace yesno
