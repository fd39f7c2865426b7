#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QString>
#include <QStringList>

/**
 * The reference data the model reads from the data module: ethnicity
 * descriptions, the names of the test kinds and the analysis tags of the
 * user-defined symbol marks. The data module implements it; tests install a
 * fake.
 */
class IModelLookups
{
public:
    virtual ~IModelLookups();

    /** The description of ethnicity `id`; empty when there is none. */
    virtual QString EthnicityFromID(int id) const = 0;
    /** The test kinds' descriptions in table order; kind k is entry k - 1. */
    virtual QStringList TestKinds() const = 0;
    /** The analysis tag the symbol table gives `mark`; -1 when the table has none
     * for it. */
    virtual int symbolAnalysisTag(eSymbolTypes mark) const = 0;
};

/**
 * Whether an ethnicity's description names an Ashkenazi ethnicity: it holds "ASHKENAZ" in any
 * case, as the reference data decides.
 */
bool isAshkenaziDescription(const QString &description);

/**
 * The process-wide look-ups: the open data module's, or a test's, put in place
 * (`TScopedInstance<const IModelLookups>`). Until one is, empty answers stand in
 * for a data module without a database: no ethnicities, no test kinds, no tags.
 */
const IModelLookups &modelLookups();
