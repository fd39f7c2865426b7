#include "model/uNoIssueRelationships.h"

#include <algorithm>

TNoIssueRelationship::TNoIssueRelationship(int partner1, int partner2, ePartnershipTypes kind)
    : fPartner1ID(partner1)
    , fPartner2ID(partner2)
    , fRelationshipType(kind)
{}

TNoIssueRelationshipList::TNoIssueRelationshipList() = default;

TNoIssueRelationshipList::~TNoIssueRelationshipList() = default;

void TNoIssueRelationshipList::Add(int partner1, int partner2, ePartnershipTypes kind)
{
    fList.push_back(std::make_unique<TNoIssueRelationship>(partner1, partner2, kind));
}

void TNoIssueRelationshipList::Delete(int mum, int dad)
{
    // The pair is matched in the order given: a couple stored the other way round
    // is a different entry, as the callers always store the woman first.
    const auto found = std::find_if(fList.begin(), fList.end(), [mum, dad](const auto &entry) {
        return entry->fPartner1ID == mum && entry->fPartner2ID == dad;
    });
    if (found != fList.end())
        fList.erase(found);
}

void TNoIssueRelationshipList::clear()
{
    fList.clear();
}

TNoIssueRelationship *TNoIssueRelationshipList::getRelationship(int idx) const
{
    if (idx < 0 || idx >= getNumInList())
        return nullptr;
    return fList[std::size_t(idx)].get();
}
