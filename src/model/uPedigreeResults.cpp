// Test results of an individual, and the analysed diagnoses the risk models read.

#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uModelLookups.h"
#include "model/uPedigreeWriter.h"
#include "model/uResultReading.h"
#include "model/uSymbols.h"
#include "model/uTextFormats.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The sixteenth record carries the flag for a diagnosis before 45.
constexpr int kEarlyRecord = 15;
constexpr int kEarlyAgeLimit = 45;
// The tag of ductal carcinoma in situ, which the settings may tell the models to ignore.
constexpr int kDCISTag = 304;
// An affection whose age is not known is taken to have come at 65.
constexpr int kEstimatedAge = 65;

bool isEarly(int years)
{
    return years >= 1 && years < kEarlyAgeLimit;
}

QString resultText(int kind, double result, double dateReceived, const QString &description)
{
    switch (kind) {
    case 1:
    case 4:
        return yesNoResultText(result, isTestDate(dateReceived));
    case 2:
        // No value (NaN) shows none.
        return std::isfinite(result) ? formatGeneral(result) : QString();
    case 3:
        return description;
    default:
        return QString();
    }
}

QString testKindName(int kind)
{
    const QStringList kinds = modelLookups().TestKinds();
    return kind >= 1 && kind <= kinds.size() ? kinds.at(kind - 1) : QString();
}

void markAffected(TAffectedRec &record, int firstYears, int secondYears, bool secondGiven)
{
    record.affected = true;
    record.timesAffected = 1;
    record.age[1] = firstYears;
    if (secondGiven) {
        record.timesAffected = 2;
        record.age[2] = secondYears;
    }
}

} // namespace

QDate firstTestDay()
{
    return QDate(1900, 1, 1);
}

bool isTestDate(const QDate &date)
{
    return date.isValid() && date >= firstTestDay();
}

bool isTestDate(double dateTime)
{
    // NaN compares false, so a value that is no date is none as well.
    return dateTime >= qDateToDateTime(firstTestDay());
}

QString positiveResultText()
{
    return QStringLiteral("+ve");
}

QString negativeResultText()
{
    return QStringLiteral("-ve");
}

QString awaitedResultText()
{
    return QStringLiteral("awaited");
}

QString yesNoResultText(double value, bool received)
{
    // Only 1 is positive: a result that is not has come back negative only once it is received
    // (a received date ticked, or given by the file); until then it is still awaited.
    if (value == 1)
        return positiveResultText();
    return received ? negativeResultText() : awaitedResultText();
}

void TSymbol::addTestResult(bool fromDB,
                            double testDate,
                            double dateReceived,
                            double result,
                            int kind,
                            const QString &testName,
                            const QString &description,
                            bool plusMinus,
                            bool toAdditionalInfo)
{
    IPedigreeWriter &writer = pedigreeWriter();
    if (!fromDB && writer.testInDB(testName)) {
        // The stored results are the ones shown: the row written is read back with the family.
        writer.saveIndTest(kind,
                           testName,
                           testDate,
                           dateReceived,
                           getDBID(PedigreeDB),
                           result,
                           description,
                           plusMinus,
                           -1,
                           -1,
                           nullptr);
        return;
    }

    QString output =
        testName + QLatin1Char(' ') + resultText(kind, result, dateReceived, description);
    if (isTestDate(testDate) && settings().ShowTestDate())
        output +=
            QLatin1Char(' ') + formatDateTime(shortDateFormat(), dateTimeToQDateTime(testDate));

    if (toAdditionalInfo) {
        fAdditionalInfo.append(output);
        return;
    }

    auto test = std::make_unique<TTestResult>();
    test->ttKind = kind;
    test->ttTest = testName;
    test->ttDate = testDate;
    test->ttDateReceived = dateReceived;
    test->ttResult = result;
    test->ttBit = plusMinus;
    test->ttDetail = description;
    test->ttResultOutput = output;
    // A description that only repeats the kind's own name says nothing of its own.
    test->ttAddDescription =
        kind != 3 && !description.isEmpty() && description != testKindName(kind);
    fTestResults.push_back(std::move(test));
}

