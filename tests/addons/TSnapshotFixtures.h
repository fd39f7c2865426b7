#pragma once

#include <QByteArray>

// Drawings as the pedigree window stores them for snapshots (SVG), made small for the tests.
namespace snapshots {

/** An SVG drawing of `width` x `height` pixels, filled with one colour. */
inline QByteArray drawing(int width, int height, const char *colour)
{
    const QByteArray w = QByteArray::number(width);
    const QByteArray h = QByteArray::number(height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
           + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h
           + "\"><rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"" + colour
           + "\"/></svg>\n";
}

} // namespace snapshots
