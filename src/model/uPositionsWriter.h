#pragma once

class TPedigree;

/**
 * A pedigree writer that stores the positions of a whole family at once. When the installed
 * writer is one, TPedigree::savePositions hands it the family instead of asking savePosition for
 * each object; what is stored is the same.
 */
class IPositionsWriter
{
public:
    virtual ~IPositionsWriter() = default;
    /**
     * Every object of the family whose position changed, stored as savePosition stores it: the
     * individuals, then the annotations, then the disease key.
     */
    virtual void savePositions(TPedigree &pedigree) = 0;
};
