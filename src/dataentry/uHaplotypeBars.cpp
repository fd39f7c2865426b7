/*
 * Prepares, edits and writes back the bar colours of an individual and both parents, without
 * touching any widget. prepareBars fills a TBarsState: it finds or adds the bar marker in each
 * person's list, has its row written where a database id exists, and copies the colours out. Until
 * applyBarColours runs, colour changes live in that state alone. The state keeps symbol pointers
 * and marker positions, so the marker lists must not be reordered between the two calls. The
 * remaining functions turn colours and drags into text and back, and decide which drops a bar
 * takes.
 */
#include "dataentry/uHaplotypeBars.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <optional>

namespace hapbars {

namespace {

struct TNamedColour
{
    TColor colour;
    const char *name;
};

// The standard colours by name, the named palette first; a value two names share (clSilver
// and clLtGray) is written with the first.
constexpr TNamedColour kNamedColours[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

/** The father's or the mother's row: found, or asked for and added; whether it was added. */
bool prepareParentRow(TBarRow &row,
                      TSymbol *parent,
                      const QString &question,
                      const TBarsContext &context)
{
    // The symbol is set even when the row stays hidden; a parent that is not in the family leaves
    // both the pointer null and the index at -1.
    row.symbol = parent;
    if (!parent)
        return false;
    TIndMarkers &markers = parent->Markers();
    row.markerIndex = barMarkerIndex(markers);
    if (row.shown() || context.readOnly)
        return false;
    // Any answer but Yes leaves markerIndex at -1, so the row is hidden and the question comes
    // again the next time the bars are prepared.
    const int answer = showMessageDialog(
        QStringLiteral("Haplotype bars"), question, QString(), cbYes | cbNo, 0, tiInformation);
    if (answer != mrYes)
        return false;
    row.markerIndex = addBarMarker(markers);
    return true;
}

/**
 * Writes the row of a bar marker that is not stored yet, for an individual that is. A marker
 * `added` in this showing whose row is not written is taken away again, and its row hidden.
 */
void storeBarMarker(TBarRow &row, const TBarsContext &context, bool added)
{
    if (!row.shown() || context.readOnly || !context.writeBarRow)
        return;
    TIndMarker &marker = *row.symbol->Markers().getMarker(row.markerIndex);
    // Without a database id there is nothing to attach a row to; the marker then stays in memory
    // and its row stays shown.
    if (marker.IsInDB() || row.symbol->getDBID(PedigreeDB).isEmpty())
        return;
    if (context.writeBarRow(*row.symbol)) {
        marker.setIsInDB(true);
    } else if (added) {
        // A marker added in this showing stands at the end of the list, so removing it shifts no
        // other position. A marker that was there before is kept despite a failed write and is
        // tried again at the next showing.
        row.symbol->Markers().removeMarker(row.markerIndex);
        row.markerIndex = -1;
    }
}

// Has to run after storeBarMarker, which may have removed the marker and hidden the row. A hidden
// row keeps kBarColour on both sides.
void takeMarkerColours(TBarRow &row)
{
    if (!row.shown())
        return;
    const TIndMarker &marker = *row.symbol->Markers().getMarker(row.markerIndex);
    row.left = marker.getAllele(1).colour;
    row.right = marker.getAllele(2).colour;
}

void addListed(std::vector<TColor> &colours, TColor colour)
{
    // Equal names mean equal colours: the list is compared by the names it shows.
    if (int(colours.size()) < kMaxListedColours
        && std::find(colours.begin(), colours.end(), colour) == colours.end())
        colours.push_back(colour);
}

} // namespace

QString barMarkerName()
{
    return QStringLiteral("HapBar");
}

// Relies on eBar listing two bars per owner in the order of eBarOwner: bMotherRight is 3, and 3 /
// 2 gives 1, boMother.
eBarOwner ownerOf(eBar bar)
{
    return eBarOwner(int(bar) / 2);
}

eSymInfo flagOf(eBarOwner owner)
{
    switch (owner) {
    case boFather:
        return siPaBar;
    case boMother:
        return siMaBar;
    // Leaves the switch for the shared return below, which also answers for a value outside the
    // enumeration.
    case boIndividual:
        break;
    }
    return siHapBar;
}

// For example, bFatherRight may be dropped on bIndividualLeft and the reverse, but not on
// bIndividualRight. Drops within one row, on the same bar or between the two parents are refused.
bool acceptsDrop(eBar target, int source)
{
    if (source == kColourListSource)
        return true;
    switch (target) {
    case bIndividualLeft:
        return source == bFatherLeft || source == bFatherRight;
    case bIndividualRight:
        return source == bMotherLeft || source == bMotherRight;
    case bFatherLeft:
    case bFatherRight:
        return source == bIndividualLeft;
    case bMotherLeft:
    case bMotherRight:
        return source == bIndividualRight;
    }
    return false;
}

QString colourToString(TColor colour)
{
    for (const TNamedColour &named : kNamedColours)
        if (named.colour == colour)
            return QString::fromLatin1(named.name);
    // Eight digits padded with zeros, so kBarColour becomes "$00AEEEF7"; the cast makes the number
    // print as unsigned.
    return QLatin1Char('$')
           + QStringLiteral("%1").arg(quint32(colour), 8, 16, QLatin1Char('0')).toUpper();
}

// Reads what colourToString writes and also plain decimal: "$00AEEEF7" gives 0xAEEEF7 and "255"
// gives 255. Both names of a shared value are understood, though only the first is ever written
// back.
std::optional<TColor> stringToColour(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const TNamedColour &named : kNamedColours)
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.colour;
    bool ok = false;
    const quint32 value = trimmed.startsWith(QLatin1Char('$')) ? trimmed.mid(1).toUInt(&ok, 16)
                                                               : trimmed.toUInt(&ok, 10);
    // An empty text, a lone "$" and a number too large for 32 bits all end here.
    if (!ok)
        return std::nullopt;
    return TColor(value);
}

QString barColourMimeType()
{
    return QStringLiteral("application/x-lineacor-bar-colour");
}

// Source and colour in decimal: source 1 with colour 255 travels as "1;255". The colour goes out
// unsigned because readBarDrag parses it with toUInt.
QByteArray barDragPayload(const TBarDrag &drag)
{
    return QByteArray::number(drag.source) + ';' + QByteArray::number(quint32(drag.colour));
}

std::optional<TBarDrag> readBarDrag(const QByteArray &payload)
{
    const QList<QByteArray> parts = payload.split(';');
    if (parts.size() != 2)
        return std::nullopt;
    bool sourceOk = false;
    bool colourOk = false;
    const int source = parts[0].toInt(&sourceOk);
    const quint32 colour = parts[1].toUInt(&colourOk);
    // Sources from -1 to 5 pass and "6;255" is refused, so an accepted source is either
    // kColourListSource or a valid eBar.
    if (!sourceOk || !colourOk || source < kColourListSource || source >= kBarCount)
        return std::nullopt;
    return TBarDrag{source, TColor(colour)};
}

int barMarkerIndex(const TIndMarkers &markers)
{
    int found = -1;
    // The loop runs to the end on purpose. Only the marker found here is shown and changed by the
    // page, while coloursInUse lists the colours of earlier ones of that name too.
    for (int i = 0; i < markers.numMarkers(); ++i)
        if (markers.getMarker(i)->Name() == barMarkerName())
            found = i;
    return found;
}

int addBarMarker(TIndMarkers &markers)
{
    // Alleles 1 and 2 both start in kBarColour. The marker begins as not stored, which is what
    // lets storeBarMarker write its row.
    markers.AddMarker(barMarkerName(),
                      QStringLiteral("0"),
                      1,
                      kBarColour,
                      0,
                      2,
                      kBarColour,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      kBarMarkerID,
                      false);
    // Correct only as long as AddMarker appends.
    return markers.numMarkers() - 1;
}

std::vector<TColor> coloursInUse(const TPedigree &pedigree)
{
    std::vector<TColor> colours;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (!symbol)
            continue;
        const TIndMarkers &markers = symbol->Markers();
        for (int m = 0; m < markers.numMarkers(); ++m) {
            const TIndMarker &marker = *markers.getMarker(m);
            if (marker.Name() != barMarkerName())
                continue;
            addListed(colours, marker.getAllele(1).colour);
            addListed(colours, marker.getAllele(2).colour);
        }
    }
    return colours;
}

