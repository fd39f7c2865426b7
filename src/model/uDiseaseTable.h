#pragma once

#include "foundation/uGraphics.h"

#include <QString>

#include <optional>
#include <vector>

/** One disease of the pedigree database's table of diseases. */
struct TStoredDisease
{
    QString name;
    int id = -1;
    TColor colour = 0;
};

/**
 * The pedigree database's table of diseases as the disease key reads it. The database layer
 * gives one over the pedigree connection when that connection opens; tests give their own. A
 * failing read is reported to the user by the table and answered as a failure.
 */
class IDiseaseTable
{
public:
    virtual ~IDiseaseTable();

    /** What a look-up by code found. */
    struct TLookUp
    {
        /** The read failed (already reported). */
        bool failed = false;
        /** The first disease with the code; nothing when none has it. */
        std::optional<TStoredDisease> disease;
    };
    /** The disease whose ICD10 code is `code`, bound as a value. */
    virtual TLookUp findByICD10(const QString &code) = 0;
    /** Every disease, ordered by name; nothing when the read failed (already reported). */
    virtual std::optional<std::vector<TStoredDisease>> diseasesByName() = 0;
};
