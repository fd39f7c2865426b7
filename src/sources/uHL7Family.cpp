#include "sources/uHL7Family.h"

#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uBrCaProoutput.h"
#include "sources/uFHXMLConversions.h"
#include "sources/uXMLValues.h"

#include <memory>
#include <vector>

namespace {

/** What a relationship code does to the side and the sex of its individual. */
struct TCodeEffect
{
    const char *code;
    QChar side;      // set the side ("M", "P"); null: keep it
    eSexes sex;      // sexUnknown: keep the sex
    bool prefixed;   // the side goes in front of the code
};

const TCodeEffect kCodeEffects[] = {
    {"NMTH", QLatin1Char('M'), sexUnknown, false},
    {"NFTH", QLatin1Char('P'), sexUnknown, false},
    {"GRMTH", QChar(), female, true},
    {"GRFTH", QChar(), male, true},
    {"SIS", QChar(), female, true},
    {"BRO", QChar(), male, true},
    {"AUNT", QChar(), female, true},
    {"UNCLE", QChar(), male, true},
    {"DAU", QChar(), female, false},
    {"SON", QChar(), male, false},
};

/**
 * The age an observation was made at, as the Surgeon General file gives it ("45", "40-49"):
 * empty unless both its low and its high value are whole numbers.
 */
QString observationAge(const brcapro::TXMLClinicalObservationType &o)
{
    const brcapro::TXMLValueType2 age = o.subject().dataEstimatedAge().value();
    const std::optional<int> low = age.low().value();
    const std::optional<int> high = age.high().value();
    if (!low || !high)
        return QString();
    return *high == 0 ? QString::number(*low)
                      : QString::number(*low) + QLatin1Char('-') + QString::number(*high);
}

void readObservations(const brcapro::TXMLSubjectOf2TypeList &observations,
                      TSymbol &ind,
                      xmlvalues::IFamilyValues &values)
{
    for (const brcapro::TXMLSubjectOf2Type &item : observations) {
        const brcapro::TXMLClinicalObservationType o = item.clinicalObservation();
        const brcapro::TXMLCodeType code = o.code();
        values.ExtractDiagnosis(
            code.code(), code.codeSystemName(), code.displayName(), observationAge(o), ind);
    }
}

void readEthnicity(const brcapro::TXMLRaceCodeType &race,
                   TSymbol &ind,
                   xmlvalues::IFamilyValues &values)
{
    values.ExtractEthnicity(race.code(), race.codeSystemName(), race.displayName(), ind);
}

} // namespace

QStringList readHL7Tree(const xmlframe::TElement &familyHistory,
                        TPedigree &pedigree,
                        xmlvalues::IFamilyValues &values)
{
    const brcapro::TXMLFamilyHistoryType root = brcapro::GetFamilyHistory(&familyHistory);
    values.setDOMType(root.methodCode().displayName());
    if (const QString created = values.ExtractDate(root.effectiveTime().value(), dtStandard);
        !created.isEmpty()) {
        auto date = std::make_unique<TRezuzDate>();
        date->setAsString(created);
        pedigree.setDateCreated(std::move(date));
    }

    const brcapro::TXMLPatientType patient = root.subject().patient();
    const brcapro::TXMLPatientPersonType person = patient.patientPerson();
    auto proband = std::make_unique<TSymbol>();
    proband->setSex(TFHInput::assignSex(person.administrativeGenderCode().code()));
    proband->setDBID(ExternalDB, person.id().extension());
    TFHInput::ExtractNames(person.name().formatted(), *proband);
    xmlvalues::giveBirthDate(*proband, values.ExtractDate(person.birthTime().value(), dtStandard));
    readEthnicity(person.raceCode(), *proband, values);
    // The proband's observations are the patient's, not the person's.
    readObservations(patient.subjectOf2(), *proband, values);
    pedigree.addSymbol(std::move(proband));

    const bool codesAsIds = values.DOMType() != domSurgeonGeneral;
    for (const brcapro::TXMLRelativeType &relative : person.relative()) {
        const brcapro::TXMLRelationshipHolderType holder = relative.relationshipHolder();
        auto ind = std::make_unique<TSymbol>();
        ind->setDBID(ExternalDB, holder.id().extension());
        const QString code = relative.code().code();
        ind->setText1(code);
        if (codesAsIds)
            ind->setIndividualID(code);
        TFHInput::ExtractNames(holder.name().formatted(), *ind);
        ind->setSex(TFHInput::assignSex(holder.administrativeGenderCode().code()));
        readEthnicity(holder.raceCode(), *ind, values);
        readObservations(relative.subjectOf2(), *ind, values);
        pedigree.addSymbol(std::move(ind));
    }

    prefixRelationshipSides(pedigree);
    if (values.DOMType() == domSurgeonGeneral)
        return linkByRelationshipCodes(pedigree);
    return {};
}

void prefixRelationshipSides(TPedigree &pedigree)
{
    QString side;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &ind = *pedigree.getSymbol(i);
        const QString code = ind.Text1();
        for (const TCodeEffect &effect : kCodeEffects) {
            if (code.compare(QLatin1String(effect.code), Qt::CaseInsensitive) != 0)
                continue;
            if (!effect.side.isNull())
                side = effect.side;
            if (effect.sex != sexUnknown)
                ind.setSex(effect.sex);
            if (effect.prefixed)
                ind.setText1(side + code);
            break;
        }
    }
}

