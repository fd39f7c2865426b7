/*
 * Keeps the diseases of a family in numbered slots and draws them as a key, followed by the marks
 * in use with their meanings. Every way of adding a disease ends in addManifestation, which
 * settles its colour, pattern and database id and stores it unless a hold is active. Other code
 * refers to a disease by position, so removal only hides it; just clearing the list or dropping
 * held diseases empties slots. The default counters, mark meanings and analysis tags live in one
 * state outside the key, so a hold has to remember the counters as well. Drawing first places the
 * box, then works downwards row by row, and draws the frame last because only then are its width
 * and height known.
 */
#include "model/uManifestations.h"

#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "model/uDiseaseTable.h"
#include "model/uFillPatterns.h"
#include "model/uModelLookups.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// The slot list starts with 15 places and grows by 5 when full; free places hold null pointers, so
// its size says nothing about how many diseases there are.
constexpr int kInitialRoom = 15;
constexpr int kRoomStep = 5;
constexpr int kMaxDescription = 72;
// Both the first default pattern and the upper limit of the pattern counter.
constexpr int kStartPattern = 10;
const QString kMeaningsSection = QStringLiteral("Symbol meanings");
const QString kUseDiseaseSymbolsKey = QStringLiteral("use Disease symbols");

// nextDefaultColour takes these by index, in this order. The value 0 occurs more than once, so two
// diseases can get the same default colour even before the table has been used up.
constexpr std::array<TColor, 32> kDefaultColours = {
    16776960, 16711680, 15793151, 16711935, 8421504, 32768, 65280, 128, 12639424, 8388608, 32896,
    8388736,  255,      12632256, 15780518, 8421376, 65535, 0,     0,   8421631,  4210816, 16744448,
    16744576, 33023,    8388863,  16711808, 0,       0,     0,     0,   0,        0};

// Indexed by the value of eSymbolTypes, so the order must follow the enumeration. These strings
// are also the keys in the settings files: a changed name would no longer find the meaning stored
// under the old one.
const std::array<const char *, enumCount<eSymbolTypes>> kSymbolNames = {
    "clearSymbol",  "mNormal",    "qUR",    "qLR",      "qLL",         "qUL",
    "ePlus",        "eMinus",     "eO",     "eHearsay", "eCarrier",    "eQuery",
    "eSideBar",     "eBarAbove",  "eCross", "eX",       "eCrossAbove", "stAffected",
    "eHalfLeft",    "eHalfRight", "eV",     "eI",       "eQuestion",   "ePresymptomatic",
    "eFilledSymbol"};

// Same order as kSymbolNames. These texts are for reading only and are not used as settings keys,
// so their wording can change without affecting stored meanings.
const std::array<const char *, enumCount<eSymbolTypes>> kSymbolCaptions = {
    "Clear symbol",
    "Normal",
    "Upper right quadrant",
    "Lower right quadrant",
    "Lower left quadrant",
    "Upper left quadrant",
    "Plus symbol at right",
    "Minus symbol at right",
    "O symbol at right",
    "Affected by hearsay",
    "Carrier",
    "Query affected",
    "SideBar to symbol",
    "Bar above symbol",
    "Cross in symbol",
    "X in symbol",
    "Cross above symbol",
    "Affected",
    "Half left filled",
    "Half right filled",
    "V symbol at right",
    "I symbol at right",
    "Question mark at right",
    "Presymptomatic carrier",
    "Filled symbol - black"};

// The tables and counters that belong to the program rather than to one key. Assigning a fresh
// object puts all of them back to their start at once.
struct TUnitState
{
    // Index of the colour last taken, so -1 makes the first disease take entry 0.
    int colourCounter = -1;
    int patternCounter = kStartPattern;
    TSymbolMeanings meanings;
    TSymbolMeanings globalMeanings;
    bool useDiseaseSymbols = false;
    std::array<int, enumCount<eSymbolTypes>> analysisTags;

    TUnitState()
    {
        // Until settings are loaded, each mark's meaning is its own name. The global meanings stay
        // empty until loadGlobalSymbolMeanings fills them.
        for (int i = 0; i < enumCount<eSymbolTypes>; ++i)
            meanings[std::size_t(i)] = symbolTypeName(eSymbolTypes(i));
        // -1 stands for "not read yet" and differs from 0, the one value that
        // applyGlobalSymbolMeanings leaves out.
        analysisTags.fill(-1);
    }
};

TUnitState &state()
{
    // Made on the first call, so it is ready whenever another function here asks for it, even
    // during the start of the program.
    static TUnitState s;
    return s;
}

