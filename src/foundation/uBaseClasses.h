#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

class TCanvas;

/**
 * Everything drawn on a pedigree diagram: the hit rectangle, the position,
 * selection, visibility, the database id of a stored object and the anchoring to
 * a symbol, with the drag outline, the selection rectangle, keyboard moves and
 * hit tests that all drawn objects share. The constructor gives the defaults of a
 * new object: visible, no rectangle, at (0, 0), not anchored, not stored, not
 * selected. Positions are in drawing pixels; pX and pY subtract the drawing origin.
 */
class TScreenObject
{
public:
    TScreenObject();
    virtual ~TScreenObject();
    TScreenObject(const TScreenObject &) = delete;
    TScreenObject &operator=(const TScreenObject &) = delete;

    // Virtual operations, in the order every drawn object keeps them.
    virtual int pX() const;
    virtual int pY() const;
    /** Stores the position as given (the origin is not added) and empties the rectangle. */
    virtual void setPX(int value);
    virtual void setPY(int value);
    /** The base draws the selection rectangle of a selected, visible object on screen only. */
    virtual void Draw(TCanvas &canvas, eOutput outputType, bool prelim);
    virtual void startMove(TCanvas &canvas);
    /** Redraws the outline at the former offset (erasing it in the pen mode set), then at delta. */
    virtual void hasMoved(TCanvas &canvas, TPoint &delta);
    virtual void endMove(TCanvas &canvas, const TPoint &delta);
    virtual void
    drawSelectionRectangle(TCanvas &canvas, eOutput outputType, eSelectionStates selectionState);
    virtual bool performDblClick(bool readOnly);
    virtual void move(eDirections direction, int count);
    virtual bool getIsVisible() const;
    virtual TRect calculatedPosition() const;
    virtual bool mouseIsOver(const TPoint &position) const;
    virtual bool isInRect(const TRect &r) const;

    const TRect &objectRect() const { return fObjectRect; }
    void setObjectRect(const TRect &r) { fObjectRect = r; }
    int x0() const { return fObjectRect.Left; }
    int y0() const { return fObjectRect.Top; }
    int x1() const { return fObjectRect.Right; }
    int y1() const { return fObjectRect.Bottom; }
    void setX0(int value) { fObjectRect.Left = value; }
    void setY0(int value) { fObjectRect.Top = value; }
    void setX1(int value) { fObjectRect.Right = value; }
    void setY1(int value) { fObjectRect.Bottom = value; }

    const TPoint &position() const { return fObjectPosition; }
    void setPosition(const TPoint &p) { fObjectPosition = p; }
    const TPoint &originalPosition() const { return fOriginalPosition; }
    void setOriginalPosition(const TPoint &p) { fOriginalPosition = p; }
    /** originalPosition := position. */
    void copyPosition() { fOriginalPosition = fObjectPosition; }

    /** Read through getIsVisible, so a descendant's rule applies; the writer stores the field. */
    bool visible() const { return getIsVisible(); }
    void setVisible(bool value) { fVisible = value; }

    eSelectionStates isSelected() const { return fObjectIsSelected; }
    void setIsSelected(eSelectionStates state) { fObjectIsSelected = state; }

    int PedigreeDBID() const { return fPedigreeDBID; }
    void setPedigreeDBID(int id) { fPedigreeDBID = id; }
    int anchorToSymbol() const { return fAnchorToSymbol; }
    void setAnchorToSymbol(int symbol) { fAnchorToSymbol = symbol; }
    int anchorXDev() const { return fAnchorXDev; }
    void setAnchorXDev(int value) { fAnchorXDev = value; }
    int anchorYDev() const { return fAnchorYDev; }
    void setAnchorYDev(int value) { fAnchorYDev = value; }
    /** Both deviations non-zero: an object exactly in line with its symbol counts as free. */
    bool isAnchored() const { return fAnchorXDev != 0 && fAnchorYDev != 0; }

protected:
    /** The closed line through the corners of r: left-top, right-top, right-bottom, left-bottom. */
    static void drawOutline(TCanvas &canvas, const TRect &r);

    TRect fObjectRect;
    TPoint prevDelta;
    int fPedigreeDBID = -1;
    int fAnchorToSymbol = -1;
    int fAnchorXDev = 0;
    int fAnchorYDev = 0;
    bool fVisible = true;
    eSelectionStates fObjectIsSelected = notSelected;
    TPoint fObjectPosition;
    TPoint fOriginalPosition;
};

/**
 * The selected objects of a drawing in the order of selection (the first is the primary); it
 * never owns them. Indexes out of range throw std::out_of_range, as the class library's list
 * does.
 */
class TSelectedList
{
public:
    int Count() const { return int(fItems.size()); }
    bool isEmpty() const { return fItems.empty(); }
    /** Appends and returns the new index. */
    int Add(TScreenObject *object);
    void Insert(int index, TScreenObject *object);
    /** The first index of the object, or -1. */
    int IndexOf(const TScreenObject *object) const;
    /** Takes the object out; its former index, or -1. */
    int Remove(TScreenObject *object);
    void Delete(int index);
    TScreenObject *getItem(int index) const;
    TScreenObject *operator[](int index) const { return getItem(index); }
    /** Every member becomes notSelected, then the list is emptied; nothing is freed. */
    void Clear();

    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    void checkIndex(int index, int count) const;

    std::vector<TScreenObject *> fItems;
};

// The drawing origin is the scroll position of the drawing, shared by every drawn
// object (pX and pY subtract it); the extent is the largest origin allowed. Both
// are (0, 0) when the program starts.
TPoint drawingOrigin();
TPoint drawingExtent();
void setDrawingOrigin(int x, int y);
void setDrawingExtent(int x, int y);
/**
 * Moves the origin by (dx, dy), no further than the extent and not below 0; rest
 * is what could not be moved below 0 (positive), for the caller to scroll the
 * drawing back into view.
 */
void shiftDrawingOrigin(int dx, int dy, TPoint &rest);