QStringList linkByRelationshipCodes(TPedigree &pedigree)
{
    const int count = pedigree.numSymbols();
    if (count == 0)
        return {};
    const auto code = [&](int i) { return pedigree.getSymbol(i)->Text1(); };
    const auto is = [&](int i, const char *c) { return code(i) == QLatin1String(c); };
    std::vector<char> wanted(std::size_t(count), 0); // a link the code asks for
    std::vector<char> linked(std::size_t(count), 0); // a link made to or from it
    const auto link = [&](int child, int parent, bool mother, int asked) {
        if (child < 0 || parent < 0 || xmlvalues::closesCircle(pedigree, child, parent))
            return;
        TSymbol &ind = *pedigree.getSymbol(child);
        if (mother)
            ind.setMumID(parent);
        else
            ind.setDadID(parent);
        linked[std::size_t(asked)] = 1;
    };
    const auto setSex = [&](int i, eSexes sex) { pedigree.getSymbol(i)->setSex(sex); };

    // The proband's parents: the last of each code counts.
    int mother = -1;
    int father = -1;
    for (int i = 0; i < count; ++i) {
        if (is(i, "NMTH")) {
            setSex(i, female);
            mother = i;
        } else if (is(i, "NFTH")) {
            setSex(i, male);
            father = i;
        }
    }
    link(0, mother, true, mother < 0 ? 0 : mother);
    link(0, father, false, father < 0 ? 0 : father);

    // Grandparents: the parents of the proband's mother, then of the father.
    struct Grandparent
    {
        const char *code;
        const int &child;
        bool mother;
    };
    const Grandparent grandparents[] = {{"MGRMTH", mother, true},
                                        {"MGRFTH", mother, false},
                                        {"PGRMTH", father, true},
                                        {"PGRFTH", father, false}};
    for (const Grandparent &g : grandparents)
        for (int i = 0; i < count; ++i)
            if (is(i, g.code)) {
                setSex(i, g.mother ? female : male);
                wanted[std::size_t(i)] = 1;
                link(g.child, i, g.mother, i);
            }

    // Full siblings, then aunts and uncles through the grandparents of their side.
    const auto parentsOf = [&](int i) {
        return i < 0 ? std::pair{-1, -1}
                     : std::pair{pedigree.getSymbol(i)->MumID(), pedigree.getSymbol(i)->DadID()};
    };
    struct Sibling
    {
        const char *code;
        eSexes sex;
        int of; // whose child: the proband (0), the mother or the father
    };
    const int probandParents = -2;
    const Sibling siblings[] = {{"NSIS", female, probandParents},
                                {"NBRO", male, probandParents},
                                {"MAUNT", female, mother},
                                {"MUNCLE", male, mother},
                                {"PAUNT", female, father},
                                {"PUNCLE", male, father}};
    for (const Sibling &s : siblings) {
        const auto [mum, dad] = s.of == probandParents ? std::pair{mother, father}
                                                       : parentsOf(s.of);
        for (int i = 0; i < count; ++i)
            if (is(i, s.code)) {
                setSex(i, s.sex);
                wanted[std::size_t(i)] = 1;
                link(i, mum, true, i);
                link(i, dad, false, i);
            }
    }

    // Daughters and sons of the proband, through the proband's sex.
    const bool probandFemale = pedigree.getSymbol(0)->sex() == female;
    for (int i = 0; i < count; ++i) {
        const bool daughter = is(i, "DAU");
        if (daughter || is(i, "SON")) {
            setSex(i, daughter ? female : male);
            wanted[std::size_t(i)] = 1;
            link(i, 0, probandFemale, i);
        }
    }

    QStringList unlinked;
    for (int i = 0; i < count; ++i)
        if (wanted[std::size_t(i)] && !linked[std::size_t(i)])
            unlinked.append(xmlvalues::individualLabel(pedigree, i) + QStringLiteral(": ")
                            + code(i));
    return unlinked;
}

QString THL7FamilyReader::promptTitle() const
{
    return QStringLiteral("HL7 Family input");
}

QString THL7FamilyReader::suggestedNumber(const xmlframe::TElement &familyHistory) const
{
    return brcapro::GetFamilyHistory(&familyHistory).id().root();
}

void THL7FamilyReader::readIndividuals(const xmlframe::TElement &familyHistory,
                                       TPedigree &pedigree,
                                       TFHInput &input)
{
    xmlvalues::TFHInputValues values(input);
    const QStringList unlinked = readHL7Tree(familyHistory, pedigree, values);
    if (!unlinked.isEmpty())
        warnAfterImport(QStringLiteral("Some relatives could not be linked"),
                        unlinked.join(QLatin1Char('\n')));
}

int readHL7Family(const QString &fileName, TPedigree &pedigree, const TXMLStore &store)
{
    THL7FamilyReader reader;
    return reader.readFamily(fileName, pedigree, store);
}