TColor TBarsState::colour(eBar bar) const
{
    const TBarRow &row = rows[std::size_t(ownerOf(bar))];
    // Left bars have even numbers: bIndividualRight is 5, so 5 / 2 picks row 2 and the odd
    // remainder its right side.
    return bar % 2 == 0 ? row.left : row.right;
}

// Changes the state only and marks no flag; the caller has to include flagOf(ownerOf(bar)) in the
// set given to applyBarColours, or the colour is dropped.
void TBarsState::setColour(eBar bar, TColor colour)
{
    TBarRow &row = rows[std::size_t(ownerOf(bar))];
    (bar % 2 == 0 ? row.left : row.right) = colour;
}

TBarsState prepareBars(TPedigree *pedigree, TSymbol &individual, const TBarsContext &context)
{
    TBarsState state;
    // Collected before any bar is added, so the default colour of new bars is listed only if the
    // family already used it.
    if (pedigree)
        state.colours = coloursInUse(*pedigree);
    // An id of -1 stands for no parent; without a pedigree neither parent is looked up and no
    // question is asked.
    const auto parent = [pedigree](int id) {
        return pedigree && id != -1 ? pedigree->getSymbol(id) : nullptr;
    };
    const struct
    {
        eBarOwner owner;
        TSymbol *symbol;
        const char *question;
    } parents[] = {
        {boFather, parent(individual.DadID()), "Create father's haplotype bars?"},
        {boMother, parent(individual.MumID()), "Create mother's haplotype bars?"},
    };
    for (const auto &[owner, symbol, question] : parents) {
        TBarRow &row = state.rows[std::size_t(owner)];
        // The three steps depend on their order: `added` tells storeBarMarker whether it may take
        // the marker away, and the colours are read only once it is settled that the row stays.
        const bool added = prepareParentRow(row, symbol, QString::fromLatin1(question), context);
        storeBarMarker(row, context, added);
        takeMarkerColours(row);
    }
    TBarRow &own = state.rows[boIndividual];
    own.symbol = &individual;
    own.markerIndex = barMarkerIndex(individual.Markers());
    const bool added = !own.shown() && !context.readOnly;
    if (added)
        own.markerIndex = addBarMarker(individual.Markers());
    storeBarMarker(own, context, added);
    takeMarkerColours(own);
    return state;
}

