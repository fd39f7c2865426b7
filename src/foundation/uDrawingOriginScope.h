#pragma once

#include "foundation/uBaseClasses.h"

/**
 * Keeps the drawing origin for a draw: remembers the origin when made, moves it
 * to (x, y) when given, and puts the remembered origin back when it goes, on
 * every way out, an exception included.
 */
class TDrawingOriginScope
{
public:
    TDrawingOriginScope()
        : fFormer(drawingOrigin())
    {}
    TDrawingOriginScope(int x, int y)
        : TDrawingOriginScope()
    {
        setDrawingOrigin(x, y);
    }
    ~TDrawingOriginScope() { setDrawingOrigin(fFormer.X, fFormer.Y); }
    TDrawingOriginScope(const TDrawingOriginScope &) = delete;
    TDrawingOriginScope &operator=(const TDrawingOriginScope &) = delete;

private:
    TPoint fFormer;
};
