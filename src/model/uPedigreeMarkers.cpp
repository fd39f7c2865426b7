// The genetic markers of the whole family: pasting alleles, the markers shown, haplotype
// building, founder colours and the changes made on the drawing.
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

/** Every allele of the family and whether its row is stored, to put back when a write fails. */
class TAlleleSnapshot
{
public:
    // Copies by position: the outer list follows the individuals' indexes, deleted ones included,
    // and the inner one each individual's marker order. No names or ids are kept, so neither order
    // may change between this copy and restore.
    explicit TAlleleSnapshot(const TPedigree &pedigree)
    {
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TIndMarkers &markers = pedigree.getSymbol(i)->Markers();
            std::vector<TStoredMarker> &kept = fMarkers.emplace_back();
            for (int m = 0; m < markers.numMarkers(); ++m) {
                const TIndMarker &marker = *markers.getMarker(m);
                TStoredMarker &one = kept.emplace_back();
                for (int a = 1; a <= 4; ++a)
                    one.alleles[std::size_t(a - 1)] = marker.getAllele(a);
                // The flag is kept with the alleles because a rollback takes back rows written in
                // the transaction; a marker still flagged as stored would then point at a row the
                // database does not have.
                one.isInDB = marker.IsInDB();
            }
        }
    }

    // Writes the copied values back into the existing marker objects, so pointers and references
    // to them stay good. Both loops stop at the shorter of the two lists: an individual or marker
    // added since the copy is left as it is.
    void restore(TPedigree &pedigree) const
    {
        for (int i = 0; i < pedigree.numSymbols() && std::size_t(i) < fMarkers.size(); ++i) {
            TIndMarkers &markers = pedigree.getSymbol(i)->Markers();
            const std::vector<TStoredMarker> &kept = fMarkers[std::size_t(i)];
            for (int m = 0; m < markers.numMarkers() && std::size_t(m) < kept.size(); ++m) {
                TIndMarker &marker = *markers.getMarker(m);
                // Alleles are numbered from 1 to 4 while the array starts at 0, hence the a - 1.
                for (int a = 1; a <= 4; ++a)
                    marker.setAllele(a, kept[std::size_t(m)].alleles[std::size_t(a - 1)]);
                marker.setIsInDB(kept[std::size_t(m)].isInDB);
            }
        }
    }

private:
    struct TStoredMarker
    {
        std::array<TAllele, 4> alleles{};
        bool isInDB = false;
    };
    // First index: the individual's place in the pedigree. Second index: the marker's place in
    // that individual's list.
    std::vector<std::vector<TStoredMarker>> fMarkers;
};

/**
 * Runs `body` in one transaction of the writer. A failure, the commit's included, rolls back
 * what was begun and, when the body changes memory, puts every allele back as it was, so that
 * the drawing never shows what the database does not hold; the failure is passed on.
 */
template <typename Body> void writeMarkers(TPedigree &pedigree, bool changesMemory, Body &&body)
{
    // Copying the whole family is paid for only when the body touches alleles or flags; the copy
    // is complete before the transaction begins, so a failure at any later step finds it ready.
    std::optional<TAlleleSnapshot> before;
    if (changesMemory)
        before.emplace(pedigree);
    IPedigreeWriter &writer = pedigreeWriter();
    // The answer is handed back to the commit or the rollback, so the writer knows in both whether
    // this call began the transaction.
    const bool began = writer.beginTransaction();
    bool ended = false;
    try {
        body(writer);
        // Set before the commit, not after it: once the commit has been tried, a false answer or
        // an exception from it must not lead to a rollback call as well. The alleles are put back
        // in either case.
        ended = true;
        if (!writer.commitTransaction(began))
            throw std::runtime_error("The genetic markers could not be stored.");
    } catch (...) {
        if (!ended)
            writer.rollbackTransaction(began);
        if (before)
            before->restore(pedigree);
        // Rethrows the same exception, so callers' statements after writeMarkers run only when the
        // commit succeeded.
        throw;
    }
}

/** The parent at `index`, or null when there is none: a deleted parent counts as missing. */
TSymbol *livingParent(const TPedigree &pedigree, int index)
{
    TSymbol *parent = index >= 0 ? pedigree.getSymbol(index) : nullptr;
    return parent && !parent->isDeleted() ? parent : nullptr;
}

