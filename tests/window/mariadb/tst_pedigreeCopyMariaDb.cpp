#include "../TCopyPairs.h"
#include "TMariaDbFixtureDatabase.h"

#include <gtest/gtest.h>

namespace {

const QStringList kCopiedUserTables{QStringLiteral("Findings"), QStringLiteral("Visits")};

/**
 * The clinic's SQLite pair and a second pair on the loopback server: the fixture's reference
 * rows without its families, and a user database with the laptop's two tables.
 */
class CopyPairsMariaDb : public CopyPairsTest
{
protected:
    void SetUp() override
    {
        CopyPairsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        fUserServer = fServer;
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_copy_pedigree")));
        ASSERT_TRUE(makeMariaDbDatabase(
            fUserServer,
            QStringLiteral("lineacor_copy_user"),
            {"CREATE TABLE Findings (AccessionNo INT, PedigreeID INT, Note VARCHAR(100), "
             "Weight DOUBLE, LaptopOnly VARCHAR(10))",
             "CREATE TABLE Visits (AccessionNo INT, PedigreeID INT, Seen VARCHAR(100))"}));
        laptop().Close();
        laptop().setConnectionString(mariaDbConnectionString(fServer));
        ASSERT_TRUE(laptop().Open());
        // The fixture's families go, its reference rows stay.
        QStringList emptied{QStringLiteral("InformationSources"), QStringLiteral("UserActionLog")};
        for (const copypairs::TFamilyTable &table : copypairs::familyTables())
            emptied << QLatin1String(table.table);
        for (const QString &table : emptied)
            exec(QStringLiteral("DELETE FROM ") + table, laptop().database());
        fLaptopUser.Close();
        fLaptopUser.setConnectionString(mariaDbConnectionString(fUserServer));
        ASSERT_TRUE(fLaptopUser.Open());
    }

    TMariaDbServer fServer;
    TMariaDbServer fUserServer;
};

TEST_F(CopyPairsMariaDb, aRichFamilyGoesToTheServerAndComesBackTheSame)
{
    const QString number = QStringLiteral("RT-1");
    storeRichFamily(number);
    const auto before = copypairs::withoutStrangers(
        copypairs::familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables));
    ui().answerMessage(mrOk); // the clinic's table the server lacks
    ASSERT_EQ(checkOut({number}).copied, 1);
    const auto onServer = copypairs::familyDump(
        laptop().database(), laptopUser().database(), number, kCopiedUserTables);
    copypairs::expectSameFamily(before, onServer, true);
    EXPECT_EQ(checkedOut(laptop().database(), number), 2);
    // The mark keeps no password of either connection.
    const QString marked = scalar(laptop().database(),
                                  QStringLiteral("SELECT CheckedOutConnection FROM Pedigrees WHERE "
                                                 "UserPedigreeID='RT-1'"))
                               .toString();
    EXPECT_FALSE(marked.contains(QStringLiteral("Pwd="), Qt::CaseInsensitive))
        << marked.toStdString();

    ASSERT_EQ(checkIn({number}).copied, 1);
    const auto after = copypairs::familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables);
    copypairs::expectSameFamily(before, after, false);
    EXPECT_EQ(copypairs::pedigreeID(laptop().database(), number), -1);
}

TEST_F(CopyPairsMariaDb, aSignalRaisedOnTheServerLeavesBothPairsAsTheyWere)
{
    addUserRows(QStringLiteral("10"));
    exec(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON Relationships FOR EACH ROW "
                        "BEGIN IF (SELECT UserPedigreeID FROM Pedigrees WHERE "
                        "PedigreeID=NEW.pedigreeID)='10' THEN SIGNAL SQLSTATE '45000' SET "
                        "MESSAGE_TEXT='injected'; END IF; END"),
         laptop().database());
    const auto centre = copypairs::databaseDump(pedigreeDB());
    const auto centreUser = copypairs::databaseDump(userDB());
    const auto server = copypairs::databaseDump(laptop().database());
    const auto serverUser = copypairs::databaseDump(laptopUser().database());

    for (int i = 0; i < 12; ++i)
        ui().answerMessage(mrOk);
    const TCopyOutcome failed = checkOut({QStringLiteral("10")});
    ui().reset();
    EXPECT_EQ(failed.notCopied, 1);
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(pedigreeDB())), copypairs::asText(centre));
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(userDB())), copypairs::asText(centreUser));
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(laptop().database())),
              copypairs::asText(server));
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(laptopUser().database())),
              copypairs::asText(serverUser));

    // The next family of the run is copied.
    for (int i = 0; i < 12; ++i)
        ui().answerMessage(mrOk);
    const TCopyOutcome next = checkOut({QStringLiteral("10"), QStringLiteral("99")});
    ui().reset();
    EXPECT_EQ(next.copied, 1);
    EXPECT_EQ(copypairs::pedigreeID(laptop().database(), QStringLiteral("10")), -1);
    EXPECT_EQ(checkedOut(laptop().database(), QStringLiteral("99")), 2);
}

// Between the clinic's embedded files and the laptop's server, each way, the module keeps
// speaking to the clinic in the embedded engine's terms.
TEST_F(CopyPairsMariaDb, eachActionLeavesBothPlacesWorking)
{
    expectEachActionLeavesBothPlacesWorking();
}

// The family taken to the server and back, edited there, comes back row for row.
class LaptopRoundTripMariaDb : public CopyPairsMariaDb,
                               public ::testing::WithParamInterface<copypairs::TLaptopEdit>
{
};

TEST_P(LaptopRoundTripMariaDb, eachSideGetsTheOthersFamilyRowForRow)
{
    expectLaptopRoundTrip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Edits,
                         LaptopRoundTripMariaDb,
                         ::testing::ValuesIn(copypairs::kLaptopEdits),
                         [](const auto &info) { return std::string(info.param.name); });

// Markers and tests named otherwise on one side, the server comparing names without regard to
// letter case.
class NamedListsTravelMariaDb : public CopyPairsMariaDb,
                                public ::testing::WithParamInterface<copypairs::TNamedListCase>
{
};

TEST_P(NamedListsTravelMariaDb, eachTypingAndResultKeepsItsOwnMarkerAndTest)
{
    expectNamedListsTravel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lists,
                         NamedListsTravelMariaDb,
                         ::testing::ValuesIn(copypairs::kNamedListCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The kinds of copy between the clinic's SQLite pair and the server's pair, both ways.
class CopyKindsMariaDb : public CopyPairsMariaDb,
                         public ::testing::WithParamInterface<copypairs::TKindCase>
{
};

TEST_P(CopyKindsMariaDb, marksDrawingEraseAndLogFollowTheKind)
{
    expectKind(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds,
                         CopyKindsMariaDb,
                         ::testing::ValuesIn(copypairs::kKindCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
