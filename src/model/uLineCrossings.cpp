// The sibship lines of a row kept apart on levels of their own, and the crossings
// routine: sibship lines left for it by the partnerships are drawn after all of
// them, raised where they overlap and hopping over the vertical lines of other
// partnerships.

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uRelationships.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <numeric>

namespace {

int width(const TRect &r)
{
    return r.Right - r.Left;
}

bool within(int x, const TRect &r)
{
    return x >= r.Left && x <= r.Right;
}

bool normalised(const TRect &r)
{
    return r.Left <= r.Right;
}

// Two items at one height overlap when their extents share a point. The items of one height are
// taken left to right, so each meets only those that start before it ends.
void raiseOverlaps(const TCrossingsList &items,
                   const std::vector<std::unique_ptr<TRelationship>> &relationships)
{
    const auto raise = [&](std::size_t i, std::size_t j) {
        const TRect &a = items[i].lineRect;
        const TRect &b = items[j].lineRect;
        if (!within(a.Left, b) && !within(a.Right, b) && !within(b.Left, a))
            return;
        const TCrossingListItem &narrower = width(b) < width(a) ? items[j] : items[i];
        const int idx = narrower.relationshipID;
        if (idx >= 0 && std::size_t(idx) < relationships.size() && relationships[std::size_t(idx)])
            relationships[std::size_t(idx)]->setSibLineMove(5);
    };
    std::map<int, std::vector<std::size_t>> byHeight;
    for (std::size_t i = 0; i < items.size(); ++i)
        byHeight[items[i].lineRect.Top].push_back(i);
    for (auto &[height, row] : byHeight) {
        if (!std::all_of(row.begin(), row.end(), [&](std::size_t i) {
                return normalised(items[i].lineRect);
            })) {
            // Extents drawn right to left: every pair is looked at.
            for (std::size_t i = 0; i < row.size(); ++i)
                for (std::size_t j = i + 1; j < row.size(); ++j)
                    raise(row[i], row[j]);
            continue;
        }
        std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
            return items[a].lineRect.Left < items[b].lineRect.Left;
        });
        for (std::size_t i = 0; i < row.size(); ++i)
            for (std::size_t j = i + 1;
                 j < row.size() && items[row[j]].lineRect.Left <= items[row[i]].lineRect.Right;
                 ++j)
                raise(std::min(row[i], row[j]), std::max(row[i], row[j]));
    }
}

// A vertical line of a partnership, where a sibship line of another may hop over it.
struct TVertical
{
    int left = 0; // the smaller of its two x
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    int relationshipID = 0;
};

// The vertical lines of all partnerships, left to right, and the widest slant among them.
class TVerticals
{
public:
    explicit TVerticals(const std::vector<std::unique_ptr<TRelationship>> &relationships)
    {
        for (const auto &relationship : relationships) {
            if (!relationship)
                continue;
            for (int i = 0; i < relationship->numLines(); ++i) {
                const TLine *line = relationship->getLine(i);
                if (line->lineSlope() != lsVertical || !(line->y0() < line->y1()))
                    continue;
                fLines.push_back({std::min(line->x0(), line->x1()),
                                  line->x0(),
                                  line->y0(),
                                  line->x1(),
                                  line->y1(),
                                  line->relationshipID()});
                fSlant = std::max(fSlant, std::abs(line->x1() - line->x0()));
            }
        }
        std::stable_sort(fLines.begin(), fLines.end(), [](const TVertical &a, const TVertical &b) {
            return a.left < b.left;
        });
    }

