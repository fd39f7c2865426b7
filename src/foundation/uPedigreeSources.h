#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

/**
 * One informant of a pedigree: the individual (or other source) that gave the family's
 * information, with a comment and whether it may be passed on. One row of the
 * pedigree-sources table.
 */
class TPedigreeSourceDetail
{
public:
    TPedigreeSourceDetail();
    ~TPedigreeSourceDetail();
    TPedigreeSourceDetail(const TPedigreeSourceDetail &) = delete;
    TPedigreeSourceDetail &operator=(const TPedigreeSourceDetail &) = delete;

    /** Copies every field of `other`; the update date by value, this entry keeps its own. */
    void Assign(const TPedigreeSourceDetail &other);

    /** Id of the database row; -1 while the entry is not stored. */
    int PedigreeSourceID() const { return fPedigreeSourceID; }
    void setPedigreeSourceID(int value) { fPedigreeSourceID = value; }
    int PedigreeID() const { return fPedigreeID; }
    void setPedigreeID(int value) { fPedigreeID = value; }
    /** The date of the entry; never null (an empty date until one is set). */
    TRezuzDate &UpdateDate() { return *fUpdateDate; }
    const TRezuzDate &UpdateDate() const { return *fUpdateDate; }
    /** Takes the date over; a null date stands for an empty one. */
    void setUpdateDate(std::unique_ptr<TRezuzDate> value);
    ePedigreeSourceKinds SourceKind() const { return fSourceKind; }
    void setSourceKind(ePedigreeSourceKinds value) { fSourceKind = value; }
    /** The informant: the individual's pedigree-database id, -1 for none. */
    int SourceID() const { return fSourceID; }
    void setSourceID(int value) { fSourceID = value; }
    /** Id of a source that is not an individual. */
    int OtherSourceID() const { return fOtherSourceID; }
    void setOtherSourceID(int value) { fOtherSourceID = value; }
    QString Comment() const { return fComment; }
    void setComment(const QString &value) { fComment = value; }

private:
    int fPedigreeSourceID = -1;
    int fPedigreeID = 0;
    std::unique_ptr<TRezuzDate> fUpdateDate;
    ePedigreeSourceKinds fSourceKind = pskNotKnown;
    int fSourceID = -1;
    int fOtherSourceID = 0;
    QString fComment;
};

/** What the informant's dialog shows, and on OK what the user made of it. */
struct TPedigreeSourceEdit
{
    QString symbolName;
    /** Line breaks are CR LF, as the comment is stored. */
    QString comment;
    bool permissionGiven = false;
};

/**
 * The informant's dialog that addSym shows, kept apart because this unit has no widgets: the
 * open library puts the form unit's in place (`TScopedInstance<TPedigreeSourceEditor>`).
 * `edit` shows the dialog filled from its argument; true on OK, with the user's comment and
 * permission written back into it. Cancel returns false and leaves it alone.
 */
struct TPedigreeSourceEditor
{
    std::function<bool(TPedigreeSourceEdit &edit)> edit;
};

/** The pedigree database's writes of information sources that the list itself makes. */
class IPedigreeSourceWriter
{
public:
    virtual ~IPedigreeSourceWriter();
    /** Deletes one information-source row; a failure is reported by the writer, not thrown. */
    virtual void removePedigreeSource(int sourceID) = 0;
};

/**
 * The writer in place (`TScopedInstance<IPedigreeSourceWriter>`, the open library's while a
 * pedigree database is open); null otherwise.
 */
IPedigreeSourceWriter *pedigreeSourceWriter();

/** The informants of one pedigree. The list owns its entries. */
class TPedigreeSourceDetails
{
public:
    TPedigreeSourceDetails();
    ~TPedigreeSourceDetails();
    TPedigreeSourceDetails(const TPedigreeSourceDetails &) = delete;
    TPedigreeSourceDetails &operator=(const TPedigreeSourceDetails &) = delete;

    /** Number of entries. */
    int num() const { return int(fSources.size()); }
    /** Empties the list, freeing every entry. */
    void Clear();

    /** Appends the entry and returns its index; a null entry is refused with -1. */
    int addSource(std::unique_ptr<TPedigreeSourceDetail> entry);
    /** Removes and frees the entry at the index; an index outside the list does nothing. */
    void deleteSource(int index);
    /** The entry at the index, or null when the index is outside the list. */
    TPedigreeSourceDetail *getSource(int index) const;
    /**
     * Copies every field of `entry` into the entry at the index (the date by value); false,
     * with nothing changed, when the index is outside the list.
     */
    bool setSource(int index, const TPedigreeSourceDetail &entry);

    /** The first entry whose informant is the individual, or null. */
    TPedigreeSourceDetail *locateDetail(int symbolID) const;
    /** The index of that entry, or -1. */
    int detailIDFromID(int symbolID) const;

    /**
     * Lets the user write the comment and permission of an individual as informant. An
     * individual without an entry gets a new one (kind pskIndividual, dated today), added
     * only on OK. `newDetail` says whether the entry was new, `detailID` gives its index (-1
     * for a new entry that was cancelled). Returns true on OK; Cancel changes nothing. Without
     * an installed dialog nothing is asked and the answer is false.
     */
    bool
    addSym(int pedigreeID, int symbolID, const QString &symbolName, bool &newDetail, int &detailID);

    /**
     * Removes the individual's row through the pedigree database writer, then its entry;
     * nothing when the individual is not an informant. Without a writer only the entry goes.
     */
    void deleteDetail(int symbolID);

    /** The lines an informant's pop-up text gains; empty when the individual is not one. */
    QString getText(int symbolID) const;

private:
    std::vector<std::unique_ptr<TPedigreeSourceDetail>> fSources;
};
