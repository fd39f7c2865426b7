// The reading frame around the family-file readers and the mapping table's look-ups, which the
// readers' sources name but the fuzz targets never reach (they call the readers' own steps over
// stand-in conversions): reaching one is a fault of the target.
#include "database/uDataLookUp.h"
#include "sources/uXMLInput.h"

IXMLFamilyReader::~IXMLFamilyReader() = default;

int TXMLFamilyReader::readFamily(const QString &, TPedigree &, const TXMLStore &)
{
    __builtin_trap();
}

void TXMLFamilyReader::warnAfterImport(const QString &, const QString &)
{
    __builtin_trap();
}

void TDataLookUp::read()
{
    __builtin_trap();
}

const TDataLookUp::TRow *TDataLookUp::find(const QString &) const
{
    __builtin_trap();
}
