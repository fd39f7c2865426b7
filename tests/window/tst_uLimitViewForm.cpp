/*
 * Checks how the view limits travel between a caller, the form's fields and its controls. FormShow
 * copies the side and the degrees into the controls, and closing copies them back whatever the
 * answer. It is editViewLimits that hands them on to the caller, and only after OK.
 */
#include "TScriptedPresenter.h"
#include "window/forms/uLimitViewForm.h"

#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class LimitViewForm : public ::testing::Test
{
protected:
    // The presenter is shared between tests, so it is emptied before and after each one; a
    // leftover answer would otherwise serve the wrong form.
    LimitViewForm() { scriptedPresenter().reset(); }
    ~LimitViewForm() override { scriptedPresenter().reset(); }
};

// Gives null when no button has that name, and the callers use the result unchecked.
QRadioButton *radio(QDialog &form, const char *name)
{
    return form.findChild<QRadioButton *>(QLatin1String(name));
}

QSpinBox *degrees(QDialog &form)
{
    return form.findChild<QSpinBox *>(QStringLiteral("DegreesEB"));
}

} // namespace

TEST_F(LimitViewForm, ShowingPutsTheSideAndDegreesIntoTheControls)
{
    const struct
    {
        eSideOfPedigree side;
        const char *checked;
        int degrees;
        int shown;
    } cases[] = {
        {spBoth, "BothRB", 6, 6},
        {spMaternal, "MaternalRB", 1, 1},
        {spPaternal, "PaternalRB", 50, 50},
        {spBoth, "BothRB", 80, 50}, // past the spin edit's range
    };
    for (const auto &c : cases) {
        TLimitViewForm form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Limitations on Pedigree View"));
        form.sideOfPedigree = c.side;
        form.numGenerations = c.degrees;
        form.FormShow();
        EXPECT_TRUE(radio(form, c.checked)->isChecked()) << c.checked;
        EXPECT_EQ(degrees(form)->value(), c.shown);
        EXPECT_EQ(degrees(form)->minimum(), 1);
        EXPECT_EQ(degrees(form)->maximum(), 50);
    }
}

TEST_F(LimitViewForm, OkHandsBackTheChoiceAndCancelLeavesTheWindowsValues)
{
    for (const int answer : {int(mrOk), int(mrCancel)}) {
        // Set anew on each pass, so the Cancel pass does not start from the values OK stored.
        eSideOfPedigree side = spBoth;
        int generations = 6;
        scriptedPresenter().answerModal([answer](QDialog &form) {
            radio(form, "PaternalRB")->setChecked(true);
            degrees(form)->setValue(3);
            // Ends the form as a button would, so that it reads its controls; the returned value
            // is what the modal call reports.
            form.done(answer);
            return answer;
        });
        const bool ok = editViewLimits(nullptr, side, generations);
        EXPECT_EQ(ok, answer == mrOk);
        EXPECT_EQ(side, answer == mrOk ? spPaternal : spBoth);
        EXPECT_EQ(generations, answer == mrOk ? 3 : 6);
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
    }
}

TEST_F(LimitViewForm, ClosingReadsTheControlsBack)
{
    TLimitViewForm form;
    form.sideOfPedigree = spPaternal;
    form.numGenerations = 4;
    form.FormShow();
    radio(form, "MaternalRB")->setChecked(true);
    degrees(form)->setValue(12);
    // Even Cancel updates the form's own fields, here from 4 to 12 degrees.
    form.done(mrCancel);
    EXPECT_EQ(form.sideOfPedigree, spMaternal);
    EXPECT_EQ(form.numGenerations, 12);
}