TIndMarkers *markersOf(TSymbol *symbol)
{
    // Null passes straight through: the haplotype building is given a null marker list for a
    // missing or deleted parent.
    return symbol ? &symbol->Markers() : nullptr;
}

bool hasMarkers(const TSymbol *symbol)
{
    // A missing parent and a parent without markers give the same answer, which is what lets the
    // founder colouring treat both as untyped.
    return symbol && symbol->Markers().numMarkers() > 0;
}

/** The individual's marker of that name, or null. */
TIndMarker *markerNamed(TSymbol &symbol, const QString &name)
{
    TIndMarkers &markers = symbol.Markers();
    return markers.getMarker(markers.indexOfMarker(name));
}

/** A founder code gets its colour the first time it is handed out. */
void colourCodeWhenUnset(int code)
{
    // A code that already has a colour keeps it, so colouring the family again, or reusing a code
    // after the table wraps, does not change colours the user has seen or chosen.
    if (originFillColour(code) != origins::kUnset)
        return;
    const int r = clockRandom(255);
    const int g = clockRandom(255);
    const int b = clockRandom(255);
    // Red sits in the lowest byte, then green, then blue: r = 200, g = 100, b = 50 gives 200 +
    // 25600 + 3276800 = 3302600. One channel of 144 or more is enough for black text, so this fill
    // gets black, while 100, 100, 100 gets white.
    const TColor fill = r + 256 * g + 65536 * b;
    const TColor text = (r >= 144 || g >= 144 || b >= 144) ? clBlack : clWhite;
    setOriginColour(code, text, fill);
}

} // namespace

// ---- Paste and the markers shown ----

void TPedigree::pasteMarkers(const QString & /*clipText*/)
{
    // The clipboard needs a QGuiApplication. With no application object, or only a
    // QCoreApplication, the cast gives null and nothing is pasted.
    const QGuiApplication *application =
        qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    pasteMarkerText(QGuiApplication::clipboard()->text());
}

// Turns each line of tab-separated text into one marker row in the database. A line with an
// unknown individual or marker is reported and skipped while the others go on; an exception undoes
// the whole paste, since all lines share one transaction.
void TPedigree::pasteMarkerText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!markersMayChange(IsReadOnlyPedigree()))
        return;
    TMarkerPositions positions{};
    if (getMrkrPasteFormat(true, positions)) {
        // False, because the body only creates database rows and leaves the alleles in memory
        // alone, so there is nothing to put back.
        writeMarkers(*this, false, [&](IPedigreeWriter &writer) {
            // A Windows line end is cut twice, between its two characters as well; the empty piece
            // this makes is dropped by SkipEmptyParts, as are blank lines.
            static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
            for (const QString &line : text.split(lineBreak, Qt::SkipEmptyParts)) {
                // An empty field keeps its column: the columns after it stay where the format
                // says they are.
                const QStringList fields = line.split(QLatin1Char('\t'));
                // Positions count from 1. For a line with the four fields A, M1, 3 and 5, position
                // 2 gives M1, while 0, a negative position or 5 gives no value instead of reading
                // outside the list.
                const auto field = [&fields](int position) -> std::optional<QString> {
                    if (position < 1 || position > fields.size())
                        return std::nullopt;
                    return fields.at(position - 1);
                };
                const QString id = field(positions[0]).value_or(QString());
                TSymbol *owner = nullptr;
                for (int i = 0; i < numSymbols() && !owner; ++i) {
                    // The first match in list order takes the row when several individuals share
                    // an id.
                    TSymbol *symbol = getSymbol(i);
                    // Only a stored individual can be given rows.
                    if (symbol->individualID() == id && !symbol->getDBID(PedigreeDB).isEmpty())
                        owner = symbol;
                }
                if (!owner) {
                    showMessageDialog(QStringLiteral("Pasting markers"),
                                      QStringLiteral("ID not found - ") + id,
                                      QString(),
                                      cbOK,
                                      0,
                                      tiWarning);
                    continue;
                }
                // A negative position means the format has no name column, and the marker is then
                // looked up as "?". A column that is merely absent from this line gives an empty
                // name instead.
                const QString name = positions[1] < 0 ? QStringLiteral("?")
                                                      : field(positions[1]).value_or(QString());
                std::array<int, 4> alleles{};
                // Entries 2 to 5 of the positions belong to the four alleles. A missing column, an
                // empty field or a text that is not a whole number becomes 0, so a short line
                // still yields a row.
                for (std::size_t a = 0; a < alleles.size(); ++a)
                    alleles[a] = field(positions[a + 2]).value_or(QString()).trimmed().toInt();
                const int markerID = writer.markerIDByName(name);
                if (markerID < 0) {
                    showMessageDialog(QStringLiteral("Paste markers"),
                                      QStringLiteral("Marker \"") + name
                                          + QStringLiteral("\" not recognised in the database."),
                                      QString(),
                                      cbOK,
                                      0,
                                      tiError);
                    continue;
                }
                writer.CreateIndMarkerRecord(owner->getDBID(PedigreeDB),
                                             markerID,
                                             alleles[0],
                                             alleles[1],
                                             alleles[2],
                                             alleles[3]);
            }
        });
    }
    // Also runs when the format was not confirmed and nothing was pasted; a failed write leaves by
    // its exception before reaching it.
    loadCurrentMarkers();
}

