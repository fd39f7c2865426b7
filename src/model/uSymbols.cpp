/*
 * Implements the behaviour of one individual in a pedigree: its place on the grid, ages, names,
 * marks and diagnoses. Grid positions are kept in tenths of a unit and turned into pixels with
 * 64-bit products that throw when the result leaves the int range. Moving and dropping change the
 * column and row first, and setScreenPosition then derives the pixel position and rectangle from
 * them. Diagnoses are stored by the disease's position in the shared key, so lookups by name go
 * through that key before searching the symbol's own list.
 */
#include "model/uSymbols.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPedigreeWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

int settingsSymRadius()
{
    return settings().symRadius();
}

int settingsSeparationUnits()
{
    return settings().SeparationUnits();
}

bool fitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

int checkedInt(std::int64_t value)
{
    if (!fitsInt(value))
        throw std::range_error("Symbol position out of range");
    return int(value);
}

// Grid units (tenths of `unit`) to pixels; the product is taken in 64 bits.
int gridToPixels(int unit, int cells)
{
    // The division drops the fraction towards zero: unit 25 with 13 cells is 325 / 10, so 32
    // pixels.
    return checkedInt(std::int64_t(unit) * cells / 10);
}

void addSurname(const QString &name)
{
    if (name.isEmpty())
        return;
    QStringList &surnames = settings().CurrentSurnames();
    // The duplicate test respects case while the order below ignores it, so "SMITH" is added
    // beside an existing "Smith", just before it.
    if (surnames.contains(name))
        return;
    // The list is kept sorted.
    const auto at = std::lower_bound(
        surnames.begin(), surnames.end(), name, [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    surnames.insert(at, name);
}

// Empty lines inside the text are kept: "a", CR LF, CR LF, "b" appends "a", an empty line and "b".
// A lone LF does not split.
void appendLines(QStringList &lines, const QString &text)
{
    static const QString crlf = QStringLiteral("\r\n");
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(crlf); at >= 0; at = text.indexOf(crlf, from)) {
        lines.append(text.mid(from, at - from));
        from = at + crlf.size();
    }
    if (from < text.size())
        lines.append(text.mid(from));
}

// Differences of date-times are in days; the quarter day averages in the leap years.
constexpr double kDaysPerYear = 365.25;

} // namespace

// The accessors dereference these objects without a check, so each must exist from the start.
TSymbol::TSymbol()
    : fDOB(std::make_unique<TRezuzDate>())
    , fDOD(std::make_unique<TRezuzDate>())
    , fSamples(std::make_unique<TSamples>())
    , fMarkers(std::make_unique<TIndMarkers>())
    , fRiskInfoRec(std::make_unique<TRiskInfoRec>())
{
    // Copied once, so a later change of the setting leaves this symbol's format as it is.
    fHealthNumFormat = settings().HealthNumFormat();
    fRiskInfoRec->setID(-1);
}

TSymbol::~TSymbol() = default;

void TSymbol::endMove(TCanvas &, const TPoint &delta)
{
    // Positions are laid out by the separation unit (setScreenPosition), so a drop is
    // snapped by the same unit; measuring by the radius lands in the wrong cell once the
    // two are unaligned.
    const int unit = settingsSeparationUnits();
    if (unit <= 0)
        return;
    // With a unit of 40, a drag of 100 pixels adds 1000 / 40 = 25 tenths of a column. The result
    // never goes below column 0.
    fCol = std::max(0, checkedInt(fCol + std::int64_t(delta.X) * 10 / unit));
    fRowDiff = checkedInt(std::int64_t(delta.Y) * 10 / unit);
    // The row and the screen position stay as they were here, and fRowDiff keeps the distance for
    // the pedigree to act on. In the other case it is used up and reset to 0.
    if (fRowDiff != 0 && fSoleSymToMove)
        return;
    fRow = std::max(0, checkedInt(std::int64_t(fRow) + fRowDiff));
    setScreenPosition();
    fRowDiff = 0;
}

