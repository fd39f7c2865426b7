#pragma once

#include <QPaintDevice>
#include <QSize>
#include <QtMath>

#include <limits>

/**
 * What a paint device writing a vector document answers about itself: `pixels` is its size in
 * its own pixels, `dotsPerInch` the resolution what is drawn on it measures with, and
 * `paperDotsPerInch` the resolution its pixels are laid out on paper at.
 */
inline int vectorDeviceMetric(QPaintDevice::PaintDeviceMetric metric,
                              QSize pixels,
                              QSize dotsPerInch,
                              int paperDotsPerInch)
{
    switch (metric) {
    case QPaintDevice::PdmWidth:
        return pixels.width();
    case QPaintDevice::PdmHeight:
        return pixels.height();
    case QPaintDevice::PdmWidthMM:
        return qRound(pixels.width() * 25.4 / paperDotsPerInch);
    case QPaintDevice::PdmHeightMM:
        return qRound(pixels.height() * 25.4 / paperDotsPerInch);
    case QPaintDevice::PdmNumColors:
        return std::numeric_limits<int>::max();
    case QPaintDevice::PdmDepth:
        return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmPhysicalDpiX:
        return dotsPerInch.width();
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiY:
        return dotsPerInch.height();
    case QPaintDevice::PdmDevicePixelRatio:
        return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