TColor nextDefaultColour()
{
    // The counter is moved first and then used: -1 gives entry 0, 30 gives entry 31, and 31 wraps
    // round to entry 0.
    int &counter = state().colourCounter;
    counter = counter >= 31 ? 0 : counter + 1;
    return kDefaultColours[std::size_t(counter)];
}

int nextDefaultPattern()
{
    // Returns the value from before the step. With the counter at its start of 10, the step to 11
    // is cut back to 10, so the next disease gets 10 as well; checkPatternsDistinct is what gives
    // diseases different patterns.
    int &counter = state().patternCounter;
    const int pattern = counter;
    ++counter;
    // Zero is skipped because a pattern of 0 means "take the default" in initialise.
    if (counter == 0)
        ++counter;
    if (counter >= kStartPattern)
        counter = kStartPattern;
    return pattern;
}

double currentScaling()
{
    return double(settings().scaling());
}

// The key's text font: the settings' font at the drawing's scale, black unless output is in
// colour.
void setKeyFont(TCanvas &canvas, const TViewAttributes &settings, double scaling)
{
    // Starts from the settings' font on each call, so repeated calls do not multiply the scale,
    // and bold type or an enlarged height set on the canvas in between is undone. Draw depends on
    // this after the heading and after each mark.
    canvas.setFont(settings.ManifestationsFont());
    TFont &font = canvas.font();
    if (!settings.OutputInColour())
        font.Color = clBlack;
    // The sign of the height is kept: -12 at a scale of 1.5 becomes -18. Code that needs a
    // distance therefore takes the absolute value.
    font.Height = roundHalfEven(font.Height * scaling);
}

bool anyCodeIncluded(const TViewAttributes &settings)
{
    return settings.IncludeMcKusick() || settings.IncludeICD10() || settings.IncludeSNOMED()
           || settings.IncludeOtherCode();
}

// The names of the included codes, written one after the other.
QString includedCodeNames(const TViewAttributes &settings)
{
    // The order of the tests must be the same as in includedCodes, since the heading is what tells
    // the reader which code stands where.
    QString names;
    if (settings.IncludeMcKusick())
        names += QStringLiteral("McKusick Code");
    if (settings.IncludeICD10())
        names += QStringLiteral("ICD10 Code");
    if (settings.IncludeSNOMED())
        names += QStringLiteral("SNOMED Code");
    if (settings.IncludeOtherCode())
        names += QStringLiteral("Other Code");
    return names;
}

// The included codes of one disease, separated by ";".
QString includedCodes(const TViewAttributes &settings, const TManifestation &disease)
{
    // A disease lacking an included code still adds an empty entry, so the places keep their
    // meaning: with McKusick and ICD10 included, a McKusick code "123" and no ICD10 code give
    // "123;".
    QStringList codes;
    if (settings.IncludeMcKusick())
        codes << disease.McKusickCode();
    if (settings.IncludeICD10())
        codes << disease.ICD10Code();
    if (settings.IncludeSNOMED())
        codes << disease.SNOMEDCode();
    if (settings.IncludeOtherCode())
        codes << disease.OtherCode();
    return codes.join(QLatin1Char(';'));
}

// The marks are drawn at a scale and origin of their own; this puts both back however their
// drawing ends.
class TScaleAndOriginKeeper
{
public:
    explicit TScaleAndOriginKeeper(TViewAttributes &settings)
        : fSettings(settings)
        , fScaling(settings.scaling())
    {}
    // The body of a destructor runs before the members are destroyed, so the scale is set first
    // and fOrigin then puts back the origin. This also happens when drawing a mark throws.
    ~TScaleAndOriginKeeper() { fSettings.setScalingUnchecked(fScaling); }
    TScaleAndOriginKeeper(const TScaleAndOriginKeeper &) = delete;
    TScaleAndOriginKeeper &operator=(const TScaleAndOriginKeeper &) = delete;

private:
    TViewAttributes &fSettings;
    float fScaling;
    TDrawingOriginScope fOrigin; // put back after the scale
};

} // namespace

// ---- TManifestation ----

TManifestation::TManifestation() = default;