bool TSymbol::performDblClick(bool readOnly)
{
    EditSymbolDetails(0, readOnly);
    return true;
}

void TSymbol::EditSymbolDetails(int page, bool readonly)
{
    modelForms().showIndividualDataForm(*this, page, readonly);
    if (readonly || !settings().ShowGeneticMarkers())
        return;
    // Emptied first, so the markers read below replace the old ones instead of joining them.
    fMarkers->Clear();
    IPedigreeWriter &writer = pedigreeWriter();
    writer.OpenIndMarkers(PedigreeDBID());
    try {
        writer.readIndMarkers(*this);
    } catch (...) {
        // The marker access is closed on failure as well, before the exception goes on to the
        // caller.
        writer.CloseIndMarkers();
        throw;
    }
    writer.CloseIndMarkers();
}

// One step is a tenth of a separation unit. The base class shifts the outline, then
// setScreenPosition sets position and rectangle again from the new column and row.
void TSymbol::move(eDirections direction, int count)
{
    if (count == 0)
        return;
    TScreenObject::move(direction, count);
    switch (direction) {
    case dLeft:
        fCol -= count;
        break;
    case dRight:
        fCol += count;
        break;
    case dUp:
        fRow -= count;
        break;
    case dDown:
        fRow += count;
        break;
    case dNone:
        break;
    }
    setScreenPosition();
}

void TSymbol::setDBID(TDBs index, const QString &id)
{
    fDBIDs.at(std::size_t(index)) = id;
}

void TSymbol::clearDBIDs()
{
    for (QString &id : fDBIDs)
        id.clear();
    setPedigreeDBID(-1);
    // The diagnoses themselves stay; just their database ids are reset.
    for (const auto &diagnosis : fManifestations)
        diagnosis->setIndManifestationDBID(-1);
}

QString TSymbol::generalID() const
{
    QString name = fFirstName + QLatin1Char(' ') + fLastName;
    // A single space is what the joining leaves when both names are empty.
    if (name == QLatin1String(" "))
        name = fIndividualID;
    return name + QLatin1String(" [") + fPtNo + QLatin1Char(']');
}

void TSymbol::setDeleteSymbol(int value)
{
    fDeletionNum = value;
    if (value != -1)
        setVisible(false);
}

void TSymbol::setHealthNum(const QString &value)
{
    // The format in force now decides the layout. Changing the format later does not lay out a
    // stored number again, so set the format first.
    fHealthNum = checkHealthNum(value, fHealthNumFormat);
}

// A null pointer must not be stored, since DOB() and currentAge() dereference fDOB unchecked.
void TSymbol::setDOB(std::unique_ptr<TRezuzDate> date)
{
    fDOB = date ? std::move(date) : std::make_unique<TRezuzDate>();
}

void TSymbol::setDOD(std::unique_ptr<TRezuzDate> date)
{
    fDOD = date ? std::move(date) : std::make_unique<TRezuzDate>();
}

// The text is the one stored form of the age, so setAge and setAgeStr overwrite each other.
int TSymbol::age() const
{
    return textToAgeCode(fAge);
}

void TSymbol::setAge(int code)
{
    fAge = ageToText(code);
}

// Without a birth date the recorded age is the answer, or 0 when its code is not positive. With
// both dates the age at death comes from them alone, and the recorded age is ignored.
int TSymbol::currentAge() const
{
    const int code = age();
    if (fDOB->isNull())
        return code > 0 ? ageCodeYears(code) : 0;
    if (fDOD->isNull()) {
        if (fIndState != Alive)
            return ageCodeYears(code);
        const double years = (qDateToDateTime(clockToday()) - fDOB->AsDateTime()) / kDaysPerYear;
        // When just the year of birth is known the years are cut, otherwise rounded to the
        // nearest: 40.7 gives 40 or 41.
        const bool yearOnly = fDOB->certainty() == TDateCertainties{dcNoMonth, dcNoDay};
        const int result = int(yearOnly ? std::trunc(years) : std::nearbyint(years));
        const int recorded = ageCodeYears(code);
        // A recorded age above 0 caps the calculated one: recorded 40 and calculated 55 give 40,
        // recorded 60 gives 55.
        return recorded > 0 && recorded < result ? recorded : result;
    }
    return int(std::nearbyint((fDOD->AsDateTime() - fDOB->AsDateTime()) / kDaysPerYear));
}

