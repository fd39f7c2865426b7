#pragma once

#include "foundation/uCanvas.h"
#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TMemIniFile;

/** One allele of a typed marker. A value of 0 means not typed; an origin of 0 means none. */
struct TAllele
{
    int allele = 0;
    TColor colour = 0;
    int pattern = 0;
    int origin = 0;
};

/** One typed marker of an individual: its name, chromosome, database id and four alleles. */
class TIndMarker
{
public:
    TIndMarker(const QString &name, const QString &chromosome, int markerID, bool isInDB);

    /** Allele 1 to 4; any other index throws std::out_of_range. */
    TAllele &getAllele(int idx);
    const TAllele &getAllele(int idx) const;
    void setAllele(int idx, const TAllele &allele);

    int nAlleles() const { return fnAlleles; }
    void setNAlleles(int value) { fnAlleles = value; }
    QString chromosome() const { return fChromosome; }
    void setChromosome(const QString &value) { fChromosome = value; }
    QString Name() const { return fName; }
    int DBID() const { return fMarkerID; }
    void setDBID(int value) { fMarkerID = value; }
    bool IsInDB() const { return fIsInDB; }
    void setIsInDB(bool value) { fIsInDB = value; }

    /** Where allele 1 to 4 was last drawn (hit tests); another index throws std::out_of_range. */
    TRect rect(int idx) const;
    void setRect(int idx, const TRect &rect);

private:
    std::array<TAllele, 4> fallele{};
    std::array<TRect, 4> fRect{};
    int fnAlleles = 0;
    QString fChromosome;
    QString fName;
    int fMarkerID = 0;
    bool fIsInDB = false;
};

/** The typed markers of one individual, in the order they were added. */
class TIndMarkers
{
public:
    TIndMarkers() = default;
    TIndMarkers(const TIndMarkers &) = delete;
    TIndMarkers &operator=(const TIndMarkers &) = delete;

    /** Appends a marker (names are not checked for doubles); patterns stay 0. */
    TIndMarker &AddMarker(const QString &Name,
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
                          bool fromDB);
    void Clear();
    /** Takes the marker at `idx` out (nothing when out of range); those after it move up. */
    void removeMarker(int idx);
    int numMarkers() const { return static_cast<int>(fMarkers.size()); }
    /** The marker at `idx`, or nullptr when out of range. */
    TIndMarker *getMarker(int idx) const;
    /** Index of the first marker named exactly `name` (case-sensitive), -1 when none. */
    int indexOfMarker(const QString &name) const;

    /** The first drawn allele rectangle holding `pt` gives the marker index and allele number. */
    bool selected(TPoint pt, int &markerID, int &alleleID) const;
    /** Widens a box by every allele rectangle: smallest left/top, largest right/bottom. */
    void checkPosition(int &oX, int &oY, int &Width, int &Height) const;

    /** States of one side of the haplotype status. */
    enum THapState : int { hsAffected = 0, hsNormal = 1, hsQuestionable = 2, hsNone = 3 };
    struct THapStatus
    {
        THapState paternal = hsNone;
        THapState maternal = hsNone;
    };
    /**
     * The haplotype status from the markers of `markerList` whose position lies in the status
     * window round the middle (`statusNum` markers each side); no maternal side when hemizygous.
     */
    THapStatus haplotypeStatus(const QStringList &markerList, int statusNum, bool hemizygous) const;
    /** "Affected", "Carrier", "Normal", "Inconclusive", or empty when neither side tells. */
    static QString hapStatusText(const THapStatus &status);
    /** An allele as drawn: its value, or three blanks when untyped; "§" after a Mendelian error. */
    static QString alleleText(const TAllele &allele);

    /**
     * Selects the scaled markers font, saves the canvas state, makes the background transparent
     * and centres texts on the x given above their bottom; sets the column and line steps.
     */
    void prepareDisplay(TCanvas &canvas);
    /**
     * Draws the individual's markers of `markerList` under `Position` (the centre of the
     * column, the line above the first): values, separated values or boxes by the print type,
     * or only two haplotype bars with `makeHapBar`, in the colours of the "HapBar" marker; names on
     * the left for the leftmost individual; the haplotype status below. A male on an "X" set shows
     * one column.
     */
    void draw(TCanvas &canvas,
              TPoint &Position,
              const QStringList &markerList,
              bool isLeftMost,
              eSexes sex,
              bool makeHapBar);
    /** The last status text drawn. */
    QString lastStatusText() const { return tailStr; }
    /** Restores what prepareDisplay saved. */
    void repairDisplay(TCanvas &canvas) const;

