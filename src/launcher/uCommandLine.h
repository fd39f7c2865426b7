#pragma once

#include <QString>
#include <QStringList>

/** What the launcher's command line asks for. */
struct TCommandLine
{
    /** "/TS": the plain splash, as in a remote session. */
    bool fIsRemote = false;
    /** "/S" or "/OPEN": no splash. */
    bool runSilentAsReadOnly = false;
    /** "/G" + file name: log on as the batch user and, with "/S", open that GEDCOM file. */
    bool gedcomMode = false;
    QString gedcomFileName;
    /** "/RN" + number: open that family. */
    bool numberMode = false;
    /** "/OPEN" + separator + user name + "\" + number: open that family for that user. */
    bool openMode = false;
    QString openUserName;
    /** The family number of "/RN" or "/OPEN", whichever came last. */
    QString familyNumber;
    /** "/QTOC": the new-family command passes 214. */
    bool qtoc = false;
    /** "/WTOC" or "/WFC", the last of them: the VAZERA command passes 325 or 315 (else 335). */
    int vazeraCode = 335;
};

/**
 * Reads the arguments from the first after the program on; the program's own path may begin
 * with anything, "/G" among it. Matches are exact and case-sensitive, the first test that
 * matches decides for a parameter, a later parameter of the same kind overwrites an earlier one,
 * and any other parameter is ignored.
 */
TCommandLine parseCommandLine(const QStringList &arguments);
