#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QString>

/**
 * The options for saving a drawing of a pedigree when it is closed: what names the file, the
 * spacer and date put after the name, the kind of picture, when to save and the folder. One
 * instance serves the program (`SaveOptions()`); the log-on refills it from the database and the
 * administrator edits it.
 */
class TSaveOptions
{
public:
    eSaveOptionsName useNameOrNumber = soNumericNumber;
    QString spacer = QStringLiteral("!");
    /** A date-time format in the letters of formatDateTime; empty for no date. */
    QString dateFormat = QStringLiteral("yyyymmddHHmmss");
    eSaveOptionsFileType useFileType = soPNG;
    eSaveOptionsClose saveOption = soNever;
    /** The folder put in front of the file name. */
    QString fileLocation;
};

/**
 * The program's save-on-close options: the installed ones (`TScopedInstance<TSaveOptions>`, a
 * test's fresh ones hold the defaults), else its own.
 */
TSaveOptions &SaveOptions();
