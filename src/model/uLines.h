#pragma once

#include "foundation/uBaseClasses.h"
#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QString>

#include <functional>

class TCanvas;

/**
 * One straight line or arc of a pedigree drawing: a partner, descent, sibship or
 * child line, a donor or surrogate line, a decoration of a partnership or the
 * mark of unknown parents. Partnerships and multiple pregnancies make them when
 * they lay out their lines and own them.
 *
 * A line draws itself in its style (solid, dotted, dashed, light, arc) with its
 * label texts, keeps a hit rectangle that follows its slope, and knows how far it
 * may be dragged: a descent line sideways, a sibship line up and down.
 *
 * Sizes come from the settings object (settings()).
 */
class TLine : public TScreenObject
{
public:
    /** An empty line: not selectable, horizontal, of kind rlOther, no attributes, black. */
    TLine();
    ~TLine() override;

    // ---- End points; a selectable line recomputes its hit rectangle on each write ----
    const TPoint &start() const { return fStart; }
    const TPoint &finish() const { return fFinish; }
    int x0() const { return fStart.X; }
    int y0() const { return fStart.Y; }
    int x1() const { return fFinish.X; }
    int y1() const { return fFinish.Y; }
    void setX0(int value);
    void setY0(int value);
    void setX1(int value);
    void setY1(int value);
    /** finish.y when the current drag began. */
    int originalY() const { return fOriginalY; }

    // ---- Style and texts ----
    TLineAttributes lineAttributes() const { return fLineAttributes; }
    void setLineAttributes(TLineAttributes value) { fLineAttributes = value; }
    eLineSlopes lineSlope() const { return fLineSlope; }
    /** Takes effect on the hit rectangle at the next write of an end point. */
    void setLineSlope(eLineSlopes value) { fLineSlope = value; }
    eRelationshipLineTypes lineRelationshipType() const { return fLineRelationshipType; }
    void setLineRelationshipType(eRelationshipLineTypes value) { fLineRelationshipType = value; }
    /** The owning partnership's number. */
    int relationshipID() const { return fRelationshipID; }
    void setRelationshipID(int value) { fRelationshipID = value; }
    QString name() const { return fLineName; }
    void setName(const QString &value) { fLineName = value; }
    QString comment() const { return fComment; }
    void setComment(const QString &value) { fComment = value; }
    QString noIssueReason() const { return fNoIssueReason; }
    void setNoIssueReason(const QString &value) { fNoIssueReason = value; }
    /** Kinship coefficient shown on the line; 0 shows none. */
    double kinship() const { return fKinship; }
    void setKinship(double value) { fKinship = value; }
    /**
     * Where the texts stand when their usual place is taken (by a second line above this one, or
     * by others' symbols over the middle of the line): the middle of their lower edge, or with
     * `fromLeft` their lower left corner; the texts stack upwards from it. Without it they stand
     * centred just above the middle of the line.
     */
    void setLabelAnchor(const TPoint &at, bool fromLeft)
    {
        fLabelAnchor = at;
        fHasLabelAnchor = true;
        fLabelFromLeft = fromLeft;
    }
    bool hasLabelAnchor() const { return fHasLabelAnchor; }
    /** Where the texts stand: the label anchor, or just above the middle of the line. */
    TPoint labelAnchor() const
    {
        return fHasLabelAnchor ? fLabelAnchor
                               : TPoint{(fStart.X + fFinish.X) / 2, (fStart.Y + fFinish.Y) / 2 - 3};
    }
    /** What the texts of an upright or level line cover as drawn; empty when none shows. */
    TRect labelBox(TCanvas &canvas) const;
    TColor Colour() const { return fColour; }
    void setColour(TColor value) { fColour = value; }
    /** A solid horizontal line is then left to the crossings routine, which draws it with hops. */
    bool checkCrossing() const { return fCheckCrossing; }
    void setCheckCrossing(bool value) { fCheckCrossing = value; }

    // ---- Dragging ----
    /** Stores the drag limits. */
    void setLimits(int left, int right, int top, int bottom);
    int leftLimit() const { return fLeft; }
    int rightLimit() const { return fRight; }
    int topLimit() const { return fTop; }
    int bottomLimit() const { return fBottom; }
    /** The last drag offset hasMoved accepted (zero before any). */
    TPoint acceptedDelta() const { return fPrevDelta; }

    /**
     * Draws the line: the unknown-parents "?" alone, or the labels, the no-issue
     * reason, then the line dashed, deferred to the crossings list, as an arc or
     * straight, and the twin "?". In preliminary mode only arcs and dashed lines
     * are drawn, and no twin mark. The pen colour is put back at the end.
     */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    /** Remembers start.x and finish.y as the drag's origin. */
    void startMove(TCanvas &canvas) override;
    /**
     * Limits delta by the kind of line: a descent line moves only sideways within
     * its left and right limits; a sibship line only up and down, stopping on its
     * top limit and keeping its last accepted place when dragged past its bottom.
     * The accepted offset is kept for endMove; then the outline is drawn.
     */
    void hasMoved(TCanvas &canvas, TPoint &delta) override;
    /** Moves the end points by the accepted offset (descent and sibship lines only). */
    void endMove(TCanvas &canvas, const TPoint &delta) override;

    bool isSelectable = false;

    /**
     * The arc's point at x = (start.x + finish.x) div 2 that the hit rectangle
     * of an arc is centred on. A degenerate quarter arc (no width, or a point off
     * the ellipse) gives the finish point.
     */
    TPoint arcMidPoint() const;
    /**
     * The arc's point at x. With both ends at one height the point sits
     * symRadius * 2 div 10 above or below them whatever x; otherwise it lies on
     * the quarter ellipse Draw draws, and a degenerate one gives the finish point.
     */
    TPoint arcPointAt(int x) const;

private:
    void updateSelectionRect();
    void drawNoParentMark(TCanvas &canvas);
    // Each of the texts drawn on the line, from its anchor, in the label font.
    void forEachLabel(TCanvas &canvas,
                      const std::function<void(int x, int y, const QString &text)> &write) const;
    void drawLabels(TCanvas &canvas);
    void drawNoIssueReason(TCanvas &canvas);
    void drawDashed(TCanvas &canvas);
    void drawArc(TCanvas &canvas);
    void drawTwinQuery(TCanvas &canvas);

    TPoint fStart;
    TPoint fFinish;
    TPoint fPrevDelta;
    TLineAttributes fLineAttributes;
    eLineSlopes fLineSlope = lsHorizontal;
    eRelationshipLineTypes fLineRelationshipType = rlOther;
    int fRelationshipID = 0;
    int fLeft = 0;
    int fRight = 0;
    int fTop = 0;
    int fBottom = 0;
    int fOriginalX = 0;
    int fOriginalY = 0;
    QString fLineName;
    QString fComment;
    QString fNoIssueReason;
    double fKinship = 0;
    TPoint fLabelAnchor;
    bool fHasLabelAnchor = false;
    bool fLabelFromLeft = false;
    TColor fColour = 0;
    bool fCheckCrossing = false;
};
