/*
 * Ties the controls of a risk page to the fields of a risk record through one table, and holds the
 * small calculations the page needs beside it. Each table row carries two captureless functions,
 * one reading a field as an int and one writing it back, so a caller can load or save the controls
 * in one loop over riskFields. Lists and radio groups store the entry's index as the field's
 * value, which makes the order of the entry texts part of the stored data. The other functions
 * keep no state: they convert units or derive one control's value from another's.
 */
#include "dataentry/uRiskInfoPage.h"

#include "model/uTestResults.h"

#include <algorithm>
#include <cmath>

namespace riskinfo {

namespace {

// One factor each way: a height or weight typed in one unit, kept in metres or kilograms at the
// boxes' precision and shown again, comes back as typed only when the way back divides by the
// very factor the way there multiplied by.
constexpr double kMetresPerInch = 0.0254;
// Both factors are the exact legal definitions of the units, so the only rounding in a round trip
// comes from the precision at which the metric value is kept.
constexpr double kKilogramsPerPound = 0.45359237;
constexpr int kInchesPerFoot = 12;
constexpr int kPoundsPerStone = 14;

// The whole number nearest to a value, large or negative values included.
long long nearestWhole(double value)
{
    // llround has no defined result for NaN, infinity or a value beyond long long, so non-finite
    // input gives 0 and the rest is first limited to 1e15 either way.
    return std::isfinite(value) ? std::llround(std::clamp(value, -1e15, 1e15)) : 0;
}

QStringList words(std::initializer_list<const char *> texts)
{
    // An empty text still becomes an entry, so the indexes of a list match the positions written
    // in makeFields.
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

const QStringList &markerEntries()
{
    // The index is cast straight to eMrkrValues, so "Positive" is value 1 and "Negative" value 2.
    // Reordering these texts would change the meaning of records already stored.
    static const QStringList entries = words({"Not tested", "Positive", "Negative"});
    return entries;
}

// A field of an enumeration: the control's index is the value.
#define RISK_ENUM(control, kind, entries, Field, Enum)                                             \
    TRiskField                                                                                     \
    {                                                                                              \
        control, kind, entries, [](const TRiskInfoRec &r) { return int(r.Field()); },              \
            [](TRiskInfoRec &r, int v) { r.set##Field(Enum(v)); }                                  \
    }
// As RISK_ENUM, but the setter takes the int without a cast. Field is pasted into both names, so
// the record needs a getter Field and a setter setField.
#define RISK_INT(control, kind, entries, Field)                                                    \
    TRiskField                                                                                     \
    {                                                                                              \
        control, kind, entries, [](const TRiskInfoRec &r) { return int(r.Field()); },              \
            [](TRiskInfoRec &r, int v) { r.set##Field(v); }                                        \
    }
// The getter yields 1 or 0 from the record's flag, and the setter takes any non-zero value as
// ticked.
#define RISK_FLAG(control, Field)                                                                  \
    TRiskField                                                                                     \
    {                                                                                              \
        control, eControlKind::check, {}, [](const TRiskInfoRec &r) { return int(r.Field()); },    \
            [](TRiskInfoRec &r, int v) { r.set##Field(v != 0); }                                   \
    }

// New rows must list their entries in the order of the values they store. The MSI list shares
// eMrkrValues with the markers but has its own words: its index 1 reads "High instability" where a
// marker's reads "Positive".
std::vector<TRiskField> makeFields()
{
    using K = eControlKind;
    const QStringList &marker = markerEntries();
    return {
        RISK_ENUM("BRCATestResultCB",
                  K::list,
                  words({"Not tested",
                         "Negative",
                         "BRCA1 positive",
                         "BRCA2 positive",
                         "Both positive",
                         "Awaited"}),
                  BoadiceaTestResult,
                  eBRCATestResults),
        RISK_ENUM("BRCATestCB",
                  K::list,
                  words({"Not tested", "Mutation screen", "Familial mutation", "Awaited"}),
                  BoadiceaTest,
                  eBRCATests),
        RISK_ENUM("ERCB", K::list, marker, ER, eMrkrValues),
        RISK_ENUM("PRCB", K::list, marker, PR, eMrkrValues),
        RISK_ENUM("CK14CB", K::list, marker, CK14, eMrkrValues),
        RISK_ENUM("CK56CB", K::list, marker, CK56, eMrkrValues),
        RISK_ENUM("HER2CB", K::list, marker, HER2, eMrkrValues),
        // The list's empty fifth entry is no grade at all.
        TRiskField{"IDCGradeCB",
                   K::list,
                   words({"Unknown", "Grade I", "Grade II", "Grade III", ""}),
                   [](const TRiskInfoRec &r) { return int(r.IDCGrade()); },
                   [](TRiskInfoRec &r, int v) {
                       // The range is checked before the cast, so an index outside the
                       // enumeration, such as -1 for no selection, is stored as bgUnknown.
                       r.setIDCGrade(v >= 0 && v < enumCount<eBrGrades> ? eBrGrades(v) : bgUnknown);
                   }},
        RISK_FLAG("OophorectomyCB", Oophorectomy),
        RISK_INT("OophorectomyAgeEB", K::age, {}, OophorectomyAge),
        RISK_INT("MenarcheAgeEB", K::age, {}, MenarcheAge),
        RISK_INT("MenopauseStatusCB",
                 K::list,
                 words({"Premenopausal", "Perimenopausal", "Postmenopausal", "Not known"}),
                 MenopauseStatus),
        RISK_INT("MenopauseAgeEB", K::age, {}, MenopauseAge),
        RISK_FLAG("AtypicalCB", Atypical),
        RISK_FLAG("LCISCB", LCIS),
        RISK_INT("HRTUseCB",
                 K::list,
                 words({"Never", "5 or more years ago", "Less than 5 years ago", "Current user"}),
                 HRTUse),
        RISK_INT("HRTTypeCB", K::list, words({"Oestrogen only", "Combined", ""}), HRTType),
        RISK_INT("HRTLengthEB", K::age, {}, HRTLength),
        RISK_INT("HRTAgoEB", K::age, {}, HRTAgo),
        RISK_INT(
            "HyperplasiaRG",
            K::radio,
            words(
                {"No benign breast disease", "Hyperplasia (not atypia)", "Unknown benign disease"}),
            Hyperplasia),
        RISK_ENUM("MLH1CB", K::list, marker, MLH1, eMrkrValues),
        RISK_ENUM("MSH2CB", K::list, marker, MSH2, eMrkrValues),
        RISK_ENUM("MSH6CB", K::list, marker, MSH6, eMrkrValues),
        RISK_ENUM("MSICB",
                  K::list,
                  words({"Not tested", "High instability", "Low or stable"}),
                  MSI,
                  eMrkrValues),
        RISK_ENUM("CRCLocationCB",
                  K::list,
                  words({"Not known", "Proximal", "Distal"}),
                  CRClocation,
                  eCRCLocs),
        RISK_FLAG("ExtraColonicCB", ExtraColonic),
        RISK_ENUM("CDKN2ACB", K::list, marker, CDKN2A, eMrkrValues),
    };
}

#undef RISK_ENUM
#undef RISK_INT
#undef RISK_FLAG

} // namespace

const std::vector<TRiskField> &riskFields()
{
    // Built at the first call and kept until the program ends, so references to its rows stay
    // valid.
    static const std::vector<TRiskField> fields = makeFields();
    return fields;
}

TFeetInches metresToFeetInches(double metres)
{
    // The nearest whole inch: 5 ft 3 in is kept as 1.60 m (62.99 in), and cutting the fraction
    // off would show it as 5 ft 2 in.
    const long long inches = nearestWhole(metres / kMetresPerInch);
    // The total is rounded before it is split, so the inches never reach 12: 1.82 m is 71.65 in,
    // rounded to 72, and gives 6 ft 0 in rather than 5 ft 12 in.
    return {int(inches / kInchesPerFoot), int(inches % kInchesPerFoot)};
}

double feetInchesToMetres(int feet, int inches)
{
    // 5 ft 3 in is 63 in, or 1.6002 m. Keeping it to the centimetre shifts it by at most 0.2 in,
    // less than the half inch that would change the rounding on the way back.
    return (double(feet) * kInchesPerFoot + inches) * kMetresPerInch;
}

TStonesPounds kilogramsToStonesPounds(double kilograms)
{
    // Rounded as a whole before the split, as for heights: 66.7 kg is 147.05 lb, rounded to 147,
    // which gives 10 st 7 lb.
    const long long pounds = nearestWhole(kilograms / kKilogramsPerPound);
    return {int(pounds / kPoundsPerStone), int(pounds % kPoundsPerStone)};
}

double stonesPoundsToKilograms(int stones, int pounds)
{
    // 10 st 7 lb is 147 lb, or 66.678 kg; kept as 66.7 it still rounds back to 147 lb.
    return (double(stones) * kPoundsPerStone + pounds) * kKilogramsPerPound;
}

THrtLayout hrtLayout(int hrtUse)
{
    // The cases are indexes into the entries of HRTUseCB: 2 is "Less than 5 years ago" and 3 is
    // "Current user". Both share one box under different captions, while 0, 1 and -1 hide the
    // details.
    switch (hrtUse) {
    case 2:
        return {true, QStringLiteral("How long ago HRT last used")};
    case 3:
        return {true, QStringLiteral("Intended length of use")};
    default:
        return {false, QString()};
    }
}

int brcaResultAfterChange(int brcaTest, int brcaTestResult)
{
    // An existing result is lost once the test is set to none; choosing a test again does not
    // bring it back, as nothing is remembered here.
    return brcaTest == btNone ? int(trNoTest) : brcaTestResult;
}

bool isAshkenaziEthnicity(const QString &ethnicity)
{
    // The search is case-sensitive, and leaving out the first letter lets both "Ashkenazi" and
    // "ashkenazi" match. The fragment is shorter than the one in ashkenaziEntry, so "Ashkenazy"
    // matches here but not there.
    return ethnicity.contains(QLatin1String("shkenaz"));
}

int ashkenaziEntry(const QStringList &ethnicities)
{
    // An entry found here also satisfies isAshkenaziEthnicity, so selecting it keeps the tick when
    // the page is shown again.
    for (int i = 0; i < ethnicities.size(); ++i)
        if (ethnicities.at(i).contains(QLatin1String("shkenazi")))
            return i;
    return -1;
}

} // namespace riskinfo
