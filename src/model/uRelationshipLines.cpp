// Laying out, dragging and drawing the lines of a partnership.

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uDrawingStrings.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

// Sizes from the settings.
int separationUnits()
{
    return settings().SeparationUnits();
}

int symRadius()
{
    return settings().symRadius();
}

int symLineWidth()
{
    return settings().symLineWidth();
}

int relLineWidth()
{
    return std::max(1, settings().relLineWidth());
}

int sibLineHt()
{
    return settings().SibLineHt();
}

int verticalSeparation()
{
    return settings().VerticalSeparation();
}

int centreX(const TSymbol &sym)
{
    return (sym.x0() + sym.x1()) / 2;
}

bool present(const TSymbol *sym)
{
    return sym && sym->visible();
}

// A line in a style; the slope is set before the end points, so a selectable
// line's hit rectangle follows its slope.
std::unique_ptr<TLine>
makeLine(eRelationshipLineTypes kind, eLineSlopes slope, bool selectable, TPoint from, TPoint to)
{
    auto line = std::make_unique<TLine>();
    line->setLineRelationshipType(kind);
    line->setLineSlope(slope);
    line->isSelectable = selectable;
    line->setX0(from.X);
    line->setY0(from.Y);
    line->setX1(to.X);
    line->setY1(to.Y);
    return line;
}

TPoint offset(const TPoint &p, int dx, int dy)
{
    return {p.X + dx, p.Y + dy};
}

void addAttribute(TLine &line, eLineAttributes attribute)
{
    TLineAttributes attributes = line.lineAttributes();
    attributes.include(attribute);
    line.setLineAttributes(attributes);
}

// The free place nearest x outside the blocked spans (sorted, apart): x itself when it is free,
// else a step in from the edge of the free gap nearest it, or its middle when it is narrow.
int nearestFreeX(const std::vector<std::pair<int, int>> &blocked, int x)
{
    const bool inTheWay = std::any_of(blocked.begin(), blocked.end(), [x](const auto &one) {
        return one.first < x && x < one.second;
    });
    if (!inTheWay)
        return x;
    const long long step = std::max(1, settings().SeparationUnits() / 10);
    long long best = x;
    bool found = false;
    for (std::size_t k = 0; k <= blocked.size(); ++k) {
        const long long lo = k == 0 ? LLONG_MIN / 4 : blocked[k - 1].second;
        const long long hi = k == blocked.size() ? LLONG_MAX / 4 : blocked[k].first;
        if (hi < lo)
            continue;
        const long long inset = std::min(step, (hi - lo) / 2);
        const long long at = std::clamp<long long>(x, lo + inset, hi - inset);
        if (!found || std::llabs(at - x) < std::llabs(best - x)) {
            best = at;
            found = true;
        }
    }
    return int(best);
}

void moveLine(TLine &line, int dx, int dy)
{
    line.setX0(line.x0() + dx);
    line.setY0(line.y0() + dy);
    line.setX1(line.x1() + dx);
    line.setY1(line.y1() + dy);
}

} // namespace

// ---- TMultiplePregnancy ----

void TMultiplePregnancy::CreateLines(TLineList &lines,
                                     int sibLineY,
                                     const std::vector<TChildRoute> &routes,
                                     int raisedBy) const
{
    const int apexX = midPoint();
    const int lowering = symLineWidth() / 4;
    auto routeOf = [&routes](const TSymbol *member) -> const TChildRoute * {
        for (const TChildRoute &route : routes)
            if (route.child == member && route.entryY != 0)
                return &route;
        return nullptr;
    };
    // Where each member's line from the apex ends: on the member, or just above the highest
    // member's row, where a member standing lower goes on down past the rows between.
    std::vector<TPoint> legEnds;
    bool routed = false;
    for (const TSymbol *member : fMembers) {
        auto add = [this, member, &lines](TPoint from, TPoint to) {
            auto line = makeLine(rlOther, lsNeither, false, from, to);
            line->setColour(fLineColour);
            if (member->AdoptionStatus() == Into_Family)
                line->setLineAttributes({laDotted});
            lines.push_back(std::move(line));
        };
        const TPoint top{member->pX(), member->y0() - lowering};
        const TChildRoute *route = routeOf(member);
        if (!route || sibLineY >= route->entryY || route->entryY >= route->turnY
            || route->turnY >= top.Y) {
            add({apexX, sibLineY}, top);
            legEnds.push_back(top);
            continue;
        }
        routed = true;
        add({apexX, sibLineY}, {route->x, route->entryY});
        add({route->x, route->entryY}, {route->x, route->turnY});
        if (route->x != top.X)
            add({std::min(route->x, top.X), route->turnY},
                {std::max(route->x, top.X), route->turnY});
        add({top.X, route->turnY}, top);
        legEnds.push_back({route->x, route->entryY});
    }
    if (size() != 2)
        return;
    const TSymbol *first = fMembers[0];
    const TSymbol *second = fMembers[1];
    switch (first->PregnancyType()) {
    case Identical_Twin: {
        // A sibship line raised over others keeps the bar at its usual height, below the
        // sibship lines of the row.
        int y = (sibLineY + raisedBy + first->y0() - lowering) / 2;
        int from = (first->pX() + apexX) / 2;
        int to = (second->pX() + apexX) / 2;
        if (routed || raisedBy != 0) {
            // Half way down the shorter of the two lines from the apex, across both.
            if (routed)
                y = (sibLineY + raisedBy + std::min(legEnds[0].Y, legEnds[1].Y)) / 2;
            auto at = [apexX, sibLineY, y](const TPoint &end) {
                return apexX + (end.X - apexX) * (y - sibLineY) / std::max(1, end.Y - sibLineY);
            };
            from = at(legEnds[0]);
            to = at(legEnds[1]);
        }
        auto bar = makeLine(rlOther, lsHorizontal, false, {from, y}, {to, y});
        bar->setColour(fLineColour);
        lines.push_back(std::move(bar));
        break;
    }
    case Twin_Type_Unknown:
        addAttribute(*lines.back(), laTwinQuery);
        break;
    default:
        break;
    }
}

// ---- TRelationship: lines ----

TLine *TRelationship::getLine(int idx) const
{
    return idx >= 0 && idx < numLines() ? fLines[std::size_t(idx)].get() : nullptr;
}

eRelLinePos TRelationship::effectiveLinePos() const
{
    if (fLineType != rlDefault)
        return fLineType;
    const eRelLinePos setting = settings().RelLinePosSetting();
    // A setting that itself says "default" has no position to give: normal.
    return setting == rlDefault ? rlNormal : setting;
}

std::unique_ptr<TLine> TRelationship::newLine(
    eRelationshipLineTypes kind, eLineSlopes slope, bool selectable, TPoint from, TPoint to) const
{
    auto line = makeLine(kind, slope, selectable, from, to);
    line->setColour(fLineColour);
    line->setRelationshipID(fRelationshipNum);
    if (fPossibleRelationship)
        line->setLineAttributes({laPossible});
    return line;
}

TLine *TRelationship::addLine(std::unique_ptr<TLine> line)
{
    fLines.push_back(std::move(line));
    return fLines.back().get();
}

bool TRelationship::layDonorLines()
{
    switch (fPartnershipType) {
    case ptSpermDonor:
    case ptOvumDonor:
    case ptSurrogate:
    case ptSurrogateOvumDonor:
        break;
    default:
        return false;
    }
    // Without a single child the first member of the first multiple pregnancy
    // takes its place.
    const TSymbol *child = getChild(0);
    if (!child || !fMum)
        return false;
    const TPoint childTop{centreX(*child), child->y0()};
    // The slope follows the end points here, so the hit rectangle of the
    // selectable father's line is the one of a horizontal line: the box
    // around the line.
    auto fromMother = newLine(rlDonor, lsHorizontal, false, {centreX(*fMum), fMum->y1()}, childTop);
    fromMother->setLineSlope(lsVertical);
    addLine(std::move(fromMother));
    if ((fPartnershipType == ptSpermDonor || fPartnershipType == ptSurrogateOvumDonor) && fDad) {
        auto fromFather =
            newLine(rlDonor, lsHorizontal, true, {centreX(*fDad), fDad->y1()}, childTop);
        fromFather->setLineSlope(lsVertical);
        addLine(std::move(fromFather));
    }
    return true;
}

