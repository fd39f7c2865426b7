/*
 * Turns a panel tag or a direct action call, plus the modifier keys passed with it, into one
 * changing call on the TPedigreeObject. addRelativesItem picks the action by its tag; the action
 * fixes sex, side or kind and goes through a file-local helper or straight to runAdding. Where an
 * action limits how many individuals may be selected, selectionFits runs first, so a wrong count
 * ends in a message with nothing changed. The changes themselves go through runAdding, which holds
 * the family's own veto, the error handling, the centring request and the repaint in one order.
 * quickEditParents adds a check on existing parents before it joins the same path.
 */
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <exception>

// The pedigree window's routines that add relatives, one per action of the "Add relatives"
// panel: each checks the selection the action needs, runs the controller's sequence, asks
// for the family to be centred where the action does, and repaints.

namespace {

// ccKeep leaves the form's centring flag as it stands and does not clear it. ccCentre is only a
// wish: runAdding raises the flag if the settings agree as well.
enum TCentring { ccKeep, ccCentre };

// Extra text for the three parent actions, shown when the number selected is wrong. selectionFits
// counts only and does not look at the parents of the selected individuals.
const QString kShouldHaveNoParents =
    QStringLiteral("The selected symbol should not have any parents");

// For refusals before anything has changed, hence the information icon; failures during a change
// go through tellChangeNotCompleted, which uses the error icon.
void tell(const QString &title, const QString &instruction, const QString &content = QString())
{
    showMessageDialog(title, instruction, content, cbOK, 0, tiInformation);
}

/**
 * Whether least to most individuals are selected, as the action needs; otherwise the user is
 * told what the action needs and the answer is false.
 */
bool selectionFits(TPedigreeForm &form,
                   int least,
                   int most,
                   const QString &title,
                   const QString &instruction,
                   const QString &content = QString())
{
    // Both bounds are inclusive. With 1 and 2, as for a partner, a count of 0 or 3 brings up the
    // message, and the caller must then return without calling runAdding.
    const int n = form.PedigreeObject().Pedigree().numSymbolsSelected();
    if (n >= least && n <= most)
        return true;
    tell(title, instruction, content);
    return false;
}

/**
 * Runs one adding sequence unless the family forbids adding relatives (then the user was
 * told). A write that fails ends the sequence and is told, and never reaches Qt. Then the
 * family is centred when the action asks for it and the settings centre it, and the window
 * repaints.
 */
template <typename F> void runAdding(TPedigreeForm &form, TCentring centring, F &&sequence)
{
    // A refusal leaves before the try block, so neither the centring flag nor the drawing is
    // touched.
    if (form.PedigreeObject().Pedigree().CannotAddRelatives())
        return;
    // The centring flag is set after the sequence and inside the try, so a sequence that throws
    // skips it. Only exceptions derived from std::exception are caught; another type would pass
    // through.
    try {
        // The sequence is called once, before this function returns. That is why the callers'
        // lambdas may capture their parameters by reference; storing the sequence for later would
        // leave those references dangling.
        sequence(form.PedigreeObject());
        if (centring == ccCentre && ::settings().CentrePedigreeInWindow())
            form.fCheckCentrePositions = true;
    } catch (const std::exception &error) {
        TPedigreeForm::tellChangeNotCompleted(error);
    }
    // Placed after the catch so that the window is redrawn after a failed sequence too, when the
    // family may have changed in part or been put back.
    form.repaintDrawing();
}

bool held(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifier modifier)
{
    return modifiers.testFlag(modifier);
}

/** The sex asked for by a sister or brother action: Shift asks for an unknown one. */
eSexes siblingSex(eSexes sex, Qt::KeyboardModifiers modifiers)
{
    return held(modifiers, Qt::ShiftModifier) ? sexUnknown : sex;
}

/** A child of the selection: Ctrl leaves out the other parent, toLeft puts it to the left. */
void childAction(TPedigreeForm &form,
                 TCentring centring,
                 eSexes sex,
                 Qt::KeyboardModifiers modifiers,
                 bool toLeft,
                 bool isMiscarriage)
{
    // Only Ctrl is read from the modifiers here; the side comes from the caller. Ctrl and Shift
    // held for a daughter end as addChild(female, false, false, true): no other parent, no
    // miscarriage, to the left. Three of the four arguments are bool, so a swapped pair would
    // still compile.
    runAdding(form, centring, [&](TPedigreeObject &object) {
        object.addChild(sex, !held(modifiers, Qt::ControlModifier), isMiscarriage, toLeft);
    });
}

// No number selected is checked at this level, so the only check made before addSibling is the one
// in runAdding.
void siblingAction(TPedigreeForm &form, eSexes sex, eDirections direction)
{
    runAdding(form, ccCentre, [&](TPedigreeObject &object) { object.addSibling(sex, direction); });
}

/** Twins need two selected individuals; they repaint without centring. */
void twinsAction(TPedigreeForm &form, ePregnancyType twinType)
{
    if (!selectionFits(form,
                       2,
                       2,
                       QStringLiteral("Creating twins"),
                       QStringLiteral("Two symbols should be selected")))
        return;
    runAdding(form, ccKeep, [&](TPedigreeObject &object) { object.setTwins(twinType); });
}

/** A donor or surrogate arrangement from one or two selected; laid out and stored after. */
void donorAction(TPedigreeForm &form,
                 eSurrogateOrDonor kind,
                 const QString &title,
                 const QString &content)
{
    if (!selectionFits(
            form, 1, 2, title, QStringLiteral("One or two symbols should be selected"), content))
        return;
    // The layout is reset only when addPRS reports true; on false the positions stay as they are.
    // Both calls share one sequence, so an exception from either is told by runAdding, and a
    // failing addPRS never reaches the reset.
    runAdding(form, ccKeep, [&](TPedigreeObject &object) {
        if (object.addPRS(kind))
            object.ResetSymbolPositions(true);
    });
}

/** A partner for one selected individual, or two selected made partners. */
void partnerAction(TPedigreeForm &form, eDirections direction)
{
    if (!selectionFits(form,
                       1,
                       2,
                       QStringLiteral("Adding a partner"),
                       QStringLiteral("One or two symbols should be selected.")))
        return;
    runAdding(form, ccCentre, [&](TPedigreeObject &object) { object.addPartner(direction); });
}

// Shared by the ovum, surrogate and surrogate ovum actions; sperm donation has its own text
// because it expects a different pair.
QString ovumDonorHint()
{
    return QStringLiteral("If two symbols, they should be partners.");
}

} // namespace

