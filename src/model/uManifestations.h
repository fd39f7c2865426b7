#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"
#include "foundation/uScopedInstance.h"
#include "model/uDrawnBoxes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IDiseaseTable;
class TMemIniFile;
class TPedigree;
class TSymbol;

/** One disease ("manifestation") of the family shown, as listed in the disease key. */
class TManifestation
{
public:
    TManifestation();

    /**
     * Fills the disease: a colour of -1 takes the next default colour, a pattern of 0 the
     * default pattern counter's value, and `codes` holds "[code|KIND]" pairs (KIND one of
     * OMIM, SNOMED, ICD10, OtherNum, OtherSys; others are skipped).
     */
    void
    initialise(const QString &name, TColor colour, int pattern, int dbID, const QString &codes);

    QString description() const { return fDescription; }
    void setDescription(const QString &value) { fDescription = value; }
    TColor colour() const { return fColour; }
    void setColour(TColor value) { fColour = value; }
    int pattern() const { return fPattern; }
    void setPattern(int value) { fPattern = value; }
    int DBID() const { return fDBID; }
    void setDBID(int value) { fDBID = value; }
    QString ICD10Code() const { return fICD10Code; }
    void setICD10Code(const QString &value) { fICD10Code = value; }
    QString McKusickCode() const { return fMcKusickCode; }
    void setMcKusickCode(const QString &value) { fMcKusickCode = value; }
    QString SNOMEDCode() const { return fSNOMEDCode; }
    void setSNOMEDCode(const QString &value) { fSNOMEDCode = value; }
    QString OtherCode() const { return fOtherCode; }
    void setOtherCode(const QString &value) { fOtherCode = value; }
    QString OtherCodeName() const { return fOtherCodeName; }
    void setOtherCodeName(const QString &value) { fOtherCodeName = value; }
    /** Listed in the key. */
    bool isVisible() const { return fVisible; }
    void setVisible(bool value) { fVisible = value; }
    /** A source gave the disease a longer name, cut to the key's width; nobody was told yet. */
    bool nameCut() const { return fNameCut; }
    void setNameCut(bool value) { fNameCut = value; }

    // Analysis tags: which risk analyses count the disease.
    void addTag(int tag);
    void removeTag(int tag);
    void removeAllTags() { fTags.clear(); }
    /** Gives `other` exactly this disease's tags. */
    void assignTags(TManifestation &other) const;
    /** The tag's place, -1 when absent. */
    int tagInList(int tag) const;
    /** The tag at `index`, -1 outside the list. */
    int getTag(int index) const;
    int numTags() const { return int(fTags.size()); }

private:
    QString fDescription;
    TColor fColour = -1;
    int fPattern = 0;
    int fDBID = -1;
    std::vector<int> fTags;
    QString fICD10Code;
    QString fMcKusickCode;
    QString fSNOMEDCode;
    QString fOtherCode;
    QString fOtherCodeName;
    bool fVisible = true;
    bool fNameCut = false;
};

/** One mark listed in the key, with its meaning. */
struct TSymbolMember
{
    eSymbolTypes symbol = clearSymbol;
    QString meaning;
};

/** The meanings of the 25 marks, indexed by eSymbolTypes. */
using TSymbolMeanings = std::array<QString, enumCount<eSymbolTypes>>;

/**
 * The diseases of the family shown and the disease key drawn with them. A diagnosis names its
 * disease by its position here, so diseases are hidden, never removed, while a family is shown.
 * One shared instance serves the whole program (`Manifestations()`).
 */
class TManifestations : public TDrawnBox
{
public:
    TManifestations();
    ~TManifestations() override;