bool TRelationship::layPartnerLines(eRelLinePos pos, TPoint &mid, TArcShape &arc)
{
    const TSymbol &mum = *fMum;
    const TSymbol &dad = *fDad;
    const int su = separationUnits();
    const int m = su / 16;
    const bool mumLeft = mum.x1() < dad.x1();
    const TSymbol &left = mumLeft ? mum : dad;
    const TSymbol &right = mumLeft ? dad : mum;
    const eLineSlopes slope = mum.y0() != dad.y0() ? lsNeither : lsHorizontal;

    auto partner = newLine(rlPartner, slope, true, {}, {});
    if (fInformal)
        addAttribute(*partner, laDotted);
    auto place = [&partner](TPoint from, TPoint to) {
        partner->setX0(from.X);
        partner->setY0(from.Y);
        partner->setX1(to.X);
        partner->setY1(to.Y);
    };
    switch (pos) {
    case rlNormal:
        place({left.x1(), left.pY()}, {right.x0(), right.pY()});
        break;
    case rlAbove: {
        // Raised past those standing between the partners: the ticks still reach down to the
        // partners' tops.
        const bool raised = fRaisedPartnerLineY != 0;
        place({centreX(left) + m, raised ? fRaisedPartnerLineY : left.y0() - m},
              {centreX(right) - m, raised ? fRaisedPartnerLineY : right.y0() - m});
        addLine(newLine(
            rlOther, lsHorizontal, false, {partner->start().X - m, left.y0()}, partner->start()));
        addLine(newLine(rlOther,
                        lsHorizontal,
                        false,
                        partner->finish(),
                        {partner->finish().X + m, right.y0()}));
        break;
    }
    case rlBelow:
        place({centreX(left) + m, left.y1() + m}, {centreX(right) - m, right.y1() + m});
        addLine(newLine(
            rlOther, lsHorizontal, false, offset(partner->start(), -m, -m), partner->start()));
        addLine(newLine(
            rlOther, lsHorizontal, false, offset(partner->finish(), m, -m), partner->finish()));
        break;
    case rlArcAbove:
    case rlArcBelow:
        partner->setLineSlope(pos == rlArcAbove ? lsArcAbove : lsArcBelow);
        place({left.x1(), left.pY()}, {right.x0(), right.pY()});
        arc.halfWidth = (partner->x1() - partner->x0()) / 2.0;
        arc.height = symRadius() * 2 / 10;
        break;
    default:
        break;
    }

    TLine *upper = nullptr;
    if (fConsanguineous) {
        const int u = su / 45;
        if (pos == rlNormal)
            moveLine(*partner, 0, u);
        auto second = makeLine(rlPartner,
                               lsHorizontal,
                               true,
                               offset(partner->start(), 0, -2 * u),
                               offset(partner->finish(), 0, -2 * u));
        second->setColour(fLineColour);
        second->setRelationshipID(fRelationshipNum);
        second->setLineAttributes(partner->lineAttributes());
        if (pos == rlAbove || pos == rlBelow) {
            moveLine(*second, 0, pos == rlAbove ? 3 * u : u);
            second->setX0(second->x0() - u);
            second->setX1(second->x1() + u);
        }
        if (second->y0() < partner->y0())
            upper = second.get();
        addLine(std::move(second));
    }

    partner->setName(fName);
    partner->setComment(fComments);
    partner->setKinship(fKinshipCoefficient);
    // The texts stand above the pair of lines, clear of the upper one.
    if (upper)
        partner->setLabelAnchor({(upper->x0() + upper->x1()) / 2, upper->y0() - 3}, false);
    const TPoint start = partner->start();
    const TPoint finish = partner->finish();
    addLine(std::move(partner));
    mid = {(start.X + finish.X) / 2, (start.Y + finish.Y) / 2};
    // A raised line's middle may lie above someone: its marks go above the gap found for the
    // descent line.
    if (fRaisedPartnerLineY != 0 && fDescentGapX > start.X && fDescentGapX < finish.X)
        mid.X = fDescentGapX;

    if (!layPartnerMarks(mid))
        return false;
    fLeftPartner = start;
    fRightPartner = finish;
    return true;
}

bool TRelationship::layRoutedPartnerLines(TPoint &mid)
{
    const auto &[from, to] = fPartnerRoute.pieces.front();
    auto partner = newLine(rlPartner, lsHorizontal, true, from, to);
    if (fInformal)
        addAttribute(*partner, laDotted);
    if (fConsanguineous) {
        const int u = separationUnits() / 45;
        const int apart = fPartnerRoute.firstPieceTurns ? 2 * u : -2 * u;
        auto second =
            newLine(rlPartner, lsHorizontal, true, offset(from, 0, apart), offset(to, 0, apart));
        second->setLineAttributes(partner->lineAttributes());
        addLine(std::move(second));
    }
    partner->setName(fName);
    partner->setComment(fComments);
    partner->setKinship(fKinshipCoefficient);
    partner->setLabelAnchor(fPartnerRoute.label, true);
    const TLineAttributes attributes = partner->lineAttributes();
    fLeftPartner = from;
    fRightPartner = to;
    addLine(std::move(partner));
    for (std::size_t k = 1; k < fPartnerRoute.pieces.size(); ++k) {
        const auto &[a, b] = fPartnerRoute.pieces[k];
        const eLineSlopes slope = a.X == b.X ? lsVertical : a.Y == b.Y ? lsHorizontal : lsNeither;
        TLine *piece = addLine(newLine(rlOther, slope, false, a, b));
        piece->setLineAttributes(attributes);
    }
    mid = fPartnerRoute.junction;
    return layPartnerMarks(mid);
}

bool TRelationship::layPartnerMarks(TPoint mid)
{
    const int su = separationUnits();
    const int mx = mid.X;
    const int my = mid.Y;
    if (fPartnershipType == ptSeparated || fPartnershipType == ptDivorced) {
        int w = su / 20;
        TLine *slash = addLine(
            newLine(rlOther, lsHorizontal, false, {mx + w, my - 2 * w}, {mx - w, my + 2 * w}));
        if (fPartnershipType == ptDivorced) {
            w = w / 2;
            auto second = newLine(rlOther, lsHorizontal, false, slash->start(), slash->finish());
            moveLine(*second, -w, 0);
            moveLine(*slash, 2 * w, 0);
            addLine(std::move(second));
        }
    } else if (fPartnershipType == ptHasSurrogate) {
        if (const TSymbol *child = getChild(0)) {
            auto toChild =
                makeLine(rlSurrogate, lsNeither, false, mid, {centreX(*child), child->y0()});
            toChild->setColour(fLineColour);
            addLine(std::move(toChild));
        }
        return false;
    }
    if (numChildren() == 0 && Noissue()) {
        const int r4 = symRadius() / 4;
        const int half = su / 10;
        const int gap = su / 20;
        auto plain = [this](TPoint from, TPoint to) {
            auto line = newLine(rlOther, lsHorizontal, false, from, to);
            line->setLineAttributes({});
            return line;
        };
        addLine(plain(mid, {mx, my + r4}));
        addLine(plain({mx - half, my + r4}, {mx + half, my + r4}));
        auto lower = plain({mx - half, my + r4 + gap}, {mx + half, my + r4 + gap});
        lower->setNoIssueReason(fNoIssueReason);
        addLine(std::move(lower));
    }
    return true;
}

void TRelationship::createLines()
{
    layLines();
    if (fPartnerLabelAt != TPoint{})
        for (const auto &line : fLines)
            if (line->lineRelationshipType() == rlPartner
                && (line->kinship() != 0 || !line->name().isEmpty() || !line->comment().isEmpty()))
                line->setLabelAnchor(fPartnerLabelAt, true);
}

