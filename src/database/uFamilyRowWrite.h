#pragma once

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"

#include <QString>
#include <QVariantList>

/**
 * Writes one row of a family through the source's lock-checked writer: it goes in only where the
 * family's lock is still this workstation's. False after a failure, which has been told (the
 * database's report, or that another workstation has taken the family).
 */
inline bool
writeFamilyRow(TPedigreeDBSource &source, const QString &sql, const QVariantList &values)
{
    try {
        source.writeStatement(sql, values);
        return true;
    } catch (const TDatabaseError &) {
        return false;
    }
}
