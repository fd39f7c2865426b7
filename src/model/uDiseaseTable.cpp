/*
 * Defines the interface's virtual destructor out of line, in one unit.
 */
#include "model/uDiseaseTable.h"

IDiseaseTable::~IDiseaseTable() = default;
