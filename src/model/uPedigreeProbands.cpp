/*
 * Keeps the list of probands in step with the proband status stored on each individual. A record
 * copies the status and position when it is made, so code changes the individual first and then
 * has the record built or dropped. Records are matched by symbol index.
 */
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uProbands.h"

#include <exception>

// Returns the existing record unchanged if there is one, so a later status change does not reach
// it through here. The list owns the record.
TProband *TPedigree::addProband(TSymbol *ind)
{
    if (!ind)
        return nullptr;
    const int id = indexOfSymbol(ind);
    if (TProband *existing = indIsProband(id))
        return existing;
    auto record = std::make_unique<TProband>();
    record->setSymbol(ind);
    record->setSymID(id);
    record->setStatus(ind->probandStatus());
    record->setPos(ind->probandPos());
    fProbands.push_back(std::move(record));
    return fProbands.back().get();
}

TProband *TPedigree::indIsProband(int ID) const
{
    for (const auto &record : fProbands)
        if (record->symID() == ID)
            return record.get();
    return nullptr;
}

TSymbol *TPedigree::probands(int idx) const
{
    if (idx < 0 || idx >= int(fProbands.size()))
        return nullptr;
    return fProbands[std::size_t(idx)]->symbol();
}

int TPedigree::numProbands() const
{
    return int(fProbands.size());
}

// Clears the status on both the records and the individuals; SaveInd decides whether each
// individual is also written.
void TPedigree::clearProbands(bool SaveInd)
{
    // The list is emptied even when a write fails: every individual has already lost its
    // status in memory, and a record left behind would no longer match it.
    try {
        for (const auto &record : fProbands) {
            record->setStatus(noProband);
            TSymbol *ind = record->symbol();
            if (!ind)
                continue;
            ind->setProbandStatus(noProband);
            if (SaveInd)
                pedigreeWriter().saveIndividual(
                    setSymInfo{siProbandStatus}, *ind, record->symID(), *this, nullptr);
        }
    } catch (...) {
        fProbands.clear();
        throw;
    }
    fProbands.clear();
}

void TPedigree::setProbands(eProbands probandState)
{
    try {
        for (TScreenObject *object : fSelectedObjects) {
            auto *ind = dynamic_cast<TSymbol *>(object);
            if (!ind)
                continue;
            // This is a toggle for each individual: one with any status loses it, whatever
            // probandState asks for, so a mixed selection ends up inverted.
            if (ind->probandStatus() == noProband) {
                ind->setProbandStatus(probandState);
                addProband(ind);
            } else {
                ind->setProbandStatus(noProband);
                checkProbandStatus(ind);
            }
            pedigreeWriter().saveIndividual(
                setSymInfo{siProbandStatus}, *ind, indexOfSymbol(ind), *this, nullptr);
        }
    } catch (const std::exception &) {
        // A failed write ends the run quietly, as the other editing toggles do; the
        // individuals done so far stay done.
    }
}

// Drops the old record and builds a fresh one from the current status, because addProband would
// return the old one unrefreshed. With noProband, the individual simply stays off the list.
void TPedigree::checkProbandStatus(TSymbol *ind)
{
    if (!ind)
        return;
    const int id = indexOfSymbol(ind);
    for (auto it = fProbands.begin(); it != fProbands.end(); ++it)
        if ((*it)->symID() == id) {
            fProbands.erase(it);
            break;
        }
    if (ind->probandStatus() != noProband)
        addProband(ind);
}