// Codes of kinds absent from the text keep the value they had. When one kind occurs twice, the
// later pair wins.
void TManifestation::initialise(
    const QString &name, TColor colour, int pattern, int dbID, const QString &codes)
{
    fDescription = name;
    // A default is taken from the counter only when it is needed, so a disease that brings its own
    // colour does not use up a turn.
    fColour = colour == -1 ? nextDefaultColour() : colour;
    fPattern = pattern == 0 ? nextDefaultPattern() : pattern;
    fDBID = dbID;

    // "[code|KIND]" pairs, each searched for after the previous "]".
    qsizetype from = 0;
    // In "[123|OMIM][C50|ICD10]" the first round finds "[" at 0, "|" at 4 and "]" at 9, stores
    // "123" as the McKusick code and goes on from 10. A pair with a missing "|" or "]" ends the
    // search, while pairs already read stay.
    while (true) {
        const qsizetype open = codes.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        const qsizetype bar = codes.indexOf(QLatin1Char('|'), open + 1);
        if (bar < 0)
            break;
        const qsizetype close = codes.indexOf(QLatin1Char(']'), bar + 1);
        if (close < 0)
            break;
        const QString code = codes.mid(open + 1, bar - open - 1);
        const QString kind = codes.mid(bar + 1, close - bar - 1);
        // Kinds are compared exactly, including upper and lower case.
        if (kind == QLatin1String("OMIM"))
            fMcKusickCode = code;
        else if (kind == QLatin1String("SNOMED"))
            fSNOMEDCode = code;
        else if (kind == QLatin1String("ICD10"))
            fICD10Code = code;
        else if (kind == QLatin1String("OtherNum"))
            fOtherCode = code;
        else if (kind == QLatin1String("OtherSys"))
            fOtherCodeName = code;
        from = close + 1;
    }
}

void TManifestation::addTag(int tag)
{
    // A tag is listed at most once, which is why removeTag needs to erase only one entry.
    if (tagInList(tag) < 0)
        fTags.push_back(tag);
}

void TManifestation::removeTag(int tag)
{
    const int index = tagInList(tag);
    if (index >= 0)
        fTags.erase(fTags.begin() + index);
}

void TManifestation::assignTags(TManifestation &other) const
{
    // The copy goes from this disease to `other`, whose former tags are all replaced.
    other.fTags = fTags;
}

int TManifestation::tagInList(int tag) const
{
    const auto it = std::find(fTags.begin(), fTags.end(), tag);
    return it == fTags.end() ? -1 : int(it - fTags.begin());
}

int TManifestation::getTag(int index) const
{
    return index >= 0 && index < numTags() ? fTags[std::size_t(index)] : -1;
}

// ---- TManifestations ----

TManifestations::TManifestations()
{
    fManifestationList.resize(kInitialRoom);
}

TManifestations::~TManifestations() = default;

// The new disease is the last one counted, so its position is fNum - 1 after a successful add. An
// exception from the save passes through and no position is returned.
int TManifestations::append(
    const QString &name, TColor colour, int pattern, int dbID, const QString &codes)
{
    addManifestation(name, colour, pattern, dbID, codes);
    return fNum - 1;
}

void TManifestations::addManifestation(
    const QString &name, TColor colour, int pattern, int dbID, const QString &codes)
{
    if (fNum >= int(fManifestationList.size()))
        fManifestationList.resize(fManifestationList.size() + kRoomStep);
    // A name in the default list takes the listed colour even when the caller gave another one.
    // The listed id is used only when the caller has none; with it the disease counts as stored
    // already and is not saved again.
    if (const auto known = defaultColour(name)) {
        colour = *known;
        if (dbID == -1)
            dbID = defaultID(name).value_or(-1);
    }
    auto manifestation = std::make_unique<TManifestation>();
    manifestation->initialise(name, colour, pattern, dbID, codes);
    // The pointer stays usable after the move, since the object itself does not change place; only
    // its owner does.
    TManifestation *added = manifestation.get();
    const int position = fNum;
    fManifestationList[std::size_t(position)] = std::move(manifestation);
    // The writer reads the disease from its position, so it is in place before the save. A
    // disease held back is stored with the family that brings it.
    if (added->DBID() == -1 && !fHold) {
        try {
            added->setDBID(pedigreeWriter().savePedigreeManifestation(position, nullptr));
        } catch (...) {
            // Not added: no half-made disease is left in the free slot.
            fManifestationList[std::size_t(position)].reset();
            throw;
        }
    }
    // Counted only after the save has succeeded, so loops up to fNum do not meet an empty slot
    // when the save fails.
    ++fNum;
}