void TPedigreeForm::AddParentActionExecute(bool noInfoOnParents)
{
    if (!selectionFits(*this,
                       1,
                       3,
                       QStringLiteral("Adding parents"),
                       QStringLiteral("At least one symbol should be selected"),
                       kShouldHaveNoParents))
        return;
    runAdding(
        *this, ccCentre, [&](TPedigreeObject &object) { object.addParents(noInfoOnParents); });
}

void TPedigreeForm::AddMotherActionExecute()
{
    if (!selectionFits(*this,
                       1,
                       2,
                       QStringLiteral("Adding mother"),
                       QStringLiteral("One symbol should be selected"),
                       kShouldHaveNoParents))
        return;
    runAdding(*this, ccCentre, [](TPedigreeObject &object) { object.addParent(female); });
}

void TPedigreeForm::AddFatherActionExecute()
{
    if (!selectionFits(*this,
                       1,
                       2,
                       QStringLiteral("Adding father"),
                       QStringLiteral("One symbol or two should be selected"),
                       kShouldHaveNoParents))
        return;
    runAdding(*this, ccCentre, [](TPedigreeObject &object) { object.addParent(male); });
}

void TPedigreeForm::AddSisRActionExecute(Qt::KeyboardModifiers modifiers)
{
    siblingAction(*this, siblingSex(female, modifiers), dRight);
}

