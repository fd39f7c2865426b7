/*
 * Keeps the commands of the pedigree window in one constant table and works out, from a snapshot
 * of the window, which of them may run. A caller fills a TWindowSnapshot and hands it to
 * enabledActions, which puts the rows through actionEnabled; that applies the bars on waiting rows
 * and partial views before ruleHolds judges the row's own rule. The result is a set of names, and
 * pedigreeActionRow leads from a name back to its row, whose routine then acts on the form it is
 * given. Tooltips and the reasons for greyed commands are looked up from the same rows, so the
 * name is the key that ties these steps together. The enabling reads nothing but its arguments and
 * the table, so one snapshot gives one answer.
 */
#include "window/forms/uPedigreeActions.h"

#include "dataentry/forms/uAdvancedSearchForm.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "risk/uRiskResultsFile.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>

// A const at namespace scope is private to its source file by default. The extern declaration in
// the header included above gives this one external linkage, so that include has to stay ahead of
// the definition.
const QString kNotAvailableYet = QStringLiteral("Not available yet.");

namespace {

// What the waiting actions wait for, named as the user would look for it.
constexpr const char *kGedcom = "the GEDCOM export";

/** The adding routines read Shift and Ctrl as they are held when the action runs. */
Qt::KeyboardModifiers held()
{
    // Qt answers from the keyboard events it has already processed rather than by polling the
    // keyboard, so the result matches the event that set the action off.
    return QGuiApplication::keyboardModifiers();
}

// Number and side are template arguments because the table stores plain function pointers, which
// can't carry data. Each pair used in the table becomes a function of its own with the signature
// the routine field expects: degreeView<3, spMaternal> calls limitViewToDegrees(3, spMaternal).
// The table uses 1 to 6 for each of three sides; another degree needs only another row.
template <int degrees, eSideOfPedigree side>
void degreeView(TPedigreeForm &form)
{
    form.limitViewToDegrees(degrees, side);
}

// Four help entries share one method of the form and differ only in the tag, which is fixed at
// compile time: the row with pdfFile<2> runs PDFActionExecute(2). The tag has to be one that
// PDFActionExecute knows, as nothing is checked here.
template <int tag>
void pdfFile(TPedigreeForm &form)
{
    form.PDFActionExecute(tag);
}

// The codes pass unchanged to ChangeBoxColoursClick, so the numbers in the table and those the
// form handles must agree. The rows use 1 to 15 and also -1, which is why the parameter is a
// signed int.
template <int code>
void boxColours(TPedigreeForm &form)
{
    form.ChangeBoxColoursClick(code);
}

/** The search wizard in its report run type, over the library's pedigree database. */
void pedigreeReports(TPedigreeForm &form)
{
    showPedigreeReports(&form);
}

/** The results file of the risk models, opened by the desktop's RTF program over the window. */
void editRiskResults(TPedigreeForm &form)
{
    showResultsFile(&form);
}

/** The colours and patterns of the family's diseases; the key and the symbols show them after. */
void editManifestationColours(TPedigreeForm &form)
{
    // The form is given the pedigree of this very window, reached through its PedigreeObject, so
    // the colours edited belong to the family on the drawing that is repainted next.
    modelForms().showManifestationColourForm(form.PedigreeObject().Pedigree(), true);
    // Runs after the call above without asking how it ended, so the drawing is repainted even if
    // nothing was altered.
    form.repaintDrawing();
}

/** The family handed to the family-history XML export, which says that it wrote no file. */
void createXMLFile(TPedigreeForm &form)
{
    form.PedigreeObject().Pedigree().ExportToXML();
}

// Wraps one method call on the form in a lambda. With no captures the lambda converts to the plain
// function pointer the routine field holds, and does so in a constant expression, as the constexpr
// table requires. The arguments are part of the lambda's body, so held() in a row is evaluated
// when the command runs, not when the table is built. The macro is undefined right after the
// table.
#define LINEACOR_RUN(call) [](TPedigreeForm &form) { form.call; }

// Values are given by position: name, caption, shortcut, help topic, rule, addsRelatives,
// waitsFor, routine. A member inserted in the middle of TPedigreeActionRow therefore shifts the
// values of all these rows. Shortcut and waitsFor are tested by reading their first character, so
// an absent one must be "" and not null. The routine alone may be null, and such a row can still
// be enabled, as SubsetRestrictAction is with erAlways; whoever runs a routine has to test the
// pointer first. Names must be unique, since lookups stop at the first match.
constexpr TPedigreeActionRow kRows[] = {
    // Adding relatives.
    {"AddParentAction", "Parents", "", -1, erParents, true, "", LINEACOR_RUN(AddParentActionExecute())},
    {"AddMotherAction", "Mother", "", -1, erMother, true, "", LINEACOR_RUN(AddMotherActionExecute())},
    {"AddFatherAction", "Father", "", -1, erFather, true, "", LINEACOR_RUN(AddFatherActionExecute())},
    {"AddSisRAction", "Sister->", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddSisRActionExecute(held()))},
    {"AddSisLAction", "<-Sister", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddSisLActionExecute(held()))},
    {"AddBroRAction", "Brother->", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddBroRActionExecute())},
    {"AddBroLAction", "<-Brother", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddBroLActionExecute(held()))},
    {"ActionAddSiblingR", "Sibling ->", "", -1, erAlways, true, "", LINEACOR_RUN(ActionAddSiblingRExecute())},
    {"ActionAddSiblingL", "<- Sibling", "", -1, erAlways, true, "", LINEACOR_RUN(ActionAddSiblingLExecute())},
    {"AddPartnerRAction", "Partner->", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddPartnerRActionExecute())},
    {"AddPartnerLAction", "<-Partner", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddPartnerLActionExecute())},
    {"AddDauAction", "Daughter", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddDauActionExecute(held()))},
    {"AddSonAction", "Son", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(AddSonActionExecute(held()))},
    {"ActionAddChildR", "Child ->", "", -1, erAlways, true, "", LINEACOR_RUN(ActionAddChildRExecute(held()))},
    {"ActionAddChildL", "<- Child", "", -1, erAlways, true, "", LINEACOR_RUN(ActionAddChildLExecute(held()))},
    {"MiscarriageAction", "Miscarriage", "", -1, erOneOrTwo, true, "", LINEACOR_RUN(MiscarriageActionExecute(held()))},
    {"MonozygoticTwin", "Monozygotic", "", -1, erMonozygotic, true, "", LINEACOR_RUN(MonozygoticTwinExecute())},
    {"DizygoticTwin", "Dizygotic", "", -1, erDizygotic, true, "", LINEACOR_RUN(DizygoticTwinExecute())},
    {"QueryTwin", "Twin ?type", "", -1, erQueryTwin, true, "", LINEACOR_RUN(QueryTwinExecute())},
    {"AddToPregnancyAction", "Add to pregnancy", "", -1, erAddToPregnancy, true, "", LINEACOR_RUN(AddToPregnancyActionExecute())},
    {"BreakPregnancyAction", "Break pregnancy", "", -1, erBreakPregnancy, true, "", LINEACOR_RUN(BreakPregnancyActionExecute())},
    {"SpermDonorAction", "Sperm donor", "", -1, erOneToThree, true, "", LINEACOR_RUN(SpermDonorActionExecute())},
    {"OvumDonorAction", "Ovum donor", "", -1, erTwoOrThree, true, "", LINEACOR_RUN(OvumDonorActionExecute())},
    {"SurrogateAction", "Surrogate", "", -1, erTwoOrThree, true, "", LINEACOR_RUN(SurrogateActionExecute())},
    {"SurrogateDonorAction", "Surrogate donor", "", -1, erOneToThree, true, "", LINEACOR_RUN(SurrogateDonorActionExecute())},

    // Individuals and drawn objects.
    {"DeleteSymbolAction", "Delete symbol", "", -1, erIndividualSelected, false, "", LINEACOR_RUN(DeleteSymbolClick())},
    {"AliveDeadAction", "Alive|Dead", "", -1, erIndividualSelected, false, "", LINEACOR_RUN(AliveDeadActionExecute())},
    {"ProbandAction", "Proband +|-", "", -1, erIndividualSelected, false, "", LINEACOR_RUN(ProbandActionExecute())},
    {"AdoptedAction", "Adopted +|-", "", -1, erIndividualSelected, false, "", LINEACOR_RUN(AdoptedActionExecute())},
    {"IndEditAction", "Edit individual details...", "", 440, erAlways, false, "", LINEACOR_RUN(IndEditActionExecute())},
    {"EditIndManifestationsAction", "Edit manifestations...", "", 450, erIndividualSelected, false, "", LINEACOR_RUN(EditIndManifestationsActionExecute())},
    {"AddAction", "Additional edit", "", -1, erAlways, false, "", LINEACOR_RUN(AddActionExecute())},
    {"HideSymbolAction", "Hide symbol", "", 340, erAlways, false, "", LINEACOR_RUN(HideSymbolActionExecute())},
    {"HideInfoAction", "Hide|Show information", "", 1730, erIndividualSelected, false, "", LINEACOR_RUN(HideInfoActionExecute())},
    {"UnhideInfoAction", "Unhide information", "", -1, erAlways, false, "", LINEACOR_RUN(UnhideInfoActionExecute())},
    {"HideUnhideAction", "Hide|Unhide symbols...", "", 340, erAlways, false, "", LINEACOR_RUN(HideUnhideActionExecute())},
    {"ShowAllAction", "Unhide all symbols", "", 340, erAlways, false, "", LINEACOR_RUN(ShowAllActionExecute())},
    {"BreakPedigreeLinksAction", "Break pedigree links", "", 345, erOneIndividual, false, "", LINEACOR_RUN(BreakPedigreeLinksActionExecute())},
    {"EditMarriageAction", "Edit marriage", "", -1, erOnePartnership, false, "", LINEACOR_RUN(EditMarriageActionExecute())},
    {"DeleteMarriageAction", "Delete marriage", "", -1, erOnePartnership, false, "", LINEACOR_RUN(DeleteMarriageActionExecute())},
    {"InfoSrcAction", "Information source", "", -1, erOneIndividual, false, "", LINEACOR_RUN(InfoSrcActionExecute())},
    {"AnchorAction", "Anchor to symbol", "", -1, erAlways, false, "", LINEACOR_RUN(AnchorActionExecute())},
    {"ClearAnchorAction", "Clear anchor", "", -1, erNever, false, "", nullptr},
    {"RemoveAnchorAction", "Remove anchor", "", -1, erRemoveAnchor, false, "", LINEACOR_RUN(RemoveAnchorActionExecute())},
    {"RemoveAnchorsAction", "Remove anchors", "", 140, erAlways, false, "", LINEACOR_RUN(RemoveAnchorsActionExecute())},
    {"FindIndividualAction", "Find individual...", "Ctrl+F", 100, erAlways, false, "", LINEACOR_RUN(FindIndividualActionExecute())},
    {"KinshipAction", "Kinship", "", 435, erTwoIndividuals, false, "", LINEACOR_RUN(KinshipActionExecute())},
    {"AnnotationAction", "Annotation...", "Alt+A", 120, erAlways, false, "", LINEACOR_RUN(AnnotationActionExecute())},
    {"LimitViewAction", "Limit view of pedigree...", "", -1, erIndividualSelected, false, "", LINEACOR_RUN(LimitViewActionExecute())},
    {"SubsetsAction", "Subset of pedigree", "", 1980, erSubsets, false, "", LINEACOR_RUN(SubsetsActionExecute())},
    {"SubsetShowAllAction", "Show all", "", -1, erAlways, false, "", LINEACOR_RUN(ShowAllActionExecute())},
    {"SubsetRestrictAction", "Restrict °s of relationship", "", -1, erAlways, false, "", nullptr},
    {"SubsetPaternalAction", "Show paternal relatives", "", -1, erOneIndividual, false, "", nullptr},
    {"SubsetMaternalAction", "Show maternal relatives", "", -1, erOneIndividual, false, "", nullptr},
    {"SubsetDescendantAction", "Show descendants", "", -1, erNever, false, "", nullptr},
    {"SubsetDirectAction", "Show direct connections", "", -1, erNever, false, "", nullptr},
    {"ShowDescendantsAction", "Hide all but this branch", "", -1, erNever, false, "", nullptr},
    // The degree entries of the subsets menu: both sides, then paternal, then maternal.
    {"DegreeBoth1", "First ° of relationship", "", -1, erAlways, false, "", degreeView<1, spBoth>},
    {"DegreeBoth2", "2 °s of relationship", "", -1, erAlways, false, "", degreeView<2, spBoth>},
    {"DegreeBoth3", "3 °s of relationship", "", -1, erAlways, false, "", degreeView<3, spBoth>},
    {"DegreeBoth4", "4 °s of relationship", "", -1, erAlways, false, "", degreeView<4, spBoth>},
    {"DegreeBoth5", "5 °s of relationship", "", -1, erAlways, false, "", degreeView<5, spBoth>},
    {"DegreeBoth6", "6 °s of relationship", "", -1, erAlways, false, "", degreeView<6, spBoth>},
    {"DegreePaternal1", "First ° of relationship", "", -1, erAlways, false, "", degreeView<1, spPaternal>},
    {"DegreePaternal2", "2 °s of relationship", "", -1, erAlways, false, "", degreeView<2, spPaternal>},
    {"DegreePaternal3", "3 °s of relationship", "", -1, erAlways, false, "", degreeView<3, spPaternal>},
    {"DegreePaternal4", "4 °s of relationship", "", -1, erAlways, false, "", degreeView<4, spPaternal>},
    {"DegreePaternal5", "5 °s of relationship", "", -1, erAlways, false, "", degreeView<5, spPaternal>},
    {"DegreePaternal6", "6 °s of relationship", "", -1, erAlways, false, "", degreeView<6, spPaternal>},
    {"DegreeMaternal1", "First ° of relationship", "", -1, erAlways, false, "", degreeView<1, spMaternal>},
    {"DegreeMaternal2", "2 °s of relationship", "", -1, erAlways, false, "", degreeView<2, spMaternal>},
    {"DegreeMaternal3", "3 °s of relationship", "", -1, erAlways, false, "", degreeView<3, spMaternal>},
    {"DegreeMaternal4", "4 °s of relationship", "", -1, erAlways, false, "", degreeView<4, spMaternal>},
    {"DegreeMaternal5", "5 °s of relationship", "", -1, erAlways, false, "", degreeView<5, spMaternal>},
    {"DegreeMaternal6", "6 °s of relationship", "", -1, erAlways, false, "", degreeView<6, spMaternal>},

    // Layout and view.
    {"SetPositionsAction", "Adjust symbol positions", "F4", 310, erVisibleIndividuals, false, "", LINEACOR_RUN(SetPositionsActionExecute())},
    {"RedrawPositionsAction", "Layout using GraphViz", "", 1770, erDot, false, "", LINEACOR_RUN(RedrawPositionsActionExecute())},
    {"actResetPlain", "Layout again", "", -1, erAlways, false, "", LINEACOR_RUN(actResetPlainExecute())},
    {"ResetGenerationsAction", "Reset generations", "", 315, erGenerationsMoved, false, "", LINEACOR_RUN(ResetGenerationsActionExecute())},
    {"ActionMoveToOrigin", "Move to origin", "", -1, erAlways, false, "", LINEACOR_RUN(ActionMoveToOriginExecute())},
    {"PedigreeGraphAction", "Marriage node graph...", "", 230, erDot, false, "", LINEACOR_RUN(PedigreeGraphActionExecute())},
    {"FitScreenAction", "Fit to screen", "", 280, erAlways, false, "", LINEACOR_RUN(FitToScreen())},
    {"Scale100Action", "Scale to 100%", "", 280, erAlways, false, "", LINEACOR_RUN(ScaleTo100())},
    {"ScaleAction", "Scale drawing", "", 280, erAlways, false, "", LINEACOR_RUN(ScaleActionExecute())},
    {"StyleAction", "Create/edit styles", "", 1740, erAlways, false, "", LINEACOR_RUN(StyleActionExecute())},
    {"Standard", "Standard", "", -1, erAlways, false, "", LINEACOR_RUN(StandardExecute())},
    // The other bar styles do not exist here: listed, greyed, and their tooltip says why.
    {"XPStyleAction", "XP Style", "", -1, erNever, false, "", nullptr},
    {"Office2003SilverAction", "Office 2003 Silver", "", -1, erNever, false, "", nullptr},
    {"Office2003OliveAction", "Office 2003 Olive", "", -1, erNever, false, "", nullptr},
    {"Office2003BlueAction", "Office 2003 Blue", "", -1, erNever, false, "", nullptr},
    {"Office2003ClassicAction", "Office 2003 Classic", "", -1, erNever, false, "", nullptr},
    {"Office2003AutoAction", "Office 2003 Automatic", "", -1, erNever, false, "", nullptr},

    // Database and file.
    {"CheckPointStartAction", "Create checkpoint", "", 4050, erCheckPointStart, false, "", LINEACOR_RUN(CheckPointStartActionExecute())},
    {"CheckPointPostAction", "Post changes", "", 4050, erCheckPointPost, false, "", LINEACOR_RUN(CheckPointPostActionExecute())},
    {"CheckPointClearAction", "Clear checkpoint", "", 4050, erCheckPointClear, false, "", LINEACOR_RUN(CheckPointClearActionExecute())},
    {"ROAction", "Make read only", "", 4080, erMakeReadOnly, false, "", LINEACOR_RUN(ROActionExecute())},
    {"ResetROAction", "Reset RO status", "", 4080, erResetReadOnly, false, "", LINEACOR_RUN(ResetROActionExecute())},
    {"SaveDrawingAction", "Save drawing", "", -1, erSaveOnCommand, false, "", LINEACOR_RUN(SaveDrawingActionExecute())},
    {"SaveToDBAction", "&Save", "Ctrl+S", -1, erNever, false, "", nullptr},
    {"UpdateDBAction", "Update database", "", -1, erNever, false, "", nullptr},
    {"BitmapAction", "Bitmap...", "", 60, erAlways, false, "", LINEACOR_RUN(BitmapActionExecute())},
    {"JPEGAction", "JPEG...", "", 70, erAlways, false, "", LINEACOR_RUN(JPEGActionExecute())},
    {"PNGAction", "PNG...", "", 4070, erAlways, false, "", LINEACOR_RUN(PNGActionExecute())},
    {"MetafileAction", "Metafile...", "", 80, erAlways, false, "", LINEACOR_RUN(MetafileActionExecute())},
    {"EditCopyAction", "Copy", "Ctrl+C", 110, erHasIndividuals, false, "", LINEACOR_RUN(EditCopyActionExecute())},
    {"ExportGEDCOMAction", "GEDCOM...", "", 85, erAlways, false, "", LINEACOR_RUN(ExportGEDCOMActionExecute(false))},
    {"AnonGEDCOMAction", "Anonymised GEDCOM...", "", 10080, erAlways, false, "", LINEACOR_RUN(ExportGEDCOMActionExecute(true))},
    {"EmailAction", "Email pedigree...", "", 1780, erAlways, false, "", LINEACOR_RUN(EmailActionExecute())},
    {"CSVAction", ".csv file...", "", 75, erAlways, false, "", LINEACOR_RUN(CSVActionExecute())},
    {"CreateXMLAction", "Create XML File...", "Ctrl+Y", -1, erAlways, false, "", createXMLFile},
    {"PrintAction", "Print preview...", "Ctrl+P", 350, erPrinters, false, "", LINEACOR_RUN(PrintActionExecute())},
    {"PrinterSetupAction", "Print setup", "Ctrl+Q", 90, erPrinters, false, "", LINEACOR_RUN(PrinterSetupActionExecute())},
    {"ResetPrinterAction", "Reset printer", "", 87, erAlways, false, "", LINEACOR_RUN(ResetPrinterActionExecute())},
    {"ExitAction", "Exit", "Ctrl+X", 92, erAlways, false, "", LINEACOR_RUN(ExitActionExecute())},

    // Editing, settings and reports.
    {"UndoAction", "Undo", "Ctrl+Z", 107, erCanUndo, false, "", LINEACOR_RUN(UndoActionExecute())},
    {"RedoAction", "&Redo", "Ctrl+Alt+Z", -1, erCanRedo, false, "", LINEACOR_RUN(RedoActionExecute())},
    {"SymbolsMeaningAction", "Symbol meanings...", "", 1710, erAlways, false, "", LINEACOR_RUN(SymbolsMeaningActionExecute())},
    {"DefMeaningsAction", "Default symbol meanings...", "", 1720, erNoDiseaseSymbols, false, "", LINEACOR_RUN(DefMeaningsActionExecute())},
    {"PedigreeAction", "Pedigree Info...", "", 175, erAlways, false, "", LINEACOR_RUN(PedigreeActionExecute())},
    {"EditManifestationColoursAction", "Edit manifestation colours...", "", 250, erAlways, false, "", editManifestationColours},
    {"AttributesAction", "Attributes...", "F2", 130, erAlways, false, "", LINEACOR_RUN(AttributesActionExecute())},
    {"UpdateSettingsAction", "Update settings from server", "", 1750, erAlways, false, "", LINEACOR_RUN(UpdateSettingsActionExecute())},
    {"CusomizeAction", "Customize...", "", -1, erAlways, false, "", LINEACOR_RUN(CusomizeActionExecute())},
    {"UserQueryAction", "Database query...", "", -1, erNever, false, "", nullptr},
    {"ReportsAction", "Pedigree reports...", "", 305, erAlways, false, "", pedigreeReports},
    {"EditRisksAction", "Edit risk results", "", 177, erRisksFile, false, "", editRiskResults},
    {"PlaceMarkerAction", "&PlaceMarkerAction", "", -1, erNever, false, "", nullptr},
    {"PlaceAppendAction", "---", "", -1, erNever, false, "", nullptr},

    // Genetic markers and haplotypes.
    {"PasteMrkrsAction", "Paste markers...", "", 1810, erNever, false, "", nullptr},
    {"IndAllelesAction", "Edit individual alleles", "", 1820, erNever, false, "", nullptr},
    {"SwapAllelesAction", "Swap alleles", "", -1, erAlways, false, "", LINEACOR_RUN(SwapAllelesActionExecute())},
    {"SwapStatusAction", "Swap status", "", -1, erAlways, false, "", LINEACOR_RUN(SwapStatusActionExecute())},
    {"PatAffAction", "Paternal affected", "", -1, erAlways, false, "", boxColours<1>},
    {"MatAffAction", "Maternal affected", "", -1, erAlways, false, "", boxColours<2>},
    {"PatUnaffAction", "Paternal unaffected", "", -1, erAlways, false, "", boxColours<3>},
    {"MatUnaffAction", "Maternal unaffected", "", -1, erAlways, false, "", boxColours<4>},
    {"PatUninfAction", "Uninformative", "", -1, erAlways, false, "", boxColours<5>},
    {"PatAction", "Maternal", "", -1, erAlways, false, "", boxColours<6>},
    {"MatUninfAction", "Paternal", "", -1, erAlways, false, "", boxColours<7>},
    {"UnkNormMatAction", "Unknown normal maternal", "", -1, erAlways, false, "", boxColours<8>},
    {"UnkNormPatAction", "Unknown normal paternal", "", -1, erAlways, false, "", boxColours<9>},
    {"UnkAffMatAction", "Unknown affected maternal", "", -1, erAlways, false, "", boxColours<10>},
    {"UnkAffPatAction", "Unknown affected paternal", "", -1, erAlways, false, "", boxColours<11>},
    {"DefNormMatAction", "Default maternal normal", "", -1, erAlways, false, "", boxColours<12>},
    {"DefNormPatAction", "Default Paternal normal", "", -1, erAlways, false, "", boxColours<13>},
    {"DefPatAffAction", "Default paternal affected", "", -1, erAlways, false, "", boxColours<14>},
    {"DefMatAffAction", "Default maternal affected", "", -1, erAlways, false, "", boxColours<15>},
    {"HapErrorAction", "Error", "", -1, erAlways, false, "", boxColours<-1>},
    {"ChooseColourAction", "Select...", "", -1, erAlways, false, "", LINEACOR_RUN(ChooseColourActionExecute())},
    {"GenHapAction", "Allow crossing over", "", -1, erAlways, false, "", LINEACOR_RUN(GenHapActionExecute())},
    {"NoCrossOverAction", "No crossing over", "", -1, erAlways, false, "", LINEACOR_RUN(NoCrossOverActionExecute())},
    {"AffRecAction", "Recessive affected haplotypes", "", -1, erAlways, false, "", LINEACOR_RUN(AffRecActionExecute())},
    {"AffDomAction", "Dominant affected haplotype", "", -1, erAlways, false, "", LINEACOR_RUN(AffDomActionExecute())},
    {"MerlinAction", "Merlin haplotyping", "", -1, erMerlin, false, "", LINEACOR_RUN(MerlinActionExecute())},

    // Help.
    {"HelpAction", "Help", "", 10, erAlways, false, "", LINEACOR_RUN(HelpActionExecute())},
    {"HintsAction", "Hints && Tips", "", 1835, erAlways, false, "", LINEACOR_RUN(HintsActionExecute())},
    {"ProblemHelpAction", "Problems", "", 4030, erAlways, false, "", LINEACOR_RUN(ProblemHelpActionExecute())},
    {"AboutAction", "About viewer", "", 1850, erAlways, false, "", LINEACOR_RUN(AboutActionExecute())},
    {"ShortcutListAction", "Kbd shortcuts", "", 4040, erAlways, false, "", LINEACOR_RUN(ShortcutListActionExecute())},
    {"PDFGSAction", "Getting started...", "", -1, erAlways, false, "", pdfFile<1>},
    {"PDFAdvAction", "Advanced drawing...", "", -1, erAlways, false, "", pdfFile<2>},
    {"PDFManageAction", "Managing VT...", "", -1, erAlways, false, "", pdfFile<3>},
    {"PDFUserAction", "User database...", "", -1, erAlways, false, "", pdfFile<4>},
    {"DocPedAction", "Document Pedigree", "", 4090, erAlways, false, "", LINEACOR_RUN(DocPedActionExecute())},
    {"ReportErrorAction", "Report errors...", "", -1, erNever, false, "", nullptr},
    {"LettersAction", "Letters && reports", "", -1, erAlways, false, "", nullptr},
};

