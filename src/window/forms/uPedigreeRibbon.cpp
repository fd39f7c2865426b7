/*
 * Builds the table of pages, groups and entries that describes the pedigree window's ribbon, as
 * plain data and without creating widgets. Small helpers turn literals into entries, makePages
 * nests them page by page, and pedigreeRibbonPages keeps the result and hands it out by reference.
 * The strings in an entry are names to be looked up, so neither the compiler nor this code notices
 * when one matches no action, menu or control. Position in the nested lists is the only thing that
 * sets the order.
 */
#include "window/forms/uPedigreeRibbon.h"

namespace {

// The help topic comes before the icon, and the caption comes last because few buttons need one of
// their own. Icon and caption are both plain C strings, so a swapped pair still compiles and shows
// up only in the ribbon.
TRibbonEntry button(const char *action, int topic, const char *icon, const char *caption = "")
{
    TRibbonEntry entry;
    entry.kind = TRibbonEntry::Button;
    entry.name = QString::fromUtf8(action);
    entry.caption = QString::fromUtf8(caption);
    entry.helpTopic = topic;
    entry.iconName = QString::fromUtf8(icon);
    return entry;
}

// Starts from a button and changes its kind, so the menu's object name ends up in the name field,
// where a plain button holds its action's. The caption is the second argument here but the last
// one in button().
TRibbonEntry menuButton(const char *menu, const char *caption, int topic, const char *icon)
{
    TRibbonEntry entry = button(menu, topic, icon, caption);
    entry.kind = TRibbonEntry::MenuButton;
    return entry;
}

// Carries two object names: the action in name, as for a plain button, and the menu in menuName.
// This differs from a menu button, whose menu sits in name, so code reading an entry has to look
// at kind first. It takes no caption, so the one from button() stays empty.
TRibbonEntry splitButton(const char *action, const char *menu, int topic, const char *icon)
{
    TRibbonEntry entry = button(action, topic, icon);
    entry.kind = TRibbonEntry::SplitButton;
    entry.menuName = QString::fromUtf8(menu);
    return entry;
}

// Sets the kind and the control's object name only. Topic, icon and caption keep the defaults of
// TRibbonEntry.
TRibbonEntry widget(const char *name)
{
    TRibbonEntry entry;
    entry.kind = TRibbonEntry::Widget;
    entry.name = QString::fromUtf8(name);
    return entry;
}

// Takes the entries by value and moves them on, so the vector made from the caller's braced list
// is not copied a second time.
TRibbonGroup group(const char *caption, std::vector<TRibbonEntry> entries)
{
    return {QString::fromUtf8(caption), std::move(entries)};
}

TRibbonPage page(const char *caption, std::vector<TRibbonGroup> groups)
{
    return {QString::fromUtf8(caption), std::move(groups)};
}

// A button without a topic leaves F1 to the general help topic.
constexpr int kNoTopic = -1;

// By Qt's convention a single ampersand marks the access key of a caption and a doubled one stands
// for the character itself, as in "Hints && Tips". The page captions use F, E, I, V, N, T, C and
// H, each once, so a new page needs another letter or none.
std::vector<TRibbonPage> makePages()
{
    // Related actions may share a help topic: the three checkpoint buttons all give 4050, and the
    // three scaling buttons all give 280. A topic therefore cannot serve as a key for finding an
    // entry.
    return {
        page("&File operations",
             {group("File export",
                    {button("BitmapAction", 60, "image-x-generic"),
                     button("JPEGAction", 70, "image-jpeg"),
                     button("MetafileAction", 80, "x-office-drawing"),
                     button("ExportGEDCOMAction", 85, "document-export"),
                     button("AnonGEDCOMAction", 10080, "document-encrypt"),
                     button("CSVAction", 75, "text-csv"),
                     button("PNGAction", 4070, "image-png")}),
              group("Printing",
                    {button("PrinterSetupAction", 90, "printer"),
                     button("PrintAction", 350, "document-print-preview"),
                     button("ResetPrinterAction", 87, "edit-clear")}),
              group("Exit", {button("ExitAction", 92, "application-exit")})}),
        page("Database",
             {group("Managing checkpoints",
                    {button("CheckPointStartAction", 4050, "bookmark-new"),
                     button("CheckPointPostAction", 4050, "dialog-ok-apply"),
                     button("CheckPointClearAction", 4050, "document-revert")}),
              group("Read only status",
                    {button("ROAction", 4080, "object-locked"),
                     button("ResetROAction", 4080, "object-unlocked")}),
              group("Drawing", {button("SaveDrawingAction", kNoTopic, "document-save")})}),
        page("&Editing",
             {group("Editing functions",
                    {button("UndoAction", 107, "edit-undo"),
                     button("SymbolsMeaningAction", 1710, "format-list-unordered"),
                     button("DefMeaningsAction", 1720, "document-properties"),
                     button("PedigreeAction", 175, "documentinfo"),
                     button("EditCopyAction", 110, "edit-copy"),
                     button("EditManifestationColoursAction", 250, "format-fill-color")})}),
        page("&Individuals",
             {group("Individual editing functions",
                    {button("FindIndividualAction", 100, "edit-find"),
                     button("EditIndManifestationsAction", 450, "view-list-details"),
                     button("IndEditAction", 440, "user-properties"),
                     button("BreakPedigreeLinksAction", 345, "remove-link"),
                     button("HideInfoAction", 1730, "hint"),
                     button("HideSymbolAction", 340, "view-hidden"),
                     button("HideUnhideAction", 340, "visibility", "Hide|Show symbols...")})}),
        page("&View",
             {group("Drawing views",
                    {button("PedigreeGraphAction", 230, "distribute-graph"),
                     button("ShowAllAction", 340, "view-visible", "Show all symbols")}),
              group("Scaling the drawing",
                    {button("ScaleAction", 280, "zoom-select"),
                     button("Scale100Action", 280, "zoom-original"),
                     button("FitScreenAction", 280, "zoom-fit-best"),
                     widget("ScaleBar")}),
              group("Styles",
                    {button("StyleAction", 1740, "preferences-desktop-theme"),
                     widget("StyleBox"),
                     widget("ShowInitialsCB")})}),
        page(
            "Ma&nagement",
            {group("Management functions",
                   {button("AttributesAction", 130, "configure"),
                    button("UpdateSettingsAction", 1750, "download"),
                    menuButton("StyleMenu", "Application style", 1760, "preferences-desktop-color"),
                    button("RemoveAnchorsAction", 140, "anchor"),
                    splitButton("SubsetsAction", "SubsetsMenu", 1980, "view-filter")})}),
        page("Layout",
             {group("Layout functions",
                    {button("SetPositionsAction", 310, "distribute-horizontal"),
                     button("RedrawPositionsAction",
                            1770,
                            "distribute-graph-directed",
                            "Layout using GraphViz"),
                     button("actResetPlain", kNoTopic, "distribute-vertical")})}),
        page("&Tools",
             {group("Tools",
                    {button("EmailAction", 1780, "mail-send"),
                     button("AnnotationAction", 120, "insert-text"),
                     menuButton("InsertMenu", "Insert pedigree...", 1790, "document-import"),
                     button("ReportsAction", 305, "office-report"),
                     button("ResetGenerationsAction", 315, "edit-reset"),
                     button("ActionMoveToOrigin", kNoTopic, "go-home")})}),
        page("Genetic markers",
             {group("Genetic marker functions",
                    {button("PasteMrkrsAction", 1810, "edit-paste"),
                     button("IndAllelesAction", 1820, "document-edit"),
                     widget("ChromosomeCB")})}),
        page("&Calculations",
             {group("Calculations on pedigrees",
                    {button("EditRisksAction", 177, "x-office-document"),
                     menuButton(
                         "CalculationsMenu", "Calculations...", 510, "accessories-calculator")}),
              group("Calculations on symbols", {button("KinshipAction", 435, "formula")})}),
        page("&Help",
             {group("Help on using Stirpex",
                    {button("HelpAction", kNoTopic, "help-contents"),
                     menuButton("DemonstrationsMenu", "Demonstrations", 95, "media-playback-start"),
                     menuButton("PDFMenu", "PDF files...", 1840, "application-pdf"),
                     button("HintsAction", 1835, "help-hint", "Hints && Tips"),
                     button("ShortcutListAction", 4040, "input-keyboard"),
                     button("ProblemHelpAction", 4030, "dialog-question")}),
              group("Reporting",
                    {button("AboutAction", 1850, "help-about"),
                     button("ReportErrorAction", kNoTopic, "tools-report-bug")}),
              group("Debug", {button("DocPedAction", 4090, "debug-run")})}),
    };
}

} // namespace

// Callers share one constant list, and the reference stays good until the program's statics are
// destroyed. Whatever changes while the window is open, such as an action's enabled state, has no
// place in it.
const std::vector<TRibbonPage> &pedigreeRibbonPages()
{
    // Being local to the function, the list is built on the first call and not at program start,
    // so it does not depend on the order in which other files set up their statics. The language
    // also guarantees that it is built once when threads call together.
    static const std::vector<TRibbonPage> pages = makePages();
    return pages;
}
