#include "window/forms/uPedigreeForm.h"

// Routines of the window's commands that are still to be written; each group moves to its own
// file as it is written.

// ---- views and the database actions ----
// ---- end of views ----

// ---- run-time menus, the printer and help files ----
// ---- end of run-time menus ----

// ---- individual, file and help actions ----
// ---- end of individual actions ----
