#include "window/forms/uPedigreeForm.h"

// Routines of the window's commands that are still to be written; each group moves to its own
// file as it is written.

// ---- views and the database actions ----
// ---- end of views ----

// ---- run-time menus, the printer and help files ----
// ---- end of run-time menus ----

// ---- individual, file and help actions ----
void TPedigreeForm::AliveDeadActionExecute() {}
void TPedigreeForm::ProbandActionExecute() {}
void TPedigreeForm::AdoptedActionExecute() {}
void TPedigreeForm::IndEditActionExecute() {}
void TPedigreeForm::EditIndManifestationsActionExecute() {}
void TPedigreeForm::HideSymbolActionExecute() {}
void TPedigreeForm::HideInfoActionExecute() {}
void TPedigreeForm::UnhideInfoActionExecute() {}
void TPedigreeForm::BreakPedigreeLinksActionExecute() {}
void TPedigreeForm::EditMarriageActionExecute() {}
void TPedigreeForm::DeleteMarriageActionExecute() {}
void TPedigreeForm::InfoSrcActionExecute() {}
void TPedigreeForm::AnchorActionExecute() {}
void TPedigreeForm::RemoveAnchorActionExecute() {}
void TPedigreeForm::FindIndividualActionExecute() {}
void TPedigreeForm::AnnotationActionExecute() {}
void TPedigreeForm::CSVActionExecute() {}
void TPedigreeForm::ExitActionExecute() {}
void TPedigreeForm::HelpActionExecute() {}
void TPedigreeForm::HintsActionExecute() {}
void TPedigreeForm::ProblemHelpActionExecute() {}
void TPedigreeForm::AboutActionExecute() {}
void TPedigreeForm::ShortcutListActionExecute() {}
bool TPedigreeForm::firstSelectedIsInformationSource() const { return false; }
void TPedigreeForm::hostEntryClick(int) {}
// ---- end of individual actions ----