// Refills the list of marker names that haplotype building and founder colouring work through.
// Markers outside this list get no founder codes and pass no origins down.
void TPedigree::loadCurrentMarkers()
{
    pedigreeWriter().getCurrentMarkers(settings().ChromosomeOrSet(), fCurrentMarkers);
}

// ---- Haplotypes ----

void TPedigree::makeHaplotypes(eHaplotyping kind)
{
    switch (kind) {
    case ehDominant:
        return;
    case ehMerlin:
        // Merlin's alleles are stored after the next drawing: a family that may not change
        // them is told so once, before the program runs.
        if (!markersMayChange(IsReadOnlyPedigree()))
            return;
        setHaplotypesWithMerlin();
        return;
    case ehRecessive: {
        // buildRecessiveHaplotypes dereferences the selected individual and both parents without
        // testing them, so this check has to come before it and use the same livingParent rule.
        const TSymbol *affected = firstSelectedSymbol();
        if (!affected || !livingParent(*this, affected->DadID())
            || !livingParent(*this, affected->MumID())) {
            showMessageDialog(QStringLiteral("Haplotypes"),
                              QStringLiteral("Select the affected individual, with both parents "
                                             "in the pedigree, first."),
                              QString(),
                              cbOK,
                              0,
                              tiWarning);
            return;
        }
        if (!markersMayChange(IsReadOnlyPedigree()))
            return;
        writeMarkers(*this, true, [this](IPedigreeWriter &) { buildRecessiveHaplotypes(); });
        return;
    }
    case ehGeneral:
    case ehNoCrossOver:
        break;
    }
    if (!markersMayChange(IsReadOnlyPedigree()))
        return;
    // The founder colouring that follows writes everyone the building changed, in the same
    // transaction, so the building itself writes nothing.
    writeMarkers(*this, true, [this, kind](IPedigreeWriter &) {
        // Builds each individual against its parents in list order. A parent that is missing or
        // deleted goes in as null.
        for (int i = 0; i < numSymbols(); ++i) {
            TSymbol &symbol = *getSymbol(i);
            if (symbol.isDeleted())
                continue;
            symbol.Markers().makeHaplotypes(kind,
                                            symbol.sex(),
                                            markersOf(livingParent(*this, symbol.DadID())),
                                            false,
                                            markersOf(livingParent(*this, symbol.MumID())),
                                            false,
                                            &fCurrentMarkers);
        }
        // Called inside the same body, so a write failing here also takes back the allele order
        // built just above, not only the colours.
        colourFounderHaplotypes();
    });
    // Reached only after a successful commit; after a failure the setting and the box stay as they
    // were.
    settings().setDrawHapotypeBox(false);
    setHaplotypeBox(false);
}

