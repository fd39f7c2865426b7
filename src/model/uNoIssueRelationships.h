#pragma once

#include "foundation/uEnumerations.h"

#include <memory>
#include <vector>

/**
 * A couple without children. A childless couple has no child through which the
 * layout could find it, so the pedigree keeps it here. The partners are indexes
 * into the pedigree's list of individuals.
 */
class TNoIssueRelationship
{
public:
    TNoIssueRelationship(int partner1, int partner2, ePartnershipTypes kind);

    int partner1() const { return fPartner1ID; }
    int partner2() const { return fPartner2ID; }

    int fPartner1ID; // the woman, the mother
    int fPartner2ID; // the man, the father
    ePartnershipTypes fRelationshipType;
};

/**
 * The couples without children of one pedigree, in the order they were added.
 * The callers give the woman first; the list stores the pair as given and does
 * not refuse duplicates.
 */
class TNoIssueRelationshipList
{
public:
    TNoIssueRelationshipList();
    ~TNoIssueRelationshipList();
    TNoIssueRelationshipList(const TNoIssueRelationshipList &) = delete;
    TNoIssueRelationshipList &operator=(const TNoIssueRelationshipList &) = delete;

    void Add(int partner1, int partner2, ePartnershipTypes kind);
    /** Removes the first entry of exactly this pair; without one nothing changes. */
    void Delete(int mum, int dad);
    void clear();
    int getNumInList() const { return int(fList.size()); }
    int Count() const { return getNumInList(); }
    /** The entry, or nullptr outside 0 .. Count() - 1. */
    TNoIssueRelationship *getRelationship(int idx) const;

private:
    std::vector<std::unique_ptr<TNoIssueRelationship>> fList;
};
