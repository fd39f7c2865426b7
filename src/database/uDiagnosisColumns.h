#pragma once

#include "database/uIndividualColumns.h"

class TManifestationStatuses;

/**
 * The binding of an individual's diagnosis to its row of `IndividualManifestations`: the insert,
 * the update and the load are loops over this one table. The rows' three slots each keep an age
 * of onset, a confirmation, a date and a source (with the hospital behind a "¬").
 */

/** What a diagnosis's written values depend on beside its statuses. */
struct TDiagnosisValues
{
    /** Dates go in the database's order. */
    const TPedigreeDBSource &source;
    /** A new row's key, its individual and its disease. */
    int diagnosisKey = -1;
    QString individualID = {};
    int diseaseID = -1;
};

struct TDiagnosisColumn
{
    const char *column;
    eColumnType type;
    /** How the update writes it; the row's ids are never updated. */
    eUpdateForm form;
    bool updated;
    /** The slot (1 to 3) of a slot's column; 0 for the others. */
    int slot;
    QString (*get)(const TManifestationStatuses &statuses, int slot, const TDiagnosisValues &values);
    /** Null for the ids, which the load takes from the joined rows itself. */
    void (*set)(TManifestationStatuses &statuses, int slot, const QVariant &value, eDateTypes order);
    /** The schema's column, which dates it (never null once the table is built). */
    const TColumnDef *schema = nullptr;
};

/** Every column of `IndividualManifestations` a diagnosis keeps, in the order the insert writes them. */
const std::vector<TDiagnosisColumn> &diagnosisColumns();