int TManifestations::findByName(
    QString &name, TColor colour, int pattern, bool add, int dbID, const QString &codes)
{
    const qsizetype given = name.size();
    // Cut before the comparison, because stored descriptions added this way were cut too: a name
    // of 80 characters finds the disease already listed under its shortened form instead of adding
    // it again.
    name = cutToWidth(name, kMaxDescription);
    // A disease a source adds under a longer name is marked, so that the check before the
    // family is stored can say that its name was cut.
    const bool cut = add && name.size() < given;
    // Hidden diseases are compared as well, so a disease taken off the key is found at its old
    // position. It is not made visible again here.
    for (int i = 0; i < fNum; ++i)
        if (fManifestationList[std::size_t(i)]->description() == name) {
            if (cut)
                fManifestationList[std::size_t(i)]->setNameCut(true);
            return i;
        }
    if (!add)
        return -1;
    const int position = append(name, colour, pattern, dbID, codes);
    if (cut)
        fManifestationList[std::size_t(position)]->setNameCut(true);
    return position;
}

int TManifestations::findByDBID(int dbID, const QString &name, TColor colour, int pattern, bool add)
{
    for (int i = 0; i < fNum; ++i)
        if (fManifestationList[std::size_t(i)]->DBID() == dbID)
            return i;
    // The new disease carries the id that was searched for, so addManifestation does not save it
    // unless that id is -1.
    return add ? append(name, colour, pattern, dbID, QString()) : -1;
}

int TManifestations::findBy_ICD10(
    const QString &code, const QString &name, TColor colour, int pattern, bool add)
{
    // The name comes from the disease table instead, so the caller's text has no influence on the
    // result.
    Q_UNUSED(name);
    for (int i = 0; i < fNum; ++i)
        if (fManifestationList[std::size_t(i)]->ICD10Code() == code)
            return i;
    // Without an open disease table a code not in the key cannot be turned into a disease, so
    // nothing is added even when `add` is set.
    if (!add || !fDiseaseTable)
        return -1;

    const IDiseaseTable::TLookUp found = fDiseaseTable->findByICD10(code);
    // A failed read and a code that is not in the table both give -1, but only the second shows
    // the message below.
    if (found.failed)
        return -1;
    if (!found.disease) {
        showMessageDialog(QStringLiteral("Manifestation search"),
                          QStringLiteral("ICD10 code ") + code
                              + QStringLiteral(" was not found in the database"),
                          QStringLiteral("Sorry"));
        return -1;
    }
    // The id from the table is passed on, and the code is wrapped as a "[code|ICD10]" pair so that
    // initialise stores it and the next search finds the disease in the key.
    return append(found.disease->name,
                  colour,
                  pattern,
                  found.disease->id,
                  QStringLiteral("[") + code + QStringLiteral("|ICD10]"));
}

int TManifestations::findManifestationTruncated(const QString &text) const
{
    // An empty text is the beginning of every description, so it gives position 0 when there is a
    // disease.
    for (int i = 0; i < fNum; ++i)
        if (fManifestationList[std::size_t(i)]->description().startsWith(text))
            return i;
    return -1;
}

TManifestation *TManifestations::getManifestation(int position) const
{
    // Checked against the slots and not against fNum: while addManifestation saves a disease, it
    // is in its slot but not yet counted, and the writer must be able to reach it. A free slot
    // gives null, so callers must test the result.
    if (position < 0 || position >= int(fManifestationList.size()))
        return nullptr;
    return fManifestationList[std::size_t(position)].get();
}

void TManifestations::removeManifestation(int position)
{
    // Limited to fNum because slots beyond it may be null.
    if (position >= 0 && position < fNum)
        fManifestationList[std::size_t(position)]->setVisible(false);
}

TManifestations::THeldBack::THeldBack(TManifestations &key)
{
    // A hold is active already, so this scope leaves fKey null and its destructor does nothing;
    // the outer scope decides what happens to the diseases.
    if (key.fHold)
        return;
    key.fHold = THold{key.fNum, state().colourCounter, state().patternCounter};
    fKey = &key;
}

TManifestations::THeldBack::~THeldBack()
{
    if (!fKey)
        return;
    // The drop must come before the reset, as dropHeldBack reads the start and the counters from
    // fHold.
    fKey->dropHeldBack();
    fKey->fHold.reset();
}

void TManifestations::keepHeldBack()
{
    // Moves the start of the hold to the present end of the list. The hold goes on, and a later
    // drop takes away only what is added from now on.
    if (fHold)
        *fHold = THold{fNum, state().colourCounter, state().patternCounter};
}

void TManifestations::dropHeldBack()
{
    // With 4 diseases before the hold and 2 held, slots 4 and 5 are emptied and fNum goes from 6
    // back to 4. The hold itself stays active, so a scope can drop one family and go on to read
    // another.
    if (!fHold)
        return;
    // Held diseases come after every other: nothing else adds to the key while a family is read.
    for (int i = fHold->from; i < fNum; ++i)
        fManifestationList[std::size_t(i)].reset();
    // The smaller value counts because the list may have been cleared during the hold; fNum must
    // not rise again over empty slots.
    fNum = std::min(fNum, fHold->from);
    // With the counters back as well, the next disease gets the same default colour it would have
    // had without the dropped ones.
    state().colourCounter = fHold->colourCounter;
    state().patternCounter = fHold->patternCounter;
}

