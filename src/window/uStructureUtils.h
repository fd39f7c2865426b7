#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TPedigree;
class TSymbol;

/** One family in which an individual is a parent, with the partner of that family. */
class TParentFamily
{
public:
    TParentFamily(int partner, int family, eDirections side)
        : partnerID(partner)
        , familyID(family)
        , direction(side)
    {}

    int partnerID = -1; // symbol index, -1 without a partner
    int familyID = -1;  // index into the structure's families
    // dRight when the partner stands to the right of the individual; dLeft otherwise, also
    // without a partner.
    eDirections direction = dLeft;
};

/** Where one individual stands in the layout and the families it belongs to. */
class TIndRels
{
public:
    int Generation = -1;
    int GenPos = -1;
    int ChildFamilyID = -1; // the family in which the individual is a child
    bool HasChildren = false;

    /**
     * Records a family in which the individual (selfID) is a parent with `partner` (-1 for
     * none). The list runs from the leftmost partner to the rightmost: the entry goes before
     * the first entry whose partner stands further right, reading positions from the global
     * list's GenPos. A missing partner counts as position -1; entries without a partner are
     * passed over in the comparison.
     */
    void addFamilyID(int famID, int selfID, int partner);
    int numParentFamilyIDs() const { return int(fParentFamilies.size()); }
    /** The entry at idx; nullptr outside the list. */
    TParentFamily *parentFamily(int idx) const;

private:
    std::vector<std::unique_ptr<TParentFamily>> fParentFamilies;
};

/** One TIndRels per symbol of the pedigree, addressed by symbol index. */
class TIndRelsList
{
public:
    /** Empties the list and makes one fresh entry for every symbol of the pedigree. */
    void initialise(const TPedigree &pedigree);
    /** The entry of symbol idx; nullptr outside the list. */
    TIndRels *getIndRel(int idx) const;
    int count() const { return int(fIndList.size()); }
    void clear() { fIndList.clear(); }

private:
    std::vector<std::unique_ptr<TIndRels>> fIndList;
};

/**
 * The process-wide relation list that the layout fills and its operations read: the installed
 * one (`TScopedInstance<TIndRelsList>`, a test's fresh one starts empty), else its own.
 */
TIndRelsList &indRelsList();

/**
 * Runs `measure` on the canvas the layout measures texts on, in the settings' text font: the
 * window's (the family's `boxCanvas`) when there is one; before the family was ever drawn there
 * is none, and an image's canvas at the drawing's resolution, as the fonts' heights are meant,
 * measures them (else the first picture would stand its texts over each other).
 */
void onMeasuringCanvas(const TPedigree &pedigree, const std::function<void(TCanvas &)> &measure);

/**
 * Columns (grid units) two partners standing side by side with children need between them, so
 * that the line down to their children, leaving the middle of the line between them, keeps
 * clear of the texts below each: widths in pixels, as measured.
 */
int descentGapColumns(int leftWidth, int rightWidth);

/**
 * How far in pixels a symbol's measured texts reach below its middle; 0 when it shows none.
 */
int textsDepth(const TSymbol &symbol);

/**
 * The least room in pixels from the lowest text of a row to a sibship line running under it:
 * half the line's pen and a pixel.
 */
int roomAboveSibshipLine();
