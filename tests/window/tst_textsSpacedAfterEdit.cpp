#include "TDrawnLayout.h"
#include "TEditorLogOn.h"
#include "TLayoutFixture.h"
#include "TPlacedFamilyWindow.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "model/TFakeModelForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uQuickEditForms.h"
#include "window/uUndoManager.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Texts typed after the symbols were placed: where they run into a neighbour's, the window
// spaces the row as "Adjust symbol positions" would, as a step of Undo of its own.

namespace {

/** The quick form, typing into the individual and answering OK. */
class TTypingQuickForm : public IQuickIndividualForm
{
public:
    int showQuickIndividual(TSymbol &symbol, TPedigree &) override
    {
        if (type)
            type(symbol);
        return mrOk;
    }
    std::function<void(TSymbol &)> type;
};

/**
 * The pedigree window on a girl placed alone, grid units of 10 pixels, texts measured as the
 * drawing records them. The usual order of work follows: her parents are added, then their
 * dates are typed.
 */
class TextsSpacedAfterEdit : public PlacedFamilyWindowFixture
{
protected:
    static constexpr int kGirl = 0;

    void build() override
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(), {{female, -1, -1, 30, 30}});
        layOutAsPlaced();
        pedigree().boxCanvas = &fMeasure;
        fSettings.setPropSpacing(true);
        fSettings.setShowDOB(true);
        fSettings.setShowDOD(true);
        select({kGirl});
        fForm->AddParentActionExecute();
        ASSERT_EQ(pedigree().numSymbols(), 3);
        startHistory();
        scriptedPresenter().reset();
    }
    void TearDown() override
    {
        pedigree().boxCanvas = nullptr;
        PlacedFamilyWindowFixture::TearDown();
    }

    /**
     * The dates typed for the individual through the window (no date of death when died is
     * null): in the individual data form its action opens, or with quickForm in the quick form
     * the key I opens.
     */
    void typeDates(int idx, QDate born, QDate died, bool quickForm = false)
    {
        const auto type = [born, died](TSymbol &symbol) {
            symbol.DOB().setAsDateTime(born);
            if (died.isValid())
                symbol.DOD().setAsDateTime(died);
        };
        select({idx});
        if (quickForm) {
            fQuickForm.type = type;
            fSettings.setQuickEdit(true);
            fForm->FormKeyUp(Qt::Key_I, Qt::NoModifier);
            fSettings.setQuickEdit(false);
        } else {
            fForms.editIndividual = type;
            fForm->IndEditActionExecute();
        }
    }
    /** The two parents of the girl. */
    std::pair<int, int> parents() { return {person(kGirl).DadID(), person(kGirl).MumID()}; }
    std::vector<int> columns()
    {
        std::vector<int> out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            out.push_back(person(i).col());
        return out;
    }
    std::string textsOverTexts()
    {
        TDrawnLayout drawn(pedigree());
        return drawn.textsOverTexts().listed;
    }

    TEditorLogOn fEditor;
    TFakeModelForms fForms;
    TTypingQuickForm fQuickForm;
    TScopedInstance<IQuickIndividualForm> fQuickFormInPlace{fQuickForm};
    TRecordingCanvas fMeasure{TRect{0, 0, 1000, 1000}, 254};
};

} // namespace

// Each parent's dates, typed after the parents were placed, run under the other's symbol and
// texts, the father's birth date first, then the mother's longer dates: each time the row is
// spaced, so that no text stands over another and the line down to their daughter keeps clear
// of them. One Undo takes back the last spacing, and only that. The same whether the dates are
// typed in the individual data form or in the quick form.
TEST_F(TextsSpacedAfterEdit, DatesTypedForEachParentSpaceTheirRowAsAStepOfUndo)
{
    for (const bool quickForm : {false, true}) {
        SCOPED_TRACE(quickForm ? "quick form" : "individual data form");
        const TEditorLogOn editor; // the drawing below logs its own editor off
        build();
        const auto [father, mother] = parents();
        ASSERT_GE(father, 0);
        ASSERT_GE(mother, 0);
        const std::vector<int> added = columns();
        typeDates(father, QDate(1931, 3, 12), QDate(), quickForm);
        EXPECT_NE(columns(), added);
        const std::vector<int> placed = columns();
        typeDates(mother, QDate(1934, 7, 28), QDate(2010, 1, 19), quickForm);

        EXPECT_NE(columns(), placed);
        pedigree().clearSelections(); // no selection outline in the drawing
        EXPECT_EQ(textsOverTexts(), "");
        {
            TDrawnLayout drawn(pedigree());
            EXPECT_EQ(drawn.linesThroughSymbolsAndTexts().listed, "");
        }
        EXPECT_EQ(undoManager()->CanUndo(), 2) << "a step for each spacing";
        EXPECT_TRUE(scriptedPresenter().messages.empty());

        fForm->UndoActionExecute();
        EXPECT_EQ(columns(), placed);
        EXPECT_FALSE(person(mother).DOB().isNull()) << "the dates typed stay";
        EXPECT_NE(textsOverTexts(), "") << "the spacing was what kept them apart";
    }
}