#undef LINEACOR_RUN

// Full siblings only: both parents have to match, and a negative number stands for a parent who is
// not recorded.
bool siblings(const TSelectedFacts &a, const TSelectedFacts &b)
{
    // The first test keeps two people without recorded parents from passing as siblings merely
    // because -1 equals -1. One known parent is enough if the other is missing for both: (4, -1)
    // and (4, -1) match. Mother 4 with fathers 7 and 9 does not, so half siblings are refused.
    return (a.mother >= 0 || a.father >= 0) && a.mother == b.mother && a.father == b.father;
}

// Takes any pregnancy type other than Singleton as a multiple one, including twins whose type is
// unknown. A type added to the enumeration would count as multiple without a change here.
bool multiple(const TSelectedFacts &a)
{
    return a.pregnancy != Singleton;
}

/** Two siblings of one pregnancy, not both of that twin type already. */
bool twins(const TWindowSnapshot &s, ePregnancyType type)
{
    // The count comes first because the second set of facts means nothing until two are selected.
    // The last test turns a command off only when it would change neither sibling: for a pair
    // already marked Identical_Twin the monozygotic command is off while the dizygotic and unknown
    // ones stay on, and if just one of the two has the type, the command for that type stays on
    // too.
    return s.selected == 2 && siblings(s.first, s.second)
           && s.first.pregnancyNum == s.second.pregnancyNum
           && !(s.first.pregnancy == type && s.second.pregnancy == type);
}

