#include "database/uPedigreeCopy.h"

// Placeholders until the copy itself lands: nothing is copied, released or written.

TCopyOutcome copyCheckedPedigrees(ICopyEntries &entries,
                                  TDataConnection &,
                                  TDataConnection &,
                                  TDataConnection &,
                                  TDataConnection &,
                                  eCopyKinds,
                                  eUserActionKinds)
{
    TCopyOutcome outcome;
    for (int row = 0; row < entries.count(); ++row) {
        if (entries.isChecked(row))
            ++outcome.notCopied;
    }
    return outcome;
}

void ignoreCheckedOutPedigrees(
    ICopyEntries &, TDataConnection &, TDataConnection &, TDataConnection &, TDataConnection &)
{}