void TRelationship::layLines()
{
    fLinesSet = false;
    fLines.clear();

    if (layDonorLines())
        return;

    eRelLinePos pos = effectiveLinePos();
    // Others stand between the partners: the line goes over them.
    if (fRaisedPartnerLineY != 0 && pos != rlNoInfoOnParents)
        pos = rlAbove;
    TPoint mid;
    TArcShape arc;
    // Whether the sibship hangs from a partner (with a descent line).
    bool fromPartner = true;
    bool partnerLine = false;
    const TSymbol *single = nullptr;
    // Partners in different rows: the line goes along the route found for it.
    const bool routed =
        !fPartnerRoute.pieces.empty() && present(fMum) && present(fDad) && pos != rlNoInfoOnParents;
    if (routed) {
        if (!layRoutedPartnerLines(mid))
            return;
        partnerLine = true;
        pos = rlNormal;
    } else if (present(fMum) && present(fDad) && pos != rlNoInfoOnParents) {
        if (!layPartnerLines(pos, mid, arc))
            return;
        partnerLine = true;
    } else if (present(fDad) && !present(fMum)) {
        // A missing or hidden mother: the children hang from the father.
        mid = {fDad->pX(), fDad->y1()};
        single = fDad;
    } else if (present(fMum) && !present(fDad)) {
        mid = {fMum->pX(), fMum->y1()};
        single = fMum;
    } else if (pos == rlNoInfoOnParents) {
        mid = {0, 0};
        fromPartner = false;
    } else {
        return;
    }
    fTopPoint = mid;
    int mx = mid.X;
    const int my = mid.Y;

    if (numChildren() == 0)
        return;
    int top = INT_MAX;
    int minX = INT_MAX;
    int maxX = INT_MIN;
    for (const TSymbol *child : fChildren) {
        const int detour = childLineX(child);
        const int x = detour != 0 ? detour : child->pX();
        top = std::min(top, child->y0());
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    if (!fromPartner && !fChildren.empty())
        mx = (minX + maxX) / 2;
    for (const auto &pregnancy : fMultiplePregnancies) {
        top = std::min(top, pregnancy->yMin());
        minX = std::min(minX, pregnancy->midPoint());
        maxX = std::max(maxX, pregnancy->midPoint());
    }
    if (!fromPartner && fChildren.empty())
        mx = (minX + maxX) / 2;
    const int su = separationUnits();
    // A raised level lifts the line and its top limit alike.
    const int raised = fSibLineLevel * sibshipLevelStep();
    fSibLeft = {minX, top - std::max(sibLineHt(), verticalSeparation() * su / 20) - raised};
    fSibRight = {maxX, top};
    int sibY = top - sibLineHt() - raised;

    // A single parent's texts hang below the symbol: the line leaves from its side and goes
    // down beside them.
    int topY = my;
    if (single && fDescentGapX != 0) {
        const int side = fDescentGapX > single->pX() ? single->x1() : single->x0();
        auto aside = newLine(rlOther,
                             lsHorizontal,
                             false,
                             {std::min(side, fDescentGapX), single->pY()},
                             {std::max(side, fDescentGapX), single->pY()});
        addAttribute(*aside, laLight);
        addLine(std::move(aside));
        mx = fDescentGapX;
        topY = single->pY();
        fTopPoint = {mx, topY};
    }

    if (fromPartner && routed && fPartnerRoute.descentOnSibshipLine) {
        // The sibship line meets the partner line where it passes.
        sibY -= relLineWidth() * fSibLineMove;
        fTopPoint = {mx, sibY};
        fLowPoint = fTopPoint;
    } else if (fromPartner) {
        auto descent = newLine(rlDescent, lsVertical, true, {mx, topY}, {mx, sibY});
        if (!fMum || !fDad)
            addAttribute(*descent, laLight);
        if (partnerLine && !routed && fDescentMove != 0 && fRightPartner.X != fLeftPartner.X) {
            const int width = fRightPartner.X - fLeftPartner.X;
            const int x = mx + width * fDescentMove / 2000;
            descent->setX0(x);
            descent->setX1(x);
            descent->setY0(fLeftPartner.Y
                           + (fRightPartner.Y - fLeftPartner.Y) * (x - fLeftPartner.X) / width);
        }
        if (partnerLine && fDescentMove == 0 && fDescentGapX != 0
            && fRightPartner.X != fLeftPartner.X && pos != rlArcAbove && pos != rlArcBelow) {
            // Others stand between the partners: down through the gap found for it.
            const int x = fDescentGapX;
            descent->setX0(x);
            descent->setX1(x);
            descent->setY0(fLeftPartner.Y
                           + (fRightPartner.Y - fLeftPartner.Y) * (x - fLeftPartner.X)
                                 / (fRightPartner.X - fLeftPartner.X));
            // The middle of the partner line lies below someone else: its texts go beside
            // the descent line, below the texts of the row.
            if (fDescentGapLabelY != 0)
                for (const auto &line : fLines)
                    if (line->lineRelationshipType() == rlPartner
                        && (line->kinship() != 0 || !line->name().isEmpty()
                            || !line->comment().isEmpty()))
                        line->setLabelAnchor({x + relLineWidth() + 2, fDescentGapLabelY}, true);
        }
        if (partnerLine && (pos == rlArcAbove || pos == rlArcBelow))
            descent->setY0(arcPoint(pos, descent->x0(), mid, arc));
        if (fSibLineMove != 0) {
            descent->setY1(descent->y1() - relLineWidth() * fSibLineMove);
            sibY = descent->y1();
        }
        const int clearX = nearestFreeX(fDescentBlocked, descent->x1());
        const TPoint low = descent->finish();
        if (clearX != low.X && descent->y0() < fDescentTurnY && fDescentTurnY < low.Y) {
            // Rows stand between: down to just above the first of them, aside to a free
            // place, and on down to the sibship line.
            const TLineAttributes attributes = descent->lineAttributes();
            descent->setY1(fDescentTurnY);
            fLowPoint = descent->finish();
            addLine(std::move(descent));
            auto across = newLine(rlOther,
                                  lsHorizontal,
                                  false,
                                  {std::min(low.X, clearX), fDescentTurnY},
                                  {std::max(low.X, clearX), fDescentTurnY});
            across->setLineAttributes(attributes);
            addLine(std::move(across));
            auto down =
                newLine(rlOther, lsVertical, false, {clearX, fDescentTurnY}, {clearX, low.Y});
            down->setLineAttributes(attributes);
            addLine(std::move(down));
            mx = clearX;
        } else {
            fLowPoint = low;
            mx = fLowPoint.X;
            addLine(std::move(descent));
        }
    } else if (fSibLineMove != 0) {
        sibY -= relLineWidth() * fSibLineMove;
    }

    auto sib =
        newLine(rlSib, lsHorizontal, true, {std::min(mx, minX), sibY}, {std::max(maxX, mx), sibY});
    sib->setCheckCrossing(fCheckForLineCrossing);
    if (sib->x1() - sib->x0() > 1)
        addLine(std::move(sib));

    const int lowering = symLineWidth() / 4;
    for (const TSymbol *child : fChildren) {
        const bool dotted = child->AdoptionStatus() == Into_Family;
        auto add = [this, dotted](eLineSlopes slope, TPoint from, TPoint to) {
            auto line = newLine(rlOther, slope, false, from, to);
            if (dotted)
                addAttribute(*line, laDotted);
            addLine(std::move(line));
        };
        const int detour = childLineX(child);
        const int bottom = child->y0() - lowering;
        const int turnY = childLineTurnY(child);
        if (detour != 0 && detour != child->pX() && sibY < turnY && turnY < bottom) {
            // Down through the gap of the rows between, then across just above the child's
            // row, below the sibship lines of that row.
            add(lsVertical, {detour, sibY}, {detour, turnY});
            add(lsHorizontal,
                {std::min(detour, child->pX()), turnY},
                {std::max(detour, child->pX()), turnY});
            add(lsVertical, {child->pX(), turnY}, {child->pX(), bottom});
            continue;
        }
        const int x = std::abs(child->pX() - mx) <= 1 ? mx : child->pX();
        add(lsVertical, {x, sibY}, {x, bottom});
    }

    for (const auto &pregnancy : fMultiplePregnancies)
        pregnancy->CreateLines(fLines, sibY, fChildLineXs, raised);

    if (pos == rlNoInfoOnParents) {
        auto mark = std::make_unique<TLine>();
        mark->setLineAttributes({laNoParentInfo});
        mark->setX0(mx);
        mark->setY0(sibY);
        addLine(std::move(mark));
    }
}

int TRelationship::childLineX(const TSymbol *child) const
{
    for (const TChildRoute &line : fChildLineXs)
        if (line.child == child)
            return line.x;
    return 0;
}

int TRelationship::childLineTurnY(const TSymbol *child) const
{
    for (const TChildRoute &line : fChildLineXs)
        if (line.child == child)
            return line.turnY;
    return 0;
}

void TRelationship::setChildLineX(const TSymbol *child, int x, int turnY, int entryY)
{
    for (TChildRoute &line : fChildLineXs)
        if (line.child == child) {
            line.x = x;
            line.turnY = turnY;
            line.entryY = entryY;
            return;
        }
    fChildLineXs.push_back({child, x, turnY, entryY});
}

int TRelationship::arcPoint(eRelLinePos pos, int x, TPoint mid, const TArcShape &arc) const
{
    if (fLeftPartner.Y == fRightPartner.Y) {
        if (arc.halfWidth == 0)
            return mid.Y;
        const double t = (x - mid.X) / arc.halfWidth;
        const double radicand = 1.0 - t * t;
        if (!(radicand >= 0))
            return mid.Y;
        const int dy = int(std::trunc(std::sqrt(radicand) * arc.height));
        return pos == rlArcAbove ? mid.Y - dy : mid.Y + dy;
    }
    TLine chord;
    chord.setLineSlope(pos == rlArcAbove ? lsArcAbove : lsArcBelow);
    chord.setX0(fLeftPartner.X);
    chord.setY0(fLeftPartner.Y);
    chord.setX1(fRightPartner.X);
    chord.setY1(fRightPartner.Y);
    return chord.arcPointAt(x).Y;
}

// ---- Attributes, drag limits and moves ----

void TRelationship::setAttributes(TFamAttributes *f)
{
    if (!f || f->Mum() != fMum || f->Dad() != fDad)
        return;
    setPedigreeDBID(f->relDBID());
    fPartnershipType = f->famType();
    fConsanguineous = f->consanguineous();
    fInformal = f->informal();
    fPossibleRelationship = f->PossibleRelationship();
    setNoissue(f->noissue());
    fName = f->name();
    fDescentMove = f->descentMoved();
    fSibLineMove = f->sibLineMoved();
    fKinshipCoefficient = f->kinship();
    fCheckForLineCrossing = f->checkForLineCrossings();
    fComments = f->Comments();
    fNoIssueReason = f->NoIssueReason();
    fLineType = f->lineType();
    fLineColour = f->LineColour();
    // The pregnancies were made when the children were added, before the
    // couple had its colour: they take it now.
    for (const auto &pregnancy : fMultiplePregnancies)
        pregnancy->setLineColour(fLineColour);
    fPRSChildID = f->PRSChildID();
    createLines();
}

void TRelationship::setLineIDs(int id)
{
    for (const auto &line : fLines)
        line->setRelationshipID(id);
}

void TRelationship::setLineLimits(int idx)
{
    TLine *line = getLine(idx);
    if (!line)
        return;
    switch (line->lineRelationshipType()) {
    case rlPartner:
        line->setLimits(fLeftPartner.X, fRightPartner.X, -1, -1);
        break;
    case rlDescent:
        line->setLimits(fLeftPartner.X, fRightPartner.X, fTopPoint.Y, fLowPoint.Y);
        break;
    case rlSib:
        line->setLimits(fSibLeft.X, fSibRight.X, fSibLeft.Y, fSibRight.Y);
        break;
    default:
        break;
    }
}

void TRelationship::calculateDescentMove(TLine &line)
{
    if (fRightPartner.X == 0 || fLeftPartner.X == 0 || fRightPartner.X == fLeftPartner.X)
        return;
    const int centre = (fRightPartner.X + fLeftPartner.X) / 2;
    const long long move =
        (long long)(line.x0() - centre) * 2000 / (fRightPartner.X - fLeftPartner.X);
    fDescentMove = int(std::clamp(move, -1000LL, 1000LL));
    createLines();
}

void TRelationship::calculateSibMove(TLine &line)
{
    fSibLineMove =
        std::clamp(fSibLineMove - (line.y1() - line.originalY()) / relLineWidth(), -15, 15);
    createLines();
}

// ---- Drawing ----

void TRelationship::Draw(TCanvas &canvas, eOutput outputType, TFamAttributes *f, bool prelim)
{
    TScreenObject::Draw(canvas, outputType, prelim);
    if (!fLinesSet) {
        try {
            createLines();
            if (f)
                f->setStrWidth(std::max(canvas.textWidth(fName), canvas.textWidth(fComments)));
            fLinesSet = true;
        } catch (const std::exception &) {
            // Nothing of this couple is drawn in this pass; the next one lays
            // the lines out again.
            fLines.clear();
            return;
        }
    }
    for (const auto &line : fLines)
        line->Draw(canvas, outputType, false);
}

// ---- Descent lines clear of symbols and texts ----

namespace {

// What a symbol covers across its row: its rectangle and the texts below it.
struct TRowSpan
{
    int left = 0;
    int right = 0;
    const TSymbol *symbol = nullptr;
    int top = 0; // the highest it reaches
};

// The texts of a partner line standing below a row, by the row: from left to right, and the
// lowest they reach.
struct TLabelBelow
{
    int left = 0;
    int right = 0;
    int bottom = 0;
};
using TLabelsBelow = std::map<int, std::vector<TLabelBelow>>;

// The box the couple's partner line texts take, written from their lower left corner at `at`, as
// the drawing measures them; empty when it shows none of them.
TRect labelBoxAt(const TRelationship &couple, TPoint at, TCanvas &canvas)
{
    TLine texts;
    texts.setName(couple.name());
    texts.setComment(couple.Comments());
    texts.setKinship(couple.kinshipCoefficient());
    texts.setLabelAnchor(at, true);
    return texts.labelBox(canvas);
}

// An upright line already placed: lines placed later keep off its x where their heights meet.
struct TClaim
{
    int x = 0;
    int top = 0;
    int bottom = 0;
    const TRelationship *owner = nullptr;
};

// Spans sorted and merged where they meet.
std::vector<std::pair<int, int>> merged(std::vector<std::pair<int, int>> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> result;
    for (const auto &one : spans)
        if (!result.empty() && one.first <= result.back().second)
            result.back().second = std::max(result.back().second, one.second);
        else
            result.push_back(one);
    return result;
}

// Upright lines already placed, by their x.
using TClaims = std::multimap<int, TClaim>;

// The free place nearest x outside the blocked spans and off the upright lines of other
// partnerships reaching between top and bottom, and the spans with the lines met on the way
// added (widened by the room a line needs).
std::pair<int, std::vector<std::pair<int, int>>>
freeXOffClaims(std::vector<std::pair<int, int>> blocked,
               const TClaims &claims,
               int x,
               int top,
               int bottom,
               const TRelationship &owner)
{
    const int margin = relLineWidth() + 2;
    // Each round adds a line in the way of the place found, until one is free of them.
    for (std::size_t round = 0; round <= claims.size(); ++round) {
        const int at = nearestFreeX(blocked, x);
        bool inTheWay = false;
        for (auto it = claims.lower_bound(at - margin + 1);
             it != claims.end() && it->first < at + margin;
             ++it) {
            const TClaim &claim = it->second;
            if (claim.owner != &owner && claim.top < bottom && top < claim.bottom) {
                blocked.emplace_back(claim.x - margin, claim.x + margin);
                inTheWay = true;
            }
        }
        if (!inTheWay)
            return {at, std::move(blocked)};
        blocked = merged(std::move(blocked));
    }
    return {nearestFreeX(blocked, x), std::move(blocked)};
}

TRowSpan spanOf(const TSymbol &symbol)
{
    const int half = std::max(symbol.strWidth(), 0) / 2;
    return {std::min(symbol.x0(), symbol.pX() - half),
            std::max(symbol.x1(), symbol.pX() + half),
            &symbol,
            symbol.y0()};
}

// Two partners as the key of their couple, in the order of their addresses.
std::pair<const TSymbol *, const TSymbol *> coupleKey(const TSymbol *a, const TSymbol *b)
{
    return std::less<>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

// The gap between the partners' spans and those standing between them where the descent line
// goes down, and the lower edge of the partner line's texts beside it; 0 when there is no one
// between them or no gap.
std::pair<int, int>
gapBetweenPartners(const TRelationship &relationship,
                   const std::vector<TRowSpan> &row,
                   const std::unordered_map<const TSymbol *, int> &partnerships,
                   const std::set<std::pair<const TSymbol *, const TSymbol *>> &couples)
{
    const TSymbol *mum = relationship.Mum();
    const TSymbol *dad = relationship.Dad();
    const bool mumLeft = mum->x1() < dad->x1();
    const TSymbol *left = mumLeft ? mum : dad;
    const TSymbol *right = mumLeft ? dad : mum;
    std::vector<TRowSpan> spans{spanOf(*left)};
    for (const TRowSpan &span : row)
        if (span.symbol->pX() > left->pX() && span.symbol->pX() < right->pX())
            spans.push_back(span);
    spans.push_back(spanOf(*right));
    // Usable gaps, left to right, by their middles: room for the line and a pixel each side.
    const int least = std::max(1, settings().relLineWidth()) + 2;
    if (spans.size() == 2) {
        // Partners side by side: the line goes down from the middle, unless a partner's texts
        // reach over it (a partner placed by hand near the other); then through the free stretch
        // between their texts, where there is one.
        const int middle = (left->pX() + right->pX()) / 2;
        const int room = least / 2 + 1;
        const int free = spans[1].left - spans[0].right;
        if ((middle - room > spans[0].right && middle + room < spans[1].left) || free <= least)
            return {0, 0};
        return {(spans[0].right + spans[1].left) / 2, 0};
    }
    std::vector<int> gaps;
    // Between a couple standing side by side run their own partner line and descent line.
    auto aCouple = [&couples](const TSymbol *a, const TSymbol *b) {
        return couples.count(coupleKey(a, b)) != 0;
    };
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].left - spans[i - 1].right >= least
            && !aCouple(spans[i - 1].symbol, spans[i].symbol))
            gaps.push_back((spans[i].left + spans[i - 1].right) / 2);
        else
            gaps.push_back(0);
    const int leftCount = partnerships.at(left);
    const int rightCount = partnerships.at(right);
    // The other partnerships of the partner with more of them come down nearer that partner.
    std::size_t chosen = gaps.size();
    if (leftCount > rightCount && gaps.back() != 0)
        chosen = gaps.size() - 1;
    else if (rightCount > leftCount && gaps.front() != 0)
        chosen = 0;
    else {
        const int middle = (left->pX() + right->pX()) / 2;
        for (std::size_t i = 0; i < gaps.size(); ++i)
            if (gaps[i] != 0
                && (chosen == gaps.size()
                    || std::abs(gaps[i] - middle) < std::abs(gaps[chosen] - middle)))
                chosen = i;
    }
    if (chosen == gaps.size())
        return {0, 0};
    const int textsBottom =
        std::max(spans[chosen].symbol->lastStringY(), spans[chosen + 1].symbol->lastStringY());
    const int labelHeight = settings().symRadius() * 2 / 15 * 5 / 4;
    return {gaps[chosen], std::max(textsBottom, left->y1()) + labelHeight + 2};
}

// Beside a single parent's texts, toward the children unless a partner line leaves that side.
int besideSingleParent(const TRelationship &relationship,
                       const TSymbol &parent,
                       const std::vector<TRowSpan> &row,
                       const std::vector<std::unique_ptr<TRelationship>> &relationships)
{
    if (parent.strWidth() <= 0)
        return 0;
    int sum = 0;
    int count = 0;
    for (int i = 0; i < relationship.numChildren(); ++i)
        if (const TSymbol *child = relationship.getChild(i)) {
            sum += child->pX();
            ++count;
        }
    bool rightSide = count == 0 || sum / count >= parent.pX();
    bool partnerOn[2] = {false, false}; // left, right
    for (const auto &other : relationships) {
        if (!other || other.get() == &relationship)
            continue;
        const TSymbol *partner = other->Mum() == &parent   ? other->Dad()
                                 : other->Dad() == &parent ? other->Mum()
                                                           : nullptr;
        if (partner && partner->visible())
            partnerOn[partner->pX() > parent.pX() ? 1 : 0] = true;
    }
    if (partnerOn[rightSide ? 1 : 0] && !partnerOn[rightSide ? 0 : 1])
        rightSide = !rightSide;

    const TRowSpan own = spanOf(parent);
    const int step = std::max(1, settings().SeparationUnits() / 10);
    // Half way to the next span on that side when that is nearer than a step.
    int room = step * 2;
    for (const TRowSpan &span : row) {
        if (span.symbol == &parent)
            continue;
        if (rightSide && span.symbol->pX() > parent.pX())
            room = std::min(room, span.left - own.right);
        if (!rightSide && span.symbol->pX() < parent.pX())
            room = std::min(room, own.left - span.right);
    }
    const int by = std::max(1, std::min(step, room / 2));
    return rightSide ? own.right + by : own.left - by;
}

// What stands across the rows whose heights lie in (above, below), widened by the room a line
// needs, left to right and merged.
std::vector<std::pair<int, int>>
blockedBetween(const std::map<int, std::vector<TRowSpan>> &rows, int above, int below)
{
    const int margin = std::max(1, settings().relLineWidth()) + 2;
    std::vector<std::pair<int, int>> blocked;
    for (auto row = rows.upper_bound(above); row != rows.end() && row->first < below; ++row)
        for (const TRowSpan &span : row->second)
            blocked.emplace_back(span.left - margin, span.right + margin);
    return merged(std::move(blocked));
}

// The highest a row's symbols reach.
int symbolsTop(const std::vector<TRowSpan> &row)
{
    int top = INT_MAX;
    for (const TRowSpan &span : row)
        top = std::min(top, span.symbol->y0());
    return top;
}

// The highest a row's symbols reach, and its partner lines' texts between left and right.
int rowTop(const std::vector<TRowSpan> &row, int left, int right)
{
    const int margin = relLineWidth() + 2;
    int top = symbolsTop(row);
    for (const TRowSpan &span : row)
        if (span.left - margin < right && left < span.right + margin)
            top = std::min(top, span.top);
    return top;
}

// Where a line turns aside just above a row from left to right: clear of its symbols and the
// texts of its partner lines there, below the sibship lines over it.
int turnAbove(const std::vector<TRowSpan> &row, int left = INT_MIN, int right = INT_MAX)
{
    // Where the texts leave no room, the line keeps a pen's width below the sibship lines and
    // runs along the texts' upper edge.
    return std::max(rowTop(row, left, right) - std::max(symLineWidth() / 4 + 1, sibLineHt() / 4),
                    symbolsTop(row) - sibLineHt() + relLineWidth() + 1);
}

// A stretch where a line turns aside above a row.
struct TTurn
{
    int y = 0;
    int left = 0;
    int right = 0;
    bool doubled = false; // a partner line drawn double, its second line a little above or below
};

// The heights a line turning aside just above a row may run between.
struct TTurnRoom
{
    // A pen's width below the sibship lines over the row.
    int ceiling = 0;
    // A pen's width above the row's symbols and the texts of its partner lines there; where
    // nothing else is free, above its symbols only (those texts move off the line).
    int floor = 0;
    int lowest = 0;
    // The highest a line turning aside between the levels of the sibship lines over the row may
    // run: below the symbols and texts of the row above and the partner lines' texts standing
    // below that row; where nothing else is free, below the symbols and texts only (those
    // partner lines' texts move off the line).
    int roof = INT_MAX;
    int highest = INT_MAX;
};

bool findTurnY(const std::vector<TTurn> &turns,
               int y,
               int left,
               int right,
               const TTurnRoom &room,
               int &at,
               bool doubled = false);

// The height nearest y, going up but staying below the ceiling, then down but staying above the
// floor, where a turn from left to right runs along none of the lines taken before (turns and
// raised partner lines); when all of them are taken, higher, between the levels of the sibship
// lines over the row, staying below the roof; then where partner lines' texts would stand. Taken
// with it. y itself when there is no such height.
int freeTurnY(std::vector<TTurn> &turns,
              int y,
              int left,
              int right,
              const TTurnRoom &room,
              bool doubled = false)
{
    int at = y;
    if (!findTurnY(turns, y, left, right, room, at, doubled))
        at = y;
    turns.push_back({at, left, right, doubled});
    return at;
}

// As freeTurnY, but a turn is taken only where one is free: false when none is.
bool findTurnY(const std::vector<TTurn> &turns,
               int y,
               int left,
               int right,
               const TTurnRoom &room,
               int &at,
               bool doubled)
{
    const int margin = relLineWidth() + 2;
    const int pen = relLineWidth();
    // Apart by a pen's width; from a partner line drawn double, by as much again as its second
    // line stands off it.
    const int wider = pen + 1 + 2 * (separationUnits() / 45);
    // A turn drawn double has its second line below it, which stays above the floor as well.
    const int below = doubled ? 2 * (separationUnits() / 45) : 0;
    if (doubled)
        y = std::max(room.ceiling, std::min(y, room.floor - 1 - below));
    auto taken = [&](int height) {
        return std::any_of(turns.begin(), turns.end(), [&](const TTurn &turn) {
            return std::abs(turn.y - height) < (turn.doubled || doubled ? wider : pen)
                   && turn.left < right + margin && left - margin < turn.right;
        });
    };
    // Up to a pen's width below the sibship lines, then down.
    for (at = y; at == y || at >= room.ceiling; at -= pen)
        if (!taken(at))
            return true;
    for (at = y + pen; at + below < room.floor; at += pen)
        if (!taken(at))
            return true;
    // Below the sibship lines there is room for a few lines only, and in a family where many
    // pass one row they would run along each other, reading as one. Above, half way between two
    // levels of sibship lines, a line keeps a pen's width off whichever of them stands there; a
    // double line's second line would not.
    const int step = sibshipLevelStep();
    for (at = room.ceiling - pen - step / 2; !doubled && at > room.roof; at -= step)
        if (!taken(at))
            return true;
    // Still none: where the texts of partner lines would stand, below the sibship lines and
    // then between their levels. The texts move off the line to a free place of their own.
    for (at = y + pen; at + below <= room.lowest; at += pen)
        if (!taken(at))
            return true;
    for (at = room.ceiling - pen - step / 2; !doubled && at > room.highest; at -= step)
        if (!taken(at))
            return true;
    return false;
}

using TRows = std::map<int, std::vector<TRowSpan>>;

// The highest a line turning aside above a row from left to right may run: a pen's width below
// the symbols and texts of the row above there (and all of that row's symbols), and below the
// partner lines' texts standing below that row. Over the first row, a few levels of sibship
// lines above them.
int turnRoof(
    const TRows &rows, const TLabelsBelow &labels, TRows::const_iterator row, int left, int right)
{
    const int pen = relLineWidth();
    if (row == rows.begin())
        return symbolsTop(row->second) - sibLineHt() - 4 * sibshipLevelStep();
    const int margin = pen + 2;
    int bottom = INT_MIN;
    for (const TRowSpan &span : std::prev(row)->second) {
        bottom = std::max(bottom, span.symbol->y1());
        if (span.left - margin < right && left < span.right + margin)
            bottom = std::max(bottom, span.symbol->lastStringY());
    }
    if (const auto below = labels.find(std::prev(row)->first); below != labels.end())
        for (const TLabelBelow &label : below->second)
            if (label.left - margin < right && left < label.right + margin)
                bottom = std::max(bottom, label.bottom);
    return bottom + pen;
}

// The room a line turning aside just above the row from left to right has.
TTurnRoom turnRoom(
    const TRows &rows, const TLabelsBelow &labels, TRows::const_iterator row, int left, int right)
{
    const int pen = relLineWidth();
    TTurnRoom room;
    room.ceiling = symbolsTop(row->second) - sibLineHt() + pen;
    room.floor = rowTop(row->second, left, right) - pen - 1;
    room.lowest = symbolsTop(row->second) - pen - 1;
    room.roof = turnRoof(rows, labels, row, left, right);
    room.highest = turnRoof(rows, TLabelsBelow{}, row, left, right);
    return room;
}

void routeAroundRowsBetween(TRelationship &relationship,
                            const std::map<int, std::vector<TRowSpan>> &rows,
                            TClaims &claims,
                            const std::unordered_map<const TRelationship *, TClaim> &descents,
                            std::vector<TTurn> &turns,
                            const TLabelsBelow &labels)
{
    const TSymbol *highest = nullptr;
    for (int i = 0; i < relationship.numChildren(); ++i)
        if (const TSymbol *child = relationship.getChild(i))
            if (!highest || child->y0() < highest->y0())
                highest = child;
    if (!highest)
        return;
    const int top = highest->y0();
    const auto highestRow = rows.find(highest->pY());
    for (int i = 0; i < relationship.numChildren(); ++i) {
        const TSymbol *child = relationship.getChild(i);
        if (!child || child->y0() <= top)
            continue;
        const auto own = rows.find(child->pY());
        if (own == rows.end())
            continue;
        const int usualTurnY = turnAbove(own->second, child->pX(), child->pX());
        // A twin's line comes from the pregnancy's apex to just above the highest row, and
        // goes down from there.
        const bool twin = !relationship.isChild(child) && highestRow != rows.end();
        const int entryY = twin ? turnAbove(highestRow->second) : 0;
        const int from = twin ? entryY : top - sibLineHt();
        const int x = freeXOffClaims(blockedBetween(rows, top - 1, child->y0()),
                                     claims,
                                     child->pX(),
                                     from,
                                     usualTurnY,
                                     relationship)
                          .first;
        if (x != child->pX() || twin) {
            const int lo = std::min(x, child->pX());
            const int hi = std::max(x, child->pX());
            const int turnY = freeTurnY(
                turns, turnAbove(own->second, lo, hi), lo, hi, turnRoom(rows, labels, own, lo, hi));
            relationship.setChildLineX(child, x, turnY, entryY);
            // Claimed for no one: the lines to the brothers and sisters keep off it as well.
            claims.emplace(x, TClaim{x, from, turnY, nullptr});
        }
    }
    int parents = INT_MIN;
    for (const TSymbol *parent : {relationship.Mum(), relationship.Dad()})
        if (parent && parent->visible())
            parents = std::max(parents, parent->pY());
    if (parents == INT_MIN)
        return;
    const auto first = rows.upper_bound(parents);
    if (first == rows.end() || first->first >= top)
        return;
    int turnY = turnAbove(first->second);
    const auto own = descents.find(&relationship);
    if (own == descents.end()) {
        relationship.setDescentDetour(blockedBetween(rows, parents, top), turnY);
        return;
    }
    const int wished = own->second.x;
    auto [x, blocked] = freeXOffClaims(
        blockedBetween(rows, parents, top), claims, wished, turnY, top, relationship);
    if (x != wished) {
        const int lo = std::min(x, wished);
        const int hi = std::max(x, wished);
        turnY = freeTurnY(
            turns, turnAbove(first->second, lo, hi), lo, hi, turnRoom(rows, labels, first, lo, hi));
    }
    claims.emplace(x, TClaim{x, turnY, top, &relationship});
    relationship.setDescentDetour(std::move(blocked), turnY);
}

// Where the descent line of a partnership goes down, near enough for other lines to keep off it:
// from the parents' row to the highest child's top. False without a descent line.
bool descentClaim(const TRelationship &relationship, TClaim &claim)
{
    const TSymbol *mum = relationship.Mum();
    const TSymbol *dad = relationship.Dad();
    int top = INT_MAX;
    for (int i = 0; i < relationship.numChildren(); ++i)
        if (const TSymbol *child = relationship.getChild(i))
            top = std::min(top, child->y0());
    if (top == INT_MAX)
        return false;
    int x = 0;
    int from = 0;
    if (present(mum) && present(dad)) {
        const int left = std::min(mum->pX(), dad->pX());
        const int right = std::max(mum->pX(), dad->pX());
        x = (left + right) / 2 + (right - left) * relationship.descentMove() / 2000;
        from = std::min(mum->pY(), dad->pY());
        if (relationship.descentMove() == 0 && relationship.descentGapX() != 0)
            x = relationship.descentGapX();
    } else if (present(mum) || present(dad)) {
        const TSymbol &parent = present(mum) ? *mum : *dad;
        x = relationship.descentGapX() != 0 ? relationship.descentGapX() : parent.pX();
        from = parent.pY();
    } else {
        return false;
    }
    if (from >= top)
        return false;
    claim = {x, from, top, &relationship};
    return true;
}

// Couples of one row with others standing between them: their partner lines go over those
// between, each at a height of its own where they reach over each other, the wider above.
void raisePartnerLinesOverOthers(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                                 const std::unordered_map<int, std::vector<TRowSpan>> &rows,
                                 const std::map<int, std::vector<TRowSpan>> &byHeight,
                                 std::vector<TTurn> &turns)
{
    struct TOver
    {
        TRelationship *relationship;
        const TSymbol *left;
        const TSymbol *right;
    };
    std::map<int, std::vector<TOver>> overs;
    for (const auto &relationship : relationships) {
        if (!relationship)
            continue;
        relationship->setRaisedPartnerLineY(0);
        const TSymbol *mum = relationship->Mum();
        const TSymbol *dad = relationship->Dad();
        if (!present(mum) || !present(dad) || mum->pY() != dad->pY())
            continue;
        const TSymbol *left = mum->pX() < dad->pX() ? mum : dad;
        const TSymbol *right = left == mum ? dad : mum;
        // The row is sorted by the symbols' places: the first one beyond the left partner.
        const auto row = rows.find(mum->pY());
        if (row == rows.end())
            continue;
        const auto next = std::upper_bound(
            row->second.begin(), row->second.end(), left->pX(), [](int x, const TRowSpan &span) {
                return x < span.symbol->pX();
            });
        if (next == row->second.end() || next->symbol->pX() >= right->pX())
            continue;
        overs[mum->pY()].push_back({relationship.get(), left, right});
    }
    const int m = separationUnits() / 16;
    // Apart by a pen's width, and the lower line of a double partner line.
    const int step = relLineWidth() + 1 + separationUnits() / 45;
    for (auto &[pY, row] : overs) {
        std::sort(row.begin(), row.end(), [](const TOver &a, const TOver &b) {
            return a.right->pX() - a.left->pX() < b.right->pX() - b.left->pX();
        });
        const auto inRow = byHeight.find(pY);
        const std::vector<TRowSpan> &spans = inRow->second;
        std::vector<std::pair<const TOver *, int>> placed; // with their heights
        for (const TOver &over : row) {
            const int from = over.left->pX();
            const int to = over.right->pX();
            // Above the partners, those between and the texts over their partner lines, and
            // a pen's width below the sibship lines over the row, where there is room.
            const int symbolsTop = std::min(over.left->y0(), over.right->y0());
            int y = symbolsTop - m;
            for (const TRowSpan &span : spans)
                if (span.left >= from && span.right <= to)
                    y = std::min(y, span.top - relLineWidth() / 2 - 1);
            for (const auto &[other, height] : placed)
                if (other->left->pX() < to && from < other->right->pX())
                    y = std::min(y, height - step);
            // A pen's width below the sibship lines: a line drawn double then keeps a pen's width
            // off the line raised under it.
            y = std::max(y, symbolsTop - sibLineHt() + relLineWidth());
            placed.emplace_back(&over, y);
            over.relationship->setRaisedPartnerLineY(y);
        }
        for (const auto &[over, height] : placed)
            turns.push_back({height,
                             over->left->pX(),
                             over->right->pX(),
                             over->relationship->Consanguineous()
                                 || over->relationship->kinshipCoefficient() != 0});
    }
}

// Partners standing in different rows.
bool inDifferentRows(const TRelationship &relationship)
{
    return present(relationship.Mum()) && present(relationship.Dad())
           && relationship.Mum()->pY() != relationship.Dad()->pY();
}

// The lowest any text of a row reaches.
int textsBottom(const std::vector<TRowSpan> &row)
{
    int bottom = INT_MIN;
    for (const TRowSpan &span : row)
        bottom = std::max({bottom, span.symbol->y1(), span.symbol->lastStringY()});
    return bottom;
}

// The partner line of partners standing in different rows, through the free gaps of the rows
// from the upper partner down to the lower one: out of the upper partner's side (or over its
// top, where others stand beside it) to a free place beside it, down through a free place of
// each row, turning aside just above a row where the way is taken, and into the lower
// partner's side (or down onto its top). Its upright pieces and its descent line are claimed,
// its level pieces above the rows taken as turns, so that the lines placed after keep off them.
void routePartnersAcrossRows(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                             const std::map<int, std::vector<TRowSpan>> &rows,
                             TClaims &claims,
                             std::unordered_map<const TRelationship *, TClaim> &descents,
                             std::vector<TTurn> &turns,
                             TLabelsBelow &labels,
                             TCanvas &canvas)
{
    const int m = std::max(2, separationUnits() / 16);
    const int labelHeight = symRadius() * 2 / 15 * 5 / 4;
    // The partner lines of couples standing side by side, by row.
    std::map<int, std::vector<std::pair<int, int>>> partnerLines;
    for (const auto &relationship : relationships)
        if (relationship && present(relationship->Mum()) && present(relationship->Dad())
            && !inDifferentRows(*relationship))
            partnerLines[relationship->Mum()->pY()].emplace_back(
                std::min(relationship->Mum()->pX(), relationship->Dad()->pX()),
                std::max(relationship->Mum()->pX(), relationship->Dad()->pX()));
    // Whether a level piece at the partner's middle from its side to x meets nobody else and
    // runs along no partner line.
    auto clearBeside = [&](const TSymbol &partner, const std::vector<TRowSpan> &row, int x) {
        const int lo = std::min(x, partner.pX());
        const int hi = std::max(x, partner.pX());
        for (const TRowSpan &span : row)
            if (span.symbol != &partner && span.symbol->x0() - 2 < hi && lo < span.symbol->x1() + 2)
                return false;
        for (const auto &[left, right] : partnerLines[partner.pY()])
            if (left < hi && lo < right)
                return false;
        return true;
    };
    for (const auto &relationship : relationships) {
        if (!relationship || !inDifferentRows(*relationship))
            continue;
        const TSymbol *mum = relationship->Mum();
        const TSymbol *dad = relationship->Dad();
        const TSymbol &upper = mum->pY() < dad->pY() ? *mum : *dad;
        const TSymbol &lower = &upper == mum ? *dad : *mum;
        const auto upperRow = rows.find(upper.pY());
        const auto lowerRow = rows.find(lower.pY());
        if (upperRow == rows.end() || lowerRow == rows.end())
            continue;
        const TRelationship &owner = *relationship;
        TPartnerRoute route;
        auto level = [&route](int y, int a, int b) {
            route.pieces.push_back({{std::min(a, b), y}, {std::max(a, b), y}});
        };
        auto upright = [&](int x, int a, int b) {
            if (a == b)
                return;
            route.pieces.push_back({{x, std::min(a, b)}, {x, std::max(a, b)}});
            claims.emplace(x, TClaim{x, std::min(a, b), std::max(a, b), &owner});
        };
        // The stretch of a row a line passing it runs: from above its sibship lines to the
        // next row's.
        auto reach = [&rows](std::map<int, std::vector<TRowSpan>>::const_iterator row) {
            const auto next = std::next(row);
            return std::make_pair(symbolsTop(row->second) - sibLineHt(),
                                  next == rows.end() ? INT_MAX / 2
                                                     : symbolsTop(next->second) - sibLineHt());
        };
        auto freeIn = [&](std::map<int, std::vector<TRowSpan>>::const_iterator row, int x) {
            const auto [top, bottom] = reach(row);
            return freeXOffClaims(blockedBetween(rows, row->first - 1, row->first + 1),
                                  claims,
                                  x,
                                  top,
                                  bottom,
                                  owner)
                .first;
        };

        // The children's row: below the lower partner, or between the partners' rows.
        int top = INT_MAX;
        int childrenRow = INT_MIN;
        for (int i = 0; i < relationship->numChildren(); ++i)
            if (const TSymbol *child = relationship->getChild(i);
                present(child) && child->y0() < top) {
                top = child->y0();
                childrenRow = child->pY();
            }
        // Children above both partners: the straight line stays.
        if (top != INT_MAX && childrenRow <= upper.pY())
            continue;
        // Turns above the children's row stay below the sibship line over the children, which
        // meets the line on its way down.
        auto room = [&](TRows::const_iterator row, int lo, int hi) {
            TTurnRoom found = turnRoom(rows, labels, row, lo, hi);
            if (row->first == childrenRow)
                found.roof = found.highest = INT_MAX;
            return found;
        };
        auto turnOver = [&](TRows::const_iterator row, int a, int b, bool doubled = false) {
            const int lo = std::min(a, b);
            const int hi = std::max(a, b);
            return freeTurnY(
                turns, turnAbove(row->second, lo, hi), lo, hi, room(row, lo, hi), doubled);
        };
        // Out of the upper partner, on the side of the lower one.
        int x = freeIn(upperRow, lower.pX() >= upper.pX() ? upper.x1() : upper.x0());
        int y = upper.pY();
        if (clearBeside(upper, upperRow->second, x)) {
            level(y, x > upper.pX() ? upper.x1() : upper.x0(), x);
            partnerLines[y].emplace_back(std::min(x, upper.pX()), std::max(x, upper.pX()));
        } else {
            const int tick = centreX(upper) + (x > upper.pX() ? m : -m);
            // The first piece is the one drawn double for a consanguineous couple.
            y = turnOver(upperRow,
                         tick,
                         x,
                         relationship->Consanguineous() || relationship->kinshipCoefficient() != 0);
            level(y, tick, x);
            route.firstPieceTurns = true;
            route.pieces.push_back({{centreX(upper), upper.y0()}, {tick, y}});
        }
        route.label = {x + relLineWidth() + 2, textsBottom(upperRow->second) + labelHeight + 2};
        if (const TRect box = labelBoxAt(owner, route.label, canvas); !box.isEmpty())
            labels[upper.pY()].push_back({box.Left, box.Right, box.Bottom});
        // Down through the rows between, toward the lower partner above the first row with room
        // for the turn. The children standing between hang from the line where it passes their
        // sibship line.
        const int target = x < lower.pX() ? lower.x0() : lower.x1();
        for (auto row = std::next(upperRow); row != lowerRow; ++row) {
            if (row->first == childrenRow) {
                route.junction = {x, y};
                route.descentOnSibshipLine = true;
            }
            const int free = freeIn(row, x);
            int toward = freeIn(row, target);
            const int lo = std::min(x, toward);
            const int hi = std::max(x, toward);
            int turnY = 0;
            if (toward != x && toward != free
                && findTurnY(
                    turns, turnAbove(row->second, lo, hi), lo, hi, room(row, lo, hi), turnY)) {
                turns.push_back({turnY, lo, hi});
            } else if (free != x) {
                toward = free;
                turnY = turnOver(row, x, free);
            } else {
                continue;
            }
            if (route.descentOnSibshipLine && route.junction.X == x && route.junction.Y == y)
                route.junction = {x, turnY};
            upright(x, y, turnY);
            level(turnY, x, toward);
            x = toward;
            y = turnY;
        }
        if (childrenRow == lower.pY()) {
            route.junction = {x, y};
            route.descentOnSibshipLine = true;
        }
        // Into the lower partner, from the side the line comes.
        const int side = x < lower.pX() ? lower.x0() : lower.x1();
        const int beside = freeIn(lowerRow, side);
        if (clearBeside(lower, lowerRow->second, beside)) {
            if (beside != x) {
                const int turnY = turnOver(lowerRow, x, beside);
                upright(x, y, turnY);
                level(turnY, x, beside);
                x = beside;
                y = turnY;
            }
            upright(x, y, lower.pY());
            level(lower.pY(), x, x < lower.pX() ? lower.x0() : lower.x1());
            partnerLines[lower.pY()].emplace_back(std::min(x, lower.pX()), std::max(x, lower.pX()));
            if (!route.descentOnSibshipLine)
                route.junction = {x, lower.pY()};
        } else {
            const int tick = centreX(lower) + (x < lower.pX() ? -m : m);
            // On to the free place beside the partner only where the descent line or the marks
            // leave from there: the children hanging from the line on its way, it would run on
            // past the partner, over the top of whoever stands beyond.
            const int end = route.descentOnSibshipLine ? tick : beside;
            const int lo = std::min({x, end, tick});
            const int hi = std::max({x, end, tick});
            const int turnY = turnOver(lowerRow, lo, hi);
            upright(x, y, turnY);
            level(turnY, lo, hi);
            route.pieces.push_back({{tick, turnY}, {centreX(lower), lower.y0()}});
            if (!route.descentOnSibshipLine)
                route.junction = {beside, turnY};
        }
        // The descent line leaves at the junction, through a free place of the lower row.
        if (top != INT_MAX && childrenRow > lower.pY()) {
            const TClaim descent{route.junction.X, route.junction.Y, top, &owner};
            claims.emplace(descent.x, descent);
            descents.emplace(&owner, descent);
        }
        relationship->setPartnerRoute(std::move(route));
    }
}

} // namespace

