#pragma once

#include <QString>

namespace stirpex {

/**
 * What the source of the earlier program's version-3 database offers for the batch load of all
 * its families: the number of families, then their ids one by one, and the database's name.
 * It lives beside the window so that the source can offer it and the administration's batch
 * can drive it without either including the other.
 */
class IOrvane3Batch
{
public:
    virtual ~IOrvane3Batch() = default;
    virtual bool initOrvane3Batch(int &numFamilies) = 0;
    virtual bool nextOrvane3Batch(QString &id) = 0;
    virtual QString DatabaseName() const = 0;
};

} // namespace stirpex
