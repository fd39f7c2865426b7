#pragma once

#include "foundation/uScopedInstance.h"

#include <functional>

class TPedigree;

/**
 * The family-history XML export as the model reaches it: the open library puts the XML
 * source's savePedigree in place (`TScopedInstance<TPedigreeXMLExport>`). It answers whether a
 * file was written.
 */
struct TPedigreeXMLExport
{
    std::function<bool(TPedigree &pedigree)> savePedigree;
};