// Judges the rule alone; the bars for waiting rows and partial views belong to actionEnabled, so a
// true result here is not yet permission to run. A new rule needs an enumerator in the header and
// a case here, otherwise its rows stay greyed.
bool ruleHolds(eEnablingRule rule, const TWindowSnapshot &s)
{
    // The facts of the first and second individual hold defaults until enough are selected. For
    // that reason each case below tests the count before it reads them, and a new case must keep
    // that order.
    const int n = s.selected;
    // There is no default label, which lets compilers that check enum switches warn when an
    // enumerator has no case.
    switch (rule) {
    case erAlways:
        return true;
    case erNever:
        return false;
    case erIndividualSelected:
        return n >= 1;
    case erOneIndividual:
        return n == 1;
    case erTwoIndividuals:
        return n == 2;
    case erOneOrTwo:
        return n == 1 || n == 2;
    case erOneToThree:
        return n >= 1 && n <= 3;
    case erTwoOrThree:
        return n == 2 || n == 3;
    case erParents:
        // One person qualifies only while neither parent is recorded. With mother 4 and no father
        // this is false, and erFather offers the missing one instead. With two or three selected,
        // the count alone decides and their recorded parents are not looked at.
        return (n == 1 && s.first.mother < 0 && s.first.father < 0) || (n >= 2 && n <= 3);
    case erMother:
        // The father plays no part here, so the mother can be added whether or not he is recorded.
        // With two selected the answer is false even if both lack a mother.
        return n == 1 && s.first.mother < 0;
    case erFather:
        return n == 1 && s.first.father < 0;
    case erMonozygotic:
        // Adds to the twin test that both have the same recorded sex. Two individuals whose sex is
        // unknown compare as equal and pass. The dizygotic and unknown types below make no such
        // demand.
        return twins(s, Identical_Twin) && s.first.sex == s.second.sex;
    case erDizygotic:
        return twins(s, Dizygous_Twin);
    case erQueryTwin:
        return twins(s, Twin_Type_Unknown);
    case erAddToPregnancy:
        // The inequality means exactly one of the two belongs to a multiple pregnancy, so there is
        // one to join and one to be added. Two singletons fail, and so do two twins, even if they
        // come from different pregnancies.
        return n == 2 && siblings(s.first, s.second)
               && multiple(s.first) != multiple(s.second);
    case erBreakPregnancy:
        // Works on one person at a time; a singleton has no shared pregnancy to leave.
        return n == 1 && multiple(s.first);
    case erOnePartnership:
        // Exactly one partnership, so that the marriage meant is beyond doubt. Someone with two
        // partnerships gets false here, just as someone with none does.
        return n == 1 && s.first.partnerships == 1;
    case erRemoveAnchor:
        // With nothing selected the rule holds, and the short circuit keeps the unset facts from
        // being read. With several selected only the first one's anchor counts.
        return n == 0 || s.first.anchored;
    case erSubsets:
        // A partial view keeps the subsets menu within reach whatever the selection. Without the
        // second test a user who has restricted the view and then selects nobody would lose the
        // menu that holds "Show all".
        return n == 1 || s.partial;
    case erVisibleIndividuals:
        return s.hasVisibleIndividuals;
    case erHasIndividuals:
        return s.hasIndividuals;
    case erDot:
        return s.dotAvailable;
    case erMerlin:
        return s.merlinAvailable;
    case erGenerationsMoved:
        return s.generationsMoved;
    case erCheckPointStart:
        // At most one checkpoint is open at a time, and none is started on a read-only pedigree.
        // Once it is open, this rule turns off and the clear rule turns on.
        return !s.checkPointOpen && !s.readOnly;
    case erCheckPointPost:
        // A lock that came up while the checkpoint was open blocks posting but not clearing, so
        // the user can still get out of the checkpoint.
        return s.checkPointOpen && !s.lockedMeanwhile;
    case erCheckPointClear:
        return s.checkPointOpen;
    case erMakeReadOnly:
        // An open checkpoint has to be posted or cleared first. A temporary read-only state also
        // turns this off, and the command that resets it takes its place.
        return !s.readOnly && !s.temporarilyReadOnly && !s.checkPointOpen;
    case erResetReadOnly:
        // Only the temporary state can be reset. If readOnly is set as well, this is false and so
        // is the rule above, which leaves both commands greyed.
        return s.temporarilyReadOnly && !s.readOnly;
    case erSaveOnCommand:
        return s.saveOnCommand;
    case erPrinters:
        return s.printers;
    case erCanUndo:
        // History alone is not enough: while a transaction is open, undo stays off, and redo below
        // follows the same condition, so neither steps through the history in the middle of a
        // change.
        return s.canUndo && !s.transactionOpen;
    case erCanRedo:
        return s.canRedo && !s.transactionOpen;
    case erNoDiseaseSymbols:
        // The snapshot's flag is turned round: the default meanings can be edited only while
        // disease symbols are not in use.
        return !s.useDiseaseSymbols;
    case erRisksFile:
        return s.risksFilePresent;
    }
    // Reached only by a value outside the enumerators handled above; the command is then greyed
    // rather than let through.
    return false;
}

} // namespace

