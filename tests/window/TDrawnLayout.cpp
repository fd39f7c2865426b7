/*
 * Draws a pedigree once onto a recording canvas and then answers questions about collisions by
 * reading the recorded calls back. The constructor does the drawing. segments() and texts() turn
 * the records into straight pieces and text boxes, and the three fault methods sweep over these in
 * sorted order and report through note(). Nothing is cached: each call reads the canvas as it is
 * then, so anything drawn on it later is counted too. Symbol positions come from the pedigree
 * itself, which must outlive this object and stay where it was when drawn.
 */
#include "TDrawnLayout.h"

#include "admin/uUserDetails.h"
#include "foundation/uScopedInstance.h"
#include "model/uFillPatterns.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <tuple>

// The list must not be empty, because the bounds start from its first point. Right and Bottom are
// the largest coordinates themselves, not one past them, so a level line gives a box of no height.
TRect boundsOf(const std::vector<TPoint> &points)
{
    TRect r{points.front().X, points.front().Y, points.front().X, points.front().Y};
    for (const TPoint &p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

namespace {

// Shared edges count as inside, so a box lies inside itself.
bool inside(const TRect &inner, const TRect &outer)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top
           && inner.Bottom <= outer.Bottom;
}

struct TObstacle
{
    // Also tells the kind of obstacle: the prefix "under " marks the space below a symbol, which
    // has an exemption of its own in linesThroughSymbolsAndTexts().
    QString what;
    TRect rect;
    bool arrowLetter = false; // the letter written on a proband arrow
};

QString segmentText(const TSegment &segment)
{
    return QStringLiteral("line (%1,%2)-(%3,%4)")
        .arg(segment.from.X)
        .arg(segment.from.Y)
        .arg(segment.to.X)
        .arg(segment.to.Y);
}

// The count goes on rising after the list is full, so it stays exact however many faults there
// are.
void note(TLineFaults &faults, QStringList &listed, const QString &fault)
{
    ++faults.count;
    if (listed.size() < 20)
        listed << fault;
}

} // namespace

bool entersRect(const TSegment &segment, const TRect &rect)
{
    // The sides move in by one pixel, so a line along an edge stays outside. With a rectangle from
    // 0 to 10 both ways, (0,5)-(20,5) is inside from 0.05 to 0.45 of its length and counts, while
    // (10,5)-(20,5) leaves at -0.1, before it starts, and does not.
    const double left = rect.Left + 1;
    const double right = rect.Right - 1;
    const double top = rect.Top + 1;
    const double bottom = rect.Bottom - 1;
    if (right <= left || bottom <= top)
        return false;
    // Clipped to the rectangle (Liang and Barsky): something of the segment is left inside.
    const double dx = segment.to.X - segment.from.X;
    const double dy = segment.to.Y - segment.from.Y;
    double enter = 0;
    double leave = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {segment.from.X - left,
                         right - segment.from.X,
                         segment.from.Y - top,
                         bottom - segment.from.Y};
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this side, so there is no crossing to divide for: it is
        // either beyond the side for its whole length or not limited by it. A segment of no length
        // takes this path four times and counts when its point is inside.
        if (p[k] == 0) {
            if (q[k] <= 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    return enter < leave;
}

TDrawnLayout::TDrawnLayout(TPedigree &pedigree, int pixelsPerInch, TTextMetrics metrics)
    : fPedigree(pedigree)
    , fCanvas(TRect{0, 0, 1000000, 1000000}, pixelsPerInch, metrics)
{
    // These instances have to exist while draw() runs and end with the constructor; the later
    // queries need only the canvas and the pedigree.
    TFreshInstance<TFillPatterns> patterns;
    TFreshInstance<TCrossingsList> crossings;
    TFreshInstance<TGeneticMarkerBox> markerBox;
    TFreshInstance<TPedigreeBox> box;
    // Drawn for someone who may write: a reader's family ends with the read-only line.
    TUserRow editor;
    editor.userID = QStringLiteral("tester");
    editor.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(editor);
    bool overlaps = false;
    pedigree.draw(fCanvas, false, oScreen, 0, overlaps);
    // Leaves an empty user row behind, not the user from before: a test that needs someone logged
    // on must do so after constructing this.
    UserDetails().fillFromLogOn(TUserRow{});
}

std::vector<TSegment> TDrawnLayout::segments() const
{
    std::vector<TRect> symbols;
    // Two pixels of margin let a mark that slightly overshoots its symbol's box still count as
    // part of it.
    for (int i = 0; i < fPedigree.numSymbols(); ++i)
        if (fPedigree.getSymbol(i)->visible())
            symbols.push_back(inflateRect(fPedigree.getSymbol(i)->objectRect(), 2, 2));
    std::vector<TSegment> result;
    for (const TCanvasRecord &record : fCanvas.records()) {
        // A single point makes no piece, and boundsOf() below needs at least one point.
        if (record.points.size() < 2)
            continue;
        if (record.op == TCanvasOp::Polygon) {
            // The marks drawn inside a symbol are the symbol; an arrow beside it is not.
            const TRect box = boundsOf(record.points);
            if (std::any_of(symbols.begin(), symbols.end(), [&box](const TRect &symbol) {
                    return inside(box, symbol);
                }))
                continue;
            // The remainder closes the outline: with four points the last piece runs from point 3
            // back to point 0.
            for (std::size_t i = 0; i < record.points.size(); ++i)
                result.push_back(
                    {record.points[i], record.points[(i + 1) % record.points.size()]});
            continue;
        }
        if (record.op != TCanvasOp::LineTo && record.op != TCanvasOp::Polyline)
            continue;
        for (std::size_t i = 1; i < record.points.size(); ++i)
            result.push_back({record.points[i - 1], record.points[i]});
    }
    return result;
}

std::vector<TDrawnText> TDrawnLayout::texts() const
{
    std::vector<TDrawnText> result;
    for (const TCanvasRecord &text : fCanvas.recordsOf(TCanvasOp::TextOut))
        result.push_back({text.text, text.rect});
    return result;
}

// Gathers symbols, the spaces under them and texts as obstacles, sorts them by left edge and tests
// each segment against those near it. A segment is reported once for each obstacle it enters.
TLineFaults TDrawnLayout::linesThroughSymbolsAndTexts() const
{
    std::vector<TObstacle> obstacles;
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        const TSymbol *symbol = fPedigree.getSymbol(i);
        if (symbol->visible())
            obstacles.push_back({QStringLiteral("symbol %1").arg(i), symbol->objectRect()});
    }
    const std::vector<TCanvasRecord> &records = fCanvas.records();
    // Between a symbol and its first text: a line there runs through the person, unless it
    // ends on the symbol.
    std::vector<std::pair<TRect, TRect>> necks; // the space, the symbol
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        const TSymbol *symbol = fPedigree.getSymbol(i);
        if (!symbol->visible())
            continue;
        const TRect rect = symbol->objectRect();
        int firstText = INT_MAX;
        // The first text is the highest one that spans the symbol's centre and starts less than a
        // symbol's height below it. For a symbol from 100 to 120, text tops from 120 to 139
        // qualify.
        for (const TCanvasRecord &record : records)
            if (record.op == TCanvasOp::TextOut && record.rect.Left < symbol->pX()
                && symbol->pX() < record.rect.Right && record.rect.Top >= rect.Bottom
                && record.rect.Top < rect.Bottom + rect.height())
                firstText = std::min(firstText, record.rect.Top);
        if (firstText == INT_MAX || firstText - rect.Bottom < 3)
            continue;
        // Reaches two pixels into both neighbours, since entersRect() takes one off each side.
        // With the symbol's bottom at 120 and the text at 130, a level line at either height is
        // still caught.
        const TRect neck{rect.Left, rect.Bottom - 2, rect.Right, firstText + 2};
        obstacles.push_back({QStringLiteral("under symbol %1").arg(i), neck});
        necks.emplace_back(neck, inflateRect(rect, 1, 1));
    }
    // A text recorded directly after a polygon is taken for an arrow's letter, so this depends on
    // the order of the canvas calls.
    for (std::size_t r = 0; r < records.size(); ++r)
        if (records[r].op == TCanvasOp::TextOut)
            obstacles.push_back({QStringLiteral("text \"%1\"").arg(records[r].text),
                                 records[r].rect,
                                 r > 0 && records[r - 1].op == TCanvasOp::Polygon});
    std::sort(obstacles.begin(), obstacles.end(), [](const auto &a, const auto &b) {
        return a.rect.Left < b.rect.Left;
    });
    // Obstacles are sorted by left edge only, so the search has to start this far before the line.
    // For a line from x 500 and a widest obstacle of 80, it starts at left edge 420; one further
    // left cannot reach the line.
    int widest = 0;
    for (const TObstacle &obstacle : obstacles)
        widest = std::max(widest, obstacle.rect.width());

    // The outlines of arrows, to leave their own letters out.
    std::vector<TRect> arrows;
    for (const TCanvasRecord &record : records)
        if (record.op == TCanvasOp::Polygon && record.points.size() >= 2)
            arrows.push_back(boundsOf(record.points));

    TLineFaults faults;
    QStringList listed;
    for (const TSegment &segment : segments()) {
        const int left = std::min(segment.from.X, segment.to.X);
        const int right = std::max(segment.from.X, segment.to.X);
        const TRect span = boundsOf({segment.from, segment.to});
        // Judged by bounds alone, so any piece lying wholly within a polygon's box passes. This
        // excuses it from arrow letters only; symbols and other texts are still tested.
        const bool ofAnArrow =
            std::any_of(arrows.begin(), arrows.end(), [&span](const TRect &arrow) {
                return inside(span, arrow);
            });
        auto it = std::lower_bound(obstacles.begin(),
                                   obstacles.end(),
                                   left - widest,
                                   [](const TObstacle &o, int x) { return o.rect.Left < x; });
        for (; it != obstacles.end() && it->rect.Left <= right; ++it) {
            if (ofAnArrow && it->arrowLetter)
                continue;
            if (it->what.startsWith(QStringLiteral("under "))) {
                const auto neck = std::find_if(necks.begin(), necks.end(), [&it](const auto &n) {
                    return n.first == it->rect;
                });
                // A line that ends on the symbol or below it is one of its own.
                auto on = [&neck](const TPoint &p) {
                    return p.X >= neck->second.Left && p.X <= neck->second.Right
                           && p.Y >= neck->second.Top && p.Y <= neck->first.Bottom;
                };
                // One end in the symbol's column, from its top down to the end of the space, is
                // enough. A line crossing the space with both ends outside is still tested.
                if (neck != necks.end() && (on(segment.from) || on(segment.to)))
                    continue;
            }
            if (entersRect(segment, it->rect))
                note(faults, listed, segmentText(segment) + QStringLiteral(" through ") + it->what);
        }
    }
    faults.listed = listed.join(QLatin1Char('\n')).toStdString();
    return faults;
}

TLineFaults TDrawnLayout::linesAlongLines(int pen, int longerThan) const
{
    // Any negative value stands for the pen's width; zero is a real limit and reports every
    // overlap of at least one pixel.
    if (longerThan < 0)
        longerThan = pen;
    // Upright pieces as (x, top, bottom) and level ones turned on their side the same way.
    struct TPiece
    {
        int at;
        int from;
        int to;
        TSegment segment;
    };
    std::vector<TPiece> upright;
    std::vector<TPiece> level;
    for (const TSegment &segment : segments()) {
        // Slanting pieces and pieces of no length go into neither list and are not compared.
        if (segment.from.X == segment.to.X && segment.from.Y != segment.to.Y)
            upright.push_back({segment.from.X,
                               std::min(segment.from.Y, segment.to.Y),
                               std::max(segment.from.Y, segment.to.Y),
                               segment});
        else if (segment.from.Y == segment.to.Y && segment.from.X != segment.to.X)
            level.push_back({segment.from.Y,
                             std::min(segment.from.X, segment.to.X),
                             std::max(segment.from.X, segment.to.X),
                             segment});
    }
    TLineFaults faults;
    QStringList listed;
    for (std::vector<TPiece> *pieces : {&upright, &level}) {
        // This order lets the inner loop stop at the first piece a pen's width away: with a pen of
        // 3, pieces at 100 and 102 are compared, those at 100 and 103 are not.
        std::sort(pieces->begin(), pieces->end(), [](const TPiece &a, const TPiece &b) {
            return std::tie(a.at, a.from) < std::tie(b.at, b.from);
        });
        for (std::size_t a = 0; a < pieces->size(); ++a)
            for (std::size_t b = a + 1;
                 b < pieces->size() && (*pieces)[b].at - (*pieces)[a].at < pen;
                 ++b) {
                const TPiece &one = (*pieces)[a];
                const TPiece &other = (*pieces)[b];
                // Pieces of one line meet end to end, or at a corner within the pen's width.
                // The two lines of a double partner line share their middle.
                const bool doubleLine = pieces == &level && one.at != other.at
                                        && one.from + one.to == other.from + other.to;
                // The shared length is negative when the pieces lie apart. Pieces 0 to 100 and 90
                // to 200 share 10, which is reported for a limit of 3 but not for 10.
                if (!doubleLine
                    && std::min(one.to, other.to) - std::max(one.from, other.from) > longerThan)
                    note(faults,
                         listed,
                         segmentText(one.segment) + QStringLiteral(" along ")
                             + segmentText(other.segment));
            }
    }
    faults.listed = listed.join(QLatin1Char('\n')).toStdString();
    return faults;
}

TLineFaults TDrawnLayout::textsOverTexts() const
{
    std::vector<TDrawnText> all = texts();
    std::sort(all.begin(), all.end(), [](const TDrawnText &a, const TDrawnText &b) {
        return a.rect.Left < b.rect.Left;
    });
    TLineFaults faults;
    QStringList listed;
    // Sorted by left edge, so no later text can overlap once one starts at or beyond this one's
    // right edge.
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size() && all[b].rect.Left < all[a].rect.Right; ++b) {
            const TRect &one = all[a].rect;
            const TRect &other = all[b].rect;
            // Boxes that only touch are not over each other, but the same text written twice in
            // one place is reported.
            if (one.Top < other.Bottom && other.Top < one.Bottom && one.Left < other.Right
                && other.Left < one.Right)
                note(faults,
                     listed,
                     QStringLiteral("\"%1\" over \"%2\"").arg(all[a].text, all[b].text));
        }
    faults.listed = listed.join(QLatin1Char('\n')).toStdString();
    return faults;
}
