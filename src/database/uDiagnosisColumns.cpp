/*
 * Builds the table that ties the diagnosis columns to functions reading and writing a
 * TManifestationStatuses. The columns of the three slots share one getter and one setter per kind,
 * and the slot number kept in the table's row tells them which slot to use. The table is made on
 * the first call of diagnosisColumns and shared from then on.
 */
#include "uDiagnosisColumns.h"

#include "database/interfaces.h"
#include "database/uPedigreeDB.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"

namespace {

using T = eColumnType;
using F = eUpdateForm;
using S = TManifestationStatuses;
using V = TDiagnosisValues;

QString number(int value)
{
    return QString::number(value);
}

QString ageOfOnset(const S &s, int slot, const V &)
{
    return number(s.getAgeDiagnosed(slot));
}
void setAgeOfOnset(S &s, int slot, const QVariant &value, eDateTypes)
{
    s.setAgeDiagnosed(slot, intFromField(value, 0));
}

QString confirmation(const S &s, int slot, const V &)
{
    return number(s.getConfirmationStatus(slot));
}
void setConfirmation(S &s, int slot, const QVariant &value, eDateTypes)
{
    s.setConfirmationStatus(slot, intFromField(value, 0));
}

QString dateDiagnosed(const S &s, int slot, const V &v)
{
    // A slot without a date has a null pointer here and gives a null string instead of a formatted
    // date.
    const TRezuzDate *date = s.getDateDiagnosed(slot);
    return date ? v.source.dateToDBText(*date) : QString();
}
void setDateDiagnosed(S &s, int slot, const QVariant &value, eDateTypes order)
{
    // The stored text is read in the date order the load passes in, which must be the order it was
    // written in, or day and month could change places.
    s.setDateDiagnosed(slot, storedPartialDate(stringFromField(value), order));
}

// The source, "¬" and the hospital (at most 50 characters of it are read back).
QString confirmationSource(const S &s, int slot, const V &)
{
    const QString source = s.getConfirmationSource(slot);
    const QString hospital = s.getHospital(slot);
    // Without a hospital no mark is added: source "Biopsy" alone stays "Biopsy", while with
    // hospital "General" it becomes "Biopsy¬General".
    if (hospital.isEmpty())
        return source;
    return source + QChar(0x00AC) + hospital;
}
void setConfirmationSource(S &s, int slot, const QVariant &value, eDateTypes)
{
    const QString source = stringFromField(value);
    // Splits at the first mark: "Biopsy¬General" gives source "Biopsy" and hospital "General".
    // Without a mark the whole text is the source and the hospital is emptied, so no earlier value
    // lingers in the slot.
    const qsizetype mark = source.indexOf(QChar(0x00AC));
    s.setConfirmationSource(slot, mark < 0 ? source : source.left(mark));
    s.setHospital(slot, mark < 0 ? QString() : source.mid(mark + 1, 50));
}

std::vector<TDiagnosisColumn> makeColumns()
{
    std::vector<TDiagnosisColumn> c = {
        {"IndividualManiestationsfID", T::ctInteger, F::ufNumber, false, 0,
         [](const S &, int, const V &v) { return number(v.diagnosisKey); }, nullptr},
        {"InternalIndividualID", T::ctInteger, F::ufNumber, false, 0,
         [](const S &, int, const V &v) { return v.individualID; }, nullptr},
        {"ManifestationID", T::ctInteger, F::ufNumber, false, 0,
         [](const S &, int, const V &v) { return number(v.diseaseID); }, nullptr},
    };
    static const char *const kAges[] = {"AgeOfOnset1", "AgeOfOnset2", "AgeOfOnset3"};
    static const char *const kConfirmations[] = {"Confirmation1", "Confirmation2", "Confirmation3"};
    static const char *const kDates[] = {"DateDiagnosed1", "DateDiagnosed2", "DateDiagnosed3"};
    static const char *const kSources[] = {
        "ConfirmationSource1", "ConfirmationSource2", "ConfirmationSource3"};
    // Slots count from 1 and the name arrays from 0, hence the slot - 1.
    for (int slot = 1; slot <= 3; ++slot) {
        c.push_back({kAges[slot - 1], T::ctInteger, F::ufNumber, true, slot, ageOfOnset,
                     setAgeOfOnset});
        c.push_back({kConfirmations[slot - 1], T::ctInteger, F::ufNumber, true, slot,
                     confirmation, setConfirmation});
        c.push_back({kDates[slot - 1], T::ctDateText, F::ufText, true, slot, dateDiagnosed,
                     setDateDiagnosed});
    }
    // The sources form a loop of their own because the insert writes them after the ages,
    // confirmations and dates of all three slots.
    for (int slot = 1; slot <= 3; ++slot)
        c.push_back({kSources[slot - 1], T::ctText, F::ufText, true, slot, confirmationSource,
                     setConfirmationSource});
    c.push_back({"Comments", T::ctMemo, F::ufText, true, 0,
                 [](const S &s, int, const V &) { return s.Comment(); },
                 [](S &s, int, const QVariant &value, eDateTypes) {
                     s.setComment(stringFromField(value));
                 }});
    for (TDiagnosisColumn &column : c) {
        // The lookup goes by name, so a column name above must be one the schema has, whatever its
        // spelling. The assertion catches a mismatch in debug builds only.
        column.schema = schemaColumn("IndividualManifestations", column.column);
        Q_ASSERT(column.schema);
    }
    return c;
}

} // namespace

const std::vector<TDiagnosisColumn> &diagnosisColumns()
{
    static const std::vector<TDiagnosisColumn> columns = makeColumns();
    return columns;
}
