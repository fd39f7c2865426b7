#include "risk/uBayesMendelRequest.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uKinship.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "risk/uTestFamilyRisk.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kFamilyHistoryModel = QStringLiteral("HL7 Family History Model");

// The service reads ages up to 105; older ones are given as 105.
constexpr int kOldestObservationAge = 105;
// The tumour markers are recorded without the age at which they were found.
constexpr int kMarkerObservationAge = 43;

QString sexCode(eSexes sex)
{
    switch (sex) {
    case male:
        return QStringLiteral("M");
    case female:
        return QStringLiteral("F");
    default:
        return QStringLiteral("U");
    }
}

/** Year, month and day without separators, leaving off the parts the date does not know. */
QString birthTimeOf(const TRezuzDate &date)
{
    if (date.isNull())
        return QString();
    const QDate d = date.toQDate();
    if (!d.isValid())
        return QString();
    QString text = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    if (!date.certainty().contains(dcNoMonth)) {
        text += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
        if (!date.certainty().contains(dcNoDay))
            text += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
    }
    return text;
}

/** The first age at diagnosis recorded among the diagnosis's entries, in whole years. */
std::optional<int> firstRecordedAge(const TIndManifestation &diagnosis)
{
    for (int entry = 1; entry <= 3; ++entry) {
        const int code = diagnosis.ManifestationStatus().getAgeDiagnosed(entry);
        if (code > 0)
            return ageCodeYears(code);
    }
    return std::nullopt;
}

/** A diagnosis the request carries: its SNOMED code and name from the reference table. */
struct TWrittenDiagnosis
{
    const TSnomedCode *code;
    std::optional<int> age;
};

std::vector<TWrittenDiagnosis> writtenDiagnoses(const TSymbol &symbol, const TSnomedCodes &codes)
{
    std::vector<TWrittenDiagnosis> written;
    const TManifestations &key = Manifestations();
    for (int k = 0; k < symbol.numManifestations(); ++k) {
        const TIndManifestation *diagnosis = symbol.getManifestation(k);
        const TManifestation *disease = key.getManifestation(diagnosis->ID());
        if (disease == nullptr)
            continue;
        if (const TSnomedCode *code = codes.find(disease->DBID()))
            written.push_back({code, firstRecordedAge(*diagnosis)});
    }
    return written;
}

/** Who the request holds besides the calculand: the records not deleted nor hidden. */
bool isWrittenRelative(const TShortIndRec &record, int calculand)
{
    return record.idNum != -1 && record.idNum != calculand;
}

void writeAgeCode(TXMLCodeType code, const QString &value, const QString &displayName)
{
    code.setCode(value);
    code.setDisplayName(displayName);
    code.setCodeSystemName(QStringLiteral("LOINC"));
}

void writeEstimatedAge(TXMLSubjectOf1Type subjectOf1, const TSymbol &symbol, bool living)
{
    subjectOf1.setTypeCode(QStringLiteral("SBJ"));
    auto fill = [&](auto age, const QString &code, const QString &displayName) {
        age.setClassCode(QStringLiteral("OBS"));
        age.setMoodCode(QStringLiteral("EVN"));
        writeAgeCode(age.code(), code, displayName);
        age.value().setValue(symbol.currentAge());
    };
    if (living)
        fill(subjectOf1.livingEstimatedAge(),
             QStringLiteral("21611-9"),
             QStringLiteral("ESTIMATED AGE"));
    else
        fill(subjectOf1.deceasedEstimatedAge(),
             QStringLiteral("39016-1"),
             QStringLiteral("AGE AT DEATH"));
}

void writeObservationAge(TXMLSubjectType subject, int age)
{
    subject.setTypeCode(QStringLiteral("SUBJ"));
    TXMLDataEstimatedAgeType estimated = subject.dataEstimatedAge();
    estimated.setClassCode(QStringLiteral("OBS"));
    estimated.setMoodCode(QStringLiteral("EVN"));
    TXMLCodeType code = estimated.code();
    code.setCode(QStringLiteral("397659008"));
    code.setDisplayName(QStringLiteral("Age"));
    code.setCodeSystemName(QStringLiteral("SNOMED CT"));
    const int written = std::min(age, kOldestObservationAge);
    TXMLValueType2 value = estimated.value();
    value.low().setValue(written);
    value.high().setValue(written);
}