void placeDescentLinesInGaps(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                             const std::vector<std::unique_ptr<TSymbol>> &symbols,
                             TCanvas &canvas)
{
    std::unordered_map<int, std::vector<TRowSpan>> rows;
    for (const auto &symbol : symbols)
        if (symbol && symbol->visible())
            rows[symbol->pY()].push_back(spanOf(*symbol));
    for (auto &row : rows)
        std::sort(row.second.begin(), row.second.end(), [](const TRowSpan &a, const TRowSpan &b) {
            return a.symbol->pX() < b.symbol->pX();
        });
    // The texts of a partner line stand between the partners: lines passing the row keep
    // clear of the stretch from one partner's middle to the other's.
    std::map<int, std::vector<TRowSpan>> byHeight(rows.begin(), rows.end());
    const int labelHeight = settings().symRadius() * 2 / 15 * 5 / 4;
    for (const auto &relationship : relationships) {
        const TSymbol *mum = relationship ? relationship->Mum() : nullptr;
        const TSymbol *dad = relationship ? relationship->Dad() : nullptr;
        if (present(mum) && present(dad) && mum->pY() == dad->pY()
            && (relationship->kinshipCoefficient() != 0 || !relationship->name().isEmpty()
                || !relationship->Comments().isEmpty()))
            byHeight[mum->pY()].push_back({std::min(mum->pX(), dad->pX()),
                                           std::max(mum->pX(), dad->pX()),
                                           mum->pX() < dad->pX() ? mum : dad,
                                           std::min(mum->y0(), mum->pY() - 3 - labelHeight)});
    }
    std::unordered_map<const TSymbol *, int> partnerships;
    for (const auto &relationship : relationships)
        if (relationship)
            for (const TSymbol *parent : {relationship->Mum(), relationship->Dad()})
                if (parent)
                    ++partnerships[parent];
    std::vector<TTurn> turns;
    raisePartnerLinesOverOthers(relationships, rows, byHeight, turns);
    std::set<std::pair<const TSymbol *, const TSymbol *>> couples;
    for (const auto &relationship : relationships)
        if (relationship && present(relationship->Mum()) && present(relationship->Dad()))
            couples.insert(coupleKey(relationship->Mum(), relationship->Dad()));

    for (const auto &relationship : relationships) {
        if (!relationship)
            continue;
        relationship->setDescentGapX(0);
        relationship->setDescentGapLabelY(0);
        relationship->clearChildLineXs();
        relationship->setDescentDetour({}, 0);
        relationship->setPartnerRoute({});
        const TSymbol *mum = relationship->Mum();
        const TSymbol *dad = relationship->Dad();
        const bool withMum = mum && mum->visible();
        const bool withDad = dad && dad->visible();
        // A raised partner line without children still wants a gap for its marks.
        const bool raised = relationship->raisedPartnerLineY() != 0;
        if (relationship->descentMove() != 0 || (relationship->numChildren() == 0 && !raised))
            continue;
        if (withMum && withDad) {
            if (mum->pY() == dad->pY()) {
                const auto [x, labelY] =
                    gapBetweenPartners(*relationship, rows[mum->pY()], partnerships, couples);
                relationship->setDescentGapX(x);
                relationship->setDescentGapLabelY(labelY);
            }
        } else if (withMum || withDad) {
            const TSymbol &parent = withMum ? *mum : *dad;
            relationship->setDescentGapX(
                besideSingleParent(*relationship, parent, rows[parent.pY()], relationships));
        }
    }
    // Lines turning aside above the next row keep below the texts that now stand below a row,
    // on whichever side of the descent line they go.
    TLabelsBelow labelsBelow;
    for (const auto &relationship : relationships)
        if (relationship && relationship->descentGapLabelY() != 0) {
            const int gapX = relationship->descentGapX();
            const int beside = relLineWidth() + 2;
            const TRect box = labelBoxAt(
                *relationship, {gapX + beside, relationship->descentGapLabelY()}, canvas);
            if (!box.isEmpty())
                labelsBelow[relationship->Mum()->pY()].push_back(
                    {gapX - beside - box.width(), box.Right, box.Bottom});
        }
    // The lines down to the children, by their x: the child's top and the partnership.
    std::multimap<int, std::pair<int, const TRelationship *>> childLines;
    for (const auto &relationship : relationships)
        if (relationship)
            for (int i = 0; i < relationship->numChildren(); ++i)
                if (const TSymbol *child = relationship->getChild(i))
                    childLines.emplace(child->pX(),
                                       std::make_pair(child->y0(), relationship.get()));
    const int margin = relLineWidth() + 2;
    TClaims claims;
    std::unordered_map<const TRelationship *, TClaim> descents;
    for (const auto &relationship : relationships) {
        TClaim claim;
        if (!relationship || inDifferentRows(*relationship) || !descentClaim(*relationship, claim))
            continue;
        // A descent line straight above the line down to another couple's child would run
        // along it where that couple's sibship line stands higher: it moves aside, along the
        // partner line.
        const TSymbol *mum = relationship->Mum();
        const TSymbol *dad = relationship->Dad();
        const TSymbol *highest = nullptr;
        for (int i = 0; i < relationship->numChildren(); ++i)
            if (const TSymbol *child = relationship->getChild(i))
                if (!highest || child->y0() < highest->y0())
                    highest = child;
        if (relationship->descentMove() == 0 && present(mum) && present(dad)
            && mum->pY() == dad->pY() && highest) {
            // A child's line comes down from at most two rows' pitch above its top.
            const int reach = 2 * verticalSeparation();
            auto onAnother = [&](int x) {
                for (auto it = childLines.lower_bound(x - margin + 1);
                     it != childLines.end() && it->first < x + margin;
                     ++it)
                    if (it->second.second != relationship.get() && it->second.first > claim.top
                        && it->second.first - reach < claim.bottom)
                        return true;
                return false;
            };
            const int left = std::min(mum->x1(), dad->x1());
            const int right = std::max(mum->x0(), dad->x0());
            if (onAnother(claim.x))
                for (int shift : {margin, -margin, 2 * margin, -2 * margin})
                    if (claim.x + shift > left && claim.x + shift < right
                        && !onAnother(claim.x + shift)) {
                        claim.x += shift;
                        relationship->setDescentGapX(claim.x);
                        break;
                    }
        }
        claims.emplace(claim.x, claim);
        descents.emplace(relationship.get(), claim);
    }
    // The lines down to the children, from as high as a raised sibship line.
    for (const auto &[x, line] : childLines)
        claims.emplace(x, TClaim{x, line.first - 2 * sibLineHt(), line.first, line.second});
    routePartnersAcrossRows(relationships, byHeight, claims, descents, turns, labelsBelow, canvas);
    for (const auto &relationship : relationships)
        if (relationship)
            routeAroundRowsBetween(*relationship, byHeight, claims, descents, turns, labelsBelow);
}

