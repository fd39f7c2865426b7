// Names of tests, markers and ethnicities that differ only in letter case or accents, read from
// GEDCOM files into the embedded database: stored as the MariaDB program stores them.
#include "TNameCasesFamily.h"
#include "TOrvaneSourceFixture.h"

#include <gtest/gtest.h>

TEST_F(OrvaneSourceTest, namesDifferingInCaseOrAccentsAreOneEntryAsOnTheServer)
{
    ASSERT_TRUE(namecases::listEntries(pedigreeDB()));
    ui().answerMessage(mrOk);
    ui().answerMessage(mrYes);
    TPedigree pedigree;
    ASSERT_EQ(load(421, pedigree, place(QStringLiteral("first.ged"), namecases::firstFile())), 1);
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[0].instruction, namecases::kMergedInstruction);
    EXPECT_EQ(ui().messages[0].content, namecases::mergedLines());
    // Only the first spelling of the unlisted test is asked about; the listed one is not.
    EXPECT_TRUE(ui().messages[1].instruction.endsWith(QStringLiteral(": \"H-Case\".")))
        << ui().messages[1].instruction.toStdString();
    EXPECT_EQ(namecases::storedText(pedigreeDB()),
              namecases::firstRows().join(QLatin1Char('\n')));

    ASSERT_TRUE(namecases::editAdasTyping(pedigree, *fSource));
    EXPECT_EQ(namecases::storedText(pedigreeDB()),
              namecases::rowsAfterEdit().join(QLatin1Char('\n')));

    ui().reset();
    TPedigree later;
    ASSERT_EQ(load(421, later, place(QStringLiteral("later.ged"), namecases::laterFile())), 1);
    EXPECT_EQ(ui().messages.size(), 0u);
    EXPECT_EQ(namecases::storedText(pedigreeDB()),
              namecases::rowsAfterLater().join(QLatin1Char('\n')));
}

TEST_F(OrvaneSourceTest, anEthnicityInAnotherCaseOrAccentsIsTheListedOne)
{
    EXPECT_EQ(namecases::ethnicityFindings(*fModule, *fSource), QStringList());
    EXPECT_EQ(ui().messages.size(), 0u);
}
