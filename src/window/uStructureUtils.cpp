/*
 * Helpers shared by the layout and the spacing of rows: the list of where each individual stands,
 * the canvas on which texts are measured, and the distances that keep texts clear of lines. The
 * parent families of an individual are ordered by the positions in that list, so the positions
 * have to be set before families are added.
 */
#include "window/uStructureUtils.h"

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

TIndRelsList &globalList()
{
    return indRelsList();
}

// A partner that is missing or not placed stands at -1, left of everyone placed.
int positionOf(int symbol)
{
    const TIndRels *rels = symbol < 0 ? nullptr : globalList().getIndRel(symbol);
    return rels ? rels->GenPos : -1;
}

} // namespace

void TIndRels::addFamilyID(int famID, int selfID, int partner)
{
    const int partnerPos = positionOf(partner);
    // Both positions are read now and stored as a side; a later change of GenPos neither updates
    // the side nor moves the entry.
    const eDirections side = (partner >= 0 && partnerPos > positionOf(selfID)) ? dRight : dLeft;
    auto entry = std::make_unique<TParentFamily>(partner, famID, side);

    auto at = fParentFamilies.begin();
    for (; at != fParentFamilies.end(); ++at) {
        // Strictly further right, so a second family with the same partner lands behind the first.
        if ((*at)->partnerID >= 0 && positionOf((*at)->partnerID) > partnerPos)
            break;
    }
    fParentFamilies.insert(at, std::move(entry));
}

TParentFamily *TIndRels::parentFamily(int idx) const
{
    if (idx < 0 || idx >= numParentFamilyIDs())
        return nullptr;
    return fParentFamilies[std::size_t(idx)].get();
}

void TIndRelsList::initialise(const TPedigree &pedigree)
{
    fIndList.clear();
    const int n = pedigree.numSymbols();
    fIndList.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        fIndList.push_back(std::make_unique<TIndRels>());
}

TIndRels *TIndRelsList::getIndRel(int idx) const
{
    if (idx < 0 || idx >= count())
        return nullptr;
    return fIndList[std::size_t(idx)].get();
}

TIndRelsList &indRelsList()
{
    static TIndRelsList list;
    return TScopedInstance<TIndRelsList>::installedOr(list);
}

void onMeasuringCanvas(const TPedigree &pedigree, const std::function<void(TCanvas &)> &measure)
{
    QImage probe;
    // Declared after the image and outside the branch: the canvas must last through measure and be
    // destroyed before the image it draws on.
    std::optional<TPainterCanvas> own;
    TCanvas *canvas = pedigree.boxCanvas;
    if (!canvas) {
        probe = QImage(1, 1, QImage::Format_RGB32);
        const int ppi = std::max(1, settings().pixelsPerInch());
        // An inch is 0.0254 m, so 96 pixels per inch become 3780 per metre.
        probe.setDotsPerMeterX(int(std::lround(ppi / 0.0254)));
        probe.setDotsPerMeterY(int(std::lround(ppi / 0.0254)));
        canvas = &own.emplace(&probe);
    }
    canvas->setFont(settings().textFont());
    measure(*canvas);
}

int descentGapColumns(int leftWidth, int rightWidth)
{
    const int pen = std::max(1, settings().relLineWidth());
    const int radius = std::max(1, settings().symRadius());
    // Half the wider text on each side of the line, and its pen and two pixels each side.
    const int pixels = std::max({leftWidth, rightWidth, 0}) + pen + 4;
    // Ten columns make one symbol radius, rounded up so the gap is never short: 55 pixels at
    // radius 20 are 27.5 columns and give 28.
    return (pixels * 10 + radius - 1) / radius;
}

int textsDepth(const TSymbol &symbol)
{
    return symbol.strWidth() > 0 ? std::max(symbol.lastStringY() - symbol.pY(), 0) : 0;
}

int roomAboveSibshipLine()
{
    return std::max(1, settings().relLineWidth()) / 2 + 1;
}
