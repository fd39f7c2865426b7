#include "foundation/uClock.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"

QString TPedigree::SymbolString(bool *cancelled)
{
    const QChar separator(0x00AC);
    // Quoted like the individual's items, so a family number with a blank stays one field.
    QString text =
        delimitedText({formatDateTime(shortDateFormat(), clockNow()), PedigreeNumber()}, separator)
        + separator;
    if (cancelled)
        *cancelled = false;
    if (TSymbol *symbol = firstSelectedSymbol())
        text += symbol->getSymbolString(cancelled);
    return text;
}