void TSymbol::BreakLinks()
{
    fMumID = -1;
    fDadID = -1;
}

void TSymbol::setLastName(const QString &value)
{
    fLastName = value;
    addSurname(value);
}

void TSymbol::setMaidenName(const QString &value)
{
    fMaidenName = value;
    addSurname(value);
}

void TSymbol::setPreviousName(const QString &value)
{
    fPreviousName = value;
    addSurname(value);
}

// The pixel position is worked out before anything is stored, so a range error leaves the symbol
// unchanged. The fallback drops the last digit of the column: 27 counts as 20.
void TSymbol::setCol(int value)
{
    // A product beyond 32 bits falls back to whole tens of columns first.
    const int radius = settingsSymRadius();
    const std::int64_t product = std::int64_t(radius) * value;
    const int x =
        fitsInt(product) ? int(product / 10) : checkedInt(std::int64_t(radius) * (value / 10));
    fCol = value;
    setPX(x);
}

void TSymbol::setRow(int value)
{
    const int y = gridToPixels(settingsSymRadius(), value);
    fRow = value;
    setPY(y);
}

// Both coordinates are calculated before the first is set, so an overflow in either leaves the old
// position whole. With unit 40, column 25 lies at x 100; a radius of 40 then makes the rectangle
// run from 96 to 104.
void TSymbol::setScreenPosition()
{
    const int unit = settingsSeparationUnits();
    const int x = gridToPixels(unit, fCol);
    const int y = gridToPixels(unit, fRow);
    const int half = settingsSymRadius() / 10;
    setPX(x);
    setPY(y);
    setObjectRect({x - half, y - half, x + half, y + half});
}

// The stored value is thus -2, -1 or 1 to 20: 25 is stored as -1 and -5 as 1.
void TSymbol::setNumIndsRepresented(int value)
{
    if (value == 0 || value < -2)
        fNumIndRepresented = 1;
    else if (value > 20)
        fNumIndRepresented = -1;
    else
        fNumIndRepresented = value;
}

void TSymbol::addInformation(const QString &text)
{
    appendLines(fAdditionalInfo, text);
}

void TSymbol::addPopupInformation(const QString &text)
{
    appendLines(fPopupInfo, text);
}

// Each range relies on consecutive enumerators in eSymbolTypes, so a value inserted within a run
// shifts the tags after it. Tag 7, for example, is the second one after ePlus.
eSymbolTypes TSymbol::markOfTag(int tag)
{
    // Tags number the marks as the mark commands list them.
    if (tag >= 0 && tag <= 3)
        return eSymbolTypes(qUR + tag);
    if (tag == 4)
        return mNormal;
    if (tag >= 5 && tag <= 15)
        return eSymbolTypes(ePlus + (tag - 5));
    if (tag >= 16 && tag <= 22)
        return eSymbolTypes(eHalfLeft + (tag - 16));
    return clearSymbol;
}

void TSymbol::changeSymbolSet(int tag)
{
    // Handled before the lookup, because markOfTag answers clearSymbol for -1 and the call would
    // then do nothing.
    if (tag == -1) {
        fSymbolSet.clear();
        return;
    }
    const eSymbolTypes mark = markOfTag(tag);
    if (mark == clearSymbol)
        return;
    if (fSymbolSet.contains(mark))
        fSymbolSet.exclude(mark);
    else
        fSymbolSet.include(mark);
}

