#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"

// The first individual of an empty drawing, placed where the user clicked.

void TPedigree::CreateFirstSymbol(bool isMale, int x, int y)
{
    const QString sexText = isMale ? QStringLiteral("male") : QStringLiteral("female");
    if (showMessageDialog(QStringLiteral("Creating symbols"),
                          QStringLiteral("Do you want to create a ") + sexText
                              + QStringLiteral(" symbol?"),
                          QStringLiteral("It will be placed where the cursor is positioned."),
                          cbYes | cbNo,
                          0,
                          tiInformation)
        != mrYes)
        return;

    const int unit = settings().SeparationUnits();
    auto symbol = std::make_unique<TSymbol>();
    symbol->setSex(isMale ? male : female);
    symbol->setMumID(-1);
    symbol->setDadID(-1);
    // Grid units are tenths of the separation unit; without a unit it stands at the corner.
    symbol->setCol(unit > 0 ? x * 10 / unit : 0);
    symbol->setRow(unit > 0 ? y * 10 / unit : 0);
    TSymbol *added = addSymbol(std::move(symbol));
    pedigreeWriter().saveIndividual(setSymInfo{}, *added, indexOfSymbol(added), *this, nullptr);
    selectFirstSymbol();
}