TXMLClinicalObservationType newObservation(TXMLSubjectOf2TypeList &observations)
{
    TXMLSubjectOf2Type subjectOf2 = observations.add();
    subjectOf2.setTypeCode(QStringLiteral("SBJ"));
    TXMLClinicalObservationType observation = subjectOf2.clinicalObservation();
    observation.setClassCode(QStringLiteral("OBS"));
    observation.setMoodCode(QStringLiteral("EVN"));
    return observation;
}

TXMLCodeType observationCode(TXMLClinicalObservationType observation,
                             const QString &code,
                             const QString &codeSystemName,
                             const QString &displayName = QString())
{
    TXMLCodeType element = observation.code();
    element.setCode(code);
    if (!codeSystemName.isNull())
        element.setCodeSystemName(codeSystemName);
    if (!displayName.isNull())
        element.setDisplayName(displayName);
    return element;
}

QString markerText(eMrkrValues value)
{
    return value == mvPositive ? QStringLiteral("Deleterious") : QStringLiteral("Negative");
}

/** A gene the request may carry a result of. */
struct TLocus
{
    const char *text;
    int entrezID;
    const char *symbol;
    int hgncID;
};

constexpr TLocus kBRCA1{"BRCA1 breast cancer 1, early onset", 672, "BRCA1", 1100};
constexpr TLocus kBRCA2{"BRCA2 breast cancer 2, early onset", 675, "BRCA2", 1101};
constexpr TLocus kMLH1{"mutL homolog 1, colon cancer, nonpolyposis type 2", 4292, "MLH1", 7127};
constexpr TLocus kMSH2{"mutS homolog 2, colon cancer, nonpolyposis type 1", 4436, "MSH2", 7325};
constexpr TLocus kMSH6{"mutS homolog 6", 2956, "MSH6", 7329};

void writeLocus(TXMLSubjectOf2TypeList &observations, const TLocus &locus, const QString &result)
{
    TXMLSubjectOf2Type subjectOf2 = observations.add();
    subjectOf2.setTypeCode(QStringLiteral("SBJ"));
    TXMLGeneticLocusType element = subjectOf2.geneticLocus();
    element.setClassCode(QStringLiteral("LOC"));
    element.setMoodCode(QStringLiteral("EVN"));
    element.setText(QString::fromLatin1(locus.text));
    const QString symbol = QString::fromLatin1(locus.symbol);
    TXMLValueType2 value = element.value();
    value.setCode(locus.entrezID);
    value.setDisplayName(symbol);
    value.setCodeSystemName(QStringLiteral("NCBI Entrez"));
    TXMLTranslationType translation = value.translation();
    translation.setCode(locus.hgncID);
    translation.setDisplayName(symbol);
    translation.setCodeSystem(QStringLiteral("HGNC"));
    TXMLComponent3Type component = element.component3();
    component.setTypeCode(QStringLiteral("COMP"));
    TXMLSequenceVariationType variation = component.sequenceVariation();
    variation.setClassCode(QStringLiteral("SEQVAR"));
    variation.setMoodCode(QStringLiteral("EVN"));
    variation.interpretationCode().setCode(result);
}

void writeMeasure(TXMLSubjectOf2TypeList &observations,
                  const QString &code,
                  const QString &displayName,
                  float measure)
{
    TXMLClinicalObservationType observation = newObservation(observations);
    observationCode(observation, code, QStringLiteral("UML"), displayName);
    // Decimals with a point whatever the workstation's locale.
    observation.code2().qualifier().value().setCode(QString::number(double(measure), 'f', 2));
}

