#pragma once

#include <QString>

/** The main library's own name; its settings file beside it is this + ".ini". */
inline constexpr char kStirpexLibraryName[] = "Stirpex";

/**
 * The global settings file: beside the library when it runs from a network drive (every
 * workstation shares that folder), else "GlobalVantiroIniFile.ini" in the common data folder.
 * The launcher, which runs from the library's folder, reads the same file.
 */
QString globalSettingsFileName(bool libraryOnNetworkDrive, const QString &libraryFolder);