    // Where vertical lines of other partnerships cross the item, left to right.
    std::vector<int> crossingXs(const TCrossingListItem &item) const
    {
        std::vector<int> xs;
        const TRect &r = item.lineRect;
        if (!normalised(r))
            return xs;
        const int y = r.Top;
        // A line's crossing lies between its ends, so no further left than its slant allows.
        const auto first =
            std::lower_bound(fLines.begin(),
                             fLines.end(),
                             (long long)r.Left - fSlant,
                             [](const TVertical &line, long long x) { return line.left < x; });
        for (auto line = first; line != fLines.end() && line->left <= r.Right; ++line) {
            if (line->relationshipID == item.relationshipID || !(line->y0 < y && line->y1 >= y))
                continue;
            // A donor line is marked vertical but may slant: the hop goes where
            // it passes the sibship line's height.
            const int x =
                line->x0
                + int((long long)(line->x1 - line->x0) * (y - line->y0) / (line->y1 - line->y0));
            if (within(x, r))
                xs.push_back(x);
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return xs;
    }

private:
    std::vector<TVertical> fLines;
    int fSlant = 0;
};

} // namespace

std::vector<int> sibshipLevels(const std::vector<TSibshipSpan> &spans, int margin)
{
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&spans](std::size_t a, std::size_t b) {
        return spans[a].left < spans[b].left;
    });
    std::vector<int> levels(spans.size(), 0);
    std::vector<int> endOf; // the right end of the last line on each level
    for (std::size_t k : order) {
        const TSibshipSpan &span = spans[k];
        std::size_t level = 0;
        while (level < endOf.size() && endOf[level] + margin >= span.left)
            ++level;
        if (level == endOf.size())
            endOf.push_back(span.right);
        else
            endOf[level] = span.right;
        levels[k] = int(level);
    }
    return levels;
}

int sibshipLevelStep()
{
    return 2 * std::max(1, settings().relLineWidth());
}

void separateSibshipLines(const std::vector<std::unique_ptr<TRelationship>> &relationships)
{
    // The sibship lines at their usual heights, by height: the lines of one row.
    std::map<int, std::vector<std::pair<TSibshipSpan, TRelationship *>>> rows;
    for (const auto &relationship : relationships) {
        if (!relationship)
            continue;
        relationship->setSibLineLevel(0);
        try {
            relationship->createLines();
        } catch (const std::exception &) {
            // Its drawing skips it this time as well.
            continue;
        }
        for (int i = 0; i < relationship->numLines(); ++i) {
            const TLine *line = relationship->getLine(i);
            if (line->lineRelationshipType() != rlSib)
                continue;
            rows[line->y0()].push_back(
                {{std::min(line->x0(), line->x1()), std::max(line->x0(), line->x1())},
                 relationship.get()});
            break;
        }
    }
    const int step = sibshipLevelStep();
    for (const auto &row : rows) {
        if (row.second.size() < 2)
            continue;
        std::vector<TSibshipSpan> spans;
        for (const auto &entry : row.second)
            spans.push_back(entry.first);
        const std::vector<int> levels = sibshipLevels(spans, step);
        for (std::size_t k = 0; k < levels.size(); ++k)
            row.second[k].second->setSibLineLevel(levels[k]);
    }
}

bool drawLineCrossings(TCanvas &canvas,
                       const std::vector<std::unique_ptr<TRelationship>> &relationships)
{
    TCrossingsList &items = crossingsList();
    if (items.empty())
        return false;

    raiseOverlaps(items, relationships);

    const TVerticals verticals(relationships);
    const TColor formerColour = canvas.pen().Color;
    const int b = settings().SeparationUnits() * 3 / 40;
    for (const TCrossingListItem &item : items) {
        canvas.pen().Color = item.colour;
        const TRect &r = item.lineRect;
        const int y = r.Top;
        canvas.moveTo(r.Left, y);
        for (int x : verticals.crossingXs(item)) {
            canvas.lineTo(x - b, y);
            // The upper half circle, counter-clockwise from its right end.
            canvas.arc(x - b, y - b, x + b, y + b, x + b, y, x - b, y);
            canvas.moveTo(x + b, y);
        }
        canvas.lineTo(r.Right, y);
    }
    canvas.pen().Color = formerColour;

    clearCrossings();
    return true;
}
