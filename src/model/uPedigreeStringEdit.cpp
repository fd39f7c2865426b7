// In-place editing of the text items drawn beside the symbols: starting an edit,
// the individual data form opened at a text item's field, and reading the edited
// text back into the individual's fields by the kind of item.

#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"

#include <optional>
#include <utility>

namespace {

/**
 * "before (inside)": the text before the first "(" and the text up to the ")"
 * after it (or to the end when there is none), both trimmed. nullopt without "(".
 */
std::optional<std::pair<QString, QString>> splitBracket(const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    const QString inside = close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
    return std::make_pair(text.left(open).trimmed(), inside.trimmed());
}

/** Whether the text reads as a date; when not, the user is told which date was wrong. */
bool checkDate(const QString &text, const TRezuzDate &target, const QString &which)
{
    TRezuzDate date;
    date.setAllowFutureDates(target.AllowFutureDates());
    date.setAsString(text);
    if (!date.error() && !date.isNull())
        return true;
    showMessageDialog(QStringLiteral("Edit in place"),
                      QStringLiteral("Editing Date of ") + which,
                      QStringLiteral("The date was not valid"),
                      cbOK,
                      0,
                      tiInformation);
    return false;
}

/** Stores the text into the date when it reads as one; true when stored. */
bool storeDate(const QString &text, TRezuzDate &target, const QString &which)
{
    if (!checkDate(text, target, which))
        return false;
    target.setAsString(text);
    return true;
}

/** Replaces the first line equal to `old` (any letter case) by `text`; false when none is. */
bool replaceLine(QStringList &lines, const QString &old, const QString &text)
{
    for (QString &line : lines) {
        if (line.compare(old, Qt::CaseInsensitive) == 0) {
            line = text;
            return true;
        }
    }
    return false;
}

/** The age code of a whole number of years; nullopt for any other text. */
std::optional<int> wholeAge(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return textToAgeCode(text);
}

/**
 * New ages of the diagnosis the text item names: the disease is the text before
 * "@" in the drawn text, the ages what now stands after that place. The diagnosis
 * is written whether or not an age was taken; nothing when the individual has no
 * diagnosis of that disease.
 */
void editDiagnosisAges(TPedigree &pedigree, TSymbol &sym, const TStringEditDetail &edit)
{
    const qsizetype at = edit.currentValue.indexOf(QLatin1Char('@'));
    if (at < 0)
        return;
    const int idx = sym.findManifestationTruncated(edit.currentValue.left(at).trimmed());
    TIndManifestation *diagnosis = sym.getManifestation(idx);
    if (!diagnosis)
        return;
    const QString ages = edit.value.mid(at + 1).trimmed();
    const qsizetype amp = ages.indexOf(QLatin1Char('&'));
    const QString first = amp < 0 ? ages : ages.left(amp).trimmed();
    TManifestationStatuses &status = diagnosis->ManifestationStatus();
    if (const auto code = wholeAge(first))
        status.setAgeDiagnosed(1, *code);
    if (amp >= 0) {
        if (const auto code = wholeAge(ages.mid(amp + 1, 5).trimmed()))
            status.setAgeDiagnosed(2, *code);
    }
    pedigreeWriter().saveIndividualManifestation(pedigree, sym, idx, nullptr);
}

/** The field the individual data form focuses for a text item of this kind. */
std::optional<eSymInfo> fieldOfItem(eItemIDs kind)
{
    switch (kind) {
    case iiFirstName:
        return siFirstName;
    case iiLastName:
        return siSurname;
    case iiComment:
        return siComment;
    case iiAddInfo:
        return siAddInfo;
    case iiDOB:
        return siDOB;
    case iiAge:
        return siAge;
    case iiIDs:
        return siID;
    case iiAddress1:
        return siAddress1;
    case iiAddress2:
        return siAddress2;
    case iiCity:
        return siCity;
    case iiCounty:
        return siCounty;
    case iiCountry:
        return siCountry;
    case iiZip:
        return siZip;
    default:
        return std::nullopt;
    }
}

} // namespace

