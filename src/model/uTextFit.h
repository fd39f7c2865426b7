#pragma once

#include <QString>
#include <QStringList>

class TCanvas;

// Texts made to fit a width on a canvas, in the canvas's font as it stands.

/**
 * The text as it is when it fits `width`, else cut at its end and closed with an ellipsis;
 * empty when not even the ellipsis fits.
 */
QString elidedToWidth(TCanvas &canvas, const QString &text, int width);

/**
 * The text broken at its blanks into lines no wider than `width`, as many words on each as
 * fit; a word wider than that on its own is cut with an ellipsis. A text that fits is its
 * only line.
 */
QStringList wrappedToWidth(TCanvas &canvas, const QString &text, int width);
