#pragma once

// The reference-data benchmarks share one program (lineacor-reference-bench): each
// bench/admin/refbench_*.cpp registers its cases, and the program's main opens the pedigree
// database (SQLite in a temporary folder, or the MariaDB server given by --mariadb=<dir>) and a
// user database beside it before any case runs.

class TPedigreeDataModule;

namespace refbench {

/** The data module the cases run on; set by main before the cases run. */
TPedigreeDataModule *&dataModule();

} // namespace refbench
