#pragma once

#include "foundation/uBaseClasses.h"

#include <stdexcept>

/** Raised by an operation a class must override and did not: a programming error. */
class EAbstractError : public std::logic_error
{
public:
    EAbstractError();
};

/**
 * A block drawn once per drawing in a place of its own, not tied to an
 * individual: the disease key, the pedigree box, the marker key, the
 * symbol-colours key. The base draws only the selection frame.
 */
class TDrawnBox : public TScreenObject
{
public:
    TDrawnBox();
    ~TDrawnBox() override;

    /** The selection frame of a selected, visible box on the screen. */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    bool getIsVisible() const override;
    /**
     * Brings the box up to date with changed settings. A box class that keeps
     * nothing of its own does not override it, and calling it then throws
     * EAbstractError.
     */
    virtual void refresh();

    bool positionStored() const { return fPositionStored; }
    void setPositionStored(bool value) { fPositionStored = value; }

protected:
    /**
     * Steps a box's stored position by `count` tenths of a separation unit in
     * `direction`.
     */
    static void stepPosition(int &posX, int &posY, eDirections direction, int count);

    /**
     * Puts every field of the drawn-object base and of this class back to the
     * values of a new box: the shared boxes are reset in place for tests, as
     * pedigrees keep pointers to them.
     */
    void resetDrawnBox();

private:
    bool fPositionStored = false;
};
