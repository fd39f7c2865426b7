/*
 * Runs the window's attributes and styles commands with scripted answers in place of a user, and
 * checks which dialog opens and what follows from its answer. The presenter lists the dialogs
 * shown and fWriter the writes asked for, so a reset of the lines is seen both in the family and
 * as saveRelationship calls.
 */
#include "TPlacedFamilyWindow.h"
#include "window/forms/uOptionsForm.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

/**
 * The pedigree window on a couple and their son, grid units of 10 pixels:
 *
 *   row 10  Mum (0, f) = Dad (1, m)
 *   row 30  Son (2, m)
 */
class PedigreeFormSettings : public PlacedFamilyWindowFixture
{
protected:
    void build() override
    {
        object().FreeObjects();
        // The son's 0 and 1 are his parents' positions in this list; -1 stands for no parent.
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 20, 10}, {male, -1, -1, 40, 10}, {male, 0, 1, 30, 30}});
        layOutAsPlaced();
        startHistory();
        // Both records are cleared last, so that nothing from the set-up counts as the command's
        // doing.
        fWriter.clear();
        scriptedPresenter().reset();
    }
    QList<eRelLinePos> lineTypes()
    {
        QList<eRelLinePos> types;
        for (int r = 0; r < pedigree().numRelationships(); ++r)
            types << pedigree().getRelationship(r)->lineType();
        return types;
    }
};

} // namespace

TEST_F(PedigreeFormSettings, attributesOpensOnTheDrawingPageAndResetsTheLinesOnlyAfter101)
{
    struct Row
    {
        const char *label;
        int answer;
        bool reset;
    };
    const Row rows[] = {
        {"OK", mrOk, false},
        {"Cancel", mrCancel, false},
        {"Set all line positions", TOptionsForm::kSetAllLinePositions, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // A reset changes the family's lines, so each row starts from a fresh one.
        build();
        fSettings.setRelLinePosSetting(rlNormal);
        const QList<eRelLinePos> before = lineTypes();
        // Without relationships the loop over the line types below would pass with nothing
        // checked.
        ASSERT_FALSE(before.isEmpty());
        QString page;
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            auto &options = dynamic_cast<TOptionsForm &>(dialog);
            options.FormShow();
            auto *pages = options.findChild<QTabWidget *>(QStringLiteral("AttributesPgCtl"));
            page = pages->tabText(pages->currentIndex());
            // The user chooses arcs above: the setting changes at once.
            fSettings.setRelLinePosSetting(rlArcAbove);
            return row.answer;
        });
        fForm->runAction(QStringLiteral("AttributesAction"));
        EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TOptionsForm")});
        EXPECT_EQ(page, QStringLiteral("Drawing"));
        // After OK or Cancel no line may be an arc above, although the setting now says so; after
        // the third answer every line must be.
        for (const eRelLinePos type : lineTypes())
            EXPECT_EQ(type == rlArcAbove, row.reset);
        EXPECT_EQ(fWriter.callsTo(QStringLiteral("saveRelationship")).empty(), !row.reset);
    }
}

TEST_F(PedigreeFormSettings, createEditStylesShowsTheStylesDialog)
{
    scriptedPresenter().answerModal(mrClose);
    fForm->runAction(QStringLiteral("StyleAction"));
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TStylesForm")});
}
