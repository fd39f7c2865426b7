#include "foundation/uClock.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"

QString TPedigree::SymbolString(bool *cancelled)
{
    const QChar separator(0x00AC);
    QString text =
        formatDateTime(shortDateFormat(), clockNow()) + separator + PedigreeNumber() + separator;
    if (cancelled)
        *cancelled = false;
    if (TSymbol *symbol = firstSelectedSymbol())
        text += symbol->getSymbolString(cancelled);
    return text;
}