void TManifestations::clearManifestations()
{
    // The room already made is kept; only the diseases go.
    for (auto &slot : fManifestationList)
        slot.reset();
    fNum = 0;
}

void TManifestations::clearSymbols()
{
    fSymbolList.clear();
}

// Leaves the abbreviations, the default colour and id lists, the disease table and the shared
// counters alone; startAgain goes further.
void TManifestations::clearAll()
{
    fAnchorx0 = 0;
    fAnchory0 = 0;
    fPosx = 0;
    fPosy = 0;
    fX0 = 0;
    fY0 = 0;
    setAnchorToSymbol(-1);
    clearManifestations();
    clearSymbols();
}

void TManifestations::clearDBIDs()
{
    for (int i = 0; i < fNum; ++i)
        fManifestationList[std::size_t(i)]->setDBID(-1);
}

void TManifestations::getCodes()
{
    for (int i = 0; i < fNum; ++i)
        pedigreeWriter().getManifestationCodes(*fManifestationList[std::size_t(i)]);
}

void TManifestations::addSymbol(const TSymbolSets &marks, const TSymbolMeanings &meanings)
{
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
        const auto mark = eSymbolTypes(m);
        if (!marks.contains(mark))
            continue;
        const auto listed =
            std::find_if(fSymbolList.begin(), fSymbolList.end(), [mark](const auto &member) {
                return member->symbol == mark;
            });
        // A mark already listed keeps the meaning it was listed with, even if `meanings` now holds
        // another text. New meanings show only after clearSymbols.
        if (listed != fSymbolList.end())
            continue;
        auto member = std::make_unique<TSymbolMember>();
        member->symbol = mark;
        member->meaning = meanings[std::size_t(m)];
        // Inserting before the first larger mark keeps the list sorted: with marks 2 and 9 listed,
        // mark 5 goes between them. With no larger mark the place is the end.
        const auto place = std::find_if(fSymbolList.begin(),
                                        fSymbolList.end(),
                                        [mark](const auto &other) { return other->symbol > mark; });
        fSymbolList.insert(place, std::move(member));
    }
}

const TSymbolMember *TManifestations::getSymbol(int index) const
{
    if (index < 0 || index >= numSymbols())
        return nullptr;
    return fSymbolList[std::size_t(index)].get();
}

void TManifestations::addAbbreviations()
{
    // Built anew each time, so repeated calls do not double the lines, and without a source the
    // list ends up empty.
    fAbbreviations.clear();
    if (const auto *source = TScopedInstance<TAbbreviationSource>::installed();
        source && source->addLines)
        source->addLines(fAbbreviations);
}

void TManifestations::checkPatternsDistinct()
{
    if (settings().UseDefinedPatterns() || settings().useLocalDefinedPatterns())
        return;
    // Only diseases held: slots past the count are empty.
    const int last = std::min({10, int(fManifestationList.size()) - 1, fNum - 1});
    for (int i = 0; i <= last; ++i)
        fManifestationList[std::size_t(i)]->setPattern(i + 1);
}

void TManifestations::setDefColourList(IDiseaseTable &table)
{
    // An empty optional means the read failed, which differs from a table without rows; both lists
    // then stay as they were.
    const std::optional<std::vector<TStoredDisease>> diseases = table.diseasesByName();
    if (!diseases)
        return;
    for (const TStoredDisease &disease : *diseases) {
        // Names are folded here and in both look-ups, so "Asthma" and "ASTHMA" share one entry.
        // Changing only one side would make names unfindable.
        const QString key = disease.name.toCaseFolded();
        fDefaultColourList.emplace(key, disease.colour);
        fDefIDList.emplace(key, disease.id);
    }
}

std::optional<TColor> TManifestations::defaultColour(const QString &name) const
{
    const auto it = fDefaultColourList.find(name.toCaseFolded());
    if (it == fDefaultColourList.end())
        return std::nullopt;
    return it->second;
}

std::optional<int> TManifestations::defaultID(const QString &name) const
{
    const auto it = fDefIDList.find(name.toCaseFolded());
    if (it == fDefIDList.end())
        return std::nullopt;
    return it->second;
}

