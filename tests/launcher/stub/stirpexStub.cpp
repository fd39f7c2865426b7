// A stand-in for the main library: the launcher's exports with canned answers, each call
// written as one line to the file named by STIRPEX_STUB_LOG (fields split by tabs, 8-bit texts
// as they came). The answers come from the environment:
//   STIRPEX_STUB_REPLY  the feature reply written over openDll's buffer (default "PU$_")
//   STIRPEX_STUB_OPEN   "0": openDll fails
//   STIRPEX_STUB_LOGON  "invalid" or "cancelled": the log-on fails so
//   STIRPEX_STUB_ADMIN  "1": the user is an administrator
//   STIRPEX_STUB_NAME   the name written back (default: the name received)
//   STIRPEX_STUB_COPY   "1": the user may check pedigrees in and out now
#include "window/forms/uStirpexExports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using THook = void (*)();
THook gShowFamilyHook = nullptr;

std::string environment(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    return value ? value : fallback;
}

void record(const std::string &line)
{
    const char *log = std::getenv("STIRPEX_STUB_LOG");
    if (!log)
        return;
    if (FILE *file = std::fopen(log, "ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

std::string text(const char *value)
{
    return value ? value : "(null)";
}

} // namespace

/** Tests run this inside showFamily, while the family would be showing. */
extern "C" __attribute__((visibility("default"))) void stubSetShowFamilyHook(THook hook)
{
    gShowFamilyHook = hook;
}

STIRPEX_EXPORT bool openDll(intptr_t appHandle,
                            char *reply,
                            TStirpexRoutine *newIndividualCallback,
                            TStirpexRoutine *helpCallback)
{
    const std::size_t length = reply ? std::strlen(reply) : 0;
    record("openDll\t" + std::string(appHandle ? "handle" : "0") + '\t' + std::to_string(length)
           + '\t' + (newIndividualCallback && !*newIndividualCallback ? "nil" : "routine") + '\t'
           + (helpCallback && *helpCallback ? "help" : "nil") + '\t' + text(reply));
    if (environment("STIRPEX_STUB_OPEN", "1") == "0")
        return false;
    // As the library does: over the start, without a zero, never past the caller's text.
    const std::string answer = environment("STIRPEX_STUB_REPLY", "PU$_");
    std::memcpy(reply, answer.data(), std::min(answer.size(), length));
    return true;
}

STIRPEX_EXPORT void closedll()
{
    record("closedll");
}

STIRPEX_EXPORT void showFamily(int32_t *inputType,
                               const char *pedigreeNumber,
                               const char *individualID,
                               const char *userName,
                               const char *addPedInfo,
                               void *reserved)
{
    record("showFamily\t" + std::to_string(inputType ? *inputType : -1) + '\t'
           + text(pedigreeNumber) + '\t' + text(individualID) + '\t' + text(userName) + '\t'
           + text(addPedInfo) + '\t'
           + std::to_string(reserved ? *static_cast<int32_t *>(reserved) : -1));
    if (gShowFamilyHook)
        gShowFamilyHook();
}

STIRPEX_EXPORT bool isUserAdministrator(bool *validUser, bool *cancelled, char *userName)
{
    record("isUserAdministrator\t" + text(userName));
    const std::string logOn = environment("STIRPEX_STUB_LOGON", "valid");
    *validUser = logOn == "valid";
    *cancelled = logOn == "cancelled";
    if (const char *name = std::getenv("STIRPEX_STUB_NAME")) {
        std::strncpy(userName, name, 255);
        userName[255] = '\0';
    }
    return environment("STIRPEX_STUB_ADMIN", "0") == "1";
}

STIRPEX_EXPORT void UserAdministration()
{
    record("UserAdministration");
}

STIRPEX_EXPORT void copyPedigrees()
{
    record("copyPedigrees");
}

STIRPEX_EXPORT bool canCopyPedigrees()
{
    record("canCopyPedigrees");
    return environment("STIRPEX_STUB_COPY", "0") == "1";
}

STIRPEX_EXPORT void runReports()
{
    record("runReports");
}
