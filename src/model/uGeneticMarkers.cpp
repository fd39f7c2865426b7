/*
 * Works out which parent each genetic marker allele came from, records that as an origin code, and
 * draws the alleles with a status derived from the codes. makeHaplotypes turns a family's values
 * into letters with alleleLetters, sorts them into a case with classifyAlleles and sets the
 * child's origins; setParentalMarkers carries these to the parents, and setSibMarkers reads the
 * parents' codes back for a sibling, so the three build on one another in that order. draw needs
 * the cell sizes set by prepareDisplay and leaves the hit rectangles that selected searches. The
 * colours of the codes sit in one table shared by the process, which the load and save functions
 * exchange with the global settings.
 */
#include "model/uGeneticMarkers.h"

#include "foundation/uAttributes.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"

#include <stdexcept>
#include <utility>

namespace {

// Turns the 1-based allele number used by callers into an array index; 0 or 5 throws instead of
// reaching beside the four entries.
int checkedIndex(int idx)
{
    if (idx < 1 || idx > 4)
        throw std::out_of_range("allele index " + std::to_string(idx) + " is outside 1..4");
    return idx - 1;
}

struct TOriginColour
{
    TColor text = 0;
    // Unset marks a code nobody has given colours yet; saveOriginColours stops at the first such
    // code.
    TColor fill = origins::kUnset;
};

using TOriginTable = std::array<TOriginColour, origins::kCount>;

TOriginTable builtInOrigins()
{
    TOriginTable table{};
    const TOriginColour fixed[origins::kFirstFounder] = {
        {0, 0xFFFFFF},
        {0, 0xFFFFFF},
        {0, 0xFFFFFF},
        {0, 0xFF22FF},
        {0, 0xFFFF84},
        {0, 0x73FE5F},
        {0, 0x99FFFF},
        {0xFF0000, 0},
        {0xFF0000, 0},
        {0x80FF, 0},
        {0x80FF, 0},
        {0x80FF, 0},
        {0, 0x99FFFF},
        {0, 0xFFFF84},
        {0, 0x73FE5F},
        {0xFFFFFF, 0},
    };
    // Only the codes below kFirstFounder get built-in colours. The founder codes from there on
    // keep the unset fill until they are loaded or set.
    for (int i = 0; i < origins::kFirstFounder; ++i)
        table[i] = fixed[i];
    return table;
}

// One table for the whole process, made on first use. Drawing reads it directly, so a change by
// any of the functions at the end shows at the next drawing.
TOriginTable &originTable()
{
    static TOriginTable table = builtInOrigins();
    return table;
}

const QString kOriginsSection = QStringLiteral("Origins");
const QString kColoursKey = QStringLiteral("Colours");

// A parent without the marker (or none at all) counts as untyped.
std::pair<TAllele *, TAllele *> parentAlleles(const TIndMarkers *parent, const QString &name)
{
    if (!parent)
        return {nullptr, nullptr};
    // An absent name gives index -1, for which getMarker returns nullptr, so both cases end in the
    // one test below.
    TIndMarker *marker = parent->getMarker(parent->indexOfMarker(name));
    if (!marker)
        return {nullptr, nullptr};
    // The pointers lead into the parent's own marker, so they hold only until that marker is
    // removed or the parent's list is cleared.
    return {&marker->getAllele(1), &marker->getAllele(2)};
}

// A missing allele reads as 0, the same value as an untyped one, so callers need no separate test
// for an absent parent.
int valueOf(const TAllele *allele)
{
    return allele ? allele->allele : 0;
}

int originOf(const TAllele *allele)
{
    return allele ? allele->origin : 0;
}

// alleleLetters writes '.' for an untyped allele and a digit for a typed one.
bool isTyped(QChar letter)
{
    return letter.isDigit();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TIndMarker::TIndMarker(const QString &name, const QString &chromosome, int markerID, bool isInDB)
    : fChromosome(chromosome)
    , fName(name)
    , fMarkerID(markerID)
    , fIsInDB(isInDB)
{}

TAllele &TIndMarker::getAllele(int idx)
{
    return fallele[checkedIndex(idx)];
}

const TAllele &TIndMarker::getAllele(int idx) const
{
    return fallele[checkedIndex(idx)];
}

void TIndMarker::setAllele(int idx, const TAllele &allele)
{
    fallele[checkedIndex(idx)] = allele;
}

TRect TIndMarker::rect(int idx) const
{
    return fRect[checkedIndex(idx)];
}

void TIndMarker::setRect(int idx, const TRect &rect)
{
    fRect[checkedIndex(idx)] = rect;
}

// ---------------------------------------------------------------------------------------------

TIndMarker &TIndMarkers::AddMarker(const QString &Name,
                                   const QString &chromosome,
                                   int a1,
                                   int c1,
                                   int o1,
                                   int a2,
                                   int c2,
                                   int o2,
                                   int a3,
                                   int c3,
                                   int o3,
                                   int a4,
                                   int c4,
                                   int o4,
                                   int ID,
                                   bool fromDB)
{
    auto marker = std::make_unique<TIndMarker>(Name, chromosome, ID, fromDB);
    marker->setAllele(1, {a1, c1, 0, o1});
    marker->setAllele(2, {a2, c2, 0, o2});
    marker->setAllele(3, {a3, c3, 0, o3});
    marker->setAllele(4, {a4, c4, 0, o4});
    fMarkers.push_back(std::move(marker));
    // The list owns the marker on the heap, so this reference survives later additions and ends
    // when the marker is removed or the list cleared. Names are not checked for duplicates here.
    return *fMarkers.back();
}

void TIndMarkers::Clear()
{
    fMarkers.clear();
}

// An index outside the list is ignored. Removing a marker shifts the later ones down by one, so
// indices kept from before no longer fit.
void TIndMarkers::removeMarker(int idx)
{
    if (idx >= 0 && idx < numMarkers())
        fMarkers.erase(fMarkers.begin() + idx);
}

TIndMarker *TIndMarkers::getMarker(int idx) const
{
    if (idx < 0 || idx >= numMarkers())
        return nullptr;
    return fMarkers[static_cast<size_t>(idx)].get();
}

// The comparison is case-sensitive and the first match wins, so a second marker of the same name
// is out of reach by name.
int TIndMarkers::indexOfMarker(const QString &name) const
{
    for (int i = 0; i < numMarkers(); ++i) {
        if (fMarkers[static_cast<size_t>(i)]->Name() == name)
            return i;
    }
    return -1;
}

bool TIndMarkers::selected(TPoint pt, int &markerID, int &alleleID) const
{
    for (int i = 0; i < numMarkers(); ++i) {
        for (int a = 1; a <= 4; ++a) {
            const TRect r = fMarkers[static_cast<size_t>(i)]->rect(a);
            // Left and top belong to the rectangle, right and bottom do not, so a point on the
            // edge shared by two boxes hits just the right-hand or lower one.
            if (pt.X >= r.Left && pt.X < r.Right && pt.Y >= r.Top && pt.Y < r.Bottom) {
                // This is the marker's position in the list, not the ID it was made with. Both
                // results stay untouched when nothing is hit.
                markerID = i;
                alleleID = a;
                return true;
            }
        }
    }
    return false;
}

// Widens the caller's bounds by the rectangles of the last drawing. Width and Height collect the
// largest right and bottom edges, so all four arguments must come in with starting values; an
// empty list leaves them as they are.
void TIndMarkers::checkPosition(int &oX, int &oY, int &Width, int &Height) const
{
    for (const auto &marker : fMarkers) {
        for (int a = 1; a <= 4; ++a) {
            const TRect r = marker->rect(a);
            oX = std::min(oX, r.Left);
            oY = std::min(oY, r.Top);
            Width = std::max(Width, r.Right);
            Height = std::max(Height, r.Bottom);
        }
    }
}

void TIndMarkers::makeHaplotypes(eHaplotyping kind,
                                 eSexes sex,
                                 const TIndMarkers *paMrkrs,
                                 bool /*paNoParentalMarkers*/,
                                 const TIndMarkers *maMrkrs,
                                 bool /*maNoParentalMarkers*/,
                                 const QStringList *curMrkrs)
{
    // One parent is enough to go on; the other then counts as untyped at each marker. Without
    // either parent, or without a name list, the origins stay as they were.
    if (fMarkers.empty() || (!paMrkrs && !maMrkrs) || !curMrkrs)
        return;
    const bool xSet = isXChromosomeSet();
    const bool maleOnX = xSet && sex == male;
    // True when each parent is either missing or has an empty list. It differs from a parent who
    // merely lacks the current marker.
    const bool noParentalMarkers =
        (!paMrkrs || paMrkrs->numMarkers() == 0) && (!maMrkrs || maMrkrs->numMarkers() == 0);
    const bool general = kind == ehGeneral || kind == ehDominant;

    for (const QString &name : *curMrkrs) {
        TIndMarker *marker = getMarker(indexOfMarker(name));
        if (!marker)
            continue;
        TAllele &a1 = marker->getAllele(1);
        TAllele &a2 = marker->getAllele(2);
        const auto [pa1, pa2] = parentAlleles(paMrkrs, name);
        const auto [ma1, ma2] = parentAlleles(maMrkrs, name);
        const int f1 = valueOf(pa1), f2 = valueOf(pa2), m1 = valueOf(ma1), m2 = valueOf(ma2);
        // From here the cases are told apart by letters, which show only which values are equal.
        // The letters of the child may differ from the stored values on X, where alleleLetters
        // fills in the father's.
        const TAlleleLetters l =
            alleleLetters(f1, f2, m1, m2, a1.allele, a2.allele, xSet, sex == male);
        const QChar cls = classifyAlleles(l);
        // No inheritance fits, so each side is judged by itself. Father 3, 3, mother 4, 5 and
        // child 6, 4 give the letters 1, 1, 3, 4 and 5, 3: the first allele gets the error code,
        // as the father has only one value to pass, and the second gets 11, as it matches the
        // mother's first.
        if (cls == u'*') {
            if (l.f1 != l.f2)
                a1.origin = l.c1 == l.f1 ? 13 : 14;
            else
                a1.origin = l.c1 == l.f1 ? 0 : origins::kMendelianError;
            if (l.m1 != l.m2)
                a2.origin = l.c2 == l.m1 ? 11 : 12;
            else
                a2.origin = l.c2 == l.m1 ? 0 : origins::kMendelianError;
        } else if (cls == u':') {
            if (kind == ehRecessive) {
                // Compares the alleles the parents did not pass. Father 1, 2, mother 1, 3 and
                // child 1, 1 leave 2 and 3, which differ, so the marker tells the haplotypes apart
                // and gets 5 and 6. With mother 1, 2 both leave 2 and the origins become 0.
                const int paOther = f1 != a1.allele ? f1 : f2;
                const int maOther = m1 != a1.allele ? m1 : m2;
                const bool differ = paOther != maOther;
                a1.origin = differ ? 5 : 0;
                a2.origin = differ ? 6 : 0;
            } else {
                a1.origin = 0;
                a2.origin = 0;
            }
        } else if (cls == u';') {
            // The order cannot be decided, so old origins are cleared, but only when at least one
            // parent has markers at all; otherwise the codes already there are kept.
            if (!noParentalMarkers) {
                a1.origin = 0;
                a2.origin = 0;
            }
        } else if (cls == u'<') {
            // The first allele is the father's and the second the mother's, so nothing is swapped.
            if (kind == ehRecessive) {
                a1.origin = 5;
                a2.origin = 6;
            } else if (general) {
                // The code also says which of the parent's two alleles was passed. Father 1, 2,
                // mother 3, 4 and child 2, 3 give 14 for the father's second and 11 for the
                // mother's first. A father with two equal values gets 14.
                a1.origin = l.c1 == l.f2 ? 14 : 13;
                a2.origin = l.c2 != l.m2 ? 11 : 12;
            }
        } else if (cls == u'>') {
            // For a son on X this is the ordinary case: father 5, mother 6, 7 and son 6 give him
            // the letters 3 and 1, the second being the father's filled in. Swapping would move
            // his one value out of the first place, which is the only one drawn for him.
            if (maleOnX)
                continue;
            // Puts the father's allele first, the order setParentalMarkers and setSibMarkers rely
            // on. Only the values change places; the origins are set anew below for the kinds
            // handled there.
            std::swap(a1.allele, a2.allele);
            if (kind == ehRecessive) {
                a1.origin = 5;
                a2.origin = 6;
            } else if (general) {
                a1.origin = 2;
                a2.origin = 1;
            }
        }
    }
}

void TIndMarkers::setParentalMarkers(TIndMarkers *paMrkrs,
                                     TIndMarkers *maMrkrs,
                                     const QStringList *curMrkrs) const
{
    if (!curMrkrs)
        return;
    // The child must have been through makeHaplotypes first, as its first allele is taken as the
    // father's and its second as the mother's. Names the child does not have leave the parents'
    // markers alone.
    for (const QString &name : *curMrkrs) {
        const TIndMarker *child = getMarker(indexOfMarker(name));
        if (!child)
            continue;
        // The allele the father passed sits second, the mother's first.
        if (paMrkrs) {
            if (TIndMarker *pa = paMrkrs->getMarker(paMrkrs->indexOfMarker(name))) {
                const TAllele &passed = child->getAllele(1);
                TAllele &p1 = pa->getAllele(1);
                TAllele &p2 = pa->getAllele(2);
                // Father 7, 9 with 7 passed becomes 9, 7. The values are swapped whenever the
                // second is not the one passed, without checking that the first is.
                if (passed.allele != p2.allele)
                    std::swap(p1.allele, p2.allele);
                // 5 marks the father's allele that was passed and 4 the one that was not. A
                // child's origin of 0 says nothing, so both are cleared.
                p2.origin = passed.origin != 0 ? 5 : 0;
                p1.origin = passed.origin != 0 ? 4 : 0;
            }
        }
        if (maMrkrs) {
            if (TIndMarker *ma = maMrkrs->getMarker(maMrkrs->indexOfMarker(name))) {
                const TAllele &passed = child->getAllele(2);
                TAllele &m1 = ma->getAllele(1);
                TAllele &m2 = ma->getAllele(2);
                // The mirror image of the father: the passed value moves to the first place and
                // gets 6, the other gets 3.
                if (passed.allele != m1.allele)
                    std::swap(m1.allele, m2.allele);
                m1.origin = passed.origin != 0 ? 6 : 0;
                m2.origin = passed.origin != 0 ? 3 : 0;
            }
        }
    }
}

namespace {

// The origin a sibling's typed allele takes from one parent. An untyped parent tells nothing,
// so it gives no origin rather than a Mendelian error.
int sibOrigin(int value, const TAllele *p1, const TAllele *p2, bool checkErrorFirst)
{
    const int v1 = valueOf(p1), v2 = valueOf(p2);
    if (v1 == 0 && v2 == 0)
        return 0;
    // The flag matters only for a parent with two equal values. For value 7 and a parent 3, 3 the
    // early test gives the error code, while without it the next test gives 0; for a parent 3, 4
    // both ways end in the error code.
    const bool inParent = value == v1 || value == v2;
    if (checkErrorFirst && !inParent)
        return origins::kMendelianError;
    // With two equal values nobody can tell which of them was passed.
    if (v1 == v2)
        return 0;
    // The sibling takes over the parent's own code. After setParentalMarkers a father 9, 7 carries
    // 4 and 5, so a sibling with 7 gets 5, the haplotype of the child worked from, and one with 9
    // gets 4.
    if (value == v1)
        return originOf(p1);
    if (value == v2)
        return originOf(p2);
    return origins::kMendelianError;
}

} // namespace

void TIndMarkers::setSibMarkers(const TIndMarkers *paMrkrs,
                                const TIndMarkers *maMrkrs,
                                eSexes sex,
                                const QStringList *curMrkrs)
{
    // Run for its ordering of the alleles, the father's first. The origins it sets for the listed
    // markers are replaced below by codes read from the parents, so setParentalMarkers must have
    // run on those parents before.
    makeHaplotypes(ehRecessive, sex, paMrkrs, false, maMrkrs, false, curMrkrs);
    if (!curMrkrs)
        return;
    for (const QString &name : *curMrkrs) {
        TIndMarker *marker = getMarker(indexOfMarker(name));
        if (!marker)
            continue;
        TAllele &a1 = marker->getAllele(1);
        TAllele &a2 = marker->getAllele(2);
        const auto [pa1, pa2] = parentAlleles(paMrkrs, name);
        const auto [ma1, ma2] = parentAlleles(maMrkrs, name);
        // Read after the call above, which may have swapped the two values.
        const int s1 = a1.allele, s2 = a2.allele;
        if (s1 == 0 && s2 == 0) {
            a1.origin = 0;
            a2.origin = 0;
        } else if (s1 != 0 && s2 != 0) {
            // With both alleles typed, a value the parent lacks is an error even if that parent
            // has two equal values. The branches with one typed allele are more lenient, as its
            // side is less certain.
            a1.origin = sibOrigin(s1, pa1, pa2, true);
            a2.origin = sibOrigin(s2, ma1, ma2, true);
        } else if (s1 != 0) {
            a2.origin = 0;
            a1.origin = sibOrigin(s1, pa1, pa2, false);
        } else {
            a1.origin = 0;
            a2.origin = sibOrigin(s2, ma1, ma2, false);
        }
    }
}

// Call before draw and pair with repairDisplay. The saved settings live in this object, one set at
// a time, so a second call before repairDisplay overwrites the first.
void TIndMarkers::prepareDisplay(TCanvas &canvas)
{
    fSavedFont = canvas.font();
    TFont font = settings().markersFont();
    font.Height = roundHalfEven(font.Height * static_cast<double>(settings().scaling()));
    canvas.setFont(font);
    fSavedBrushColour = canvas.brush().Color;
    fSavedBrushStyle = canvas.brush().Style;
    fSavedPen = canvas.pen();
    fSavedBkMode = canvas.bkMode();
    fSavedFontColour = canvas.font().Color;
    fSavedTextAlign = canvas.textAlign();
    canvas.setBkMode(bkTransparent);
    // With this alignment the y given to textOut is the bottom of a row and the x its centre; draw
    // computes its coordinates on that footing.
    canvas.setTextAlign(taBottom | taCenter);
    const TSize size = canvas.textExtent(QStringLiteral("123"));
    // A column is one and a half times as wide as three digits: 20 pixels of text give 30. The row
    // height is that of the text, with one pixel more for boxed markers.
    fXInc = 3 * size.cx / 2;
    fYInc = size.cy;
    if (settings().MarkerPrintType() == mpBoxed)
        ++fYInc;
}

void TIndMarkers::repairDisplay(TCanvas &canvas) const
{
    canvas.setFont(fSavedFont);
    canvas.brush().Color = fSavedBrushColour;
    canvas.brush().Style = fSavedBrushStyle;
    canvas.pen() = fSavedPen;
    canvas.setBkMode(fSavedBkMode);
    canvas.font().Color = fSavedFontColour;
    canvas.setTextAlign(fSavedTextAlign);
}

void TIndMarkers::draw(TCanvas &canvas,
                       TPoint &Position,
                       const QStringList &markerList,
                       bool isLeftMost,
                       eSexes sex,
                       bool makeHapBar)
{
    if (fMarkers.empty())
        return;
    // One allele column is drawn for a male on X. The chromosome is read from the first marker
    // only and taken to hold for the whole list.
    const bool hemizygous = fMarkers.front()->chromosome() == QStringLiteral("X") && sex == male;
    const TFont savedFont = canvas.font();
    TFont font = settings().markersFont();
    font.Height = roundHalfEven(font.Height * static_cast<double>(settings().scaling()));
    canvas.setFont(font);
    const TFont markerFont = canvas.font();
    int nameWidth = 0;
    // The names stand only beside the leftmost individual; their widest text decides where that
    // column begins.
    if (isLeftMost && !makeHapBar) {
        for (const QString &name : markerList)
            nameWidth = std::max(nameWidth, canvas.textWidth(name));
    }
    const int columns = hemizygous ? 1 : 2;
    // The columns are centred on Position.X: at 100 with a column of 30, two reach from 70 to 130
    // and one from 85 to 115.
    const int left = Position.X - (hemizygous ? fXInc / 2 : fXInc);
    const int top = Position.Y;
    // y is the bottom of the current row, so the first row lies between top and y.
    int y = Position.Y + fYInc;

    if (makeHapBar) {
        const TBrush savedBrush = canvas.brush();
        const int barWidth = fXInc / 3;
        // The bar is six rows high whatever the length of the marker list.
        const int bottom = top + 6 * fYInc;
        // The bar colours are kept on a marker row of their own, wherever the individual's
        // list has it; without that row there is nothing to draw.
        const TIndMarker *barRow = getMarker(indexOfMarker(kHapBarMarker));
        if (!barRow) {
            canvas.setFont(savedFont);
            return;
        }
        const TIndMarker &first = *barRow;
        canvas.brush().Color = first.getAllele(1).colour;
        canvas.brush().Style = bsSolid;
        // One pixel is left free on each side of the centre: at 100 with a column of 30 the bars
        // run from 89 to 99 and from 101 to 111.
        canvas.polygon({{Position.X - barWidth - 1, top},
                        {Position.X - 1, top},
                        {Position.X - 1, bottom},
                        {Position.X - barWidth - 1, bottom}});
        if (!hemizygous) {
            canvas.brush().Color = first.getAllele(2).colour;
            canvas.polygon({{Position.X + 1, top},
                            {Position.X + barWidth + 1, top},
                            {Position.X + barWidth + 1, bottom},
                            {Position.X + 1, bottom}});
        }
        canvas.brush() = savedBrush;
        canvas.setFont(savedFont);
        return;
    }

    const eMarkerPrintTypes printType = settings().MarkerPrintType();
    for (int i = 0; i < markerList.size(); ++i) {
        const QString &name = markerList.at(i);
        // An individual without this marker still uses up a row, blank or white, so the rows of
        // neighbours stay level.
        TIndMarker *marker = getMarker(indexOfMarker(name));
        const QString blank = QStringLiteral("   ");
        const QString t1 = marker ? alleleText(marker->getAllele(1)) : blank;
        const QString t2 = marker ? alleleText(marker->getAllele(2)) : blank;

        if (isLeftMost) {
            const TBrush savedBrush = canvas.brush();
            const unsigned savedAlign = canvas.setTextAlign(taLeft | taBottom);
            TFont nameFont = markerFont;
            nameFont.Name = QStringLiteral("Calibri");
            nameFont.Style |= fsBold;
            nameFont.Color = clBlack;
            canvas.setFont(nameFont);
            canvas.brush().Color = settings().bkColour();
            // Places the name one column width clear of the alleles: with left at 70, names 40
            // wide and a column of 30, it starts at 0.
            canvas.textOut(left - nameWidth - fXInc, y, name);
            canvas.setFont(markerFont);
            canvas.setTextAlign(savedAlign);
            canvas.brush() = savedBrush;
        }

        TRect r1, r2;
        if (printType == mpBoxed) {
            const TBrush savedBrush = canvas.brush();
            const TColor savedColour = canvas.font().Color;
            for (int c = 0; c < columns; ++c) {
                const TAllele *a = marker ? &marker->getAllele(c + 1) : nullptr;
                const TRect box = makeRect(left + c * fXInc, y - fYInc, left + (c + 1) * fXInc, y);
                canvas.brush().Color = a ? originFillColour(a->origin) : clWhite;
                canvas.brush().Style = bsSolid;
                canvas.fillRect(box);
                canvas.font().Color = a ? originTextColour(a->origin) : clBlack;
                canvas.textOut(box.Left + fXInc / 2, y, c == 0 ? t1 : t2);
                (c == 0 ? r1 : r2) = box;
            }
            canvas.brush() = savedBrush;
            canvas.font().Color = savedColour;
            if (i > 0) {
                // A hairline between two markers: the frame round the columns is the bold line.
                const int penWidth = canvas.pen().Width;
                canvas.pen().Width = 1;
                canvas.moveTo(left, y - fYInc);
                canvas.lineTo(left + columns * fXInc, y - fYInc);
                canvas.pen().Width = penWidth;
            }
        } else {
            QString text;
            // The bar between the values stands only where both are typed; with one missing, a
            // space is used even in the separated style.
            if (hemizygous)
                text = t1;
            else if (printType == mpSeparated && marker && marker->getAllele(1).allele != 0
                     && marker->getAllele(2).allele != 0)
                text = t1 + u'|' + t2;
            else
                text = t1 + u' ' + t2;
            canvas.textOut(Position.X, y, text);
            const int width = canvas.textWidth(text);
            // Both values are one text here, so its whole rectangle goes to the first allele.
            // Adding the width to the left edge keeps an odd width exact: 25 at centre 100 runs
            // from 88 to 113.
            r1 = makeRect(Position.X - width / 2, y - fYInc, Position.X - width / 2 + width, y);
        }
        if (marker) {
            marker->setRect(1, r1);
            // A single drawn value stands for both entries. selected tries allele 1 first, so a
            // click on it reports 1.
            marker->setRect(2, hemizygous ? r1 : r2);
        }
        y += fYInc;
    }

    if (printType == mpBoxed) {
        const TPen savedPen = canvas.pen();
        canvas.pen().Color = clBlack;
        canvas.pen().Width = 2;
        const int right = left + columns * fXInc;
        // y has already moved one row on. With top 200, rows of 15 and three markers it is now
        // 260, and the frame ends at 245.
        const int bottom = y - fYInc;
        canvas.polyline({{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
        if (!hemizygous) {
            canvas.moveTo(left + fXInc, top);
            canvas.lineTo(left + fXInc, bottom);
        }
        canvas.pen() = savedPen;
    }

    const int statusNum = settings().HapStatusNum();
    // The status comes from the origins, not from the values drawn. Its text goes into the row
    // under the last marker.
    const THapStatus status = haplotypeStatus(markerList, statusNum, hemizygous);
    tailStr = hapStatusText(status);
    if (!tailStr.isEmpty())
        canvas.textOut(Position.X, y, tailStr);

    // Side labels, shrunk so that the widest heading fits a column.
    TFont labelFont = markerFont;
    int widest = 0;
    for (const QString &heading :
         {settings().CurrentAHeading(), settings().CurrentNHeading(), settings().CurrentQHeading()})
        widest = std::max(widest, canvas.textWidth(heading));
    // Scales the height by the ratio of the widths: height 12, a column of 30 and a heading 45
    // wide give 8. Headings that fit keep the marker font's size.
    if (widest > fXInc && widest > 0)
        labelFont.Height = labelFont.Height * fXInc / widest;
    const int labelY = top - fYInc / 3;
    // A single column has only one side to label, and its first allele holds that state.
    if (hemizygous) {
        drawSideLabel(canvas, status.paternal, true, Position.X, labelY, labelFont);
    } else {
        drawSideLabel(canvas, status.paternal, true, Position.X - fXInc / 2, labelY, labelFont);
        drawSideLabel(canvas, status.maternal, false, Position.X + fXInc / 2, labelY, labelFont);
    }
    // drawSideLabel leaves the canvas in the font of its last piece, so the caller's font is put
    // back here, after the labels.
    canvas.setFont(savedFont);
}

void TIndMarkers::drawSideLabel(TCanvas &canvas,
                                THapState state,
                                bool paternal,
                                int centreX,
                                int y,
                                const TFont &labelFont) const
{
    if (state == hsNone)
        return;
    const QString side = paternal ? QStringLiteral("pat") : QStringLiteral("mat");
    const QString heading = state == hsAffected ? settings().CurrentAHeading()
                            : state == hsNormal ? settings().CurrentNHeading()
                                                : settings().CurrentQHeading();
    // Pieces in order: the delta (affected only), the heading, a smaller side name.
    struct TPiece
    {
        QString text;
        TFont font;
    };
    std::vector<TPiece> pieces;
    if (state == hsAffected) {
        TFont symbol = labelFont;
        symbol.Name = QStringLiteral("Symbol");
        pieces.push_back({QStringLiteral("D"), symbol});
    }
    if (!heading.isEmpty())
        pieces.push_back({heading, labelFont});
    // An undecided side gets its heading alone, without delta or side name; with an empty heading
    // as well, nothing is drawn.
    if (state != hsQuestionable) {
        TFont small = labelFont;
        small.Height = small.Height * 2 / 3;
        pieces.push_back({side, small});
    }
    int total = 0;
    std::vector<int> widths;
    // Measures each piece in its own font first, because the start depends on the total. Widths 8,
    // 20 and 12 round a centre of 100 start at 80, 88 and 108.
    for (const TPiece &piece : pieces) {
        canvas.setFont(piece.font);
        widths.push_back(canvas.textWidth(piece.text));
        total += widths.back();
    }
    // The pieces follow one another from their left edges, so the centred alignment of
    // prepareDisplay must be off meanwhile.
    const unsigned savedAlign = canvas.setTextAlign(taLeft | taBottom);
    int x = centreX - total / 2;
    for (size_t i = 0; i < pieces.size(); ++i) {
        canvas.setFont(pieces[i].font);
        canvas.textOut(x, y, pieces[i].text);
        x += widths[i];
    }
    canvas.setTextAlign(savedAlign);
}

TIndMarkers::THapStatus
TIndMarkers::haplotypeStatus(const QStringList &markerList, int statusNum, bool hemizygous) const
{
    THapStatus status;
    const int n = numMarkers();
    // Looks at a window round the middle of the list. Ten markers and a statusNum of 1 give the
    // positions 4 to 7, both included; a large statusNum is cut back to the ends.
    const int start = std::max(0, n / 2 - statusNum);
    const int end = std::min(n - 1, start + 2 * statusNum + 1);
    // An origin of the affected child's haplotype (toward) or of the one not passed (away).
    auto step = [](THapState state, int origin, int toward, int away) {
        // The first telling origin decides, agreeing ones change nothing, and a contradicting one
        // makes the state questionable for good. Paternal codes 5, 5, 4 go from affected to
        // questionable, and a further 5 leaves it there.
        if (origin == toward)
            return state == hsNormal ? hsQuestionable
                                     : (state == hsQuestionable ? hsQuestionable : hsAffected);
        if (origin == away)
            return state == hsAffected ? hsQuestionable
                                       : (state == hsQuestionable ? hsQuestionable : hsNormal);
        return state;
    };
    // The window is counted on this individual's markers but its positions refer to markerList, so
    // the list's own length must bound the loop too.
    for (int i = start; i <= end && i < markerList.size(); ++i) {
        const TIndMarker *marker = getMarker(indexOfMarker(markerList.at(i)));
        if (!marker)
            continue;
        // Only 5 and 4 count on the paternal side and 6 and 3 on the maternal one. Other codes,
        // the error code among them, leave the state alone.
        status.paternal = step(status.paternal, marker->getAllele(1).origin, 5, 4);
        if (!hemizygous)
            status.maternal = step(status.maternal, marker->getAllele(2).origin, 6, 3);
    }
    return status;
}

QString TIndMarkers::hapStatusText(const THapStatus &status)
{
    // The order of the tests matters: both sides affected must be caught before the test for
    // either one.
    if (status.paternal == hsAffected && status.maternal == hsAffected)
        return QStringLiteral("Affected");
    if (status.paternal == hsAffected || status.maternal == hsAffected)
        return QStringLiteral("Carrier");
    if (status.paternal == hsNormal && status.maternal == hsNormal)
        return QStringLiteral("Normal");
    if (status.paternal == hsNone && status.maternal == hsNone)
        return QString();
    // What is left has no affected side and at least one side with a finding: a questionable side,
    // or a normal one whose partner shows nothing.
    return QStringLiteral("Inconclusive");
}

QString TIndMarkers::alleleText(const TAllele &allele)
{
    // Three blanks hold the place of an untyped allele, and the error mark is added after them
    // just as after a number.
    QString text = allele.allele == 0 ? QStringLiteral("   ") : QString::number(allele.allele);
    if (allele.origin == origins::kMendelianError)
        text += u'\u00A7';
    return text;
}

// Translates the recessive codes into the ones the general kind uses. Running it twice does no
// harm, as none of 11 to 14 is translated again. haplotypeStatus finds no side in the new codes,
// so it must be asked before if its answer is wanted.
void TIndMarkers::recodeRecessiveOrigins()
{
    for (const auto &marker : fMarkers) {
        for (int a = 1; a <= 2; ++a) {
            int &origin = marker->getAllele(a).origin;
            switch (origin) {
            case 5:
                origin = 14;
                break;
            case 4:
                origin = 13;
                break;
            case 6:
                origin = 12;
                break;
            case 3:
                origin = 11;
                break;
            default:
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

TAlleleLetters
alleleLetters(int fa1, int fa2, int ma1, int ma2, int c1, int c2, bool xSet, bool childMale)
{
    // Replaces values by letters that keep only equality. A parental value takes the digit of its
    // place, or that of an equal value before it: father 120, 124 and mother 124, 130 become 1, 2,
    // 2, 4, and a child 124, 140 becomes 2, 6.
    const int values[4] = {fa1, fa2, ma1, ma2};
    QChar letters[4];
    for (int i = 0; i < 4; ++i) {
        letters[i] = values[i] == 0 ? QChar(u'.') : QChar(u'1' + i);
        // Zeros are kept out of the comparison, as two untyped alleles are not known to be equal.
        for (int j = 0; j < i && values[i] != 0; ++j) {
            if (values[j] == values[i]) {
                letters[i] = letters[j];
                break;
            }
        }
    }
    auto childLetter = [&](int value, char16_t none) {
        if (value == 0)
            return QChar(u'.');
        for (int i = 0; i < 4; ++i) {
            if (values[i] == value)
                return letters[i];
        }
        // A value neither parent has gets 5 or 6, digits no parental allele can carry, so it
        // counts as typed but matches nothing.
        return QChar(none);
    };
    TAlleleLetters l{letters[0],
                     letters[1],
                     letters[2],
                     letters[3],
                     childLetter(c1, u'5'),
                     childLetter(c2, u'6')};
    // A father has one X, so his first allele stands for both. A son has one too: his second place
    // takes the father's letter, which leaves the first to be matched with the mother.
    if (xSet) {
        l.f2 = l.f1;
        if (childMale)
            l.c2 = l.f1;
    }
    return l;
}

// Sorts a child's alleles into a case: '<' when they stand father first, '>' when mother first,
// ':' when both are the same letter and fit, ';' when the order cannot be told and '*' when they
// do not fit the typed parents. A null character means no decision, and makeHaplotypes then
// changes nothing.
QChar classifyAlleles(const TAlleleLetters &l)
{
    const QChar c = l.c1, d = l.c2;
    // A parent with just one typed allele counts as untyped here.
    const bool paTyped = isTyped(l.f1) && isTyped(l.f2);
    const bool maTyped = isTyped(l.m1) && isTyped(l.m2);
    const bool childTyped = isTyped(c) && isTyped(d);
    auto inF = [&](QChar x) { return x == l.f1 || x == l.f2; };
    auto inM = [&](QChar x) { return x == l.m1 || x == l.m2; };

    if (!paTyped && !maTyped)
        return c == d ? QChar(u':') : QChar(u';');
    if (childTyped && c == d) {
        // Two equal letters need one from each parent, so each typed parent must have that letter.
        if ((paTyped && !inF(c)) || (maTyped && !inM(c)))
            return QChar(u'*');
        return QChar(u':');
    }
    if (childTyped && paTyped && maTyped) {
        QChar answer;
        // Later tests overrule earlier ones. An allele found in one parent only fixes the order,
        // and the last test overrules them all when neither order gives one allele to each parent.
        if (inF(c) && !inM(c))
            answer = u'<';
        if (inF(d) && !inM(d))
            answer = u'>';
        if (inM(c) && !inF(c))
            answer = u'>';
        if (inM(d) && !inF(d))
            answer = u'<';
        if (!((inF(c) && inM(d)) || (inF(d) && inM(c))))
            answer = u'*';
        if (!answer.isNull())
            return answer;
    } else if (paTyped && !maTyped) {
        // With the father alone typed, an allele he lacks must be the mother's. If he has both,
        // the order is open; if he has neither, nothing fits.
        if (inF(c) && !inF(d))
            return QChar(u'<');
        if (inF(d) && !inF(c))
            return QChar(u'>');
        if (inF(c) || inF(d))
            return QChar(u';');
        return QChar(u'*');
    } else if (maTyped && !paTyped) {
        // The same reasoning from the mother's side: her allele in second place means the order is
        // already right.
        if (inM(d) && !inM(c))
            return QChar(u'<');
        if (inM(c) && !inM(d))
            return QChar(u'>');
        if (inM(c) || inM(d))
            return QChar(u';');
        return QChar(u'*');
    }
    // Both parents carry the same two different values, as with 1, 2 and 1, 2 and a child 1, 2, so
    // either one may have passed either value.
    if (paTyped && maTyped && l.f1 != l.f2 && l.m1 != l.m2 && c != d && inF(l.m1) && inF(l.m2)
        && inM(l.f1) && inM(l.f2))
        return QChar(u';');
    // Reached only with both parents typed and at least one of the child's alleles untyped.
    if (c == l.f2)
        return QChar(u':');
    return QChar();
}

bool isXChromosomeSet()
{
    // Tests the first letter only, so a set whose name merely begins with a capital X counts too.
    // draw has its own, stricter test on the marker's chromosome.
    return settings().ChromosomeOrSet().startsWith(u'X');
}

// ---------------------------------------------------------------------------------------------

TColor originTextColour(int code)
{
    // Origins come from stored markers and may be any number, so a code outside the table gets a
    // default colour instead of reading past its end.
    if (code < 0 || code >= origins::kCount)
        return 0;
    return originTable()[static_cast<size_t>(code)].text;
}

TColor originFillColour(int code)
{
    if (code < 0 || code >= origins::kCount)
        return origins::kUnset;
    return originTable()[static_cast<size_t>(code)].fill;
}

void setOriginColour(int code, TColor text, TColor fill)
{
    if (code < 0 || code >= origins::kCount)
        return;
    // Takes effect in the shared table at once; it reaches the settings only through
    // saveOriginColours.
    originTable()[static_cast<size_t>(code)] = {text, fill};
}

void resetOriginColours()
{
    originTable() = builtInOrigins();
}

void loadOriginColours(const TMemIniFile &globalSettings)
{
    const QString stored = globalSettings.ReadString(kOriginsSection, kColoursKey, QString());
    const QStringList pairs = stored.split(u'\\', Qt::SkipEmptyParts);
    // The pairs carry no code of their own: the first belongs to the first founder code and each
    // later one to the next. Codes beyond the stored pairs keep the colours they have, as the
    // table is not reset first.
    int code = origins::kFirstFounder;
    for (const QString &pair : pairs) {
        if (code >= origins::kCount)
            break; // pairs beyond the table are ignored
        // The separator is the first hyphen after the text colour's own first character, so a
        // negative text colour still reads.
        const qsizetype dash = pair.indexOf(u'-', 1);
        bool textOk = false, fillOk = false;
        const TColor text = dash > 0 ? pair.left(dash).trimmed().toInt(&textOk) : 0;
        // The rest after the hyphen may itself be negative: "10--1" reads as text 10 and fill -1.
        const TColor fill = dash > 0 ? pair.mid(dash + 1).trimmed().toInt(&fillOk) : 0;
        // A damaged pair keeps that code's colours and holds its place for the rest.
        if (textOk && fillOk)
            originTable()[static_cast<size_t>(code)] = {text, fill};
        ++code;
    }
}

void saveOriginColours(TMemIniFile &globalSettings)
{
    QStringList pairs;
    for (int code = origins::kFirstFounder; code < origins::kCount; ++code) {
        const TOriginColour &c = originTable()[static_cast<size_t>(code)];
        // Stops at the first gap, because loading assigns the pairs by position and a skipped code
        // would shift those after it.
        if (c.fill == origins::kUnset)
            break;
        pairs << QString::number(c.text) + u'-' + QString::number(c.fill);
    }
    // With no founder colours to write, an entry already in the settings is left as it is.
    if (pairs.isEmpty())
        return;
    globalSettings.WriteString(kOriginsSection, kColoursKey, pairs.join(u'\\'));
}

void loadOriginColours()
{
    loadOriginColours(settingsFiles().globalSettings());
}

void saveOriginColours()
{
    saveOriginColours(settingsFiles().globalSettings());
}

// Ask before the change is begun: for a read-only pedigree this is more than a test, as it shows
// the user the warning before it answers false.
bool markersMayChange(bool pedigreeReadOnly)
{
    if (!pedigreeReadOnly)
        return true;
    showMessageDialog(QStringLiteral("Genetic markers"),
                      QStringLiteral("The markers cannot be changed"),
                      QStringLiteral("This pedigree is open read-only, so its genetic markers "
                                     "cannot be changed."),
                      cbOK,
                      0,
                      tiWarning);
    return false;
}