    int XInc() const { return fXInc; }
    int YInc() const { return fYInc; }

    /**
     * Origins of this individual's alleles 1 and 2 for every listed marker it has, from the
     * parents' markers (either may be null). Nothing when it has no markers, when both parents
     * are null, or when `curMrkrs` is null. The two "no parental markers" flags are not used.
     */
    void makeHaplotypes(eHaplotyping kind,
                        eSexes sex,
                        const TIndMarkers *paMrkrs,
                        bool paNoParentalMarkers,
                        const TIndMarkers *maMrkrs,
                        bool maNoParentalMarkers,
                        const QStringList *curMrkrs);
    /** The owner is an affected child: orders and codes the parents' alleles 1 and 2. */
    void setParentalMarkers(TIndMarkers *paMrkrs,
                            TIndMarkers *maMrkrs,
                            const QStringList *curMrkrs) const;
    /** The owner is a sibling of the affected child. */
    void setSibMarkers(const TIndMarkers *paMrkrs,
                       const TIndMarkers *maMrkrs,
                       eSexes sex,
                       const QStringList *curMrkrs);
    /** After recessive building, origins of alleles 1 and 2: 5 -> 14, 4 -> 13, 6 -> 12, 3 -> 11. */
    void recodeRecessiveOrigins();

private:
    /** The label of one side's state, centred on `centreX` with its bottom at `y`. */
    void drawSideLabel(TCanvas &canvas,
                       THapState state,
                       bool paternal,
                       int centreX,
                       int y,
                       const TFont &labelFont) const;

    std::vector<std::unique_ptr<TIndMarker>> fMarkers;
    int fXInc = 0;
    int fYInc = 0;
    QString tailStr;
    // The canvas state between prepareDisplay and repairDisplay.
    TFont fSavedFont;
    TColor fSavedBrushColour = clWhite;
    TBrushStyle fSavedBrushStyle = bsSolid;
    TPen fSavedPen;
    int fSavedBkMode = bkOpaque;
    TColor fSavedFontColour = clBlack;
    unsigned fSavedTextAlign = 0;
};

/** Letters of one marker's alleles for the classification ('.' = missing). */
struct TAlleleLetters
{
    QChar f1, f2, m1, m2, c1, c2;
};

/**
 * The letters of a child's and its parents' alleles: father "1"/"2", mother "3"/"4", a value
 * equal to an earlier one takes its letter; the child's take the first equal parental letter,
 * else "5" and "6". On an X set the father's second letter is his first, and so is a male
 * child's second.
 */
TAlleleLetters
alleleLetters(int fa1, int fa2, int ma1, int ma2, int c1, int c2, bool xSet, bool childMale);
/** Classifies the child's pair: '<', '>', '*', ':', ';', or a null QChar when none applies. */
QChar classifyAlleles(const TAlleleLetters &letters);
/** The settings' chromosome or set begins with "X". */
bool isXChromosomeSet();

/** The marker row that holds an individual's haplotype bar colours. */
inline const QString kHapBarMarker = QStringLiteral("HapBar");

namespace origins {
constexpr int kCount = 136;
constexpr int kFirstFounder = 16;
constexpr int kMendelianError = 15;
constexpr TColor kUnset = 0xFFFFFF;
} // namespace origins

/** Text colour of an origin code (0 to 135; another code gives black). */
TColor originTextColour(int code);
/** Fill colour of an origin code (0 to 135; another code gives white). */
TColor originFillColour(int code);
/** Sets the pair of an origin code; a code outside 0..135 is ignored. */
void setOriginColour(int code, TColor text, TColor fill);
/** Back to the built-in table (founder codes unset). */
void resetOriginColours();
/** Reads the founder colours (codes 16 on) from section "Origins", key "Colours". */
void loadOriginColours(const TMemIniFile &globalSettings);
/** Writes the founder colours up to the first unset one; nothing when there is none. */
void saveOriginColours(TMemIniFile &globalSettings);
/** The same on the open global settings file; nothing while none is open. */
void loadOriginColours();
void saveOriginColours();

/**
 * Marker changes are refused on a pedigree opened read-only (another user holds it, or the
 * user may only read): tells the user and returns false.
 */
bool markersMayChange(bool pedigreeReadOnly);