// The span refers to the static table itself and copies nothing. It and the pointers in its rows
// stay valid for the whole run of the program, so callers may keep them.
std::span<const TPedigreeActionRow> pedigreeActionRows()
{
    return kRows;
}

// Returns a pointer into the constant table that stays valid and must not be deleted. An unknown
// name is an ordinary outcome, so callers have to test for null.
const TPedigreeActionRow *pedigreeActionRow(const QString &name)
{
    const auto found = std::find_if(std::begin(kRows), std::end(kRows), [&name](const auto &row) {
        // The comparison is exact and respects case. The view wraps the row's characters without
        // copying them, and reading them as Latin-1 requires the names to stay plain ASCII.
        return name == QLatin1String(row.name);
    });
    return found == std::end(kRows) ? nullptr : &*found;
}

// Builds the text in two stages: the caption is freed of its mnemonic marks, then the shortcut and
// the waiting line are added if the row has them. "&Save" with "Ctrl+S" gives "Save (Ctrl+S)" on a
// desktop that writes shortcuts that way.
QString pedigreeActionToolTip(const TPedigreeActionRow &row)
{
    // Captions are read as UTF-8 because some contain the degree sign, which would come out as two
    // wrong characters if read as Latin-1.
    QString caption = QString::fromUtf8(row.caption);
    // A doubled mark stands for a real ampersand, so it is parked as a control character that no
    // caption uses before the single marks are dropped. Removing the marks first would take both
    // halves: "Hints && Tips" would lose its ampersand altogether.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    // Brings the parked ampersand back, so "Hints && Tips" ends as "Hints & Tips". This has to
    // follow the removal, or the restored character would be deleted too.
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    QString tip = caption;
    // An empty string leaves out the brackets as well. Otherwise the portable text is parsed and
    // written in the platform's own notation, so on macOS the user sees the key symbols used in
    // its menus.
    if (*row.shortcut)
        tip += QStringLiteral(" (")
               + QKeySequence(QString::fromLatin1(row.shortcut)).toString(QKeySequence::NativeText)
               + QLatin1Char(')');
    // Only the general line is added. The text in waitsFor serves as a flag and does not appear in
    // the tooltip.
    if (*row.waitsFor)
        tip += QLatin1Char('\n') + kNotAvailableYet;
    return tip;
}

