#pragma once

#include <QString>

// The installation's files still carry the names they have on Windows in data files, settings
// and the lists of files to bring over. This is the one place where such a name becomes the
// name of the file that plays its part here.

/**
 * This platform's name for a Windows program, library or help file ("Portavel.exe" gives
 * "portavel", "Stirpex.chm" the "Stirpex.help" folder), the Windows name compared without
 * regard to case; empty for a name without a counterpart here (the Windows starters
 * "RunLaptopQZ.exe" and "RunQZLaptop.exe", and every name the table does not hold).
 */
QString platformName(const QString &windowsName);
