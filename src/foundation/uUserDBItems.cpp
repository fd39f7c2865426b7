#include "uAttributes.h"

void TViewAttributes::getSymbolStrings(const QString &symbolID, QStringList &userStrings) const
{
    for (const QStringList &lines : fUserStringLists) {
        if (!lines.isEmpty() && lines.first() == symbolID) {
            userStrings = lines.mid(1);
            return;
        }
    }
}
