#pragma once

#include "foundation/uScopedInstance.h"
#include "model/uDrawnBoxes.h"

#include <optional>

class TPedigree;

/**
 * The information box printed above a pedigree: a heading, three columns with the
 * family's number, size, name, dates, reviewers, consanguinity, ethnicities and
 * informants, the family comment below them and a frame around it all. Which items
 * appear is chosen in the settings. The box is wide enough for its widest line in each
 * column, but stays on the page: where the columns no longer fit side by side,
 * each line takes a row of its own, cut with an ellipsis if the page is narrower still,
 * so that no two texts overlap.
 *
 * It sits in every pedigree's box list but stays invisible there, so the drawing of
 * the boxes passes it by: the print preview and the print action draw it themselves,
 * first as a trial layout to learn where it ends (bottomBox), then on the page. It is
 * drawn on the printer, the preview and trial layouts only, and once per output:
 * alreadyPrinted keeps it off further pages until the printing code clears it.
 */
class TPedigreeBox : public TDrawnBox
{
public:
    TPedigreeBox();
    ~TPedigreeBox() override;

    /** Draws the box on the printer, the preview or a trial layout (which writes nothing). */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    /** The visible flag, which the box never sets itself. */
    bool getIsVisible() const override;
    /** Nothing to bring up to date: the box reads the settings whenever it is drawn. */
    void refresh() override;

    void setPedigree(TPedigree *ped) { basePedigree = ped; }
    /** Added to the box's centre, in pixels. */
    void setXOffset(int value) { xOffset = value; }
    /** Distance from the top of the page, in millimetres. */
    void setYOffset(int value) { yOffset = value; }
    /** The page width in pixels, for centring. */
    void setPageWidth(int width) { canvasWidth = width; }

    /**
     * How the last drawing (a trial layout too) laid the lines out: side by side in three
     * columns, or each in a row of its own.
     */
    bool linesSideBySide() const { return fLinesSideBySide; }
    /**
     * Lays the lines out side by side or in rows as given, whatever they measure on the canvas;
     * with none, as they measure. The preview draws the box far smaller than the page, where the
     * texts round to other widths: it lays them out as the printed page does.
     */
    void followLayout(std::optional<bool> sideBySide) { fFollowedLayout = sideBySide; }

    /** The heading font's height plus four sub-heading lines, on this canvas. */
    int estimatedHeight(TCanvas &canvas) const;
    /**
     * Width and height of the box as drawn for the printer on a picture the size of the
     * screen. The measurement leaves alreadyPrinted as it was, so the next page still
     * gets the box. Nothing is drawn (and the last edges are given) without a pedigree
     * or with the box switched off in the settings.
     */
    void getSize(int &boxWidth, int &boxHeight);

private:
    int yOffset = 0;
    int xOffset = 0;
    int canvasWidth = 0;
    bool fLinesSideBySide = true;
    std::optional<bool> fFollowedLayout;

public:
    // The box's edges as last drawn (a trial layout sets them too).
    int leftX = 0;
    int rightX = 0;
    int topBox = 0;
    int bottomBox = 0;
    /** The drawing scale of the preview and of trial layouts; the printer draws at 1. */
    float PreviewScale = 1.0f;
    /** The family described; not owned. */
    TPedigree *basePedigree = nullptr;
    /** Centre the box on the page (canvasWidth) instead of on its own x. */
    bool centre = false;
    /** Drawn on this output already: not drawn again until cleared. */
    bool alreadyPrinted = false;
};

/**
 * The one information box of the process, listed by every pedigree: the installed one
 * (`TScopedInstance<TPedigreeBox>`, a test's for a scope), else its own.
 */
TPedigreeBox &pedigreeBox();
