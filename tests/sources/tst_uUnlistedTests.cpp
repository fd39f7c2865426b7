#include "TOrvaneSourceFixture.h"
#include "TRezuzSourceTest.h"
#include "database/uUnlistedTests.h"

#include <QSqlDriver>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <map>

// Results of tests the installation does not list: one message for the whole family, before
// anything is written, and either every result stored or nothing at all.

namespace {

const QString kUnlisted = QStringLiteral("not in the list of tests");

/** Every row of every table, so that "nothing stored" is checked everywhere at once. */
std::map<QString, QStringList> everyRow(const QSqlDatabase &db)
{
    std::map<QString, QStringList> rows;
    for (const QString &table : db.tables(QSql::Tables)) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM ")
               + db.driver()->escapeIdentifier(table, QSqlDriver::TableName));
        QStringList &list = rows[table];
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            list << fields.join(QLatin1Char('|'));
        }
        list.sort();
    }
    return rows;
}

/** Logs "tester" on as an editor, who may edit the list of tests or (permission 4) may not. */
void logOnEditor(bool mayEditTests)
{
    TUserRow row;
    row.userID = QStringLiteral("tester");
    row.permissions.include(TUserDetails::kEditor);
    if (!mayEditTests)
        row.permissions.include(up4);
    UserDetails().fillFromLogOn(row);
}

// Two results of one unlisted test, one of another and one of a listed test.
const QByteArray kResults = "1 _CLASS 1 1\r\n"
                            "2 _TEST Nonesuch scan\r\n3 _TESTKIND 2\r\n3 _TESTRESULT 1.500\r\n"
                            "3 _TESTDETAIL first\r\n"
                            "2 _TEST Nonesuch scan\r\n3 _TESTKIND 2\r\n3 _TESTRESULT 2.500\r\n"
                            "3 _TESTDETAIL second\r\n"
                            "2 _TEST Brain scan\r\n3 _TESTKIND 1\r\n3 _TESTRESULT 1.000\r\n"
                            "2 _TEST Mammogram\r\n3 _TESTKIND 2\r\n3 _TESTRESULT 0.000\r\n";

struct TUnlistedCase
{
    const char *name;
    bool mayEditTests;
    int answer;
    bool stored;
};

const TUnlistedCase kCases[] = {
    {"anEditorAddsThemAndTheFamilyIsStoredWhole", true, mrYes, true},
    {"anEditorWhoDeclinesStoresNothing", true, mrNo, false},
    {"aUserWhoMayNotEditTheListIsToldAndNothingIsStored", false, mrOk, false},
};

class UnlistedTestsGedcom : public OrvaneSourceTest,
                            public ::testing::WithParamInterface<TUnlistedCase>
{
};

TEST_P(UnlistedTestsGedcom, oneMessageNamesThemAllBeforeAnythingIsWritten)
{
    const TUnlistedCase &c = GetParam();
    logOnEditor(c.mayEditTests);
    const auto before = everyRow(pedigreeDB());
    const QString path =
        place(QStringLiteral("family.ged"), familyFile(QStringLiteral("UT1"), kResults));
    ui().answerMessage(c.answer);

    TPedigree pedigree;
    const int result = load(421, pedigree, path);

    ASSERT_EQ(ui().messages.size(), 1u);
    const TMessageRequest &asked = ui().messages[0];
    EXPECT_TRUE(asked.instruction.contains(kUnlisted)) << asked.instruction.toStdString();
    EXPECT_TRUE(asked.instruction.contains(QStringLiteral("\"Nonesuch scan\", \"Brain scan\"")))
        << asked.instruction.toStdString();
    EXPECT_FALSE(asked.instruction.contains(QStringLiteral("Mammogram")));
    EXPECT_EQ(asked.commonButtons, TCommonButtons(c.mayEditTests ? cbYes | cbNo : cbOK));
    if (!c.stored) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(everyRow(pedigreeDB()), before);
        return;
    }
    ASSERT_EQ(result, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name IN ('Nonesuch scan', "
                                   "'Brain scan')")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults r JOIN Individuals "
                                   "i ON i.InternalIndividualID=r.Individual WHERE i.PedigreeID=")
                    + QString::number(pedigree.DBPedigreeID())),
              4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults r JOIN Tests t ON "
                                   "t.TestID=r.Test WHERE t.Name='Nonesuch scan' AND "
                                   "r.Description IN ('first', 'second')")),
              2);
}

INSTANTIATE_TEST_SUITE_P(Answers,
                         UnlistedTestsGedcom,
                         ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Inside a transaction another caller holds, the whole-family save asks nothing: it names the
// tests and writes nothing.
TEST_F(OrvaneSourceTest, theWholeSaveInsideAnOpenTransactionOnlyTellsAndWritesNothing)
{
    const auto before = everyRow(pedigreeDB());
    const QString path =
        place(QStringLiteral("family.ged"), familyFile(QStringLiteral("UT2"), kResults));
    ui().answerMessage(mrNo);
    TPedigree read;
    ASSERT_EQ(load(421, read, path), -1);
    ui().reset();

    ui().answerMessage(mrOk);
    {
        TWriteTransaction transaction(*fSource);
        ASSERT_TRUE(transaction.began());
        ASSERT_EQ(fSource->createPedigreeInDB(read, false, false, nullptr, false), cpOK);
        EXPECT_FALSE(fSource->savePedigree(read, false));
        transaction.rollback();
    }
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].instruction.contains(kUnlisted));
    EXPECT_EQ(ui().messages[0].commonButtons, TCommonButtons(cbOK));
    EXPECT_EQ(everyRow(pedigreeDB()), before);
}

// Rezuz's test rows are read before the load writes anything: declining stores nothing.
TEST_F(TRezuzSourceTest, aRezuzTestTheInstallationLacksIsSettledBeforeTheLoadWrites)
{
    exec(QStringLiteral("DELETE FROM Tests WHERE Name='BRCA1'"));
    const auto before = everyRow(pedigreeDB());
    ui().answerMessage(mrNo);
    TPedigree pedigree;
    EXPECT_EQ(load(pedigree), -1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].instruction.contains(QStringLiteral("\"BRCA1\"")));
    EXPECT_EQ(everyRow(pedigreeDB()), before);

    // Added at the question, the test takes the result.
    ui().reset();
    ui().answerMessage(mrYes);
    ui().answerMessage(mrOk); // the new individuals
    TPedigree again;
    ASSERT_EQ(load(again), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name='BRCA1'")).toInt(), 1);
}

} // namespace