void TPedigreeForm::AddSisLActionExecute(Qt::KeyboardModifiers modifiers)
{
    siblingAction(*this, siblingSex(female, modifiers), dLeft);
}

// Takes no modifiers, so the sex is always male here, while the left-hand brother and both sister
// actions can turn to an unknown sex.
void TPedigreeForm::AddBroRActionExecute()
{
    siblingAction(*this, male, dRight);
}

void TPedigreeForm::AddBroLActionExecute(Qt::KeyboardModifiers modifiers)
{
    siblingAction(*this, siblingSex(male, modifiers), dLeft);
}

void TPedigreeForm::ActionAddSiblingRExecute()
{
    siblingAction(*this, sexUnknown, dRight);
}

void TPedigreeForm::ActionAddSiblingLExecute()
{
    siblingAction(*this, sexUnknown, dLeft);
}

void TPedigreeForm::AddPartnerRActionExecute()
{
    partnerAction(*this, dRight);
}

void TPedigreeForm::AddPartnerLActionExecute()
{
    partnerAction(*this, dLeft);
}

// Shift means the left side for a child, whereas for a sister or brother it means an unknown sex.
void TPedigreeForm::AddDauActionExecute(Qt::KeyboardModifiers modifiers)
{
    childAction(*this, ccCentre, female, modifiers, held(modifiers, Qt::ShiftModifier), false);
}

void TPedigreeForm::AddSonActionExecute(Qt::KeyboardModifiers modifiers)
{
    childAction(*this, ccCentre, male, modifiers, held(modifiers, Qt::ShiftModifier), false);
}

// The side is fixed by the action, so Shift has no effect; Ctrl still leaves out the other parent.
void TPedigreeForm::ActionAddChildRExecute(Qt::KeyboardModifiers modifiers)
{
    childAction(*this, ccCentre, sexUnknown, modifiers, false, false);
}

void TPedigreeForm::ActionAddChildLExecute(Qt::KeyboardModifiers modifiers)
{
    childAction(*this, ccCentre, sexUnknown, modifiers, true, false);
}

void TPedigreeForm::MiscarriageActionExecute(Qt::KeyboardModifiers modifiers)
{
    childAction(*this, ccKeep, sexUnknown, modifiers, held(modifiers, Qt::ShiftModifier), true);
}

void TPedigreeForm::MonozygoticTwinExecute()
{
    twinsAction(*this, Identical_Twin);
}

void TPedigreeForm::DizygoticTwinExecute()
{
    twinsAction(*this, Dizygous_Twin);
}

void TPedigreeForm::QueryTwinExecute()
{
    twinsAction(*this, Twin_Type_Unknown);
}

// Uses the same setTwins call as the twin actions but asks for centring, which twinsAction does
// not, so it calls runAdding itself.
void TPedigreeForm::AddToPregnancyActionExecute()
{
    if (!selectionFits(*this,
                       2,
                       2,
                       QStringLiteral("Extending pregnancy"),
                       QStringLiteral("Two symbols should be selected")))
        return;
    runAdding(*this, ccCentre, [](TPedigreeObject &object) { object.setTwins(Triplets_Etc); });
}

void TPedigreeForm::BreakPregnancyActionExecute()
{
    if (!selectionFits(*this,
                       1,
                       2,
                       QStringLiteral("Breaking pregnancy"),
                       QStringLiteral("One or two symbols should be selected")))
        return;
    runAdding(*this, ccKeep, [](TPedigreeObject &object) { object.breakMultiplePregnancy(); });
}

void TPedigreeForm::SpermDonorActionExecute()
{
    donorAction(*this,
                sdSpermDonor,
                QStringLiteral("Sperm donation"),
                QStringLiteral("If two symbols, one should be the mother \r\nand the other the "
                               "child or the (male) donor."));
}

void TPedigreeForm::OvumDonorActionExecute()
{
    donorAction(*this, sdOvumDonor, QStringLiteral("Ovum donation"), ovumDonorHint());
}