// Looks the name up without checking whether the action is greyed at this moment.
// SaveDrawingAction gets its text even when saveOnCommand is set, so a caller should ask only
// about an action it has found disabled.
QString pedigreeActionDisabledReason(const TPedigreeActionRow &row)
{
    // Commands whose rule keeps them greyed for a reason the user can act on, or never lets
    // them run: the tooltip of the greyed command says so.
    // The bar styles other than "Standard" name looks this system does not have.
    static const char kNoSuchBarStyle[] =
        "This bar style does not exist on this system: the bars keep their look.";
    // Built once and kept between calls. The shared bar-style text above is static too, because
    // these entries store its address and would otherwise point at an array that is gone after the
    // first call.
    static const struct
    {
        const char *name;
        const char *reason;
    } kReasons[] = {
        {"SaveDrawingAction",
         "Used when drawings are saved with \"Save on command button only\" (\"Draw on close\" "
         "of the user administration)."},
        {"PasteMrkrsAction", "Markers are pasted on the Markers page of the individual data form."},
        {"IndAllelesAction",
         "Alleles are edited on the Markers page of the individual data form."},
        {"ShowDescendantsAction", "This command is not available."},
        {"XPStyleAction", kNoSuchBarStyle},
        {"Office2003SilverAction", kNoSuchBarStyle},
        {"Office2003OliveAction", kNoSuchBarStyle},
        {"Office2003BlueAction", kNoSuchBarStyle},
        {"Office2003ClassicAction", kNoSuchBarStyle},
        {"Office2003AutoAction", kNoSuchBarStyle},
    };
    // Compares the characters, not the pointers, and stops at the first match. A misspelt entry
    // raises no error; its command just shows no reason.
    for (const auto &entry : kReasons)
        if (qstrcmp(entry.name, row.name) == 0)
            return QString::fromUtf8(entry.reason);
    // Most rows end here, some that never run among them, such as UserQueryAction; an empty string
    // tells the caller to add nothing.
    return QString();
}

// The order runs from the general bars to the particular rule: either bar settles the matter with
// false, and neither can enable a command whose rule does not hold.
bool actionEnabled(const TPedigreeActionRow &row, const TWindowSnapshot &state)
{
    // Comes before the rule so that a waiting row stays greyed even under erAlways.
    if (*row.waitsFor)
        return false;
    // A partial view shows part of the family: relatives added there would be placed
    // against individuals the user cannot see.
    if (row.addsRelatives && state.partial)
        return false;
    // With one individual selected and the whole family in view, AddDauAction gets true here. In a
    // partial view it has already been refused above, while IndEditAction, which adds nobody,
    // still reaches this line.
    return ruleHolds(row.rule, state);
}

// Goes through the whole table on each call and remembers nothing between calls, so after a change
// in the window the caller takes a new snapshot and asks again. An action missing from the result
// is to be greyed.
QSet<QString> enabledActions(const TWindowSnapshot &state)
{
    QSet<QString> names;
    // All rows are judged against the same snapshot, so commands that depend on each other, such
    // as starting and clearing a checkpoint, can't contradict one another within one result.
    for (const TPedigreeActionRow &row : kRows)
        if (actionEnabled(row, state))
            names.insert(QString::fromLatin1(row.name));
    return names;
}
