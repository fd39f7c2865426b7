#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>

// The main library's exports as the launcher calls them. Every 8-bit text is Windows-1252 and
// belongs to the launcher.
namespace stirpexApi {
using TRoutine = void (*)();
using TOpenDll = bool (*)(intptr_t appHandle, char *reply, TRoutine *newIndividual, TRoutine *help);
using TCloseDll = void (*)();
using TShowFamily = void (*)(int32_t *inputType,
                             const char *pedigreeNumber,
                             const char *individualID,
                             const char *userName,
                             const char *addPedInfo,
                             void *reserved);
using TIsUserAdministrator = bool (*)(bool *validUser, bool *cancelled, char *userName);
using TCommand = void (*)();
using TCanCopyPedigrees = bool (*)();
} // namespace stirpexApi

/**
 * The main library, loaded by its absolute path and never by the system's search order. Each
 * export is looked up by name just before it is called, so a library without it simply lacks
 * that command.
 */
class TMainLibrary
{
public:
    TMainLibrary();
    ~TMainLibrary();
    TMainLibrary(const TMainLibrary &) = delete;
    TMainLibrary &operator=(const TMainLibrary &) = delete;

    /** Loads the library file at this absolute path; false (with errorString) when it cannot. */
    bool load(const QString &absolutePath);
    bool isLoaded() const { return fLibrary.isLoaded(); }
    /** Lets the library go. Its code stays mapped (see the .cpp). */
    void unload();
    QString errorString() const;

    /** The export of that name, or null when the library is not loaded or has no such export. */
    template <typename T> T resolve(const char *name)
    {
        return isLoaded() ? reinterpret_cast<T>(fLibrary.resolve(name)) : nullptr;
    }

private:
    QLibrary fLibrary;
    QString fMissing;
};
