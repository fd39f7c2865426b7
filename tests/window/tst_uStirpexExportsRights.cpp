#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "database/TFixtureFamilies.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

// What the host's create exports may write for the user logged on: the families the window
// would let him change, and nothing while the window's check-point would take it back.

namespace {

class HostIndividualRights : public LibraryFixture
{
protected:
    /** How many individuals the family with that key has. */
    static int individualsOf(int pedigreeID)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                          .arg(pedigreeID))
            .toInt();
    }
};

// A user who may write, in group 1 only, adds through the export only to a family the window
// would open writable for him: not to one of other groups, not to one checked out to a laptop,
// and not to a key no family has; each refusal is told and writes no row.
TEST_F(HostIndividualRights, aHostAddsOnlyWhereTheWindowWouldLetTheUserWrite)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // "99" and "A-17" in group 1 with the user, "99" checked out; "10" in groups 0 and 2.
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET GroupMembership = 2 WHERE PedigreeID "
                                      "IN (%1, %2)")
                           .arg(fixtures::kHighestID)
                           .arg(fixtures::kNumbersID)));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET CheckedOut = 1, CheckedOutBy = "
                                      "'ed2', CheckedOutDate = '2020-01-20 09:30:00' WHERE "
                                      "PedigreeID = %1")
                           .arg(fixtures::kHighestID)));
    TUserRow row;
    row.userID = QStringLiteral("tester");
    row.permissions.include(TUserDetails::kGroupEditor);
    row.groupMembership.include(1);
    row.isValid = true;
    UserDetails().fillFromLogOn(row);

    struct Case
    {
        const char *name;
        int pedigreeID;
        const char *instruction; // nothing: the individual is added
    };
    const Case cases[] = {
        {"a family of other groups",
         fixtures::kShowcaseID,
         "No pedigree number \"1001\"\r\nor author is invalid"},
        {"a family checked out to a laptop",
         fixtures::kHighestID,
         "This pedigree is checked out by ed2 on "},
        {"a key no family has", 424242, "No pedigree number \"424242\"\r\nor author is invalid"},
        {"a family of the user's group", fixtures::kNumbersID, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        if (c.instruction)
            scriptedPresenter().answerMessage(mrOk);
        const int before = individualsOf(c.pedigreeID);
        const int rowsBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals")).toInt();
        int32_t pedigreeID = c.pedigreeID;
        int32_t number = -7;
        const int32_t id = createIndividual(&pedigreeID, &number);
        if (!c.instruction) {
            EXPECT_GT(id, 0);
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            EXPECT_EQ(individualsOf(c.pedigreeID), before + 1);
            EXPECT_EQ(scalar(QStringLiteral("SELECT IDNum FROM Individuals WHERE "
                                            "InternalIndividualID = %1")
                                 .arg(id))
                          .toInt(),
                      number);
            continue;
        }
        EXPECT_EQ(id, -1);
        EXPECT_EQ(number, -7);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Creating individual"));
        EXPECT_TRUE(scriptedPresenter().messages[0].instruction.startsWith(
            QString::fromUtf8(c.instruction)))
            << scriptedPresenter().messages[0].instruction.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals")).toInt(), rowsBefore);
    }
}

} // namespace