void TManifestations::setPosX(int value)
{
    // On a free key the value is not just ignored: the coordinate is set to 0. Use
    // setStoredPosition to move a free key.
    fPosx = anchored() ? value : 0;
}

void TManifestations::setPosY(int value)
{
    fPosy = anchored() ? value : 0;
}

void TManifestations::setScreenPosition()
{
    const double scaling = currentScaling();
    const TPoint origin = drawingOrigin();
    // A free key is placed from its stored position: 100 units at a scale of 0.5 with the origin
    // at 20 give 50 - 20 = 30 on the canvas.
    if (!anchored()) {
        fX0 = roundHalfEven(fPosx * scaling) - origin.X;
        fY0 = roundHalfEven(fPosy * scaling) - origin.Y;
        return;
    }
    // An anchored key goes the other way: its corner comes from the anchor point plus the scaled
    // offset, and the stored position is worked out from that. A corner at 30 with the origin at
    // 20 and a scale of 0.5 gives (20 + 30) / 0.5 = 100.
    fX0 = fAnchorx0 + roundHalfEven(anchorXDev() * scaling);
    fY0 = fAnchory0 + roundHalfEven(anchorYDev() * scaling);
    if (scaling != 0) {
        fPosx = roundHalfEven((origin.X + fX0) / scaling);
        fPosy = roundHalfEven((origin.Y + fY0) / scaling);
    }
}

void TManifestations::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    if (!getIsVisible() || !settings().ShowManifestationBox())
        return;
    // The local name hides the function of the same name, hence the "::" here and plain `settings`
    // below.
    TViewAttributes &settings = ::settings();

    TDrawnBox::Draw(canvas, outputType, prelim);

    const double scaling = settings.scaling();
    setKeyFont(canvas, settings, scaling);
    const int keyFontHeight = canvas.font().Height;
    // All distances follow from the font: a height of -12 gives a row height r of 18 and a gap w
    // of 4.
    const int r = std::abs(keyFontHeight) * 3 / 2;
    const int w = r / 4;
    setScreenPosition();
    int textX = fX0 + 2 * r;
    int textY = fY0 + r / 3;
    canvas.setTextAlign(taLeft | taTop);
    const bool withCodes = anyCodeIncluded(settings);

    // Heading.
    canvas.font().Height = keyFontHeight * 5 / 4;
    canvas.font().Style |= fsBold;
    QString heading = settings.ManifestationListHeading();
    if (withCodes)
        heading += QLatin1Char('(') + includedCodeNames(settings) + QLatin1Char(')');
    canvas.setBkMode(bkTransparent);
    canvas.textOut(textX, textY, heading);
    int widest = canvas.textWidth(heading);
    textY += r;
    textX += r / 4;
    setKeyFont(canvas, settings, scaling);

    // Diseases. The whole brush is put back afterwards, so no pattern stays on it for what is
    // drawn next.
    const TBrush formerBrush = canvas.brush();
    for (int i = 0; i < fNum; ++i) {
        const TManifestation &disease = *fManifestationList[std::size_t(i)];
        // A hidden disease takes no row, so the following ones move up.
        if (!disease.isVisible())
            continue;
        TBrush &brush = canvas.brush();
        if (settings.OutputInColour()) {
            brush.Color = disease.colour();
            brush.Style = bsSolid;
            brush.Bitmap = QImage();
        } else {
            brush.Style = bsSolid;
            setFillPatternBrush(brush, disease.pattern());
        }
        // A square with sides of r - 2 * w. With r = 18 and w = 4 it runs from 18 to 28 pixels
        // right of the box's edge, and the text starts at 40.
        canvas.rectangle(fX0 + r, textY, fX0 + 2 * r - 2 * w, textY + r - 2 * w);
        QString line = disease.description();
        if (withCodes)
            line += QLatin1Char('(') + includedCodes(settings, disease) + QLatin1Char(')');
        canvas.setBkMode(bkTransparent);
        canvas.textOut(textX, textY, line);
        widest = std::max(widest, canvas.textWidth(line));
        textY += r;
    }
    canvas.brush() = formerBrush;

    {
        TScaleAndOriginKeeper keeper(settings);

        // Marks: each drawn on a small diamond, the scale made so that a separation unit is
        // (r / 2 - w) pixels.
        const int separation = settings.SeparationUnits();
        // A separation of 0 would make the division below give no usable scale; the marks are then
        // drawn at the key's own scale.
        if (separation != 0) {
            const double markScaling = scaling * (r / 2 - w) * 10.0 / separation;
            if (std::isfinite(markScaling))
                settings.setScaling(float(markScaling));
        }
        // The marks are placed from fX0 and textY, which are canvas coordinates with the origin
        // already accounted for.
        setDrawingOrigin(0, 0);
        for (const auto &member : fSymbolList) {
            if (!settings.SymbolsChecked().contains(member->symbol))
                continue;
            // From here textY is the height of the mark's middle rather than the top of a row. The
            // steps before and after a mark add up to one row: 8 + 10 = 18 with r = 18 and w = 4.
            textY += 2 * w;
            // These two marks reach above the symbol and need more room, or they would run into
            // the row before.
            if (member->symbol == eCrossAbove)
                textY += std::abs(canvas.font().Height) * 3 / 4;
            else if (member->symbol == eBarAbove)
                textY += w;
            TSymbol mark;
            mark.setSymbolSet(TSymbolSets{member->symbol});
            // The middle of the column of disease swatches: with r = 18 and w = 4 this is 23
            // pixels from the edge, halfway between 18 and 28.
            mark.setPX(fX0 - w + 3 * r / 2);
            mark.setPY(textY);
            mark.Draw(canvas, outputType, prelim);
            // A mark that writes ("+", "?", ...) leaves its own alignment on the canvas.
            canvas.setTextAlign(taLeft | taTop);
            // Must use the local `scaling`, which still holds the key's scale; the settings now
            // hold the scale of the marks.
            setKeyFont(canvas, settings, scaling);
            canvas.setBkMode(bkTransparent);
            canvas.textOut(textX, textY - r / 2, member->meaning);
            widest = std::max(widest, canvas.textWidth(member->meaning));
            textY += r - 2 * w;
        }

        // Abbreviations of the user-defined symbols.
        if (!fAbbreviations.isEmpty()) {
            textY -= w;
            for (const QString &line : fAbbreviations) {
                canvas.setBkMode(bkTransparent);
                canvas.textOut(fX0 + r, textY, line);
                textY += std::abs(canvas.font().Height);
            }
            textY += r - 3 * w;
        }
    }

    // Frame.
    const int right = textX + widest + r;
    const int bottom = textY;
    const int lineWidth = settings.boxLineWidth();
    // Only the line depends on these settings. The size below is recorded with or without a frame.
    if (lineWidth > 0 && settings.DrawManifestationBox()) {
        const TColor formerColour = canvas.pen().Color;
        canvas.pen().Width = lineWidth;
        canvas.pen().Color = settings.manifestationBoxColour();
        canvas.polyline({{fX0, fY0}, {right, fY0}, {right, bottom}, {fX0, bottom}, {fX0, fY0}});
        canvas.pen().Color = formerColour;
    }

    // Records the area just drawn, in canvas coordinates, so the box's size is known only after a
    // first drawing.
    setObjectRect(TRect{fX0, fY0, right, bottom});
    fWidth = right - fX0;
    fHeight = bottom - fY0;
}

