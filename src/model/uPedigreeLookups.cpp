// Looking individuals up by their ids, walking the family, counts, the family's symbol
// meanings and its update history.

#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uDrawnBoxes.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"

#include <QChar>
#include <QHash>
#include <QLatin1Char>

#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_set>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The last digit any decimal writing of `id` ends with ("-0057" and "57" both end in '7').
QChar lastDigitOf(int id)
{
    const std::int64_t magnitude = id < 0 ? -std::int64_t(id) : std::int64_t(id);
    return QChar(QLatin1Char(char('0' + magnitude % 10)));
}

/**
 * Reads a stored id as a whole decimal number: blanks around it, an optional sign, digits.
 * An empty text, any other character, or a number outside 32 bits reads as nothing.
 */
bool readStoredNumber(const QString &text, int &value)
{
    const QChar *p = text.constData();
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(p[first]))
        ++first;
    while (last > first && isBlank(p[last - 1]))
        --last;
    if (first == last)
        return false;
    bool negative = false;
    if (p[first] == QLatin1Char('+') || p[first] == QLatin1Char('-')) {
        negative = p[first] == QLatin1Char('-');
        ++first;
    }
    if (first == last)
        return false;
    std::int64_t number = 0;
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
        if (number > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min())
        return false;
    value = int(number);
    return true;
}

/**
 * Whether a stored id, read as a number, is `id`. Scans over whole families call this for
 * every individual, so a text that cannot end in the right digit is turned away before it
 * is read.
 */
bool storedIdIs(const QString &text, int id, QChar lastDigit)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1)))
        --end;
    if (end == 0 || text.at(end - 1) != lastDigit)
        return false;
    int value = 0;
    return readStoredNumber(text, value) && value == id;
}

