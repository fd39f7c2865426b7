#include "dataentry/uRiskInfoPage.h"

#include "model/uTestResults.h"

#include <cmath>

namespace riskinfo {

namespace {

constexpr double kInchesPerMetre = 39.37;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerInch = 0.0254;
constexpr double kPoundsPerKilogram = 2.2046;
constexpr double kKilogramsPerStone = 6.3503;
constexpr double kKilogramsPerPound = 0.4536;

QStringList words(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

const QStringList &markerEntries()
{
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
#define RISK_INT(control, kind, entries, Field)                                                    \
    TRiskField                                                                                     \
    {                                                                                              \
        control, kind, entries, [](const TRiskInfoRec &r) { return int(r.Field()); },              \
            [](TRiskInfoRec &r, int v) { r.set##Field(v); }                                        \
    }
#define RISK_FLAG(control, Field)                                                                  \
    TRiskField                                                                                     \
    {                                                                                              \
        control, eControlKind::check, {}, [](const TRiskInfoRec &r) { return int(r.Field()); },    \
            [](TRiskInfoRec &r, int v) { r.set##Field(v != 0); }                                   \
    }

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
    static const std::vector<TRiskField> fields = makeFields();
    return fields;
}

TFeetInches metresToFeetInches(double metres)
{
    // Whole inches first, so that 1.80 m (70.87 in) reads 5 ft 10 in and never 5 ft 10.87.
    const auto inches = static_cast<long long>(std::trunc(metres * kInchesPerMetre));
    return {static_cast<int>(std::trunc(metres * kInchesPerMetre / 12)), int(inches % 12)};
}

double feetInchesToMetres(int feet, int inches)
{
    return feet * kMetresPerFoot + inches * kMetresPerInch;
}

TStonesPounds kilogramsToStonesPounds(double kilograms)
{
    const auto pounds = static_cast<long long>(std::trunc(kilograms * kPoundsPerKilogram));
    return {static_cast<int>(std::trunc(kilograms * kPoundsPerKilogram / 14)), int(pounds % 14)};
}

double stonesPoundsToKilograms(int stones, int pounds)
{
    return stones * kKilogramsPerStone + pounds * kKilogramsPerPound;
}

THrtLayout hrtLayout(int hrtUse)
{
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
    return brcaTest == btNone ? int(trNoTest) : brcaTestResult;
}

bool isAshkenaziEthnicity(const QString &ethnicity)
{
    return ethnicity.contains(QLatin1String("shkenaz"));
}

int ashkenaziEntry(const QStringList &ethnicities)
{
    for (int i = 0; i < ethnicities.size(); ++i)
        if (ethnicities.at(i).contains(QLatin1String("shkenazi")))
            return i;
    return -1;
}

} // namespace riskinfo