// `index` answers where the diagnosis now is, found or appended. An existing one keeps its
// database row id, as dbRowID is used just for a new one.
void TSymbol::addManifestation(int position,
                               int age1,
                               int age2,
                               int confirmation1,
                               int confirmation2,
                               int &index,
                               bool &changed,
                               int dbRowID)
{
    index = hasManifestation(position);
    if (index >= 0) {
        TManifestationStatuses &statuses = fManifestations[std::size_t(index)]->ManifestationStatus();
        statuses.setAgeDiagnosed(1, age1);
        statuses.setAgeDiagnosed(2, age2);
        statuses.setConfirmationStatus(1, confirmation1);
        statuses.setConfirmationStatus(2, confirmation2);
    } else {
        fManifestations.push_back(std::make_unique<TIndManifestation>(
            dbRowID, position, age1, age2, confirmation1, confirmation2, auCertain));
        index = int(fManifestations.size()) - 1;
    }
    changed = true;
}

void TSymbol::addManifestation(int position,
                               const TManifestationStatuses &statuses,
                               int &index,
                               bool &changed,
                               int dbRowID,
                               int diseaseTableID)
{
    // At most one diagnosis per disease is added this way, since a match is overwritten. The
    // disease table id, like the row id, is set on a new diagnosis alone.
    index = hasManifestation(position);
    if (index >= 0) {
        fManifestations[std::size_t(index)]->ManifestationStatus().Assign(statuses);
    } else {
        auto diagnosis = std::make_unique<TIndManifestation>(dbRowID, position, statuses);
        diagnosis->setManifestationTableDBID(diseaseTableID);
        fManifestations.push_back(std::move(diagnosis));
        index = int(fManifestations.size()) - 1;
    }
    changed = true;
}

// The symbol keeps ownership, and the pointer ends with the diagnosis when that is deleted or the
// list is cleared.
TIndManifestation *TSymbol::getManifestation(int index) const
{
    if (index < 0 || index >= int(fManifestations.size()))
        return nullptr;
    return fManifestations[std::size_t(index)].get();
}

int TSymbol::hasManifestation(int position) const
{
    for (int i = 0; i < int(fManifestations.size()); ++i)
        if (fManifestations[std::size_t(i)]->ID() == position)
            return i;
    return -1;
}

// Later diagnoses move down by one, so indexes held from before no longer fit.
void TSymbol::deleteManifestation(int index)
{
    if (index >= 0 && index < int(fManifestations.size()))
        fManifestations.erase(fManifestations.begin() + index);
}

void TSymbol::clearManifestations()
{
    fManifestations.clear();
}

// Answers a copy: a changed record must go back through setSymbolDiagnoses. A mark beyond the
// array throws std::out_of_range in both.
TSymDiagnosis TSymbol::getSymbolDiagnoses(eSymbolTypes mark) const
{
    return fSymbolDiagnoses.at(std::size_t(mark));
}

void TSymbol::setSymbolDiagnoses(eSymbolTypes mark, const TSymDiagnosis &record)
{
    fSymbolDiagnoses.at(std::size_t(mark)) = record;
}

bool TSymbol::isAffectedBy(const QString &name, int &position) const
{
    QString cut = cutToWidth(name, 72);
    position = Manifestations().findByName(cut, 0, 0, false, -1, QString());
    // `position` is a place in the disease key, not in this symbol's list, and can be valid
    // although the answer is false.
    return position >= 0 && hasManifestation(position) >= 0;
}

// Two steps: the key turns the text into a disease position, then the symbol's own list is
// searched for it. Failure of either gives -1.
int TSymbol::findManifestationTruncated(const QString &text) const
{
    const int position = Manifestations().findManifestationTruncated(text);
    return position < 0 ? -1 : hasManifestation(position);
}

bool TSymbol::parentsHaveMarkers(const TSymbol *father, const TSymbol *mother)
{
    return (father && father->fMarkers) || (mother && mother->fMarkers);
}
