#pragma once

#include "foundation/uEnumerations.h"

#include <QString>
#include <QStringList>

#include <functional>

class TViewAttributes;

/**
 * One outside analysis program (MLINK, R, the IBIS calculator, GraphViz, Merlin):
 * the folder it is stored in and whether its executable is there.
 *
 * The stored folder lives in the settings object; this record works out the
 * folder in use from where the library runs (network drive, laptop
 * installation, elsewhere).
 */
class TAnalysisData
{
public:
    TAnalysisData(TViewAttributes &owner, eAnalyses kind);

    eAnalyses kind() const { return fKind; }
    /** The stored folder (with "/" when chosen in the dialog). */
    QString storedLocation() const;
    /** The folder in use; may be empty, and a typed folder may lack its "/". */
    QString location() const;
    void setLocation(const QString &folder);
    /** True when the program's executable is in location(). */
    bool isAvailable() const;
    /** The executable found in location(), which callers start; empty when none. */
    QString executablePath() const;

    /** The executable names looked for, matched without regard to case. */
    static QStringList executableNames(eAnalyses kind);
    /** The program's folder inside an installation ("Calculations/Linkage/", ...). */
    static QString installationFolder(eAnalyses kind);
    /** The executable of that kind in the folder, or "" (the folder must end with "/"). */
    static QString findExecutable(eAnalyses kind, const QString &folder);

    /**
     * Whether the library runs from a network drive, asked of the one in place
     * (`TScopedInstance<TNetworkDriveTest>`: tests) rather than of the system.
     */
    struct TNetworkDriveTest
    {
        std::function<bool()> onNetworkDrive;
    };

private:
    TViewAttributes &fOwner;
    eAnalyses fKind;
};

/**
 * The default folder of a program when no settings file names one: "/usr/bin/"
 * for GraphViz and R when the Debian programs are there, else "".
 */
QString defaultAnalysisFolder(eAnalyses kind);

/** Title and proposed file name of the "..." chooser of a program. */
struct TAnalysisChooser
{
    QString title;
    QString fileName;
};
TAnalysisChooser analysisChooser(eAnalyses kind);

/**
 * Lets the user pick the program's file; its folder (with "/") becomes the
 * stored location. False when the user cancelled (nothing changes).
 */
bool chooseAnalysisFolder(TViewAttributes &settings, eAnalyses kind);
