// Laying out, dragging and drawing the lines of a partnership.

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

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

void TMultiplePregnancy::CreateLines(TLineList &lines, int sibLineY) const
{
    const int apexX = midPoint();
    const int lowering = symLineWidth() / 4;
    for (const TSymbol *member : fMembers) {
        auto line = makeLine(
            rlOther, lsNeither, false, {apexX, sibLineY}, {member->pX(), member->y0() - lowering});
        line->setColour(fLineColour);
        if (member->AdoptionStatus() == Into_Family)
            line->setLineAttributes({laDotted});
        lines.push_back(std::move(line));
    }
    if (size() != 2)
        return;
    const TSymbol *first = fMembers[0];
    const TSymbol *second = fMembers[1];
    switch (first->PregnancyType()) {
    case Identical_Twin: {
        const int y = (sibLineY + first->y0() - lowering) / 2;
        auto bar = makeLine(rlOther,
                            lsHorizontal,
                            false,
                            {(first->pX() + apexX) / 2, y},
                            {(second->pX() + apexX) / 2, y});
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
    case rlAbove:
        place({centreX(left) + m, left.y0() - m}, {centreX(right) - m, right.y0() - m});
        addLine(newLine(
            rlOther, lsHorizontal, false, offset(partner->start(), -m, m), partner->start()));
        addLine(newLine(
            rlOther, lsHorizontal, false, partner->finish(), offset(partner->finish(), m, m)));
        break;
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

    // Decorations at the middle of the partner line.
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
    fLeftPartner = start;
    fRightPartner = finish;
    return true;
}

void TRelationship::createLines()
{
    fLinesSet = false;
    fLines.clear();

    if (layDonorLines())
        return;

    const eRelLinePos pos = effectiveLinePos();
    TPoint mid;
    TArcShape arc;
    // Whether the sibship hangs from a partner (with a descent line).
    bool fromPartner = true;
    bool partnerLine = false;
    const TSymbol *single = nullptr;
    if (present(fMum) && present(fDad) && pos != rlNoInfoOnParents) {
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

    if (fromPartner) {
        auto descent = newLine(rlDescent, lsVertical, true, {mx, topY}, {mx, sibY});
        if (!fMum || !fDad)
            addAttribute(*descent, laLight);
        if (partnerLine && fDescentMove != 0 && fRightPartner.X != fLeftPartner.X) {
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
        pregnancy->CreateLines(fLines, sibY);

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
    for (const TChildLine &line : fChildLineXs)
        if (line.child == child)
            return line.x;
    return 0;
}

int TRelationship::childLineTurnY(const TSymbol *child) const
{
    for (const TChildLine &line : fChildLineXs)
        if (line.child == child)
            return line.turnY;
    return 0;
}

void TRelationship::setChildLineX(const TSymbol *child, int x, int turnY)
{
    for (TChildLine &line : fChildLineXs)
        if (line.child == child) {
            line.x = x;
            line.turnY = turnY;
            return;
        }
    fChildLineXs.push_back({child, x, turnY});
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

TRowSpan spanOf(const TSymbol &symbol)
{
    const int half = std::max(symbol.strWidth(), 0) / 2;
    return {std::min(symbol.x0(), symbol.pX() - half),
            std::max(symbol.x1(), symbol.pX() + half),
            &symbol,
            symbol.y0()};
}

// The gap between the partners' spans and those standing between them where the descent line
// goes down, and the lower edge of the partner line's texts beside it; 0 when there is no one
// between them or no gap.
std::pair<int, int> gapBetweenPartners(const TRelationship &relationship,
                                       const std::vector<TRowSpan> &row,
                                       const std::unordered_map<const TSymbol *, int> &partnerships)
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
    if (spans.size() == 1)
        return {0, 0};
    spans.push_back(spanOf(*right));
    // Usable gaps, left to right, by their middles: room for the line and a pixel each side.
    const int least = std::max(1, settings().relLineWidth()) + 2;
    std::vector<int> gaps;
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].left - spans[i - 1].right >= least)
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
    std::sort(blocked.begin(), blocked.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &one : blocked)
        if (!merged.empty() && one.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, one.second);
        else
            merged.push_back(one);
    return merged;
}

// Where a line turns aside just above a row: clear of its symbols and its partner lines' texts,
// below the sibship lines over it.
int turnAbove(const std::vector<TRowSpan> &row)
{
    int top = INT_MAX;
    for (const TRowSpan &span : row)
        top = std::min(top, span.top);
    return top - std::max(symLineWidth() / 4 + 1, sibLineHt() / 4);
}

// Where the lines of a partnership pass rows standing between: the line to each child below
// the highest of its brothers and sisters (past the rows from the highest child's down to the
// child's), and the descent line when rows stand between the parents and the children.
void routeAroundRowsBetween(TRelationship &relationship,
                            const std::map<int, std::vector<TRowSpan>> &rows)
{
    int top = INT_MAX;
    for (int i = 0; i < relationship.numChildren(); ++i)
        if (const TSymbol *child = relationship.getChild(i))
            top = std::min(top, child->y0());
    if (top == INT_MAX)
        return;
    for (int i = 0; i < relationship.numChildren(); ++i) {
        const TSymbol *child = relationship.getChild(i);
        if (!child || child->y0() <= top)
            continue;
        const int x = nearestFreeX(blockedBetween(rows, top - 1, child->y0()), child->pX());
        const auto own = rows.find(child->pY());
        if (x != child->pX() && own != rows.end())
            relationship.setChildLineX(child, x, turnAbove(own->second));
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
    relationship.setDescentDetour(blockedBetween(rows, parents, top), turnAbove(first->second));
}

} // namespace

void placeDescentLinesInGaps(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                             const std::vector<std::unique_ptr<TSymbol>> &symbols)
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

    for (const auto &relationship : relationships) {
        if (!relationship)
            continue;
        relationship->setDescentGapX(0);
        relationship->setDescentGapLabelY(0);
        relationship->clearChildLineXs();
        relationship->setDescentDetour({}, 0);
        routeAroundRowsBetween(*relationship, byHeight);
        if (relationship->descentMove() != 0 || relationship->numChildren() == 0)
            continue;
        const TSymbol *mum = relationship->Mum();
        const TSymbol *dad = relationship->Dad();
        const bool withMum = mum && mum->visible();
        const bool withDad = dad && dad->visible();
        if (withMum && withDad) {
            if (mum->pY() == dad->pY()) {
                const auto [x, labelY] =
                    gapBetweenPartners(*relationship, rows[mum->pY()], partnerships);
                relationship->setDescentGapX(x);
                relationship->setDescentGapLabelY(labelY);
            }
        } else if (withMum || withDad) {
            const TSymbol &parent = withMum ? *mum : *dad;
            relationship->setDescentGapX(
                besideSingleParent(*relationship, parent, rows[parent.pY()], relationships));
        }
    }
}