// Works outwards from the affected child: its own haplotypes, then the parents' as seen from it,
// then the full siblings, and last the parents' re-coding. Must run inside writeMarkers, which
// supplies the transaction and puts the alleles back on failure.
void TPedigree::buildRecessiveHaplotypes()
{
    IPedigreeWriter &writer = pedigreeWriter();
    TSymbol &affected = *firstSelectedSymbol();
    TSymbol &father = *livingParent(*this, affected.DadID());
    TSymbol &mother = *livingParent(*this, affected.MumID());
    affected.Markers().makeHaplotypes(ehRecessive,
                                      affected.sex(),
                                      &father.Markers(),
                                      false,
                                      &mother.Markers(),
                                      false,
                                      &fCurrentMarkers);
    writer.writeIndMarkers(affected, nullptr);
    affected.Markers().setParentalMarkers(&father.Markers(), &mother.Markers(), &fCurrentMarkers);
    // The siblings read the parents' alleles as the affected child left them, before the
    // re-coding.
    for (int i = 0; i < numSymbols(); ++i) {
        TSymbol &sibling = *getSymbol(i);
        // Only full siblings pass: both parent indexes must equal those of the affected
        // individual, so half-siblings keep their markers unchanged.
        if (&sibling == &affected || sibling.isDeleted() || sibling.MumID() != affected.MumID()
            || sibling.DadID() != affected.DadID())
            continue;
        sibling.Markers().setSibMarkers(
            &father.Markers(), &mother.Markers(), sibling.sex(), &fCurrentMarkers);
        writer.writeIndMarkers(sibling, nullptr);
    }
    // Must stay after the sibling loop, which still needs the parents' origins before re-coding.
    // The parents are written only after this, so their rows hold the final origins.
    father.Markers().recodeRecessiveOrigins();
    mother.Markers().recodeRecessiveOrigins();
    writer.writeIndMarkers(mother, nullptr);
    writer.writeIndMarkers(father, nullptr);
}

void TPedigree::setFounderHaplotypeColours(eHaplotyping /*kind*/)
{
    if (!markersMayChange(IsReadOnlyPedigree()))
        return;
    writeMarkers(*this, true, [this](IPedigreeWriter &) { colourFounderHaplotypes(); });
}