void TManifestations::endMove(TCanvas &canvas, const TPoint &delta)
{
    TDrawnBox::endMove(canvas, delta);
    const double scaling = currentScaling();
    if (scaling != 0) {
        // The drag is in canvas pixels and the position in drawing units: 30 pixels at a scale of
        // 0.5 move the key by 60 units. Negative results become 0, so the key cannot be dragged
        // past the left or top edge of the drawing.
        fPosx = std::max(0, fPosx + roundHalfEven(delta.X / scaling));
        fPosy = std::max(0, fPosy + roundHalfEven(delta.Y / scaling));
    }
    const TPoint origin = drawingOrigin();
    // The corner is worked out again from the limited and rounded position, so it agrees with what
    // was stored and not with the raw drag.
    fX0 = roundHalfEven(fPosx * scaling) - origin.X;
    fY0 = roundHalfEven(fPosy * scaling) - origin.Y;
}

void TManifestations::move(eDirections direction, int count)
{
    // Changes only the stored position; the corner on the canvas follows when setScreenPosition
    // next runs.
    stepPosition(fPosx, fPosy, direction, count);
}

bool TManifestations::getIsVisible() const
{
    // Hidden diseases count too, so a key whose diseases are all hidden still shows its heading.
    // Abbreviations alone do not make the key visible.
    return fNum > 0 || !fSymbolList.empty();
}

TRect TManifestations::calculatedPosition() const
{
    return TRect{fPosx, fPosy, fPosx + fWidth, fPosy + fHeight};
}

void TManifestations::refresh() {}

