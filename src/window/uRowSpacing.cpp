// Rows spaced after an edit of an individual's texts, as "Adjust symbol positions" spaces them,
// where the new texts run into a neighbour's.
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uMessageDialog.h"
#include "model/uDrawingStrings.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

/** A symbol the user moved with its move kept (its anchor deviations): placed by hand. */
bool placedByHand(const TSymbol &symbol)
{
    return symbol.anchorXDev() != 0 || symbol.anchorYDev() != 0;
}

/** Measures the texts of the symbols (their strWidth) as the automatic layout measures them. */
void measureTexts(TPedigree &pedigree, const std::vector<int> &indexes)
{
    onMeasuringCanvas(pedigree, [&](TCanvas &canvas) {
        std::vector<std::unique_ptr<TDrawingString>> scratch;
        for (const int i : indexes) {
            scratch.clear();
            pedigree.getSymbol(i)->addStrings(canvas, i, &scratch);
        }
    });
}

/** The symbol's name for a message: its names, else its id, and its number. */
QString named(const TSymbol &symbol)
{
    return symbol.generalID().trimmed();
}

} // namespace

bool TPedigreeObject::spaceRowsAfterTextEdit(const std::vector<int> &edited)
{
    TPedigree &pedigree = *fPedigree;
    if (!fStructuredPedigree || pedigree.IsReadOnlyPedigree() || edited.empty())
        return false;
    fStructuredPedigree->setInitialGenerations(true, 0);
    const TGenerationList &generations = fStructuredPedigree->generationList();
    std::set<int> rows;
    for (const int idx : edited) {
        int g = -1;
        int p = -1;
        if (fStructuredPedigree->locate(idx, g, p))
            rows.insert(g);
    }

    struct TShift
    {
        TSymbol *symbol;
        int by;
    };
    std::vector<TShift> shifts;
    QStringList meeting;
    QStringList byHand;
    const int units = std::max(settings().SeparationUnits(), 1);
    for (const int g : rows) {
        const TIndList &row = generations.GetItems(g)->inds;
        std::vector<int> indexes;
        for (int p = 0; p < row.Count(); ++p)
            indexes.push_back(row.GetItems(p)->ID);
        measureTexts(pedigree, indexes);
        const auto width = [&pedigree](int idx) {
            return std::max(pedigree.getSymbol(idx)->strWidth(), 0);
        };

        // Going right, each pair whose texts run into each other moves apart to the gap the
        // automatic layout gives their texts; the rest of the row follows, so the gaps met
        // before stay as they were.
        std::vector<TShift> rowShifts;
        QStringList rowMeeting;
        QStringList rowByHand;
        bool editedMeets = false;
        int shift = 0;
        for (int p = 1; p < int(indexes.size()); ++p) {
            TSymbol &left = *pedigree.getSymbol(indexes[std::size_t(p - 1)]);
            TSymbol &self = *pedigree.getSymbol(indexes[std::size_t(p)]);
            const int leftWidth = width(indexes[std::size_t(p - 1)]);
            const int selfWidth = width(indexes[std::size_t(p)]);
            if (self.pX() - left.pX() < (leftWidth + selfWidth + 1) / 2) {
                int need = (leftWidth + selfWidth) * 10 / (units * 2) + 2;
                const TFamAttributes *couple = pedigree.famAttributes().locate(&left, &self);
                if (!couple)
                    couple = pedigree.famAttributes().locate(&self, &left);
                if (couple)
                    need = std::max(need, couple->StrWidth() * 10 / units + 5);
                int more = need - (self.col() - left.col());
                if (more > 0) {
                    more += more % 2;
                    shift += more;
                    rowMeeting << QStringLiteral("%1 and %2").arg(named(left), named(self));
                    const auto isEdited = [&edited](int idx) {
                        return std::find(edited.begin(), edited.end(), idx) != edited.end();
                    };
                    editedMeets = editedMeets || isEdited(indexes[std::size_t(p - 1)])
                                  || isEdited(indexes[std::size_t(p)]);
                }
            }
            if (shift > 0) {
                rowShifts.push_back({&self, shift});
                if (placedByHand(self))
                    rowByHand << named(self);
            }
        }
        if (!editedMeets)
            continue;
        if (!rowByHand.isEmpty()) {
            meeting << rowMeeting;
            byHand << rowByHand;
            continue;
        }
        shifts.insert(shifts.end(), rowShifts.begin(), rowShifts.end());
    }

    if (!byHand.isEmpty())
        showMessageDialog(QStringLiteral("Spacing symbols"),
                          QStringLiteral("The texts of ") + meeting.join(QStringLiteral("; "))
                              + QStringLiteral(" run into each other."),
                          byHand.join(QStringLiteral(", "))
                              + QStringLiteral(" stand where they were placed by hand, so the row "
                                               "was left as it is. \"Adjust symbol positions\" "
                                               "(F4) clears it."),
                          cbOK,
                          0,
                          tiInformation);
    if (shifts.empty())
        return false;

    // A step of Undo of its own: the positions as they stood after the edit. Spacing that
    // cannot be stored is taken back, and the failure passed on.
    storedOrTakenBack([&] {
        recordMove();
        for (const TShift &shift : shifts)
            shift.symbol->setCol(shift.symbol->col() + shift.by);
        fStructuredPedigree->setInitialGenerations(true, 0);
        savePositions();
    });
    return true;
}

bool TPedigreeObject::spaceRowsOfSelectedAfterTextEdit()
{
    std::vector<int> selected;
    for (int i = 0; i < fPedigree->numSelectedObjects(); ++i)
        if (const auto *symbol = dynamic_cast<const TSymbol *>(fPedigree->getSelection(i)))
            selected.push_back(fPedigree->indexOfSymbol(symbol));
    return spaceRowsAfterTextEdit(selected);
}
