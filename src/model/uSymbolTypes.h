#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"
#include "foundation/uScopedInstance.h"

#include <QChar>
#include <QImage>
#include <QString>

#include <map>
#include <set>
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

/**
 * The user symbol types with what drawing them keeps: the images read, the characters drawn,
 * the messages pending and the files already reported. The one of the process is
 * `userSymbols()`: the installed one (`TScopedInstance<TUserSymbolState>`, a test's fresh one
 * starts empty), else its own.
 */
struct TUserSymbolState
{
    std::vector<TSymbolTypes> types;
    // Every file tried, with its image (null when missing or unreadable): a repaint reads none.
    std::map<QString, QImage> images;
    // Character symbols drawn once, by font, character and width.
    std::map<QString, QImage> characters;
    std::vector<QString> pendingGifMessages;
    std::set<QString> reportedGifFiles;
    bool flushScheduled = false;
};

TUserSymbolState &userSymbols();
