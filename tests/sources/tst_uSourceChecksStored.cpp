// Texts longer than their columns, read from a GEDCOM file into the embedded database: each is
// stored cut at the end of a character within its column's width, and one message names them.
// The MariaDB program stores the same family the same way.
#include "TLongTextsFamily.h"
#include "TOrvaneSourceFixture.h"

#include <gtest/gtest.h>

TEST_F(OrvaneSourceTest, overLongTextsAreStoredCutAtACharacterWithOneMessage)
{
    ASSERT_TRUE(longtexts::listCutTest(pedigreeDB()));
    const QString path = place(QStringLiteral("long.ged"), longtexts::familyFile());
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(421, pedigree, path), 1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, longtexts::kToldInstruction);
    EXPECT_EQ(ui().messages[0].content, longtexts::toldCuts());
    EXPECT_EQ(longtexts::storedTexts(pedigreeDB()), longtexts::keptTexts());
}
