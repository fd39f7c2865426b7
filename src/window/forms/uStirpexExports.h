#pragma once

#include "foundation/uScopedInstance.h"
#include "window/uOrvane3Batch.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// The main library's entry points. The launcher loads the library, looks each export up by
// name just before it calls it, calls openDll once, logs the user on with isUserAdministrator,
// and calls closedll last. Every 8-bit text is Windows-1252; the caller owns every buffer.
// No exception leaves an export.

#define STIRPEX_EXPORT extern "C" __attribute__((visibility("default")))

/** A host routine without arguments (the help routine is kept and never called). */
using TStirpexRoutine = void (*)();
/** The host's individual-edit routine: (entry number, var id, the individual's data, its length).
 */
using TIndEditCallback = bool (*)(int32_t entry, int32_t *id, const char *data, int32_t length);

STIRPEX_EXPORT bool openDll(intptr_t appHandle,
                            char *reply,
                            TStirpexRoutine *newIndividualCallback,
                            TStirpexRoutine *helpCallback);
STIRPEX_EXPORT void closedll();
STIRPEX_EXPORT void showFamily(int32_t *inputType,
                               const char *pedigreeNumber,
                               const char *individualID,
                               const char *userName,
                               const char *addPedInfo,
                               void *reserved);
STIRPEX_EXPORT bool isUserAdministrator(bool *validUser, bool *cancelled, char *userName);
STIRPEX_EXPORT void UserAdministration();
STIRPEX_EXPORT void copyPedigrees();
/**
 * Whether the logged-on user may check pedigrees in and out now (the rights suffix "c" of the
 * log-on); false before a log-on. The launcher asks after the administration, which can give the
 * right.
 */
STIRPEX_EXPORT bool canCopyPedigrees();
STIRPEX_EXPORT void runReports();
STIRPEX_EXPORT void
setupIndEdit(const char *caption, int32_t connectionIndex, TIndEditCallback *callback);
STIRPEX_EXPORT int32_t createPedigree(const char *ID);
STIRPEX_EXPORT int32_t createIndividual(int32_t *pedigreeID, int32_t *idNum);

class TPedigreeForm;
class TPedigreeDBSource;
class TPedigreeSources;
class QWidget;

namespace stirpex {

/** The pedigree window while the library is open; null otherwise. */
TPedigreeForm *pedigreeForm();
/** The pedigree database source while the library is open; null otherwise. */
TPedigreeDBSource *pedigreeDBSource();
/** What the host's command line asked for at openDll, while the library is open. */
bool diagnosticsFlag();
/** The host's routines kept by openDll and setupIndEdit. */
TStirpexRoutine newIndividualCallback();
TStirpexRoutine helpCallback();
TIndEditCallback indEditCallback();
int indEditConnection();
/** True while the current family is run without the window (input types 5xxx to 7xxx). */
bool runWithoutWindow();

/**
 * The nine sources in their fixed order, by class name. A source whose unit comes later stands
 * in its place (TWaitingSource); the plug-in source has no maker until it can report a name.
 * Tests put their own stand-ins in a slot.
 */
using TSourceMaker = std::function<std::unique_ptr<TPedigreeSources>(QWidget *owner)>;
/**
 * Makers that replace the named slots' own (an empty one leaves the slot out) while installed
 * (`TScopedInstance<TSourceMakers>`: tests); a name no slot has changes nothing.
 */
struct TSourceMakers
{
    std::map<QString, TSourceMaker> byClassName;
};
/**
 * The host's arguments the library reads while installed (`TScopedInstance<TLibraryArguments>`:
 * tests give their own); none or empty: the process's.
 */
struct TLibraryArguments
{
    QStringList arguments;
};
/** Where the open library's context (TLibraryContext) is kept; `library()` answers the one in
 * place. */
struct TLibrary;

/**
 * A library of its own in place for a scope (tests): nothing open at the start, closed when it
 * was opened at the end, and the former one in place again after.
 */
class TFreshLibrary
{
public:
    TFreshLibrary();
    ~TFreshLibrary();
    TFreshLibrary(const TFreshLibrary &) = delete;
    TFreshLibrary &operator=(const TFreshLibrary &) = delete;

private:
    std::unique_ptr<TLibrary> fLibrary;
    std::unique_ptr<TScopedInstance<TLibrary>> fInPlace;
};

} // namespace stirpex