    /** Appends a disease; one without a database id is saved at once and takes the id given. */
    void addManifestation(
        const QString &name, TColor colour, int pattern, int dbID, const QString &codes);
    /**
     * The first disease whose description equals `name`, cut first to 72 characters at the end
     * of a character (the caller's text too); appended when none and `add`; else -1. A name cut
     * while adding marks the disease found or appended (nameCut).
     */
    int
    findByName(QString &name, TColor colour, int pattern, bool add, int dbID, const QString &codes);
    /** The first disease with that database id; appended (no codes) when none and `add`. */
    int findByDBID(int dbID, const QString &name, TColor colour, int pattern, bool add);
    /**
     * The first disease with that ICD10 code; when none and `add`, the disease is looked up in
     * the pedigree database's table of diseases and appended from there.
     */
    int
    findBy_ICD10(const QString &code, const QString &name, TColor colour, int pattern, bool add);
    /** The first disease whose description begins with `text` (case-sensitive), or -1. */
    int findManifestationTruncated(const QString &text) const;
    /** The disease at `position`, null outside the list. */
    TManifestation *getManifestation(int position) const;
    int numManifestations() const { return fNum; }
    /** Hides the disease in the key; positions do not shift. */
    void removeManifestation(int position);

    /**
     * While a family is read to be appended, the diseases it brings are held back: added to the
     * key but not stored, for the family it joins stores them with the rest of it. Diseases
     * still held when the scope ends (the family did not join) are taken off the key again, so
     * the key is as it was. A scope inside another is part of it.
     */
    class THeldBack
    {
    public:
        explicit THeldBack(TManifestations &key);
        ~THeldBack();
        THeldBack(const THeldBack &) = delete;
        THeldBack &operator=(const THeldBack &) = delete;

    private:
        TManifestations *fKey = nullptr;
    };
    /** The diseases held back so far stay in the key: their family joined and stored them. */
    void keepHeldBack();
    /** The diseases held back so far are taken off the key, as if never added. */
    void dropHeldBack();
    void clearManifestations();
    void clearSymbols();
    /** Back to a new, empty, unanchored key at (0, 0). */
    void clearAll();
    /** Forgets every database id, before the family goes to another database. */
    void clearDBIDs();
    /** Reads each disease's codes from the pedigree database. */
    void getCodes();
    /** Lists every mark of `marks` not yet listed, with its meaning, in enumeration order. */
    void addSymbol(const TSymbolSets &marks, const TSymbolMeanings &meanings);
    int numSymbols() const { return int(fSymbolList.size()); }
    /** The listed mark at `index`, null outside the list. */
    const TSymbolMember *getSymbol(int index) const;
    /** One line per user-symbol rule without a mark: abbreviation, " = ", field. */
    void addAbbreviations();
    const QStringList &abbreviations() const { return fAbbreviations; }
    /** Gives the first diseases distinct patterns 1, 2, ... unless patterns are user-defined. */
    void checkPatternsDistinct();
    /**
     * Adds each disease of the database's table to the default colour and id lists; names
     * already there keep their values. A failing read is reported and changes nothing.
     */
    void setDefColourList(IDiseaseTable &table);
    /** The default colour for `name` (case-insensitive), or nothing. */
    std::optional<TColor> defaultColour(const QString &name) const;
    /** The default database id for `name` (case-insensitive), or nothing. */
    std::optional<int> defaultID(const QString &name) const;

    /** The table of diseases the ICD10 look-up reads (not owned; null: no database open). */
    void setDiseaseTable(IDiseaseTable *table) { fDiseaseTable = table; }
    IDiseaseTable *diseaseTable() const { return fDiseaseTable; }

