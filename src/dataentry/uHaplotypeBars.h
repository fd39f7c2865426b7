#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class TIndMarkers;
class TPedigree;
class TPedigreeDBSource;
class TSymbol;

/**
 * The haplotype bars of an individual and its parents, without widgets: two coloured bars each,
 * held as the pseudo-marker "HapBar" (marker id -2, chromosome "0") whose alleles 1 and 2 carry
 * the left and right bar's colour. The individual data form's page "Haplotype bars" shows them;
 * its colours reach the markers only through OK (`applyBarColours`).
 */
namespace hapbars {

/** The name that marks the bar marker, in the markers and in `GeneticMarkers`. */
QString barMarkerName();
constexpr int kBarMarkerID = -2;
/** The colour of new bars and of the selectors' "Automatic": the form's own colour. */
constexpr TColor kBarColour = 0xAEEEF7;
/** The list of colours in use has room for this many; further colours are not listed. */
constexpr int kMaxListedColours = 256;

/** The six bars, two per row. */
enum eBar : int {
    bFatherLeft,
    bFatherRight,
    bMotherLeft,
    bMotherRight,
    bIndividualLeft,
    bIndividualRight,
};
constexpr int kBarCount = 6;
/** Where a drag may start besides a bar: the list of colours in use. */
constexpr int kColourListSource = -1;

/** The rows of the page. */
enum eBarOwner : int { boFather, boMother, boIndividual };
constexpr int kOwnerCount = 3;

eBarOwner ownerOf(eBar bar);
/** The change flag a new colour of the owner's bars marks: siPaBar, siMaBar or siHapBar. */
eSymInfo flagOf(eBarOwner owner);
/**
 * Whether a bar takes a drop from `source` (a bar, or kColourListSource): every bar takes the
 * list's colours; the individual's left bar takes the father's, its right bar the mother's, and
 * each parent's bars take the individual's bar on that parent's side.
 */
bool acceptsDrop(eBar target, int source);

/**
 * A colour as the list shows it: the name of a standard colour ("clRed", "clMoneyGreen",
 * "clBtnFace", ...), else "$00BBGGRR" in capital hexadecimal digits.
 */
QString colourToString(TColor colour);
/** The colour of such a text (names compared without regard to case); nothing when unreadable. */
std::optional<TColor> stringToColour(const QString &text);

/** The MIME type of a dragged colour: where it comes from and the colour. */
QString barColourMimeType();
/** A dragged colour as it travels. */
struct TBarDrag
{
    /** A bar (eBar) or kColourListSource. */
    int source = kColourListSource;
    TColor colour = 0;
};
QByteArray barDragPayload(const TBarDrag &drag);
/** The drag a payload carries; nothing when it is not one of ours. */
std::optional<TBarDrag> readBarDrag(const QByteArray &payload);

/** The position of the last bar marker in the list (the last one wins); -1 when none. */
int barMarkerIndex(const TIndMarkers &markers);
/** Appends a bar marker in the bars' own colour (not stored yet) and answers its position. */
int addBarMarker(TIndMarkers &markers);

/** The colours of every bar of the family, each once, in the order met; at most 256. */
std::vector<TColor> coloursInUse(const TPedigree &pedigree);

/** One row of bars as the page shows it. */
struct TBarRow
{
    TSymbol *symbol = nullptr;
    /** The bar marker's position in the owner's markers; -1: the row is hidden. */
    int markerIndex = -1;
    TColor left = kBarColour;
    TColor right = kBarColour;
    bool shown() const { return markerIndex >= 0; }
};

/** What the page holds between showing and OK. */
struct TBarsState
{
    std::array<TBarRow, kOwnerCount> rows;
    std::vector<TColor> colours;

    TColor colour(eBar bar) const;
    void setColour(eBar bar, TColor colour);
};

/** What preparing the bars needs besides the family. */
struct TBarsContext
{
    /** A reader sees the bars there are: nothing is added, asked or written. */
    bool readOnly = false;
    /**
     * Writes the stored individual's bar row (alleles 0); answers whether the row is in the
     * database now, having told the user why not. Called only for individuals with a
     * pedigree-database id. Bars added in this showing whose row is not written are taken away
     * again: their row stays hidden, and no colour is chosen for them.
     */
    std::function<bool(TSymbol &individual)> writeBarRow;
};

/**
 * The page's showing: the colours in use, then the father's and the mother's bars (the
 * question "Create father's haplotype bars?" or the mother's for a parent in the family that
 * has none; Yes adds them), then the individual's (added without a question). A bar marker
 * added for an individual with a pedigree-database id gets its row at once.
 */
TBarsState prepareBars(TPedigree *pedigree, TSymbol &individual, const TBarsContext &context);

/**
 * Writes an `IndAlleles` row for the individual's bar marker through `source`, the window's
 * (with its lock and check-point), else the open library's, else a source of the open pedigree
 * database (nothing for a user who may only read, or while no database is open); whether it is
 * stored.
 */
bool writeStoredBarRow(TSymbol &individual, TPedigreeDBSource *source);

/** OK: the owners whose flag is marked take the row's colours at the remembered positions. */
void applyBarColours(const TBarsState &state, setSymInfo changed);

} // namespace hapbars
