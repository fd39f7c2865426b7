/*
 * Keeps the diagnosis entries of a manifestation, numbered from 1, and turns three of them into a
 * short or a worded status text. Each entry holds a date object from construction on, and the text
 * methods and Assign use it without a null check. TIndManifestation owns one such set, fills it
 * from separate values or by copying another set, and leaves the short text to it.
 */
#include "model/uManifestationStatus.h"

#include "foundation/uAgeCodes.h"

#include <QStringList>

#include <stdexcept>

TManifestationStatuses::TManifestationStatuses()
{
    for (auto &date : fDateDiagnosed)
        date = std::make_unique<TRezuzDate>();
}

TManifestationStatuses::~TManifestationStatuses() = default;

// Entries count from 1 while the arrays count from 0, hence i - 1. An index out of range reads as
// 0 here and is ignored by the setter; only the hospital accessors throw instead.
int TManifestationStatuses::getAgeDiagnosed(int i) const
{
    return inRange(i) ? fAgeDiagnosed[i - 1] : 0;
}

void TManifestationStatuses::setAgeDiagnosed(int i, int code)
{
    if (inRange(i))
        fAgeDiagnosed[i - 1] = code;
}

// The entry keeps ownership. The pointer is good only until setDateDiagnosed replaces that entry's
// date or the whole set is destroyed.
TRezuzDate *TManifestationStatuses::getDateDiagnosed(int i) const
{
    return inRange(i) ? fDateDiagnosed[i - 1].get() : nullptr;
}

// Takes over the date and destroys the one it replaces. A date refused for its index is destroyed
// on return, as the caller has already given it up.
void TManifestationStatuses::setDateDiagnosed(int i, std::unique_ptr<TRezuzDate> date)
{
    // A null date would leave the entry without the date object every reader
    // expects.
    if (inRange(i) && date)
        fDateDiagnosed[i - 1] = std::move(date);
}

QString TManifestationStatuses::getConfirmationSource(int i) const
{
    return inRange(i) ? fConfirmationSource[i - 1] : QString();
}

void TManifestationStatuses::setConfirmationSource(int i, const QString &text)
{
    if (inRange(i))
        fConfirmationSource[i - 1] = text;
}

// Throws std::out_of_range for a bad index, so callers that loop must stay within the valid
// entries.
QString TManifestationStatuses::getHospital(int i) const
{
    if (!inRange(i))
        throw std::out_of_range("Hospital entry out of range");
    return fHospital[i - 1];
}

void TManifestationStatuses::setHospital(int i, const QString &text)
{
    if (!inRange(i))
        throw std::out_of_range("Hospital entry out of range");
    fHospital[i - 1] = text;
}

int TManifestationStatuses::getConfirmationStatus(int i) const
{
    return inRange(i) ? fConfirmationStatus[i - 1] : 0;
}

void TManifestationStatuses::setConfirmationStatus(int i, int value)
{
    if (inRange(i))
        fConfirmationStatus[i - 1] = value;
}

// Parts are added only where there is something to tell, except that the first entry is marked [c]
// or [n] in any case. A set without ages, confirmations or dates therefore gives " [n]", not an
// empty text.
QString TManifestationStatuses::StatusStr() const
{
    QString result;
    for (int i = 1; i <= 3; ++i) {
        if (getAgeDiagnosed(i) > 0) {
            result += i == 1 ? QStringLiteral("@") : QStringLiteral(" & ");
            result += QLatin1Char(' ') + ageToText(getAgeDiagnosed(i));
        }
        // Status 2 alone counts as confirmed, here and in statusInWords. A later entry with
        // another status gets no mark.
        if (getConfirmationStatus(i) == 2)
            result += QStringLiteral(" [c]");
        else if (i == 1)
            result += QStringLiteral(" [n]");
        const TRezuzDate *date = getDateDiagnosed(i);
        if (date->AsDateTime() > 0)
            result += QStringLiteral(" (") + date->AsString() + QLatin1Char(')');
    }
    return result;
}

// With A and D standing for an age and a date as text, a confirmed first entry at age A and a
// second one that has only a date give "age A, confirmed; not confirmed, diagnosed D".
QString TManifestationStatuses::statusInWords() const
{
    QStringList entries;
    for (int i = 1; i <= 3; ++i) {
        const int age = getAgeDiagnosed(i);
        const bool confirmed = getConfirmationStatus(i) == 2;
        const TRezuzDate *date = getDateDiagnosed(i);
        const bool dated = date->AsDateTime() > 0;
        // The first entry is never skipped, so the result is never empty: with nothing recorded it
        // reads "not confirmed".
        if (i > 1 && age <= 0 && !confirmed && !dated)
            continue;
        QStringList parts;
        if (age > 0)
            parts << QStringLiteral("age ") + ageToText(age);
        parts << (confirmed ? QStringLiteral("confirmed") : QStringLiteral("not confirmed"));
        if (dated)
            parts << QStringLiteral("diagnosed ") + date->AsString();
        entries << parts.join(QStringLiteral(", "));
    }
    return entries.join(QStringLiteral("; "));
}

void TManifestationStatuses::Assign(const TManifestationStatuses &other)
{
    if (&other == this)
        return;
    for (int i = 1; i <= 3; ++i) {
        setAgeDiagnosed(i, other.getAgeDiagnosed(i));
        // Copies into the date object this set already owns, so the two sets never share one and
        // pointers handed out earlier stay valid.
        getDateDiagnosed(i)->Assign(*other.getDateDiagnosed(i));
        setConfirmationSource(i, other.getConfirmationSource(i));
        setHospital(i, other.getHospital(i));
        setConfirmationStatus(i, other.getConfirmationStatus(i));
    }
    fComment = other.fComment;
}

// Fills the first two entries only; their dates and the whole third entry stay as the new set was
// created.
TIndManifestation::TIndManifestation(int indManifestationDBID,
                                     int manifestationID,
                                     int age1,
                                     int age2,
                                     int confirmation1,
                                     int confirmation2,
                                     eAgeUncertainties /*ageUncertainty*/)
    : fManifestationID(manifestationID)
    , fManifestationStatus(std::make_unique<TManifestationStatuses>())
    , fIndManifestationDBID(indManifestationDBID)
{
    fManifestationStatus->setAgeDiagnosed(1, age1);
    fManifestationStatus->setAgeDiagnosed(2, age2);
    fManifestationStatus->setConfirmationStatus(1, confirmation1);
    fManifestationStatus->setConfirmationStatus(2, confirmation2);
}

// Copies the statuses into a set of its own, so the caller keeps the one passed in and may change
// or destroy it afterwards.
TIndManifestation::TIndManifestation(int indManifestationDBID,
                                     int manifestationID,
                                     const TManifestationStatuses &statuses)
    : fManifestationID(manifestationID)
    , fManifestationStatus(std::make_unique<TManifestationStatuses>())
    , fIndManifestationDBID(indManifestationDBID)
{
    fManifestationStatus->Assign(statuses);
}

TIndManifestation::~TIndManifestation() = default;

QString TIndManifestation::StatusStr(TCanvas & /*canvas*/) const
{
    return fManifestationStatus->StatusStr();
}
