/*
 * Builds a pedigree from a parsed family history tree. readIndividuals wraps the frame's TFHInput
 * as the value extractor and calls readSurgeonGeneralTree, which adds the proband, then the
 * relatives. While the tree is read, parents are known by id alone: individualID holds a person's
 * own id, Text1 the mother's and Text2 the father's. linkParentsByIds runs last, turns those ids
 * into positions in the pedigree and empties the three fields. Links that had to be cut come back
 * as text lines and end in one warning to the user.
 */
#include "sources/uSurgeonGeneral.h"

#include "foundation/uRezuzDate.h"
#include "model/uAncestorLoops.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uFHXMLConversions.h"
#include "sources/uMVT_FamilyHistory.h"
#include "sources/uXMLValues.h"

#include <QHash>

#include <memory>

namespace {

// Stands in as the proband's individualID during the read, so that sons and daughters can point to
// the proband like any other parent. It must be the same text in both places, since
// linkParentsByIds compares ids exactly.
const QString kProband = QStringLiteral("proband");
const QString kMother = QStringLiteral("NMTH");
const QString kFather = QStringLiteral("NFTH");

/**
 * The diagnoses of an individual's observations: weight and height (so spelt) are skipped, the
 * code 160245001 (no known disorder) adds nothing.
 */
void readObservations(const mvt::TXMLSubjectOf2Type &observations,
                      TSymbol &ind,
                      xmlvalues::IFamilyValues &values)
{
    for (const mvt::TXMLClinicalObservationType &o : observations) {
        const mvt::TXMLCodeType code = o.code();
        const QString name = code.displayName();
        // These two leave before their value is read as an age range.
        if (name == QLatin1String("weight") || name == QLatin1String("height"))
            continue;
        const mvt::TXMLValueType age = o.subject().dataEstimatedAge().value();
        const QString low = QString::number(age.low().value());
        const QString high = QString::number(age.high().value());
        // A high of 0 counts as no upper end, and the unit's first letter is added to a range
        // alone: low 45 and high 0 give "45", low 40 and high 49 with the unit "year" give
        // "40-49y".
        const QString ageText = high == QLatin1String("0")
                                    ? low
                                    : low + QLatin1Char('-') + high + age.unit().left(1);
        if (code.code() != QLatin1String("160245001"))
            values.ExtractDiagnosis(code.code(), code.codeSystemName(), name, ageText, ind);
    }
}

void readEthnicity(const mvt::TXMLRaceCodeType &race,
                   TSymbol &ind,
                   xmlvalues::IFamilyValues &values)
{
    values.ExtractEthnicity(race.code(), race.codeSystemName(), race.displayName(), ind);
}

} // namespace

// The pedigree must hold nobody yet: the loop over the relatives takes the individual at position
// 0 for the proband. Individuals are added complete except for their parents, which wait for
// linkParentsByIds.
QStringList readSurgeonGeneralTree(const xmlframe::TElement &familyHistory,
                                   TPedigree &pedigree,
                                   xmlvalues::IFamilyValues &values)
{
    const mvt::TXMLFamilyHistoryType root = mvt::GetFamilyHistory(&familyHistory);
    values.setDOMType(root.methodCode().displayName());
    if (const QString created = values.ExtractDate(root.effectiveTime().value(), dtEuropean);
        !created.isEmpty()) {
        auto date = std::make_unique<TRezuzDate>();
        date->setAsString(created);
        pedigree.setDateCreated(std::move(date));
    }

    const mvt::TXMLPatientPersonType person = root.subject().patient().patientPerson();
    auto probandOwned = std::make_unique<TSymbol>();
    TSymbol &proband = *probandOwned;
    proband.setSex(
        TFHInput::assignSex(QString::number(person.administrativeGenderCode().code())));
    // The proband's id rides on an attribute the tree does not declare.
    proband.setDBID(ExternalDB, xmlvalues::text(person.element(), QLatin1String("classCode")));
    TFHInput::ExtractNames(person.name().formatted(), proband);
    xmlvalues::giveBirthDate(proband, values.ExtractDate(person.birthTime().value(), dtUSA));
    readEthnicity(person.raceCode(), proband, values);
    proband.setIndividualID(kProband);
    readObservations(person.subjectOf2(), proband, values);
    pedigree.addSymbol(std::move(probandOwned));
    // The reference still names the same object after the move, now owned by the pedigree. Any sex
    // other than female, unknown included, makes the proband the father of the sons and daughters
    // below.
    const bool probandFemale = proband.sex() == female;

    for (const mvt::TXMLRelativeType &relative : person.relative()) {
        const mvt::TXMLRelationshipHolderType holder = relative.relationshipHolder();
        const QString code = relative.code().code();
        const QString id = holder.id().extention();
        // The proband's latest mother and father count; the proband is the first individual.
        TSymbol &probandNow = *pedigree.getSymbol(0);
        if (code == kMother)
            probandNow.setText1(id);
        else if (code == kFather)
            probandNow.setText2(id);

        auto ind = std::make_unique<TSymbol>();
        // The proband is entered as a parent before the child's own relatives are looked at. For a
        // female proband, a son whose own entry names mother "7" and father "9" keeps "proband" as
        // mother and gets "9" as father.
        if (code == QLatin1String("SON") || code == QLatin1String("DAU")) {
            if (probandFemale)
                ind->setText1(kProband);
            else
                ind->setText2(kProband);
        }
        ind->setDBID(ExternalDB, id);
        ind->setIndividualID(id);
        // Here the first mother and the first father named win, because a filled field is left
        // alone. For the proband above, a later entry replaces an earlier one.
        for (const mvt::TXMLRelativeType &own : holder.relative()) {
            const QString ownCode = own.code().code();
            const QString ownID = own.relationshipHolder().id().extention();
            if (ownCode == kMother && ind->Text1().isEmpty())
                ind->setText1(ownID);
            else if (ownCode == kFather && ind->Text2().isEmpty())
                ind->setText2(ownID);
        }
        TFHInput::ExtractNames(holder.name().formatted(), *ind);
        // The estimated age at death is read for the deceased only; the comparison takes "true" in
        // any mix of cases.
        if (holder.deceasedIndCode().value().toUpper() == QLatin1String("TRUE")) {
            ind->setIndState(Deceased);
            const mvt::TXMLValueType age = holder.subjectOf1().deceasedEstimatedAge().value();
            ind->setAge(TFHInput::extractEstimatedAge(age.low().value(), age.high().value()));
        }
        xmlvalues::giveBirthDate(*ind, values.ExtractDate(holder.birthTime().value(), dtUSA));
        ind->setSex(TFHInput::assignSex(QString::number(holder.administrativeGenderCode().code())));
        readEthnicity(holder.raceCode(), *ind, values);
        readObservations(holder.subjectOf2(), *ind, values);
        pedigree.addSymbol(std::move(ind));
    }
    // Linking waits until everyone is in, since a parent may stand after its child in the
    // document.
    return linkParentsByIds(pedigree);
}