// Works in three steps: new codes for every side that has no typed parent to take them from, then
// codes handed from parents to children until nothing waits, then a write of everyone not deleted.
// It begins no transaction itself, so it has to be called from within writeMarkers.
void TPedigree::colourFounderHaplotypes()
{
    clockRandomize();
    const std::size_t count = std::size_t(numSymbols());
    // One flag per individual and side. Allele 1 is the paternal side and allele 2 the maternal
    // one; a set flag means that side's origins are final for this run.
    std::vector<bool> paternalSettled(count, false);
    std::vector<bool> maternalSettled(count, false);
    // One below the first founder code, because nextCode steps forward before it answers.
    int code = origins::kFirstFounder - 1;
    // The table ends at 135: later founder haplotypes share the codes from 16 again.
    const auto nextCode = [&code] {
        // After 134 comes 135, and after 135 comes 16. Each typed founder takes two codes, so
        // sharing begins with the 61st founder if no other side has used any.
        code = code >= origins::kCount - 1 ? origins::kFirstFounder : code + 1;
        colourCodeWhenUnset(code);
        return code;
    };
    // Gives one side the same code at every current marker, as origin and as colour. Markers the
    // individual lacks are skipped, so for someone without markers a code is used up but nothing
    // is changed.
    const auto giveCode = [this](TSymbol &symbol, int alleleIndex, int value) {
        for (const QString &name : fCurrentMarkers)
            if (TIndMarker *marker = markerNamed(symbol, name)) {
                marker->getAllele(alleleIndex).origin = value;
                marker->getAllele(alleleIndex).colour = value;
            }
    };

    for (int i = 0; i < numSymbols(); ++i) {
        TSymbol &symbol = *getSymbol(i);
        if (symbol.isDeleted())
            continue;
        const TSymbol *father = livingParent(*this, symbol.DadID());
        const TSymbol *mother = livingParent(*this, symbol.MumID());
        if (hasMarkers(&symbol) && !hasMarkers(father) && !hasMarkers(mother)) {
            // A typed founder: its alleles are put in the order its first child shows; a
            // founder without children keeps its order and is only coded.
            for (int c = 0; c < numSymbols(); ++c) {
                const TSymbol &child = *getSymbol(c);
                if (child.isDeleted() || (child.MumID() != i && child.DadID() != i))
                    continue;
                // Any sex other than male is handled as the mother. The other parent goes in as
                // null, so only this founder's alleles are offered for ordering.
                const bool asFather = symbol.sex() == male;
                child.Markers().setParentalMarkers(asFather ? &symbol.Markers() : nullptr,
                                                   asFather ? nullptr : &symbol.Markers(),
                                                   &fCurrentMarkers);
                break;
            }
            giveCode(symbol, 1, nextCode());
            giveCode(symbol, 2, nextCode());
            paternalSettled[std::size_t(i)] = maternalSettled[std::size_t(i)] = true;
        } else if (!hasMarkers(&symbol) || !hasMarkers(father)) {
            // Covers individuals without markers and typed ones whose typed parent is the mother
            // alone. Only the paternal side is settled; the maternal side waits for the loop
            // below.
            giveCode(symbol, 1, nextCode());
            paternalSettled[std::size_t(i)] = true;
        } else if (!hasMarkers(mother)) {
            // Here the father is typed and the mother is not, so only the maternal side needs a
            // new code. With both parents typed neither branch applies, and both sides wait for
            // the loop.
            giveCode(symbol, 2, nextCode());
            maternalSettled[std::size_t(i)] = true;
        }
    }

    // A side takes its parent's codes once that parent has both of its own: which of the
    // parent's haplotypes was passed depends on both.
    const auto settled = [&](int index) {
        return paternalSettled[std::size_t(index)] && maternalSettled[std::size_t(index)];
    };
    // Finds which of the parent's two haplotypes a child's allele came from by comparing allele
    // values, marker by marker, and copies that haplotype's origin. The colour field is not
    // touched.
    const auto passDown = [this](TSymbol &symbol, TSymbol &parent, bool paternal) {
        const int own = paternal ? 1 : 2;
        for (const QString &name : fCurrentMarkers) {
            TIndMarker *marker = markerNamed(symbol, name);
            const TIndMarker *from = markerNamed(parent, name);
            if (!marker || !from)
                continue;
            TAllele &allele = marker->getAllele(own);
            // An allele whose origin is 0 or marked as a Mendelian error keeps that mark; a
            // founder code would hide it.
            if (allele.origin == 0 || allele.origin == origins::kMendelianError)
                continue;
            const TAllele &p1 = from->getAllele(1);
            const TAllele &p2 = from->getAllele(2);
            // Two equal parental alleles cannot tell which haplotype was passed, so the origin
            // becomes 0. Otherwise take a parent with alleles 3 and 5 and origins 16 and 17: a
            // child's 5 gets 17 and its 3 gets 16. A value matching neither falls to the parent's
            // first origin on the paternal side and to the second on the maternal side.
            if (p1.allele == p2.allele)
                allele.origin = 0;
            else if (paternal)
                allele.origin = allele.allele == p2.allele ? p2.origin : p1.origin;
            else
                allele.origin = allele.allele == p1.allele ? p1.origin : p2.origin;
        }
    };
    // Parents may stand after their children in the list, so one pass may not be enough. Every
    // further pass needs at least one newly settled side, and settled sides never reopen, so the
    // loop ends.
    for (;;) {
        bool progress = false;
        bool allSettled = true;
        for (int i = 0; i < numSymbols(); ++i) {
            TSymbol &symbol = *getSymbol(i);
            if (symbol.isDeleted())
                continue;
            for (const bool paternal : {true, false}) {
                std::vector<bool> &side = paternal ? paternalSettled : maternalSettled;
                if (side[std::size_t(i)])
                    continue;
                const int parentIndex = paternal ? symbol.DadID() : symbol.MumID();
                TSymbol *parent = livingParent(*this, parentIndex);
                if (parent && !settled(parentIndex)) {
                    allSettled = false;
                    continue;
                }
                // With no living parent there is nothing to copy: the side keeps its origins and
                // is settled, so that its own children do not wait for it.
                if (parent)
                    passDown(symbol, *parent, paternal);
                side[std::size_t(i)] = true;
                progress = true;
            }
        }
        if (allSettled)
            break;
        // Only a loop in the parent links can leave sides waiting on each other: those keep
        // the origins they have.
        if (!progress)
            break;
    }

    // Everyone not deleted is written, changed or not, which also stores what makeHaplotypes built
    // without writing.
    IPedigreeWriter &writer = pedigreeWriter();
    for (int i = 0; i < numSymbols(); ++i)
        if (TSymbol &symbol = *getSymbol(i); !symbol.isDeleted())
            writer.writeIndMarkers(symbol, nullptr);
}