void TManifestations::startAgain()
{
    clearAll();
    // clearAll leaves the slots that were added as the list grew; this brings the list back to its
    // first size.
    fManifestationList.clear();
    fManifestationList.resize(kInitialRoom);
    fAbbreviations.clear();
    fDefaultColourList.clear();
    fDefIDList.clear();
    fDiseaseTable = nullptr;
    for_PosX = 0;
    for_PosY = 0;
    fWidth = 0;
    fHeight = 0;
    resetDrawnBox();
}

TManifestations &Manifestations()
{
    static TManifestations key;
    // An installed key takes precedence for as long as it is installed, so a reference kept from
    // an earlier call may not be the key in use now.
    return TScopedInstance<TManifestations>::installedOr(key);
}

QString symbolTypeName(eSymbolTypes mark)
{
    const int index = int(mark);
    // A number cast to the enumeration can lie outside the table; it gives an empty text instead
    // of a read past the end.
    if (index < 0 || index >= enumCount<eSymbolTypes>)
        return QString();
    return QString::fromLatin1(kSymbolNames[std::size_t(index)]);
}

QString symbolTypeCaption(eSymbolTypes mark)
{
    const int index = int(mark);
    if (index < 0 || index >= enumCount<eSymbolTypes>)
        return QString();
    return QString::fromLatin1(kSymbolCaptions[std::size_t(index)]);
}

// ---- Program-wide tables ----

const std::array<TColor, 32> &defaultColourTable()
{
    return kDefaultColours;
}

int defaultColourCounter()
{
    return state().colourCounter;
}

int defaultPatternCounter()
{
    return state().patternCounter;
}

TSymbolMeanings &symbolMeanings()
{
    // A reference to the live table: writing to it changes what saveSymbolMeanings stores.
    return state().meanings;
}

TSymbolMeanings &globalSymbolMeanings()
{
    return state().globalMeanings;
}

bool useDiseaseSymbols()
{
    return state().useDiseaseSymbols;
}

void setUseDiseaseSymbols(bool value)
{
    state().useDiseaseSymbols = value;
}

std::array<int, enumCount<eSymbolTypes>> &symbolAnalysisTags()
{
    return state().analysisTags;
}

void loadSymbolAnalysisTags()
{
    // Replaces the starting -1 values, so it should run before applyGlobalSymbolMeanings if marks
    // with tag 0 are to keep their own meaning.
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m)
        state().analysisTags[std::size_t(m)] = modelLookups().symbolAnalysisTag(eSymbolTypes(m));
}

void loadSymbolMeanings(const TMemIniFile &settings)
{
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
        const QString name = symbolTypeName(eSymbolTypes(m));
        const QString value = settings.ReadString(kMeaningsSection, name, QString());
        // An entry that is present but empty also falls back to the name, unlike in
        // loadGlobalSymbolMeanings, where only a missing entry does and an empty text stays empty.
        state().meanings[std::size_t(m)] = value.isEmpty() ? name : value;
    }
}

void loadGlobalSymbolMeanings(const TMemIniFile &globalSettings)
{
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
        const QString name = symbolTypeName(eSymbolTypes(m));
        state().globalMeanings[std::size_t(m)] =
            globalSettings.ReadString(kMeaningsSection, name, name);
    }
    state().useDiseaseSymbols =
        globalSettings.ReadBool(kMeaningsSection, kUseDiseaseSymbolsKey, false);
}

void saveSymbolMeanings(TMemIniFile &settings)
{
    // Every mark is written, including those whose meaning is still just their name.
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m)
        settings.WriteString(
            kMeaningsSection, symbolTypeName(eSymbolTypes(m)), state().meanings[std::size_t(m)]);
}

void saveGlobalSymbolMeanings(TMemIniFile &globalSettings)
{
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m)
        globalSettings.WriteString(kMeaningsSection,
                                   symbolTypeName(eSymbolTypes(m)),
                                   state().globalMeanings[std::size_t(m)]);
    globalSettings.WriteBool(kMeaningsSection, kUseDiseaseSymbolsKey, state().useDiseaseSymbols);
}

void applyGlobalSymbolMeanings()
{
    // useDiseaseSymbols is not tested here, so the caller decides whether the global meanings
    // apply. Tags still at -1 count as "not 0": before the tags are loaded, every mark takes its
    // global meaning.
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m)
        if (state().analysisTags[std::size_t(m)] != 0)
            state().meanings[std::size_t(m)] = state().globalMeanings[std::size_t(m)];
}

void resetManifestationState()
{
    // Assigned in place, so references handed out earlier by symbolMeanings and its neighbours
    // stay valid and show the new values.
    state() = TUnitState();
    // Resets the key in use, which is the installed one when there is one; the built-in key is
    // then left as it is.
    Manifestations().startAgain();
}