void TSymbol::saveTestResults(QStringList *outList)
{
    IPedigreeWriter &writer = pedigreeWriter();
    const QString indID = getDBID(PedigreeDB);
    for (const auto &test : fTestResults)
        writer.saveIndTest(test->ttKind,
                           test->ttTest,
                           test->ttDate,
                           test->ttDateReceived,
                           indID,
                           test->ttResult,
                           test->ttDetail,
                           test->ttBit,
                           -1,
                           -1,
                           outList);
}

void TSymbol::analysedManifestations(TAffectedRecs &records, int count) const
{
    // The models keep the sixteenth record for the early flag. Checking first means a caller
    // that passes too few gets the range error with its records untouched, not half filled.
    const int n = std::max(count, 0);
    if (records.size() <= std::size_t(kEarlyRecord) || std::size_t(n) > records.size())
        throw std::out_of_range("Analysed diagnoses need at least 16 records");

    const int ownYears = ageCodeYears(age());
    for (int r = 0; r < n; ++r) {
        TAffectedRec &record = records[std::size_t(r)];
        record.affected = false;
        record.timesAffected = 0;
        for (int e = 1; e <= 3; ++e) {
            record.age[e] = ownYears;
            record.ageEstimated[e] = false;
        }
    }

    const bool ignoreDCIS = settings().DCISTreatment() == dtIgnore;
    bool early = false;
    for (const auto &diagnosis : fManifestations) {
        const TManifestationStatuses &statuses = diagnosis->ManifestationStatus();
        const int firstYears = ageCodeYears(statuses.getAgeDiagnosed(1));
        const int secondAge = statuses.getAgeDiagnosed(2);
        if (isEarly(firstYears))
            early = true;
        const TManifestation *disease = Manifestations().getManifestation(diagnosis->ID());
        if (disease == nullptr)
            continue;
        for (int r = 0; r < n; ++r) {
            TAffectedRec &record = records[std::size_t(r)];
            if (disease->tagInList(record.tag) < 0 || (record.tag == kDCISTag && ignoreDCIS))
                continue;
            markAffected(record, firstYears, ageCodeYears(secondAge), secondAge > 0);
        }
    }

    if (settings().UseSymbolAssociations()) {
        const auto &markTags = symbolAnalysisTags();
        for (int r = 0; r < n; ++r) {
            TAffectedRec &record = records[std::size_t(r)];
            for (int m = clearSymbol; m <= eFilledSymbol; ++m) {
                const auto mark = eSymbolTypes(m);
                if (markTags[std::size_t(m)] != record.tag || !fSymbolSet.contains(mark))
                    continue;
                const TSymDiagnosis &onset = fSymbolDiagnoses[std::size_t(m)];
                const int firstYears = ageCodeYears(onset.AgeOfOnset1);
                const int secondYears = ageCodeYears(onset.AgeOfOnset2);
                if (isEarly(firstYears))
                    early = true;
                markAffected(record, firstYears, secondYears, secondYears > 0);
            }
        }
    }

    records[kEarlyRecord].affected = early;

    for (int r = 0; r < n; ++r) {
        TAffectedRec &record = records[std::size_t(r)];
        if (!record.affected)
            continue;
        // Entry 1 always (the early record may be affected without a count), later entries
        // as far as the count goes.
        for (int e = 1; e <= 3; ++e) {
            if (e > 1 && record.timesAffected < e)
                break;
            if (record.age[e] <= 0) {
                record.age[e] = kEstimatedAge;
                record.ageEstimated[e] = true;
            }
        }
    }

    // The largest age the models may count from: the individual's own, or a later affection.
    TAffectedRec &first = records[0];
    first.currentAge = std::max({currentAge(), first.age[1], first.age[2], records[1].age[1]});
}