bool writeStoredBarRow(TSymbol &individual, TPedigreeDBSource *source)
{
    // Declared outside the branch below so that a source created there lives until the record is
    // written.
    std::optional<TPedigreeDBSource> own;
    if (!source)
        source = libraryDBSource();
    if (!source) {
        TPedigreeDataModule *module = PedigreeDataModule();
        if (!module || !module->PedigreeDBConnection.Connected())
            return false;
        source = &own.emplace(nullptr, module);
    }
    if (!source->pedigreeConnection() || source->readOnlyUser())
        return false;
    try {
        // The individual needs a database id, which storeBarMarker checks before it calls
        // writeBarRow. Only the four zero alleles are passed, not the colours.
        source->CreateIndMarkerRecord(individual.getDBID(PedigreeDB), kBarMarkerID, 0, 0, 0, 0);
    } catch (const TDatabaseError &) {
        // The source has shown the database's message.
        return false;
    }
    return true;
}

void applyBarColours(const TBarsState &state, setSymInfo changed)
{
    for (int owner = 0; owner < kOwnerCount; ++owner) {
        const TBarRow &row = state.rows[std::size_t(owner)];
        // An unmarked owner keeps the marker's colours even if the row's differ, and a hidden row
        // has no marker to write to.
        if (!changed.contains(flagOf(eBarOwner(owner))) || !row.shown())
            continue;
        TIndMarker *marker = row.symbol->Markers().getMarker(row.markerIndex);
        if (!marker)
            continue;
        marker->getAllele(1).colour = row.left;
        marker->getAllele(2).colour = row.right;
    }
}

} // namespace hapbars
