#pragma once

#include "foundation/uEnumerations.h"

#include <QKeySequence>
#include <QSet>
#include <QString>

#include <span>

class TPedigreeForm;

/** When an action of the pedigree window may run; see enabledActions. */
enum eEnablingRule {
    erAlways,
    erNever,
    erIndividualSelected, // at least one
    erOneIndividual,
    erTwoIndividuals,
    erOneOrTwo,
    erOneToThree,
    erTwoOrThree,
    erParents,
    erMother,
    erFather,
    erMonozygotic,
    erDizygotic,
    erQueryTwin,
    erAddToPregnancy,
    erBreakPregnancy,
    erOnePartnership,
    erRemoveAnchor,
    erSubsets,
    erVisibleIndividuals,
    erHasIndividuals,
    erDot,
    erMerlin,
    erGenerationsMoved,
    erCheckPointStart,
    erCheckPointPost,
    erCheckPointClear,
    erMakeReadOnly,
    erResetReadOnly,
    erSaveOnCommand,
    erPrinters,
    erCanUndo,
    erCanRedo,
    erNoDiseaseSymbols,
    erRisksFile,
};

/** One command of the pedigree window. */
struct TPedigreeActionRow
{
    const char *name;    // the QAction's object name
    const char *caption; // "&" marks the mnemonic
    const char *shortcut; // QKeySequence portable text; empty: none
    int helpTopic;        // -1: none
    eEnablingRule rule;
    bool addsRelatives;   // also needs a family that is not a partial view
    const char *waitsFor; // non-empty: shown disabled, its handler comes with that unit
    void (*routine)(TPedigreeForm &); // null: the action does nothing
};

/** Every action of the window in one table, the order the ribbon and menus do not depend on. */
std::span<const TPedigreeActionRow> pedigreeActionRows();
/** The row of that name; null when none. */
const TPedigreeActionRow *pedigreeActionRow(const QString &name);
/** The caption without its "&" marks ("&&" stays one "&") and the shortcut in brackets. */
QString pedigreeActionToolTip(const TPedigreeActionRow &row);
/** The line a waiting action's tooltip adds. */
extern const QString kNotAvailableYet;
/** Why the row's action is greyed, where its rule gives a reason; empty otherwise. */
QString pedigreeActionDisabledReason(const TPedigreeActionRow &row);

/** What the enabling reads of one selected individual. */
struct TSelectedFacts
{
    int mother = -1;
    int father = -1;
    eSexes sex = sexUnknown;
    int pregnancyNum = 0;
    ePregnancyType pregnancy = Singleton;
    int partnerships = 0;
    bool anchored = false;
};

/** The window as the enabling sees it at one moment. */
struct TWindowSnapshot
{
    int selected = 0;     // individuals selected
    TSelectedFacts first; // valid when selected >= 1
    TSelectedFacts second; // valid when selected >= 2
    bool hasIndividuals = false;
    bool hasVisibleIndividuals = false;
    bool partial = false;
    bool readOnly = false;
    bool temporarilyReadOnly = false;
    bool generationsMoved = false;
    bool checkPointOpen = false;
    bool lockedMeanwhile = false;
    bool canUndo = false;
    bool canRedo = false;
    bool transactionOpen = false;
    bool dotAvailable = false;
    bool merlinAvailable = false;
    bool printers = false; // the window can print: to a printer queue or a PDF file
    bool saveOnCommand = false;
    bool useDiseaseSymbols = false;
    bool risksFilePresent = false;
};

/** Whether the row's rule holds in that state; a waiting row never is. */
bool actionEnabled(const TPedigreeActionRow &row, const TWindowSnapshot &state);
/** The names of the actions that may run in that state. Shows and writes nothing. */
QSet<QString> enabledActions(const TWindowSnapshot &state);