/** The individual's observations, in the order the service reads them. */
void writeObservations(TXMLSubjectOf2TypeList observations,
                       const TSymbol &symbol,
                       const TSnomedCodes &codes)
{
    for (const TWrittenDiagnosis &diagnosis : writtenDiagnoses(symbol, codes)) {
        TXMLClinicalObservationType observation = newObservation(observations);
        observationCode(
            observation, diagnosis.code->code, QStringLiteral("SNOMED_CT"), diagnosis.code->name);
        // Without a recorded age the diagnosis goes without one: any number would be a guess
        // the service would count on.
        if (diagnosis.age)
            writeObservationAge(observation.subject(), *diagnosis.age);
    }

    if (symbol.PregnancyType() == Identical_Twin) {
        TXMLClinicalObservationType observation = newObservation(observations);
        observationCode(observation,
                        QStringLiteral("313415001"),
                        QStringLiteral("SNOMED_CT"),
                        QStringLiteral("Identical twin (person)"));
        // Both twins carry the number of their pregnancy, which the service pairs them by.
        observation.code2().qualifier().value().setCode(QString::number(symbol.PregnancyNum()));
    }

    const TRiskInfoRec &risk = symbol.RiskInfoRec();
    const std::pair<eMrkrValues, const char *> markers[] = {
        {risk.ER(), "ERStatus"}, {risk.PR(), "PRStatus"}, {risk.HER2(), "HER2NeuIHC"}};
    for (const auto &[value, system] : markers) {
        if (value == mvNotDone)
            continue;
        TXMLClinicalObservationType observation = newObservation(observations);
        observationCode(observation, markerText(value), QString::fromLatin1(system));
        writeObservationAge(observation.subject(), kMarkerObservationAge);
    }

    if (risk.BoadiceaTest() == btScreen || risk.BoadiceaTest() == btMutation) {
        const eBRCATestResults result = risk.BoadiceaTestResult();
        auto text = [](bool positive) {
            return positive ? QStringLiteral("Positive") : QStringLiteral("Negative");
        };
        writeLocus(
            observations, kBRCA1, text(result == trBRCA1Positive || result == trBothPositive));
        writeLocus(
            observations, kBRCA2, text(result == trBRCA2Positive || result == trBothPositive));
    }
    const std::pair<eMrkrValues, const TLocus *> mismatchRepair[] = {
        {risk.MLH1(), &kMLH1}, {risk.MSH2(), &kMSH2}, {risk.MSH6(), &kMSH6}};
    for (const auto &[value, locus] : mismatchRepair)
        if (value != mvNotDone)
            writeLocus(observations, *locus, markerText(value));

    if (risk.Height() > 0)
        writeMeasure(observations, QStringLiteral("132"), QStringLiteral("Height"), risk.Height());
    if (risk.Weight() > 0)
        writeMeasure(observations, QStringLiteral("133"), QStringLiteral("Weight"), risk.Weight());

    if (risk.MSI() != mvNotDone) {
        TXMLClinicalObservationType observation = newObservation(observations);
        observationCode(observation,
                        risk.MSI() == mvPositive ? QStringLiteral("MSI-High")
                                                 : QStringLiteral("MSI-Low"),
                        QString());
        writeObservationAge(observation.subject(), symbol.currentAge());
    }
}

void writeParent(TXMLRelationshipHolderType holder,
                 const QString &code,
                 const QString &displayName,
                 int number)
{
    TXMLRelativeType parent = holder.relative().add();
    parent.setClassCode(QStringLiteral("PRS"));
    TXMLCodeType element = parent.code();
    element.setCode(code);
    element.setCodeSystemName(kFamilyHistoryModel);
    element.setDisplayName(displayName);
    TXMLRelationshipHolderType parentHolder = parent.relationshipHolder();
    parentHolder.setClassCode(QStringLiteral("PSN"));
    parentHolder.setDeterminerCode(QStringLiteral("INSTANCE"));
    parentHolder.id().setExtension(number);
}

} // namespace