// A parent the user placed by hand keeps his place: the row is left as it stands and nothing
// is recorded for Undo. The user is told what "Adjust symbol positions" does instead, and it
// does that: with proportional spacing it spaces the whole family by its texts, moving the
// parent placed by hand too; without, it spaces by the grid alone, and the user is told to move
// them apart by hand or to turn proportional spacing on.
TEST_F(TextsSpacedAfterEdit, AParentPlacedByHandKeepsHisPlaceAndTheUserIsToldWhatF4Does)
{
    for (const bool proportional : {true, false}) {
        SCOPED_TRACE(proportional ? "proportional spacing" : "no proportional spacing");
        const TEditorLogOn editor; // the drawing below logs its own editor off
        build();
        fSettings.setPropSpacing(proportional);
        const auto [father, mother] = parents();
        const bool fatherLeft = person(father).col() < person(mother).col();
        const int left = fatherLeft ? father : mother;
        const int right = fatherLeft ? mother : father;
        person(right).setAnchorXDev(2);
        person(right).setAnchorYDev(1);
        const std::vector<int> placed = columns();
        scriptedPresenter().answerMessage(mrOk);
        typeDates(left, QDate(1931, 3, 12), QDate(2001, 11, 5));

        EXPECT_EQ(columns(), placed);
        EXPECT_EQ(undoManager()->CanUndo(), 0);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const QString told = scriptedPresenter().messages[0].content;
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Spacing symbols"));
        if (!proportional) {
            EXPECT_TRUE(told.contains(QStringLiteral("Move them apart by hand, or turn on "
                                                     "\"Proportional spacing\"")))
                << told.toStdString();
            continue;
        }
        EXPECT_TRUE(told.contains(QStringLiteral("\"Adjust symbol positions\" (F4) spaces the "
                                                 "whole family by its texts, and moves the "
                                                 "symbols placed by hand as well.")))
            << told.toStdString();
        fForm->SetPositionsActionExecute();
        EXPECT_NE(person(right).col(), placed[std::size_t(right)]) << "moved as told";
        pedigree().clearSelections(); // no selection outline in the drawing
        EXPECT_EQ(textsOverTexts(), "") << "after F4";
        TDrawnLayout drawn(pedigree());
        EXPECT_EQ(drawn.linesThroughSymbolsAndTexts().listed, "") << "after F4";
    }
}

// The mother's dates and comments, typed after the family was placed, reach down past the
// sibship line over her five children: their row comes down, so that the line runs below
// them, as a step of Undo of its own. Where a son was placed by hand, the row stays and the
// user is told of F4, and the texts that would hang across the lines stand beside the others.
TEST_F(TextsSpacedAfterEdit, TextsGrownDownToTheSibshipLineBringTheRowBelowDown)
{
    for (const bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "the son placed by hand" : "placed by the window");
        const TEditorLogOn editor; // the drawing below logs its own editor off
        build();
        fSettings.setShowComment(true);
        const auto [father, mother] = parents();
        for (int k = 0; k < 4; ++k) {
            select({father, mother});
            object().addChild(male, false, false, false);
        }
        ASSERT_EQ(pedigree().numSymbols(), 7);
        const int son = 6; // the last, who comes to stand under his mother's texts
        startHistory();
        if (byHand) {
            person(son).setAnchorXDev(1);
            scriptedPresenter().answerMessage(mrOk);
        }
        const int row = person(son).row();
        fForms.editIndividual = [](TSymbol &symbol) {
            symbol.DOB().setAsDateTime(QDate(1934, 7, 28));
            symbol.setComment({QStringLiteral("Breast ca 41"), QStringLiteral("Ovary ca 43")});
        };
        select({mother});
        fForm->IndEditActionExecute();
        pedigree().clearSelections(); // no selection outline in the drawing
        TDrawnLayout drawn(pedigree());

        if (byHand) {
            EXPECT_EQ(person(son).row(), row);
            EXPECT_EQ(person(kGirl).row(), row);
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_TRUE(scriptedPresenter().messages[0].instruction.contains(
                QStringLiteral("run into the lines to the children below")));
            // The texts that would hang across the lines stand beside the others, as told.
            EXPECT_EQ(drawn.linesThroughSymbolsAndTexts().listed, "");
            const QString told = scriptedPresenter().messages[0].content;
            EXPECT_TRUE(told.contains(QStringLiteral(
                "the texts that would cross the lines are drawn beside the others. \"Adjust "
                "symbol positions\" (F4) brings the rows down below the texts, and moves the "
                "symbols placed by hand as well.")))
                << told.toStdString();
            // F4 does what the message says.
            fForm->SetPositionsActionExecute();
            EXPECT_GT(person(son).row(), row) << "the row brought down, the son with it";
            pedigree().clearSelections();
            TDrawnLayout after(pedigree());
            EXPECT_EQ(after.linesThroughSymbolsAndTexts().listed, "") << "after F4";
            EXPECT_EQ(after.textsOverTexts().listed, "") << "after F4";
            continue;
        }
        EXPECT_GT(person(son).row(), row);
        EXPECT_EQ(person(kGirl).row(), person(son).row());
        EXPECT_EQ(drawn.linesThroughSymbolsAndTexts().listed, "");
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_EQ(undoManager()->CanUndo(), 1);
        fForm->UndoActionExecute();
        EXPECT_EQ(person(son).row(), row);
        EXPECT_EQ(person(mother).comment().size(), 2) << "the texts typed stay";
    }
}
