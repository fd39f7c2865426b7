#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uRezuzDate.h"

#include <QString>

#include <array>
#include <memory>

class TCanvas;

/**
 * The statuses of one diagnosis: up to three entries (1 to 3, for example a
 * first and a second primary tumour), each with an age code at diagnosis, a
 * date, where it was confirmed, the hospital and a confirmation status (2 =
 * confirmed), and one comment.
 *
 * The accessors treat an entry outside 1..3 differently, and callers rely on
 * each way: the age, date, confirmation source and status quietly answer
 * "nothing" and ignore writes, while the hospital throws std::out_of_range.
 */
class TManifestationStatuses
{
public:
    TManifestationStatuses();
    ~TManifestationStatuses();
    TManifestationStatuses(const TManifestationStatuses &) = delete;
    TManifestationStatuses &operator=(const TManifestationStatuses &) = delete;

    /** 0 outside 1..3. */
    int getAgeDiagnosed(int i) const;
    void setAgeDiagnosed(int i, int code);
    /** The entry's own date object; nullptr outside 1..3. */
    TRezuzDate *getDateDiagnosed(int i) const;
    /** Puts `date` in place of the entry's date and owns it; outside 1..3 it is
     * dropped. */
    void setDateDiagnosed(int i, std::unique_ptr<TRezuzDate> date);
    /** Empty outside 1..3. */
    QString getConfirmationSource(int i) const;
    void setConfirmationSource(int i, const QString &text);
    /** Throws std::out_of_range outside 1..3. */
    QString getHospital(int i) const;
    /** Throws std::out_of_range outside 1..3. */
    void setHospital(int i, const QString &text);
    /** 0 outside 1..3. */
    int getConfirmationStatus(int i) const;
    void setConfirmationStatus(int i, int value);

    QString Comment() const { return fComment; }
    void setComment(const QString &value) { fComment = value; }

    /**
     * Entry by entry: "@" for the first and " & " for a later one that has an
     * age, then a blank and the age; " [c]" when confirmed, else " [n]" for the
     * first entry only; then the date in parentheses when there is one. So "@ 41
     * [c] (01/02/2003)", "@ 41 [n] &  52", and " [n]" for a diagnosis with
     * nothing recorded.
     */
    QString StatusStr() const;
    /**
     * The same in words, as the diagnosis list shows it: each entry that has an age, a
     * confirmation or a date (the first always) as "age 41, confirmed, diagnosed 01/02/2003",
     * entries joined by "; "; "not confirmed" for a diagnosis with nothing recorded.
     */
    QString statusInWords() const;

    /** Copies the other's entries (the dates' contents, not the date objects) and
     * comment. */
    void Assign(const TManifestationStatuses &other);

private:
    static bool inRange(int i) { return i >= 1 && i <= 3; }

    std::array<int, 3> fAgeDiagnosed{};
    std::array<std::unique_ptr<TRezuzDate>, 3> fDateDiagnosed;
    std::array<QString, 3> fConfirmationSource;
    std::array<QString, 3> fHospital;
    std::array<int, 3> fConfirmationStatus{};
    QString fComment;
};

/**
 * One diagnosis of an individual: the disease by its position in the disease
 * key, with its statuses. The statuses are owned and go with the diagnosis.
 */
class TIndManifestation
{
public:
    /** Entries 1 and 2 get the ages and confirmation statuses; the uncertainty is
     * not kept. */
    TIndManifestation(int indManifestationDBID,
                      int manifestationID,
                      int age1,
                      int age2,
                      int confirmation1,
                      int confirmation2,
                      eAgeUncertainties ageUncertainty);
    /** The statuses are copied; `statuses` stays the caller's and may change
     * afterwards. */
    TIndManifestation(int indManifestationDBID,
                      int manifestationID,
                      const TManifestationStatuses &statuses);
    ~TIndManifestation();
    TIndManifestation(const TIndManifestation &) = delete;
    TIndManifestation &operator=(const TIndManifestation &) = delete;

    /** The disease's position in the disease key. */
    int ID() const { return fManifestationID; }
    TManifestationStatuses &ManifestationStatus() { return *fManifestationStatus; }
    const TManifestationStatuses &ManifestationStatus() const { return *fManifestationStatus; }
    /** The individual's diagnosis row in the pedigree database; -1 when not
     * stored. */
    int IndManifestationDBID() const { return fIndManifestationDBID; }
    void setIndManifestationDBID(int value) { fIndManifestationDBID = value; }
    /** The disease's row in the database's disease table. */
    int ManifestationTableDBID() const { return fManifestationTableDBID; }
    void setManifestationTableDBID(int value) { fManifestationTableDBID = value; }

    /** The statuses' text; it reads the same on every canvas. */
    QString StatusStr(TCanvas &canvas) const;

private:
    int fManifestationID;
    std::unique_ptr<TManifestationStatuses> fManifestationStatus;
    int fIndManifestationDBID;
    int fManifestationTableDBID = 0;
};
