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
#include <climits>
#include <memory>
#include <set>
#include <utility>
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

/** Whether a partnership's children hang from a sibship line (donor pregnancies do not). */
bool hasSibshipLine(const TRelationship &couple)
{
    const ePartnershipTypes kind = couple.partnershipType();
    return couple.numChildren() > 0 && kind != ptHasSurrogate && kind != ptSpermDonor
           && kind != ptOvumDonor && kind != ptSurrogate && kind != ptSurrogateOvumDonor;
}

/** Whether the two stand as the partners of a partnership with children. */
bool parentsTogether(const TPedigree &pedigree, const TSymbol *a, const TSymbol *b)
{
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship *couple = pedigree.getRelationship(r);
        if (couple && hasSibshipLine(*couple)
            && ((couple->Mum() == a && couple->Dad() == b)
                || (couple->Mum() == b && couple->Dad() == a)))
            return true;
    }
    return false;
}

/**
 * How far in pixels the texts of the row's symbols reach past the sibship lines that run under
 * them, to children standing lower: 0 when they stay clear. The texts must have been measured.
 */
int textsPastSibshipLines(const TPedigree &pedigree, const std::vector<int> &row)
{
    const int pen = std::max(1, settings().relLineWidth());
    const int half = settings().symRadius() / 10;
    int wanting = 0;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship *couple = pedigree.getRelationship(r);
        if (!couple || !hasSibshipLine(*couple))
            continue;
        // The line runs from the parents' middle over the children, above the highest of them
        // (their tops as the next drawing puts them, from where they stand).
        int top = INT_MAX;
        int left = INT_MAX;
        int right = INT_MIN;
        for (int i = 0; i < couple->numChildren(); ++i)
            if (const TSymbol *child = couple->getChild(i); child && child->visible()) {
                top = std::min(top, child->pY() - half);
                left = std::min(left, child->pX());
                right = std::max(right, child->pX());
            }
        for (const TSymbol *parent : {couple->Mum(), couple->Dad()})
            if (parent && parent->visible()) {
                left = std::min(left, parent->pX());
                right = std::max(right, parent->pX());
            }
        if (top == INT_MAX)
            continue;
        const int line = top - settings().SibLineHt() - couple->sibLineLevel() * sibshipLevelStep()
                         - pen * couple->sibLineMove();
        for (const int idx : row) {
            const TSymbol &symbol = *pedigree.getSymbol(idx);
            const int halfText = std::max(symbol.strWidth(), 0) / 2;
            if (!symbol.visible() || symbol.pY() >= line || symbol.pX() + halfText + pen < left
                || symbol.pX() - halfText - pen > right)
                continue;
            wanting =
                std::max(wanting, symbol.pY() + textsDepth(symbol) + roomAboveSibshipLine() - line);
        }
    }
    return wanting;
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
            // Partners with children: their line down to the children leaves the middle of the
            // line between them, clear of the texts below each.
            const int descentGap = parentsTogether(pedigree, &left, &self)
                                       ? descentGapColumns(leftWidth, selfWidth)
                                       : 0;
            const bool textsMeet = self.pX() - left.pX() < (leftWidth + selfWidth + 1) / 2;
            if (textsMeet || self.col() - left.col() < descentGap) {
                int need = descentGap;
                if (textsMeet) {
                    need = std::max(need, (leftWidth + selfWidth) * 10 / (units * 2) + 2);
                    const TFamAttributes *couple = pedigree.famAttributes().locate(&left, &self);
                    if (!couple)
                        couple = pedigree.famAttributes().locate(&self, &left);
                    if (couple)
                        need = std::max(need, couple->StrWidth() * 10 / units + 5);
                }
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
                                               "was left as it is. ")
                              + (settings().PropSpacing()
                                     ? QStringLiteral("\"Adjust symbol positions\" (F4) spaces "
                                                      "the whole family by its texts, and moves "
                                                      "the symbols placed by hand as well.")
                                     : QStringLiteral("Move them apart by hand, or turn on "
                                                      "\"Proportional spacing\" and use \"Adjust "
                                                      "symbol positions\" (F4), which moves the "
                                                      "symbols placed by hand as well.")),
                          cbOK,
                          0,
                          tiInformation);

    // A step of Undo of its own: the positions as they stood after the edit. Spacing that
    // cannot be stored is taken back, and the failure passed on.
    bool recorded = false;
    QStringList reaching;
    QStringList belowByHand;
    storedOrTakenBack([&] {
        const auto record = [this, &recorded] {
            if (!recorded)
                recordMove();
            recorded = true;
        };
        if (!shifts.empty()) {
            record();
            for (const TShift &shift : shifts)
                shift.symbol->setCol(shift.symbol->col() + shift.by);
        }

        // Texts grown down into the sibship lines under them: the rows below come down, unless
        // someone there was placed by hand.
        const int radius = std::max(settings().symRadius(), 1);
        std::vector<std::pair<int, int>> lowerings; // below which generation, by how many rows
        for (const int g : rows) {
            std::vector<int> own;
            for (const int idx : edited) {
                int eg = -1;
                int ep = -1;
                if (fStructuredPedigree->locate(idx, eg, ep) && eg == g)
                    own.push_back(idx);
            }
            const int wanting = textsPastSibshipLines(pedigree, own);
            if (wanting <= 0)
                continue;
            QStringList rowByHand;
            for (int below = g + 1; below < generations.Count(); ++below) {
                const TIndList &row = generations.GetItems(below)->inds;
                for (int p = 0; p < row.Count(); ++p)
                    if (const TSymbol *symbol = pedigree.getSymbol(row.GetItems(p)->ID);
                        symbol && placedByHand(*symbol))
                        rowByHand << named(*symbol);
            }
            if (!rowByHand.isEmpty()) {
                for (const int idx : own)
                    reaching << named(*pedigree.getSymbol(idx));
                belowByHand << rowByHand;
                continue;
            }
            lowerings.emplace_back(g, (wanting * 10 + radius - 1) / radius);
        }
        for (const auto &[g, by] : lowerings) {
            record();
            for (int below = g + 1; below < generations.Count(); ++below) {
                const TIndList &row = generations.GetItems(below)->inds;
                for (int p = 0; p < row.Count(); ++p)
                    if (TSymbol *symbol = pedigree.getSymbol(row.GetItems(p)->ID))
                        symbol->setRow(symbol->row() + by);
            }
        }
        // Texts grown, or rows brought down, under a key nobody placed: it moves below them,
        // stored with the spacing, in its step of Undo when there is one.
        const bool keyMoved = keepKeyClearOfFamily();
        if (!recorded && !keyMoved)
            return;
        if (recorded)
            fStructuredPedigree->setInitialGenerations(true, 0);
        savePositions();
    });
    // Told once the spacing stands, never while its writing is open.
    if (!belowByHand.isEmpty())
        showMessageDialog(QStringLiteral("Spacing symbols"),
                          QStringLiteral("The texts of ") + reaching.join(QStringLiteral(", "))
                              + QStringLiteral(" run into the lines to the children below."),
                          belowByHand.join(QStringLiteral(", "))
                              + QStringLiteral(" stand where they were placed by hand, so the rows "
                                               "were left as they are and the texts that would "
                                               "cross the lines are drawn beside the others. "
                                               "\"Adjust symbol positions\" (F4) brings the rows "
                                               "down below the texts, and moves the symbols "
                                               "placed by hand as well."),
                          cbOK,
                          0,
                          tiInformation);
    return recorded;
}

bool TPedigreeObject::spaceRowsOfSelectedAfterTextEdit()
{
    std::vector<int> selected;
    for (int i = 0; i < fPedigree->numSelectedObjects(); ++i)
        if (const auto *symbol = dynamic_cast<const TSymbol *>(fPedigree->getSelection(i)))
            selected.push_back(fPedigree->indexOfSymbol(symbol));
    return spaceRowsAfterTextEdit(selected);
}