TStringEditDetail *TPedigree::beginStringEdit(int ind, const TDrawingString &item)
{
    TSymbol *sym = getSymbol(ind);
    if (!sym || IsReadOnlyPedigree())
        return nullptr;
    auto edit = std::make_unique<TStringEditDetail>();
    edit->currentValue = item.str();
    edit->value = item.itemID() == iiAge ? sym->ageStr() : item.str();
    edit->ind = ind;
    edit->position = item.objectRect().topLeft();
    edit->itemID = item.itemID();
    fStringEditDetail = std::move(edit);
    return fStringEditDetail.get();
}

int TPedigree::EditString(TSymbol &sym, const TDrawingString &str)
{
    return modelForms().showIndividualDataFormAt(
        sym, 0, IsReadOnlyPedigree(), fieldOfItem(str.itemID()));
}

void TPedigree::editCompleted(bool OK)
{
    const std::unique_ptr<TStringEditDetail> edit = std::move(fStringEditDetail);
    TSymbol *S = edit ? getSymbol(edit->ind) : nullptr;
    // A family that became read only while the box was shown takes no change.
    if (!OK || !S || IsReadOnlyPedigree())
        return;
    const QString &V = edit->value;
    setSymInfo changes;
    switch (edit->itemID) {
    case iiFirstName:
        if (const auto parts = splitBracket(V)) {
            S->setFirstName(parts->first);
            S->setKnownAs(parts->second);
            changes = {siFirstName, siKnownAs};
        } else {
            S->setFirstName(V.trimmed());
            changes = {siFirstName};
        }
        break;
    case iiLastName:
        if (const auto parts = splitBracket(V)) {
            S->setLastName(parts->first);
            changes = {siSurname};
            const qsizetype semi = parts->second.indexOf(QLatin1Char(';'));
            const QString previous = semi < 0 ? parts->second : parts->second.left(semi).trimmed();
            if (!previous.isEmpty() || settings().showPreviousName()) {
                S->setPreviousName(previous);
                changes += siPreviousName;
            }
            if (semi >= 0) {
                S->setMaidenName(parts->second.mid(semi + 1).trimmed());
                changes += siMaidenName;
            }
        } else {
            S->setLastName(V.trimmed());
            changes = {siSurname};
        }
        break;
    case iiComment:
        if (replaceLine(S->comment(), edit->currentValue, V))
            changes = {siComment};
        break;
    case iiAddInfo:
        if (replaceLine(S->AdditionalInfo(), edit->currentValue, V))
            changes = {siAddInfo};
        break;
    case iiDOB: {
        const auto parts = splitBracket(V);
        const QString birth = parts ? parts->first : V;
        if (!birth.trimmed().isEmpty() && storeDate(birth, S->DOB(), QStringLiteral("birth")))
            changes += siDOB;
        if (parts && storeDate(parts->second, S->DOD(), QStringLiteral("death")))
            changes += siDOD;
        break;
    }
    case iiAge:
    case iiCurrentAge:
        if (checkAgeText(V)) {
            S->setAgeStr(V);
            changes = {siAge};
        }
        break;
    case iiDiagnosisAge:
        editDiagnosisAges(*this, *S, *edit);
        break;
    // The street lines are offered in the box like the rest of the address, so they
    // are stored like it rather than the typed text being lost.
    case iiAddress1:
        S->setAddressLineOne(V);
        changes = {siAddress1};
        break;
    case iiAddress2:
        S->setAddressLineTwo(V);
        changes = {siAddress2};
        break;
    case iiCity:
        S->setCity(V);
        changes = {siCity};
        break;
    case iiCounty:
        S->setCounty(V);
        changes = {siCounty};
        break;
    case iiCountry:
        S->setCountry(V);
        changes = {siCountry};
        break;
    case iiZip:
        S->setZip(V);
        changes = {siZip};
        break;
    case iiHealthNum:
        S->setHealthNum(V);
        changes = {siNHSNum};
        break;
    case iiMaidenname:
        S->setMaidenName(V);
        changes = {siMaidenName};
        break;
    case iiKnownas:
        S->setKnownAs(V);
        changes = {siKnownAs};
        break;
    case iiDod:
        if (storeDate(V, S->DOD(), QStringLiteral("death")))
            changes = {siDOD};
        break;
    default:
        break;
    }
    if (!changes.isEmpty())
        pedigreeWriter().saveIndividual(changes, *S, edit->ind, *this, nullptr);
}
