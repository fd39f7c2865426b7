#pragma once

class QPainter;
class QPointF;
class QString;
class QTextDocument;
class QTextLayout;

/**
 * Lays the text out on one line, as drawText lays it out, except that the letters the font's
 * slanted face lacks come from its upright face: no slanted face installed has Arabic letters,
 * say, and Qt takes no other face for them in that style. Every letter shows in every style. The
 * layout has its text, font and direction already.
 */
void layOutInEveryScript(QTextLayout &layout);

/**
 * Draws the text on one line in the painter's font and pen, its baseline's left end at `at`, as
 * drawText draws it, the letters the slanted face lacks upright (layOutInEveryScript).
 */
void drawTextInEveryScript(QPainter &painter, const QPointF &at, const QString &text);

/**
 * Gives the document's runs of letters that their slanted face lacks (and its upright face has)
 * the upright style, as layOutInEveryScript does for one line, so that laying the document out
 * and drawing it show every letter. Meant for a copy made to be drawn.
 */
void uprightWhereSlantedFacesLack(QTextDocument &document);