namespace {

// Whether the segment, drawn with a pen of the given width, passes through the box.
bool segmentThrough(const TPoint &start, const TPoint &finish, const TRect &box, int pen)
{
    const int grow = pen / 2 + 1;
    const double left = box.Left - grow;
    const double right = box.Right + grow;
    const double top = box.Top - grow;
    const double bottom = box.Bottom + grow;
    // The segment cut to the box, one edge after another.
    const double x0 = start.X;
    const double y0 = start.Y;
    const double dx = finish.X - x0;
    const double dy = finish.Y - y0;
    double from = 0;
    double to = 1;
    for (const auto &[p, q] : {std::pair{-dx, x0 - left},
                               std::pair{dx, right - x0},
                               std::pair{-dy, y0 - top},
                               std::pair{dy, bottom - y0}}) {
        if (p == 0) {
            if (q < 0)
                return false;
            continue;
        }
        const double t = q / p;
        if (p < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
        if (from > to)
            return false;
    }
    return true;
}

// Whether the line, drawn with a pen of the given width, passes through the box.
bool lineThrough(const TLine &line, const TRect &box, int pen)
{
    return segmentThrough({line.x0(), line.y0()}, {line.x1(), line.y1()}, box, pen);
}

bool boxesMeet(const TRect &a, const TRect &b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// The lines of a drawing by the columns of it they reach into, drawn with a pen of that width:
// which of them run through a box.
class TLinesByColumn
{
public:
    explicit TLinesByColumn(int pen)
        : fPen(pen)
    {}

    void add(const TLine &line)
    {
        const auto [first, last] =
            columns(std::min(line.x0(), line.x1()) - fPen, std::max(line.x0(), line.x1()) + fPen);
        for (int c = first; c <= last; ++c)
            fLines[c].push_back(&line);
    }
    /** Whether a line but `own` runs through the box. */
    bool through(const TRect &box, const TLine *own = nullptr) const
    {
        const auto [first, last] = columns(box.Left - fPen, box.Right + fPen);
        for (int c = first; c <= last; ++c)
            if (const auto found = fLines.find(c); found != fLines.end())
                for (const TLine *line : found->second)
                    if (line != own && lineThrough(*line, box, fPen))
                        return true;
        return false;
    }

    static constexpr int kColumn = 256;
    static std::pair<int, int> columns(int left, int right)
    {
        return {left / kColumn - (left < 0), right / kColumn - (right < 0)};
    }

private:
    int fPen;
    std::unordered_map<int, std::vector<const TLine *>> fLines;
};

/**
 * Each line of every couple, laid out anew; a couple whose lines cannot be laid out is skipped,
 * as its drawing skips it this time as well.
 */
void forEachLaidOutLine(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                        const std::function<void(TRelationship &, TLine &)> &visit)
{
    for (const auto &relationship : relationships) {
        if (!relationship)
            continue;
        try {
            relationship->createLines();
        } catch (const std::exception &) {
            continue;
        }
        for (int i = 0; i < relationship->numLines(); ++i)
            visit(*relationship, *relationship->getLine(i));
    }
}

} // namespace

void keepLabelsOffLines(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                        std::vector<TRect> taken,
                        TCanvas &canvas)
{
    std::vector<const TLine *> lines;
    std::vector<std::pair<TRelationship *, TLine *>> labels;
    forEachLaidOutLine(relationships, [&](TRelationship &relationship, TLine &line) {
        lines.push_back(&line);
        const TRect box = line.labelBox(canvas);
        if (box.isEmpty())
            return;
        // Texts along a slanted line turn with it.
        if (line.lineRelationshipType() == rlPartner
            && (line.lineSlope() == lsHorizontal || line.lineSlope() == lsVertical))
            labels.emplace_back(&relationship, &line);
        else
            taken.push_back(box);
    });
    if (labels.empty())
        return;
    const int pen = std::max(1, relLineWidth());
    // The lines and what is taken by the columns of the drawing they reach into.
    TLinesByColumn linesBy(pen);
    for (const TLine *line : lines)
        linesBy.add(*line);
    std::unordered_map<int, std::vector<TRect>> takenBy;
    auto take = [&](const TRect &box) {
        const auto [first, last] = TLinesByColumn::columns(box.Left, box.Right);
        for (int c = first; c <= last; ++c)
            takenBy[c].push_back(box);
    };
    for (const TRect &box : taken)
        take(box);
    // Clear of the lines but the one the texts belong to.
    auto clear = [&](const TRect &box, const TLine *own) {
        if (linesBy.through(box, own))
            return false;
        const auto [first, last] = TLinesByColumn::columns(box.Left, box.Right);
        for (int c = first; c <= last; ++c)
            if (const auto found = takenBy.find(c); found != takenBy.end())
                for (const TRect &other : found->second)
                    if (boxesMeet(box, other))
                        return false;
        return true;
    };
    for (const auto &[relationship, line] : labels) {
        const TRect box = line->labelBox(canvas);
        const int step = box.height() + 2;
        // Beside a descent line below a row: on either side of it, then lower by a text's
        // height at a time; elsewhere aside by half their width, up or down.
        std::vector<TPoint> shifts;
        const int aside = box.width() / 2 + pen + 2;
        if (relationship->descentGapLabelY() != 0 && line->hasLabelAnchor()) {
            const int otherSide = relationship->descentGapX() - pen - 2 - box.width() - box.Left;
            for (int down = 0; down <= 4; ++down)
                for (const int dx : {0, otherSide})
                    shifts.push_back({dx, down * step});
        } else {
            for (const int dy : {0, -step, step, -2 * step, 2 * step})
                for (const int dx : {0, -aside, aside})
                    shifts.push_back({dx, dy});
        }
        // Where lines and texts crowd round those places, the nearest free place a little
        // further out, rather than a text struck through.
        std::vector<TPoint> further;
        const int half = std::max(1, aside / 2);
        for (int j = -5; j <= 5; ++j)
            for (int k = -10; k <= 10; ++k)
                further.push_back({k * half, j * step});
        std::stable_sort(further.begin(), further.end(), [](const TPoint &a, const TPoint &b) {
            return std::abs(a.X) + std::abs(a.Y) < std::abs(b.X) + std::abs(b.Y);
        });
        shifts.insert(shifts.end(), further.begin(), further.end());
        std::optional<TRect> free;
        for (const TPoint &shift : shifts)
            if (const TRect moved = offsetRect(box, shift.X, shift.Y); clear(moved, line)) {
                free = moved;
                break;
            }
        if (!free) {
            take(box);
            continue;
        }
        if (*free != box)
            relationship->setPartnerLabelAt(
                {free->Left, line->labelAnchor().Y + free->Top - box.Top});
        take(*free);
    }
}

std::function<bool(const TRect &)>
laidOutLinesThrough(const std::vector<std::unique_ptr<TRelationship>> &relationships)
{
    // The ends are copied: a measure lays the lines out again, with new objects, before it asks.
    std::vector<std::pair<TPoint, TPoint>> segments;
    for (const auto &relationship : relationships)
        if (relationship)
            for (int i = 0; i < relationship->numLines(); ++i) {
                const TLine &line = *relationship->getLine(i);
                segments.emplace_back(TPoint{line.x0(), line.y0()}, TPoint{line.x1(), line.y1()});
            }
    return [segments = std::move(segments), pen = relLineWidth()](const TRect &box) {
        return std::any_of(segments.begin(), segments.end(), [&box, pen](const auto &segment) {
            return segmentThrough(segment.first, segment.second, box, pen);
        });
    };
}

void keepTextsOffLines(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                       const std::vector<std::unique_ptr<TSymbol>> &symbols,
                       const std::vector<std::unique_ptr<TDrawingString>> &texts)
{
    const int pen = std::max(1, relLineWidth());
    TLinesByColumn lines(pen);
    bool anyLine = false;
    forEachLaidOutLine(relationships, [&](TRelationship &, TLine &line) {
        lines.add(line);
        anyLine = true;
    });
    if (!anyLine)
        return;
    const TPoint origin = drawingOrigin();
    std::vector<TRect> boxes;
    boxes.reserve(texts.size());
    for (const auto &text : texts)
        boxes.push_back(offsetRect(text->calculatedPosition(), -origin.X, -origin.Y));
    // The symbols and the texts by the columns of the drawing they reach into: a text's entry
    // is added again where it moves, and read through its box as it stands.
    std::vector<TRect> symbolBoxes;
    std::unordered_map<int, std::vector<std::size_t>> symbolsBy;
    std::unordered_map<int, std::vector<std::size_t>> textsBy;
    auto file =
        [](std::unordered_map<int, std::vector<std::size_t>> &by, const TRect &box, std::size_t i) {
            const auto [first, last] = TLinesByColumn::columns(box.Left, box.Right);
            for (int c = first; c <= last; ++c)
                by[c].push_back(i);
        };
    for (const auto &symbol : symbols)
        if (symbol && symbol->visible()) {
            symbolBoxes.push_back({symbol->x0(), symbol->y0(), symbol->x1(), symbol->y1()});
            file(symbolsBy, symbolBoxes.back(), symbolBoxes.size() - 1);
        }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        file(textsBy, boxes[i], i);
    auto crossed = [&lines](const TRect &box) { return lines.through(box); };
    // Clear of the lines, the symbols and the texts but those moved with it.
    auto clear = [&](const TRect &box, const std::vector<std::size_t> &moving) {
        if (crossed(box))
            return false;
        const auto [first, last] = TLinesByColumn::columns(box.Left, box.Right);
        for (int c = first; c <= last; ++c) {
            if (const auto found = symbolsBy.find(c); found != symbolsBy.end())
                for (const std::size_t i : found->second)
                    if (boxesMeet(box, symbolBoxes[i]))
                        return false;
            if (const auto found = textsBy.find(c); found != textsBy.end())
                for (const std::size_t i : found->second)
                    if (boxesMeet(box, boxes[i])
                        && std::find(moving.begin(), moving.end(), i) == moving.end())
                        return false;
        }
        return true;
    };

    // The texts of a symbol follow each other, those below it in the order written downward.
    for (std::size_t first = 0; first < texts.size();) {
        const int owner = texts[first]->symbolID();
        std::vector<std::size_t> below;
        std::size_t end = first;
        for (; end < texts.size() && texts[end]->symbolID() == owner; ++end)
            if (texts[end]->alignment() == (taCenter | taTop) && !texts[end]->font())
                below.push_back(end);
        first = end;
        auto through = std::find_if(
            below.begin(), below.end(), [&](std::size_t i) { return crossed(boxes[i]); });
        // From the first line of the item crossed (a symbol numbers its texts by the item they
        // are lines of; 0 is none): a test result is read with its name, a text broken into
        // lines as one.
        while (through != below.end() && through != below.begin() && texts[*through]->text() != 0
               && texts[*std::prev(through)]->text() == texts[*through]->text())
            --through;
        if (through == below.end() || owner < 0 || std::size_t(owner) >= symbols.size()
            || !symbols[std::size_t(owner)] || !symbols[std::size_t(owner)]->visible())
            continue;
        const TSymbol &symbol = *symbols[std::size_t(owner)];
        const std::vector<std::size_t> moving(through, below.end());
        // What stays: the symbol and the texts above those that move.
        std::vector<TRect> staying{{symbol.x0(), symbol.y0(), symbol.x1(), symbol.y1()}};
        for (auto it = below.begin(); it != through; ++it)
            staying.push_back(boxes[*it]);
        const int top = boxes[moving.front()].Top;
        // Where each moved text stands below the first: as written, but never over the one
        // before it (a text's box may be taller than the step its lines are written at).
        std::vector<int> below0{0};
        for (std::size_t k = 1; k < moving.size(); ++k)
            below0.push_back(below0.back()
                             + std::max(boxes[moving[k]].Top - boxes[moving[k - 1]].Top,
                                        boxes[moving[k - 1]].height()));
        int bottom = top;
        int width = 0;
        for (std::size_t k = 0; k < moving.size(); ++k) {
            bottom = std::max(bottom, top + below0[k] + boxes[moving[k]].height());
            width = std::max(width, boxes[moving[k]].width());
        }
        // A line of text lower at a time, as the texts are written.
        const int step = below.size() > 1 ? std::max(1, boxes[below[1]].Top - boxes[below[0]].Top)
                                          : boxes[below[0]].height() + 1;
        const int gap = std::max(pen + 2, step / 2);
        std::optional<TRect> free;
        for (int at = top - step; at >= symbol.y0() && !free; at -= step) {
            const int atBottom = at + bottom - top;
            int left = INT_MAX;
            int right = INT_MIN;
            for (const TRect &box : staying)
                if (box.Top <= atBottom && at <= box.Bottom) {
                    left = std::min(left, box.Left);
                    right = std::max(right, box.Right);
                }
            if (left > right)
                continue;
            for (const int x : {right + gap, left - gap - width})
                if (const TRect box{x, at, x + width, atBottom}; clear(box, moving)) {
                    free = box;
                    break;
                }
        }
        if (!free)
            continue;
        // Each keeps its order in the column, written about its middle.
        const int middle = free->Left + width / 2;
        for (std::size_t k = 0; k < moving.size(); ++k) {
            const std::size_t i = moving[k];
            const int y = free->Top + below0[k];
            texts[i]->setPosition({middle + origin.X, y + origin.Y});
            boxes[i] = offsetRect(texts[i]->calculatedPosition(), -origin.X, -origin.Y);
            file(textsBy, boxes[i], i);
        }
    }
}