std::vector<TShortIndRec> buildRelativeList(const TPedigree &pedigree, int calculand)
{
    TKinshipCalculator kinship(pedigree);
    std::vector<TShortIndRec> relatives;
    const int n = pedigree.numSymbols();
    relatives.reserve(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        TShortIndRec record;
        record.idNum = symbol.isDeleted() || !symbol.visible() ? -1 : i;
        record.mumID = symbol.MumID();
        record.dadID = symbol.DadID();
        record.newIDNum = record.idNum + 1;
        record.newMumID = record.mumID + 1;
        record.newDadID = record.dadID + 1;
        record.sex = symbol.sex();
        const double phi = kinship.kinshipCoefficient(i, calculand);
        record.degree = phi == 0 ? -1 : int(std::nearbyint(std::log2(1 / phi))) - 1;
        relatives.push_back(record);
    }
    std::stable_sort(
        relatives.begin(), relatives.end(), [](const TShortIndRec &a, const TShortIndRec &b) {
            return a.degree < b.degree;
        });
    return relatives;
}

void renumberRelatives(std::vector<TShortIndRec> &relatives, int calculand)
{
    if (calculand <= 0)
        return;
    const int calculandNumber = calculand + 1;
    auto exchanged = [&](int number) {
        return number == calculandNumber ? 1 : number == 1 ? calculandNumber : number;
    };
    for (TShortIndRec &record : relatives) {
        if (record.idNum == calculand)
            record.newIDNum = 1;
        else if (record.idNum == 0)
            record.newIDNum = calculandNumber;
        record.newMumID = exchanged(record.newMumID);
        record.newDadID = exchanged(record.newDadID);
    }
}

void setRelationshipCodes(std::vector<TShortIndRec> &relatives,
                          const TPedigree &pedigree,
                          int calculand)
{
    const TSymbol *symbol = pedigree.getSymbol(calculand);
    if (symbol == nullptr)
        return;
    const int mother = symbol->MumID();
    const int father = symbol->DadID();
    for (TShortIndRec &record : relatives) {
        if (record.idNum == -1)
            continue;
        if (record.idNum == mother) {
            record.relationshipAbrev = QStringLiteral("NMTH");
            record.relationshipFull = QStringLiteral("Mother");
        } else if (record.idNum == father) {
            record.relationshipAbrev = QStringLiteral("NFTH");
            record.relationshipFull = QStringLiteral("Father");
        } else if (record.degree == 1) {
            // Where cousins married, a grandparent or an aunt can come as close as a sibling;
            // only a child of the calculand or one of its parents' children is named as such.
            const bool isFemale = record.sex == female;
            if (record.mumID == calculand || record.dadID == calculand) {
                record.relationshipAbrev = isFemale ? QStringLiteral("DAU") : QStringLiteral("SON");
                record.relationshipFull =
                    isFemale ? QStringLiteral("Daughter") : QStringLiteral("Son");
            } else if (mother != -1 && father != -1 && record.mumID == mother
                       && record.dadID == father) {
                record.relationshipAbrev =
                    isFemale ? QStringLiteral("NSIS") : QStringLiteral("NBRO");
                record.relationshipFull =
                    isFemale ? QStringLiteral("Sister") : QStringLiteral("Brother");
            }
        }
    }
}

