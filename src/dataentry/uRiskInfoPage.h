#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TRiskInfoRec;

/**
 * The rules of the individual data form's page "Info for risks" that need no widget: which
 * control holds which field of the risk record, the entries of its lists, the imperial
 * conversions, and the rules that tie controls together (HRT, BRCA test, Ashkenazi descent).
 */
namespace riskinfo {

/** How a control holds its field. */
enum class eControlKind {
    list,  ///< a drop-down list: the entry index
    check, ///< a check box: 1 ticked, 0 not
    radio, ///< a group of radio buttons: the index of the checked one
    age,   ///< an age box: the age code, shown as age text
};

/** One control of the page and the field of the risk record it edits. */
struct TRiskField
{
    /** The control's object name on the page. */
    const char *control;
    eControlKind kind;
    /** The entries of a list or radio group, in index order; empty for the other kinds. */
    QStringList entries;
    int (*get)(const TRiskInfoRec &record);
    void (*set)(TRiskInfoRec &record, int value);
};

/** Every control of the page that edits a field, except height and weight, in page order. */
const std::vector<TRiskField> &riskFields();

/** Height in whole feet and inches. */
struct TFeetInches
{
    int feet = 0;
    int inches = 0;
    friend bool operator==(const TFeetInches &, const TFeetInches &) = default;
};
/** Weight in whole stones and pounds. */
struct TStonesPounds
{
    int stones = 0;
    int pounds = 0;
    friend bool operator==(const TStonesPounds &, const TStonesPounds &) = default;
};

/**
 * Metres in feet and inches, to the nearest whole inch. The inverse of feetInchesToMetres: feet
 * and inches turned into metres, kept to the centimetre and turned back, are the same again.
 */
TFeetInches metresToFeetInches(double metres);
double feetInchesToMetres(int feet, int inches);
/**
 * Kilograms in stones and pounds, to the nearest whole pound. The inverse of
 * stonesPoundsToKilograms: stones and pounds kept to a tenth of a kilogram come back the same.
 */
TStonesPounds kilogramsToStonesPounds(double kilograms);
double stonesPoundsToKilograms(int stones, int pounds);

/** What the HRT boxes show for an entry of "HRT use" (-1: none chosen). */
struct THrtLayout
{
    /** "Length of use (years)", "HRT type" and the HRT-ago box are shown. */
    bool detailsShown = false;
    /** The caption of the HRT-ago box while it is shown. */
    QString agoCaption;
};
THrtLayout hrtLayout(int hrtUse);

/**
 * The entry of "Test result" once any control of the page changed: without a BRCA test
 * ("Not tested", entry 0 of "BRCA test performed") there is no result either.
 */
int brcaResultAfterChange(int brcaTest, int brcaTestResult);

/** Whether an ethnicity text marks Ashkenazi descent (the tick at showing). */
bool isAshkenaziEthnicity(const QString &ethnicity);
/**
 * The ethnicity entry that ticking "Is of Ashkenazi descent" selects: the first whose text
 * contains "shkenazi"; -1 when there is none.
 */
int ashkenaziEntry(const QStringList &ethnicities);

} // namespace riskinfo