QStringList linkParentsByIds(TPedigree &pedigree)
{
    const int count = pedigree.numSymbols();
    // The first individual of each id: later ones with the same id are never found.
    QHash<QString, int> firstOf;
    for (int i = 0; i < count; ++i) {
        const QString id = pedigree.getSymbol(i)->individualID();
        if (!id.isEmpty() && !firstOf.contains(id))
            firstOf.insert(id, i);
    }
    const auto link = [&](int child, const QString &id, bool mother) {
        if (id.isEmpty())
            return;
        const auto found = firstOf.constFind(id);
        if (found == firstOf.constEnd())
            return;
        // The value found is a position in the pedigree, which is what the parent fields hold.
        // Nobody may be added or removed between filling firstOf and the last link, or positions
        // would name other people.
        TSymbol &ind = *pedigree.getSymbol(child);
        if (mother)
            ind.setMumID(*found);
        else
            ind.setDadID(*found);
    };
    for (int i = 0; i < count; ++i) {
        TSymbol &ind = *pedigree.getSymbol(i);
        link(i, ind.Text1(), true);
        ind.setText1(QString());
        link(i, ind.Text2(), false);
        ind.setText2(QString());
    }
    // Every link made, those that close a circle of parents are cut in one pass.
    QStringList refused;
    // The three texts are filled in by one call of arg, so a percent sign with a digit inside a
    // name or id is not taken for a further place marker.
    for (const TCutParentLink &cut : cutAncestorLoops(pedigree))
        refused.append(QStringLiteral("%1: %2 %3")
                           .arg(xmlvalues::individualLabel(pedigree, cut.child),
                                cut.mother ? QStringLiteral("mother") : QStringLiteral("father"),
                                pedigree.getSymbol(cut.parent)->individualID()));
    // The ids are emptied last because the lines above still name the cut parents by them.
    for (int i = 0; i < count; ++i)
        pedigree.getSymbol(i)->setIndividualID(QString());
    return refused;
}

QString TSurgeonGeneralReader::promptTitle() const
{
    return QStringLiteral("Surgeon General Family input");
}

QString TSurgeonGeneralReader::suggestedNumber(const xmlframe::TElement &familyHistory) const
{
    return mvt::GetFamilyHistory(&familyHistory)
        .subject()
        .patient()
        .patientPerson()
        .name()
        .formatted();
}

void TSurgeonGeneralReader::readIndividuals(const xmlframe::TElement &familyHistory,
                                            TPedigree &pedigree,
                                            TFHInput &input)
{
    xmlvalues::TFHInputValues values(input);
    // The links that were cut do not fail the import: the family stays as read without them, and
    // the user gets one message with a line for each.
    const QStringList refused = readSurgeonGeneralTree(familyHistory, pedigree, values);
    if (!refused.isEmpty())
        warnAfterImport(QStringLiteral("Some parents were not linked: an individual cannot be "
                                       "its own parent or forebear."),
                        refused.join(QLatin1Char('\n')));
}

int readSurgeonGeneralFamily(const QString &fileName, TPedigree &pedigree, const TXMLStore &store)
{
    TSurgeonGeneralReader reader;
    return reader.readFamily(fileName, pedigree, store);
}