QString buildHL7Request(const TPedigree &pedigree,
                        int calculand,
                        const std::vector<TShortIndRec> &relatives,
                        const TBayesMendelRequestInput &input)
{
    const TSymbol *calculandSymbol = pedigree.getSymbol(calculand);
    if (calculandSymbol == nullptr)
        return QString();
    const TSymbol &proband = *calculandSymbol;

    TXMLFamilyHistoryType history = NewFamilyHistory();
    history.setClassCode(QStringLiteral("OBS"));
    history.setMoodCode(QStringLiteral("EVN"));
    TXMLIdType id = history.id();
    id.setRoot(QStringLiteral("1.200.7.1.199.3.7"));
    id.setExtension(199);
    id.setAssigningAuthorityName(input.organisation);
    TXMLCodeType code = history.code();
    code.setCode(QStringLiteral("10157-6"));
    code.setCodeSystemName(QStringLiteral("LOINC"));
    code.setDisplayName(QStringLiteral("HISTORY OF FAMILY MEMBER DISEASE"));
    history.setText(QStringLiteral("This file was created with Lineacor"));
    history.effectiveTime().setValue(input.now.toString(QStringLiteral("yyyyMMddHHmm")));

    TXMLSubjectType subject = history.subject();
    subject.setTypeCode(QStringLiteral("SBJ"));
    TXMLPatientType patient = subject.patient();
    patient.setClassCode(QStringLiteral("PAT"));
    TXMLIdType patientID = patient.id();
    patientID.setRoot(pedigree.PedigreeNumber());
    patientID.setExtension(pedigree.symbolIndexFromPtNo(proband.PtNo()));

    TXMLPatientPersonType person = patient.patientPerson();
    person.id().setExtension(1);
    person.setClassCode(QStringLiteral("PSN"));
    person.setDeterminerCode(QStringLiteral("INSTANCE"));
    person.setName(proband.FirstName());
    for (const char *use : {"H", "WP"}) {
        TXMLTelecomType telecom = person.telecom().add();
        telecom.setUse(QString::fromLatin1(use));
        telecom.setValue(QString());
    }
    person.administrativeGenderCode().setCode(sexCode(proband.sex()));
    person.birthTime().setValue(birthTimeOf(proband.DOB()));
    person.deceasedInd().setValue(proband.IndState() == Alive ? QStringLiteral("false")
                                                              : QStringLiteral("true"));
    TXMLRaceCodeType race = person.raceCode().add();
    race.setCode(QStringLiteral("2106-3"));
    race.setCodeSystemName(QStringLiteral("HL7"));
    race.setDisplayName(QStringLiteral("Unknown"));

    // A parent reference names someone the request holds, or none at all: a hidden or deleted
    // parent is not in the document.
    auto written = [&](int index) {
        if (index == calculand)
            return true;
        const TSymbol *symbol = pedigree.getSymbol(index);
        return symbol != nullptr && !symbol->isDeleted() && symbol->visible();
    };

    TXMLRelativeTypeList relativeList = person.relative();
    for (const TShortIndRec &record : relatives) {
        if (!isWrittenRelative(record, calculand))
            continue;
        const TSymbol &symbol = *pedigree.getSymbol(record.idNum);
        TXMLRelativeType relative = relativeList.add();
        relative.setClassCode(QStringLiteral("PRS"));
        TXMLCodeType relationship = relative.code();
        relationship.setCode(record.relationshipAbrev);
        relationship.setCodeSystemName(kFamilyHistoryModel);
        relationship.setDisplayName(record.relationshipFull);
        TXMLRelationshipHolderType holder = relative.relationshipHolder();
        holder.setClassCode(QStringLiteral("PSN"));
        holder.setDeterminerCode(QStringLiteral("INSTANCE"));
        holder.id().setExtension(record.newIDNum);
        holder.administrativeGenderCode().setCode(sexCode(record.sex));
        if (record.dadID != -1 && written(record.dadID))
            writeParent(holder, QStringLiteral("NFTH"), QStringLiteral("Father"), record.newDadID);
        if (record.mumID != -1 && written(record.mumID))
            writeParent(holder, QStringLiteral("NMTH"), QStringLiteral("Mother"), record.newMumID);
        writeEstimatedAge(relative.subjectOf1(), symbol, symbol.IndState() == Alive);
        writeObservations(relative.subjectOf2(), symbol, input.codes);
    }

    writeEstimatedAge(patient.subjectOf1(), proband, true);
    writeObservations(patient.subjectOf2(), proband, input.codes);

    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
           + familyHistoryText(history);
}

QStringList requestAffectedLines(const TPedigree &pedigree,
                                 int calculand,
                                 const std::vector<TShortIndRec> &relatives,
                                 const TSnomedCodes &codes)
{
    QStringList lines;
    auto add = [&](int index) {
        const TSymbol &symbol = *pedigree.getSymbol(index);
        for (const TWrittenDiagnosis &diagnosis : writtenDiagnoses(symbol, codes)) {
            QString line = symbol.generalID() + QStringLiteral(" - ") + diagnosis.code->name;
            if (diagnosis.age)
                line += QStringLiteral(" at ") + QString::number(*diagnosis.age);
            lines << line;
        }
    };
    for (const TShortIndRec &record : relatives)
        if (isWrittenRelative(record, calculand))
            add(record.idNum);
    if (pedigree.getSymbol(calculand) != nullptr)
        add(calculand);
    return lines;
}