// ---- Changes made on the drawing ----

int TPedigree::boxColourCode(int tag)
{
    // Tags count from 1 and the table from 0: tag 1 gives code 5 and tag 15 gives 12. A tag
    // outside 1 to 15 falls back to the Mendelian error code.
    static constexpr std::array<int, 15> kCodes = {
        5, 6, 4, 3, 0, 1, 2, 7, 8, 9, 10, 11, 13, 14, 12};
    return tag >= 1 && tag <= int(kCodes.size()) ? kCodes[std::size_t(tag - 1)]
                                                 : origins::kMendelianError;
}

// Remembers the pick without checking it; the methods that use it test it. The pointer is not
// owned, so the individual must outlive the selection or the selection be cleared with null.
void TPedigree::selectAllele(TSymbol *symbol, int marker, int allele)
{
    fSelectedMarkerSym = symbol;
    fSelectedMarker = marker;
    fSelectedAllele = allele;
}

int TPedigree::selectedAlleleOrigin() const
{
    // -1 stands for no usable selection. Origin 0 is a valid answer, so callers test for a
    // negative value and not for zero.
    if (!fSelectedMarkerSym || fSelectedAllele < 1 || fSelectedAllele > 4)
        return -1;
    const TIndMarker *marker = fSelectedMarkerSym->Markers().getMarker(fSelectedMarker);
    return marker ? marker->getAllele(fSelectedAllele).origin : -1;
}

void TPedigree::ChangeBoxColours(int tag)
{
    // Read once before the loop, because the loop also overwrites the selected allele's own
    // origin.
    const int chosen = selectedAlleleOrigin();
    if (chosen < 0)
        return;
    // Alleles that already carried this code can no longer be told from the recoloured ones. The
    // change is made in memory only; saveIndMarkers stores it.
    const int code = boxColourCode(tag);
    for (int i = 0; i < numSymbols(); ++i) {
        TSymbol &symbol = *getSymbol(i);
        if (symbol.isDeleted())
            continue;
        TIndMarkers &markers = symbol.Markers();
        for (int m = 0; m < markers.numMarkers(); ++m)
            for (const int a : {1, 2})
                if (TAllele &allele = markers.getMarker(m)->getAllele(a); allele.origin == chosen)
                    allele.origin = code;
    }
}

bool TPedigree::ChangeHaplotypeColour(TColor colour)
{
    // Changes the colour table's entry for the code, not the alleles, so everything drawn with
    // that origin follows at once.
    const int code = selectedAlleleOrigin();
    if (code < 0 || colour < 0)
        return false;
    // The mask tests the top bit of each channel: dark means all three are below 128. 0x7F7F7F
    // gets white text, 0x800000 gets black.
    const bool dark = (colour & 0x808080) == 0;
    setOriginColour(code, dark ? clWhite : clBlack, colour);
    return true;
}

void TPedigree::setHaplotypeBox(bool showBox)
{
    geneticMarkerBox().setVisible(showBox);
}

void TPedigree::SwapAlleles()
{
    if (!fSelectedMarkerSym)
        return;
    TSymbol &symbol = *fSelectedMarkerSym;
    TIndMarker *marker = symbol.Markers().getMarker(fSelectedMarker);
    if (!marker)
        return;
    if (!markersMayChange(IsReadOnlyPedigree()))
        return;
    writeMarkers(*this, true, [&](IPedigreeWriter &writer) {
        // A copy, not a reference: the next line overwrites allele 1. Origin and colour travel
        // with the allele value.
        const TAllele first = marker->getAllele(1);
        marker->setAllele(1, marker->getAllele(2));
        marker->setAllele(2, first);
        writer.writeIndMarkers(symbol, nullptr);
    });
}

void TPedigree::saveIndMarkers()
{
    if (!markersMayChange(IsReadOnlyPedigree()))
        return;
    // The body changes no allele itself; passing true means that a failed save also puts the
    // stored flags back. Unlike the founder colouring, this writes deleted individuals too.
    writeMarkers(*this, true, [this](IPedigreeWriter &writer) {
        for (int i = 0; i < numSymbols(); ++i)
            writer.writeIndMarkers(*getSymbol(i), nullptr);
    });
}
