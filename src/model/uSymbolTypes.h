#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QChar>
#include <QString>

#include <vector>

class TCanvas;

/**
 * One user-defined symbol type: a character of a font (`stChar`, the font's name in
 * fDescription) or an image file per sex (`stFile`). The settings' SymbolsToUse names the type
 * the drawing uses by its fID; other kinds draw the normal shapes.
 */
struct TSymbolTypes
{
    int fID = 0;
    eSymbolDrawn fKind = stChar;
    QString fDescription;
    QString fMaleSymbol;
    QString fFemaleSymbol;
    QString fUnknownSexSymbol;
    QChar fMaleChar;
    QChar fFemaleChar;
    QChar fUnknownSexChar;
};

/** The one list of user symbol types, filled by the pedigree database source. */
std::vector<TSymbolTypes> &SymbolTypes();
/** The type with that id, or null. */
const TSymbolTypes *findSymbolType(int id);

/**
 * Draws the user symbol of type `id` for the sex, stretched into `rect`. False when the normal
 * shape must be drawn instead: no such type, a kind other than a character or a file, no file
 * for the sex, a missing or unreadable file. Images are read once per file and kept; an
 * unreadable GIF file is reported once per file per run, after the drawing (see below).
 */
bool drawUserSymbol(TCanvas &canvas, const TRect &rect, eSexes sex, int id);

/**
 * Shows the messages about unreadable GIF files met while drawing. Called when a drawing has
 * ended; drawing itself never shows a message. A zero-time timer calls it as well once the
 * event loop runs, so the message comes even when the drawing's owner does not call it.
 */
void showPendingUserSymbolMessages();

/** Empties the list, the image cache, the pending messages and the files already reported. */
void resetUserSymbolsForTests();