// A date and time in the process-wide short date format, then the time of day.
QString dateTimeText(const QDateTime &dateTime)
{
    QString pattern = shortDateFormat();
    pattern.replace(QLatin1Char('D'), QLatin1Char('d')).replace(QLatin1Char('Y'), QLatin1Char('y'));
    return dateTime.date().toString(pattern) + QLatin1Char(' ')
           + dateTime.time().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

// ---- Indexed access and counts ----

int TPedigree::indexOfSymbol(const TSymbol *sym) const
{
    if (!sym)
        return -1;
    for (std::size_t i = 0; i < fSymbols.size(); ++i)
        if (fSymbols[i].get() == sym)
            return int(i);
    return -1;
}

TSymbol *TPedigree::getSymbol(int idx) const
{
    return idx >= 0 && idx < numSymbols() ? fSymbols[std::size_t(idx)].get() : nullptr;
}

TRelationship *TPedigree::getRelationship(int idx) const
{
    return idx >= 0 && idx < numRelationships() ? fRelationships[std::size_t(idx)].get() : nullptr;
}

TAnnotation *TPedigree::getAnnotation(int idx) const
{
    return idx >= 0 && idx < numAnnotations() ? fAnnotations[std::size_t(idx)].get() : nullptr;
}

TDrawnBox *TPedigree::getBox(int idx) const
{
    return idx >= 0 && idx < numBoxes() ? boxes()[std::size_t(idx)] : nullptr;
}

int TPedigree::numSymbols() const
{
    return int(fSymbols.size());
}

int TPedigree::numRelationships() const
{
    return int(fRelationships.size());
}

int TPedigree::numAnnotations() const
{
    return int(fAnnotations.size());
}

int TPedigree::numBoxes() const
{
    return int(boxes().size());
}

int TPedigree::numUpdates() const
{
    return int(fUpdateList.size());
}

int TPedigree::numFamAttributes() const
{
    return fFamAttributes.number();
}

int TPedigree::numSymsDeleted() const
{
    int count = 0;
    for (const auto &sym : fSymbols)
        if (sym->isDeleted())
            ++count;
    return count;
}

int TPedigree::NumSymsMoved() const
{
    int count = 0;
    for (const auto &sym : fSymbols)
        if (sym->anchorXDev() != 0 || sym->anchorYDev() != 0)
            ++count;
    return count;
}

bool TPedigree::isForCalculation(const TSymbol &sym)
{
    return !sym.isDeleted() && sym.AdoptionStatus() != Into_Family
           && sym.AdoptionStatus() != Possibly_Into_Family;
}

int TPedigree::numSymbolsForCalculation() const
{
    int count = 0;
    for (const auto &sym : fSymbols)
        if (isForCalculation(*sym))
            ++count;
    return count;
}

int TPedigree::nSingleParent()
{
    // The test the earlier pedigree program's hand-over relies on, as it has always been
    // counted: note that it compares the other parent with 0, not with -1.
    int count = 0;
    for (const auto &sym : fSymbols) {
        if (!sym->visible())
            continue;
        if ((sym->MumID() == -1 && sym->DadID() != 0) || (sym->DadID() == -1 && sym->MumID() != 0))
            ++count;
    }
    fnSingleParent = count;
    return count;
}

// ---- Lookups by id ----

int TPedigree::indexFromNumericID(TDBs slot, int ID, bool visibleOnly) const
{
    // An empty id never reads as a number, so imported individuals without one are passed
    // over, as are ids that are not numbers.
    const QChar digit = lastDigitOf(ID);
    for (std::size_t i = 0; i < fSymbols.size(); ++i) {
        const TSymbol &sym = *fSymbols[i];
        if (storedIdIs(sym.getDBID(slot), ID, digit) && (!visibleOnly || sym.visible()))
            return int(i);
    }
    return -1;
}

int TPedigree::symbolIndexFromDBID(int ID, bool includeVisible) const
{
    return indexFromNumericID(PedigreeDB, ID, !includeVisible);
}

int TPedigree::findByPedigreeDBID(int ID, bool includeDeleted) const
{
    return indexFromNumericID(PedigreeDB, ID, !includeDeleted);
}

int TPedigree::symbolIndexFromOtherDBID(int ID) const
{
    return indexFromNumericID(fOtherDBType, ID, true);
}

int TPedigree::symbolIndexFromRezuzDBID(int ID) const
{
    return indexFromNumericID(RezuzDB, ID, true);
}

int TPedigree::symbolIndexFromExternalDBID(const QString &ID) const
{
    for (std::size_t i = 0; i < fSymbols.size(); ++i) {
        const QString &id = fSymbols[i]->getDBID(ExternalDB);
        if (!id.isEmpty() && id == ID)
            return int(i);
    }
    return -1;
}

int TPedigree::symbolIndexFromIndidivualID(const QString &ID) const
{
    for (std::size_t i = 0; i < fSymbols.size(); ++i) {
        const TSymbol &sym = *fSymbols[i];
        if (sym.visible() && sym.individualID() == ID)
            return int(i);
    }
    return -1;
}

int TPedigree::symbolIndexFromPtNo(const QString &ID) const
{
    for (std::size_t i = 0; i < fSymbols.size(); ++i) {
        const TSymbol &sym = *fSymbols[i];
        if (sym.visible() && sym.PtNo() == ID)
            return int(i);
    }
    return -1;
}

QString TPedigree::getSymbolGeneralIDPlaced(int idx) const
{
    const TSymbol *sym = getSymbol(idx);
    if (!sym)
        return QString();
    QString text = sym->generalID();
    if (sym->FirstName().isEmpty()) {
        const TSymbol *parent = getSymbol(sym->MumID());
        if (!parent)
            parent = getSymbol(sym->DadID());
        if (parent)
            text += QStringLiteral(" - child of ") + parent->generalID();
    }
    return text;
}

TRelationship *TPedigree::relationshipOfChild(const TSymbol *child) const
{
    for (const auto &relationship : fRelationships)
        if (relationship->isChild(child))
            return relationship.get();
    return nullptr;
}

void TPedigree::clearRelationships()
{
    fRelationships.clear();
    clearCrossings();
}

// ---- Iteration for calculations ----

TSymbol *TPedigree::firstSymbol(int &ID, bool includeHidden)
{
    return nextSymbol(-1, ID, includeHidden);
}

TSymbol *TPedigree::nextSymbol(int lastID, int &ID, bool /*includeHidden*/)
{
    // Hidden individuals take part in calculations all the same: only deleted ones and those
    // adopted into the family are passed over.
    for (int i = std::max(lastID + 1, 0); i < numSymbols(); ++i) {
        TSymbol *sym = fSymbols[std::size_t(i)].get();
        if (isForCalculation(*sym)) {
            ID = i;
            currentSymbolIndex = i;
            return sym;
        }
    }
    ID = -1;
    return nullptr;
}

// ---- Children and siblings ----
//
// Each walk keeps its cursor on the reference individual, so walks of different individuals
// run side by side; a cursor of -1 means the walk has ended.

int TPedigree::nextRelative(const TSymbol *rel, int from, RelativeKind kind) const
{
    const int relIndex = indexOfSymbol(rel);
    if (relIndex < 0)
        return -1;
    const int mum = rel->MumID();
    const int dad = rel->DadID();
    if (kind != rkChild && mum == -1 && dad == -1)
        return -1;
    for (int i = std::max(from, 0); i < numSymbols(); ++i) {
        const TSymbol &sym = *fSymbols[std::size_t(i)];
        if (!sym.visible())
            continue;
        bool match = false;
        switch (kind) {
        case rkChild:
            match = sym.MumID() == relIndex || sym.DadID() == relIndex;
            break;
        case rkSibling:
            match = i != relIndex && sym.MumID() == mum && sym.DadID() == dad;
            break;
        case rkHalfSibling:
            // A parent counts as shared only when it is known: two individuals without a
            // recorded father are not half-siblings through him.
            match = (mum != -1 && sym.MumID() == mum && sym.DadID() != dad)
                    || (dad != -1 && sym.MumID() != mum && sym.DadID() == dad);
            break;
        }
        if (match)
            return i;
    }
    return -1;
}

TSymbol *TPedigree::walkRelatives(TSymbol *rel, RelativeKind kind, bool first)
{
    if (!rel)
        return nullptr;
    int cursor = -1;
    switch (kind) {
    case rkChild:
        cursor = rel->currentChildPos();
        break;
    case rkSibling:
        cursor = rel->currentSibPos();
        break;
    case rkHalfSibling:
        cursor = rel->currentHalfSibPos();
        break;
    }
    if (!first && cursor == -1)
        return nullptr;
    const int found = nextRelative(rel, first ? 0 : cursor + 1, kind);
    switch (kind) {
    case rkChild:
        rel->setCurrentChildPos(found);
        break;
    case rkSibling:
        rel->setCurrentSibPos(found);
        break;
    case rkHalfSibling:
        rel->setCurrentHalfSibPos(found);
        break;
    }
    return getSymbol(found);
}

TSymbol *TPedigree::firstChild(TSymbol *rel)
{
    return walkRelatives(rel, rkChild, true);
}

TSymbol *TPedigree::nextChild(TSymbol *rel)
{
    return walkRelatives(rel, rkChild, false);
}

TSymbol *TPedigree::firstSibling(TSymbol *rel)
{
    return walkRelatives(rel, rkSibling, true);
}

TSymbol *TPedigree::nextSibling(TSymbol *rel)
{
    return walkRelatives(rel, rkSibling, false);
}

TSymbol *TPedigree::firstHalfSibling(TSymbol *rel)
{
    return walkRelatives(rel, rkHalfSibling, true);
}

TSymbol *TPedigree::nextHalfSibling(TSymbol *rel)
{
    return walkRelatives(rel, rkHalfSibling, false);
}

// ---- Relatives within a number of degrees ----
//
// A walk from an individual through a partnership marks the partnership's children, going on
// down through each child's first partnership, and its partners, going up to a partner's
// parents when the walk goes up (always for an analysis). The side of the pedigree restricts
// only the first generation above the individual.
//
// For an analysis every walk also goes up, so followed literally the walks bounce between a
// partnership and its children's partnerships until the depth runs out: exponential work. The
// marks do not depend on the order the walks are made in, and a walk made again at a greater
// depth marks nothing new (beyond depth 1 a walk's steps depend on its depth only through the
// limit). So the walks are made breadth first, each (individual, partnership, direction) once,
// at the smallest depth it is reached at. Walks at depth 1 keep entries of their own: there the
// side rule may have held back a parent that the same walk made deeper would follow.

void TPedigree::limitGenerationsOutput(TSymbol *sym,
                                       std::vector<int> &newNums,
                                       int numDegreesOfRelationship,
                                       bool isForAnalysis,
                                       eSideOfPedigree sideOfPedigree) const
{
    if (isForAnalysis && !settings().LimitToGenerationsOutput())
        return;

    const int n = numSymbols();
    const int r = numRelationships();
    QHash<const TSymbol *, int> indexOf;
    indexOf.reserve(n);
    for (int i = 0; i < n; ++i)
        indexOf.insert(fSymbols[std::size_t(i)].get(), i);
    const auto indexOfSym = [&indexOf](const TSymbol *s) { return s ? indexOf.value(s, -1) : -1; };

    // The first partnership (in list order) of each individual, and of each couple.
    std::vector<int> firstPartnership(std::size_t(n), -1);
    QHash<std::uint64_t, int> partnershipOfCouple;
    const auto coupleKey = [](int a, int b) {
        if (a > b)
            std::swap(a, b);
        return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
    };
    for (int p = 0; p < r; ++p) {
        const TRelationship &rel = *fRelationships[std::size_t(p)];
        const int mum = indexOfSym(rel.Mum());
        const int dad = indexOfSym(rel.Dad());
        for (const int partner : {mum, dad})
            if (partner >= 0 && firstPartnership[std::size_t(partner)] == -1)
                firstPartnership[std::size_t(partner)] = p;
        if (rel.Mum() || rel.Dad()) {
            const std::uint64_t key = coupleKey(mum, dad);
            if (!partnershipOfCouple.contains(key))
                partnershipOfCouple.insert(key, p);
        }
    }

    std::vector<char> mark(std::size_t(n), 0);
    struct TWalk
    {
        int from;
        int partnership;
        bool goUp;
        int depth;
    };
    std::deque<TWalk> walks;
    std::unordered_set<std::uint64_t> made;
    const auto request = [&](int from, int partnership, bool goUp, int depth) {
        if (depth > numDegreesOfRelationship)
            return;
        const std::uint64_t key = ((std::uint64_t(std::uint32_t(from)) * std::uint64_t(r + 1)
                                    + std::uint64_t(partnership))
                                   << 2)
                                  | (goUp ? 2u : 0u) | (depth == 1 ? 1u : 0u);
        if (made.insert(key).second)
            walks.push_back({from, partnership, goUp, depth});
    };
    // A partner's parents, when the walk goes up and the side rule lets it.
    const auto climb = [&](const TSymbol &partner, int partnerIndex, bool sideAllowed, int depth) {
        if (!sideAllowed || (partner.MumID() == -1 && partner.DadID() == -1))
            return;
        const TSymbol *mother = getSymbol(partner.MumID());
        const TSymbol *father = getSymbol(partner.DadID());
        if (!mother && !father)
            return;
        const auto found =
            partnershipOfCouple.constFind(coupleKey(indexOfSym(mother), indexOfSym(father)));
        if (found != partnershipOfCouple.constEnd())
            request(partnerIndex, found.value(), true, depth + 1);
    };

    const int symIndex = indexOfSym(sym);
    if (symIndex >= 0) {
        mark[std::size_t(symIndex)] = 1;
        const TSymbol *mother = getSymbol(sym->MumID());
        const TSymbol *father = getSymbol(sym->DadID());
        for (int p = 0; p < r; ++p) {
            const TRelationship &rel = *fRelationships[std::size_t(p)];
            if ((mother || father)
                && ((rel.Mum() == mother && rel.Dad() == father)
                    || (rel.Mum() == father && rel.Dad() == mother)))
                request(symIndex, p, true, 1);
        }
        for (int p = 0; p < r; ++p) {
            const TRelationship &rel = *fRelationships[std::size_t(p)];
            if (rel.Mum() == sym || rel.Dad() == sym)
                request(symIndex, p, false, 1);
        }
    }

    while (!walks.empty()) {
        const TWalk walk = walks.front();
        walks.pop_front();
        const TRelationship &rel = *fRelationships[std::size_t(walk.partnership)];
        const TSymbol *from = getSymbol(walk.from);

        const int children = rel.numChildren();
        for (int c = 0; c < children; ++c) {
            const TSymbol *child = rel.getChild(c);
            const int childIndex = indexOfSym(child);
            if (!child || child == from || childIndex < 0)
                continue;
            mark[std::size_t(childIndex)] = 1;
            const int q = firstPartnership[std::size_t(childIndex)];
            if (q >= 0)
                request(childIndex, q, false, walk.depth + 1);
        }

        const bool goUp = walk.goUp || isForAnalysis;
        const int dad = indexOfSym(rel.Dad());
        if (dad >= 0) {
            mark[std::size_t(dad)] = 1;
            const bool side = sideOfPedigree == spBoth || sideOfPedigree == spPaternal
                              || (sideOfPedigree == spMaternal && walk.depth >= 2);
            if (goUp)
                climb(*rel.Dad(), dad, side, walk.depth);
        }
        const int mum = indexOfSym(rel.Mum());
        if (mum >= 0) {
            mark[std::size_t(mum)] = 1;
            const bool side = sideOfPedigree == spBoth || sideOfPedigree == spMaternal
                              || (sideOfPedigree == spPaternal && walk.depth >= 2);
            if (goUp)
                climb(*rel.Mum(), mum, side, walk.depth);
        }
    }

    for (std::size_t i = 0; i < newNums.size(); ++i)
        newNums[i] = i < mark.size() && mark[i] ? int(i) : -1;
}

// ---- Symbol meanings ----

QString TPedigree::symbolMeaning(int idx) const
{
    return idx >= 0 && idx < int(fSymbolMeanings.size()) ? fSymbolMeanings[std::size_t(idx)]
                                                         : QString();
}

void TPedigree::setSymbolMeaning(int idx, const QString &value)
{
    if (idx >= 0 && idx < int(fSymbolMeanings.size()))
        fSymbolMeanings[std::size_t(idx)] = value;
}

bool TPedigree::editSymbolMeaning(eSymbolTypes est)
{
    const QString current = symbolMeaning(est);
    const std::optional<QString> answer =
        inputDialogOrCancel(QStringLiteral("Symbol meanings"),
                            QStringLiteral("Enter the new symbol meaning:"),
                            current);
    // Cancel keeps the meaning; an empty text given with OK clears it.
    if (!answer || *answer == current)
        return false;
    setSymbolMeaning(est, *answer);
    return true;
}

std::vector<TSymbol *> TPedigree::selectedSymbolList() const
{
    std::vector<TSymbol *> symbols;
    for (TScreenObject *object : fSelectedObjects)
        if (auto *sym = dynamic_cast<TSymbol *>(object))
            symbols.push_back(sym);
    return symbols;
}

void TPedigree::changeSymbolSet(int tag)
{
    // A write that fails ends the loop with its exception, leaving the rest of the selection
    // as it was.
    const setSymInfo fields{siSymSet};
    for (TSymbol *sym : selectedSymbolList()) {
        sym->changeSymbolSet(tag);
        pedigreeWriter().saveIndDetail(fields, *sym, *this);
    }
}

void TPedigree::EditSymbolDetails(int page)
{
    const bool readOnly = IsReadOnlyPedigree();
    for (TSymbol *sym : selectedSymbolList())
        sym->EditSymbolDetails(page, readOnly);
}

// ---- Other texts ----

QString TPedigree::InformationText(const TSymbol *sym) const
{
    if (!sym)
        return QString();
    int id = 0;
    if (!readStoredNumber(sym->getDBID(PedigreeDB), id))
        id = 0;
    return fDetailsOfSources.getText(id);
}

// ---- Update history ----

void TPedigree::setUpdateList(int size)
{
    if (size > 0)
        fUpdateList.reserve(std::size_t(size));
}

void TPedigree::addToUpdateList(int /*pos*/, const QString &desc, const QDateTime &d, int ID)
{
    auto item = std::make_unique<TDateListItem>();
    item->description = desc;
    item->date = d;
    item->DBID = ID;
    fUpdateList.push_back(std::move(item));
}

TDateListItem *TPedigree::updateItem(int idx) const
{
    return idx >= 0 && idx < numUpdates() ? fUpdateList[std::size_t(idx)].get() : nullptr;
}

QString TPedigree::getUpdateString(int idx) const
{
    const TDateListItem *item = updateItem(idx);
    if (!item)
        return QString();
    return dateTimeText(item->date) + QLatin1Char('\t') + item->description;
}
