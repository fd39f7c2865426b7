// Laying out, dragging and drawing the lines of a partnership.

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <climits>
#include <cmath>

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
        addLine(std::move(second));
    }

    partner->setName(fName);
    partner->setComment(fComments);
    partner->setKinship(fKinshipCoefficient);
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
    if (present(fMum) && present(fDad) && pos != rlNoInfoOnParents) {
        if (!layPartnerLines(pos, mid, arc))
            return;
        partnerLine = true;
    } else if (present(fDad) && !present(fMum)) {
        // A missing or hidden mother: the children hang from the father.
        mid = {fDad->pX(), fDad->y1()};
    } else if (present(fMum) && !present(fDad)) {
        mid = {fMum->pX(), fMum->y1()};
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
        top = std::min(top, child->y0());
        minX = std::min(minX, child->pX());
        maxX = std::max(maxX, child->pX());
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

    if (fromPartner) {
        auto descent = newLine(rlDescent, lsVertical, true, {mx, my}, {mx, sibY});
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
        if (partnerLine && (pos == rlArcAbove || pos == rlArcBelow))
            descent->setY0(arcPoint(pos, descent->x0(), mid, arc));
        if (fSibLineMove != 0) {
            descent->setY1(descent->y1() - relLineWidth() * fSibLineMove);
            sibY = descent->y1();
        }
        fLowPoint = descent->finish();
        mx = fLowPoint.X;
        addLine(std::move(descent));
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
        const int x = std::abs(child->pX() - mx) <= 1 ? mx : child->pX();
        auto line = newLine(rlOther, lsVertical, false, {x, sibY}, {x, child->y0() - lowering});
        if (child->AdoptionStatus() == Into_Family)
            addAttribute(*line, laDotted);
        addLine(std::move(line));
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
