#pragma once

#include "foundation/uPlatformNames.h"

#include <QString>
#include <QStringList>

class TMemIniFile;

/** The laptop's databases and settings file in the laptop folder, and the set-up program. */
struct TLaptopFiles
{
    static inline const QString pedigreeDB = QStringLiteral("laptopPedigreeDB.mdb");
    static inline const QString userDB = QStringLiteral("laptopUserDB.mdb");
    static inline const QString settingsFile = QStringLiteral("QZLaptop.ini");
    /** The connections file of an installation that runs from the laptop folder. */
    static inline const QString connectionsFile = QStringLiteral("Laptop.cst");
    /** The laptop set-up program, in the main library's folder. */
    static inline const QString program = platformName(QStringLiteral("Portavel.exe"));
};

/** The connection string of an embedded database in the laptop folder. */
QString laptopConnectionString(const QString &laptopFolder, const QString &database);

/**
 * Writes the laptop settings file held in `ini` to `path` as UTF-8, the encoding the laptop's
 * programs read it in, through a temporary file that replaces it. False with the reason when it
 * cannot be written.
 */
bool saveLaptopSettings(const TMemIniFile &ini, const QString &path, QString *reason = nullptr);

/**
 * Runs the laptop set-up program with the arguments, from its own folder and without a shell,
 * and waits until it ends while the windows keep painting. False after the message "Starting
 * new process" with the system's reason when it cannot start.
 */
bool runLaptopProgram(const QString &program, const QStringList &arguments = {});