void TPedigreeForm::SurrogateActionExecute()
{
    donorAction(*this, sdSurrogate, QStringLiteral("Surrogate pregnancy"), ovumDonorHint());
}

void TPedigreeForm::SurrogateDonorActionExecute()
{
    donorAction(
        *this, sdSurrogateOvumDonor, QStringLiteral("Surrogate ovum donation"), ovumDonorHint());
}

void TPedigreeForm::tellChangeNotCompleted(const std::exception &error, const QString &title)
{
    // A lost lock ends here without a dialog. The casts are on pointers, so a mismatch gives null
    // instead of throwing from inside an error handler.
    if (dynamic_cast<const TLockLostError *>(&error))
        return;
    showMessageDialog(title,
                      dynamic_cast<const TDatabaseError *>(&error)
                          ? QStringLiteral("The change could not be stored in the database.")
                          : QStringLiteral("The change could not be completed."),
                      QString::fromUtf8(error.what()),
                      cbOK,
                      0,
                      tiError);
}

// The numbers must match the tags the caller sends, and an unknown tag does nothing. Modifiers are
// forwarded only to the child and miscarriage actions; the sister and brother actions run with
// their declared defaults.
void TPedigreeForm::addRelativesItem(int tag, Qt::KeyboardModifiers modifiers)
{
    switch (tag) {
    case 0:
        AddParentActionExecute();
        break;
    case 1:
        AddFatherActionExecute();
        break;
    case 2:
        AddMotherActionExecute();
        break;
    case 3:
        AddSisRActionExecute();
        break;
    case 4:
        AddSisLActionExecute();
        break;
    case 5:
        AddBroRActionExecute();
        break;
    case 6:
        AddBroLActionExecute();
        break;
    case 7:
        AddPartnerRActionExecute();
        break;
    case 8:
        AddPartnerLActionExecute();
        break;
    case 9:
        AddDauActionExecute(modifiers);
        break;
    case 10:
        AddSonActionExecute(modifiers);
        break;
    case 11:
        MonozygoticTwinExecute();
        break;
    case 12:
        DizygoticTwinExecute();
        break;
    case 13:
        QueryTwinExecute();
        break;
    case 14:
        AddToPregnancyActionExecute();
        break;
    case 15:
        BreakPregnancyActionExecute();
        break;
    case 16:
        SpermDonorActionExecute();
        break;
    case 17:
        OvumDonorActionExecute();
        break;
    case 18:
        SurrogateActionExecute();
        break;
    case 19:
        SurrogateDonorActionExecute();
        break;
    case 20:
        MiscarriageActionExecute(modifiers);
        break;
    case 21:
        ActionAddSiblingRExecute();
        break;
    case 22:
        ActionAddSiblingLExecute();
        break;
    case 23:
        ActionAddChildRExecute(modifiers);
        break;
    case 24:
        ActionAddChildLExecute(modifiers);
        break;
    case 101:
        ParentsUnknown();
        break;
    default:
        break;
    }
}

void TPedigreeForm::quickEditParents()
{
    // Only the first selected individual is examined, though AddParentActionExecute then applies
    // its own limit of one to three selected.
    const TSymbol *first = PedigreeObject().Pedigree().firstSelectedSymbol();
    if (!first) {
        tell(QStringLiteral("Creating parents"),
             QStringLiteral("A symbol without parents should be selected"));
        return;
    }
    // An id of -1 marks a missing parent. With MumID 12 and DadID -1, no parents are added and the
    // hint about adding a partner is shown; with both set, the message comes without the hint.
    const bool hasMother = first->MumID() != -1;
    const bool hasFather = first->DadID() != -1;
    if (!hasMother && !hasFather) {
        AddParentActionExecute();
        return;
    }
    tell(QStringLiteral("Adding Parent"),
         QStringLiteral("This individual already has at least one Parent"),
         hasMother && hasFather
             ? QString()
             : QStringLiteral("To add the other parent, add a partner to the parent. You will "
                              "have to slip out of Quick Edit mode to do so."));
}
