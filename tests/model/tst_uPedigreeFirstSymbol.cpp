/*
 * Checks how a pedigree creates its first individual: a question goes to the user, and only a Yes
 * adds a symbol, saves it and selects it. The scripted presenter supplies the answer and records
 * the question, while the recording writer captures the save, so the test needs neither a window
 * nor a database. Both are cleared before each case, together with the pedigree.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the pedigree goes before the writer and settings
// declared above it, and fSettingsInPlace must stay below the fSettings it refers to.
class PedigreeFirstSymbol : public ::testing::Test
{
protected:
    PedigreeFirstSymbol()
    {
        // These three settings determine the expected column and row; changing one means
        // recalculating both.
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(300);
        scriptedPresenter().reset();
    }
    ~PedigreeFirstSymbol() override
    {
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
    }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
};

} // namespace

TEST_F(PedigreeFirstSymbol, TheFirstIndividualStandsWhereTheUserClickedOnceAgreed)
{
    struct Case
    {
        bool isMale;
        int answer;
        const char *sexText;
    };
    const Case cases[] = {
        {true, mrYes, "male"},
        {false, mrYes, "female"},
        {true, mrNo, "male"},
        {false, mrCancel, "female"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sexText << " " << c.answer);
        fPedigree.FreeObjects();
        fWriter.clear();
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(c.answer);

        fPedigree.CreateFirstSymbol(c.isMale, 95, 61);

        // Fatal on purpose, because the next line reads element 0.
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &asked = scriptedPresenter().messages[0];
        EXPECT_EQ(asked.title, QStringLiteral("Creating symbols"));
        EXPECT_EQ(asked.instruction,
                  QStringLiteral("Do you want to create a %1 symbol?").arg(c.sexText));
        EXPECT_EQ(asked.content,
                  QStringLiteral("It will be placed where the cursor is positioned."));
        EXPECT_EQ(asked.commonButtons, cbYes | cbNo);
        EXPECT_EQ(asked.icon, tiInformation);
        // No and Cancel both count as refusal, although the question offers only Yes and No
        // buttons.
        if (c.answer != mrYes) {
            EXPECT_EQ(fPedigree.numSymbols(), 0);
            EXPECT_TRUE(fWriter.calls().empty());
            continue;
        }
        ASSERT_EQ(fPedigree.numSymbols(), 1);
        TSymbol &first = *fPedigree.getSymbol(0);
        EXPECT_EQ(first.sex(), c.isMale ? male : female);
        EXPECT_EQ(first.MumID(), -1);
        EXPECT_EQ(first.DadID(), -1);
        EXPECT_EQ(first.IndState(), Alive);
        // Integer division by the separation unit: 950 / 300 and 610 / 300.
        EXPECT_EQ(first.col(), 3);
        EXPECT_EQ(first.row(), 2);
        const auto saves = fWriter.callsTo(QStringLiteral("saveIndividual"));
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_TRUE(saves[0].symFields.isEmpty()) << "saved as new";
        EXPECT_EQ(saves[0].index, 0);
        // The new symbol, at index 0, also becomes the selection.
        EXPECT_EQ(fPedigree.selectedSymbol(), 0);
    }
}