    // Position, in unscaled drawing units. Outside callers can set it only on an anchored key.
    int posX() const { return fPosx; }
    int posY() const { return fPosy; }
    void setPosX(int value);
    void setPosY(int value);
    /** Sets the stored position, of a free key too: for moving the whole drawing. */
    void setStoredPosition(int x, int y)
    {
        fPosx = x;
        fPosy = y;
    }
    int or_PosX() const { return for_PosX; }
    int or_PosY() const { return for_PosY; }
    void setOr_PosX(int value) { for_PosX = value; }
    void setOr_PosY(int value) { for_PosY = value; }
    int Anchorx0() const { return fAnchorx0; }
    int Anchory0() const { return fAnchory0; }
    void setAnchorx0(int value) { fAnchorx0 = value; }
    void setAnchory0(int value) { fAnchory0 = value; }
    /** The box's top-left corner on the canvas at the last drawing. */
    int drawnX0() const { return fX0; }
    int drawnY0() const { return fY0; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    /** Places the box on the canvas: by its position, or by its anchor symbol when anchored. */
    void setScreenPosition();

    /**
     * Draws the key when it has a disease or a mark and the settings show it: the heading, a
     * swatch (or a fill pattern in black and white) and the name of each listed disease, each
     * mark in use drawn small with its meaning, the abbreviations, and a frame. The scale and
     * the drawing origin are put back afterwards.
     */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    void endMove(TCanvas &canvas, const TPoint &delta) override;
    void move(eDirections direction, int count) override;
    bool getIsVisible() const override;
    TRect calculatedPosition() const override;
    /** The key keeps nothing that settings change. */
    void refresh() override;

private:
    friend void resetManifestationState();
    /** The key as a new key: empty default lists, no database, not placed. */
    void startAgain();
    int append(const QString &name, TColor colour, int pattern, int dbID, const QString &codes);
    bool anchored() const { return anchorToSymbol() != -1; }

    int fPosx = 0;
    int fPosy = 0;
    int for_PosX = 0;
    int for_PosY = 0;
    int fWidth = 0;
    int fHeight = 0;
    int fX0 = 0;
    int fY0 = 0;
    int fAnchorx0 = 0;
    int fAnchory0 = 0;
    // Slots up to the room made; positions below fNum hold diseases.
    std::vector<std::unique_ptr<TManifestation>> fManifestationList;
    int fNum = 0;
    std::vector<std::unique_ptr<TSymbolMember>> fSymbolList;
    QStringList fAbbreviations;
    // Case-folded name to value; the first value read for a name stays.
    std::map<QString, TColor> fDefaultColourList;
    std::map<QString, int> fDefIDList;
    IDiseaseTable *fDiseaseTable = nullptr;
    /** Where the diseases held back start, and the default colour and pattern then. */
    struct THold
    {
        int from;
        int colourCounter;
        int patternCounter;
    };
    std::optional<THold> fHold;
};

/** The shared disease key: the installed one (`TScopedInstance<TManifestations>`), else its own. */
TManifestations &Manifestations();

/** The name of a mark, as the settings files key it ("clearSymbol" ... "eFilledSymbol"). */
QString symbolTypeName(eSymbolTypes mark);
/** What a mark shows, as the user reads it ("Clear symbol", "Normal", "Upper right quadrant" ...). */
QString symbolTypeCaption(eSymbolTypes mark);

// ---- Program-wide tables ----

/** The 32 default colours new diseases take in turn. */
const std::array<TColor, 32> &defaultColourTable();
/** Index of the last default colour taken; -1 before the first. */
int defaultColourCounter();
/** The pattern the next disease without one takes. */
int defaultPatternCounter();

/** The current meanings of the marks; a pedigree copies them when made or cleared. */
TSymbolMeanings &symbolMeanings();
/** The administrator's meanings of the marks. */
TSymbolMeanings &globalSymbolMeanings();
/** Whether the administrator's meanings are to be used ("use Disease symbols"). */
bool useDiseaseSymbols();
void setUseDiseaseSymbols(bool value);
/** Analysis tag of each mark; -1 until read from the symbol table. */
std::array<int, enumCount<eSymbolTypes>> &symbolAnalysisTags();
/** Fills the analysis tags of the marks from the data module's symbol table. */
void loadSymbolAnalysisTags();

/** Section "Symbol meanings": each current meaning, the mark's name when missing or empty. */
void loadSymbolMeanings(const TMemIniFile &settings);
/** The global meanings (the mark's name when missing) and "use Disease symbols". */
void loadGlobalSymbolMeanings(const TMemIniFile &globalSettings);
void saveSymbolMeanings(TMemIniFile &settings);
void saveGlobalSymbolMeanings(TMemIniFile &globalSettings);
/** Every mark with an analysis tag other than 0 takes the global meaning. */
void applyGlobalSymbolMeanings();

/**
 * The user-symbol rules' abbreviations: the source adds one line per rule without a mark to
 * the list it is given. The open library's rules put theirs in place
 * (`TScopedInstance<TAbbreviationSource>`); without one there are none.
 */
struct TAbbreviationSource
{
    std::function<void(QStringList &)> addLines;
};

/** Puts the key, the counters and every table of this unit back to their start (tests). */
void resetManifestationState();
