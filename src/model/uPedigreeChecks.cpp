// Checks that run over a whole family: parent links, consanguinity and kinship, diseases
// still in use, ethnicities, and the debug dump.

#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uDebugDump.h"
#include "model/uManifestations.h"
#include "model/uModelLookups.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"

#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const QString kCheckingParentage = QStringLiteral("Checking parentage");
// The list of distinct parent pairs is bounded; a family beyond it fails the check.
constexpr std::size_t kMaxParentPairs = 10000;

// The family's consanguinity marks.
constexpr int kConsanguinityNotKnown = 1;
// Yes and No are the two marks markFamilyConsanguinity sets. The number itself goes to the
// pedigree writer as text, so renumbering would change what is handed over.
constexpr int kConsanguinityYes = 2;
constexpr int kConsanguinityNo = 3;

// Finds a symbol by its address and gives its position in the list, the same numbering MumID and
// DadID use. A null pointer or a symbol outside the list gives -1. Every call scans the list from
// the start.
int indexOf(const std::vector<std::unique_ptr<TSymbol>> &symbols, const TSymbol *symbol)
{
    if (symbol == nullptr)
        return -1;
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i].get() == symbol)
            return int(i);
    return -1;
}

} // namespace

// Throws for an index outside the list, -1 included, so callers must filter out "no parent" first.
// In checkParentsAndSelf the throw ends the check through its catch block.
const TSymbol *TPedigree::checkedSymbol(int index) const
{
    if (index < 0 || std::size_t(index) >= fSymbols.size())
        throw std::out_of_range("Individual index out of range");
    return fSymbols[std::size_t(index)].get();
}

// Works in three passes: clear self links and collect the distinct parent pairs, test the sexes of
// those parents, then look for two people who are each other's parent. The order matters, as the
// last pass reads the links again after the first has cleared some.
void TPedigree::checkParentsAndSelf()
{
    try {
        std::set<std::pair<int, int>> seen;
        std::vector<std::pair<int, int>> pairs;
        for (std::size_t i = 0; i < fSymbols.size(); ++i) {
            TSymbol &symbol = *fSymbols[i];
            // Both links are read before any is cleared, so the pair collected below is the one
            // the symbol came with.
            const int mum = symbol.MumID();
            const int dad = symbol.DadID();
            // Only the link in memory goes: the stored row keeps what the user entered.
            if (mum == int(i))
                symbol.setMumID(-1);
            if (dad == int(i))
                symbol.setDadID(-1);
            // Siblings share a pair, and insert reports true only for a new one. Children with
            // (3,4), (3,4) and (3,7) leave two pairs; the vector keeps them in the order met,
            // which is also the order of the messages.
            if (seen.insert({mum, dad}).second) {
                // Tested before adding, so exactly 10000 pairs fit and the next distinct one
                // throws. The pair (-1,-1) of people without parents counts as one.
                if (pairs.size() >= kMaxParentPairs)
                    throw std::length_error("Too many parent pairs");
                pairs.emplace_back(mum, dad);
            }
        }

        // A parent met in several pairs (a mother with two partners) is named once.
        QStringList reported;
        const auto report = [&](const QString &text) {
            if (reported.contains(text))
                return;
            reported.append(text);
            if (fIsPartOfBatch)
                writeBatchLogLine(QStringLiteral("     ") + text);
            else
                showMessageDialog(kCheckingParentage, text, QString(), cbOK, 0, tiWarning);
        };
        for (const auto &[mum, dad] : pairs) {
            // Only the opposite sex is reported: a mother whose sex is neither male nor female
            // passes without a message. The -1 test must come first, because checkedSymbol throws
            // on it.
            if (mum != -1 && checkedSymbol(mum)->sex() == male)
                report(QStringLiteral("Individual %1 is a male mother!").arg(mum));
            if (dad != -1 && checkedSymbol(dad)->sex() == female)
                report(QStringLiteral("Individual %1 is a female father!").arg(dad));
        }

        for (std::size_t i = 0; i < fSymbols.size(); ++i) {
            const TSymbol &symbol = *fSymbols[i];
            for (const int parent : {symbol.MumID(), symbol.DadID()}) {
                if (parent == -1)
                    continue;
                const TSymbol *p = checkedSymbol(parent);
                // Catches circles of two only. If 7 is the mother of 3 and 3 is the father of 7,
                // the pair is met twice, once from each side, and the messages name 7 and then 3.
                if (p->MumID() == int(i) || p->DadID() == int(i))
                    showMessageDialog(
                        kCheckingParentage,
                        QStringLiteral("A parent of %1 is also their child!").arg(parent),
                        QString(),
                        cbOK,
                        0,
                        tiError);
            }
        }
    } catch (const std::exception &) {
        // Reached by a parent index outside the list as well as by too many pairs. The remaining
        // checks are dropped, but self links already cleared stay cleared.
        showMessageDialog(QStringLiteral("Checking parents in pedigree"),
                          QStringLiteral("Error in parental assignments"),
                          QStringLiteral("Check all parents are of correct sex"),
                          cbOK,
                          0,
                          tiInformation);
    }
}

// Stores each couple's kinship on the partnership and on the couple's attributes, then settles the
// mark of the whole family. Without partnerships it returns early and the family's mark keeps its
// value.
void TPedigree::detectConsanguinity()
{
    if (fRelationships.empty())
        return;
    // Maps each address to its position once, so partners are found without scanning the list each
    // time. A missing partner is not in the map and becomes -1.
    std::unordered_map<const TSymbol *, int> index;
    index.reserve(fSymbols.size());
    for (std::size_t i = 0; i < fSymbols.size(); ++i)
        index.emplace(fSymbols[i].get(), int(i));
    const auto indexOfPartner = [&index](const TSymbol *partner) {
        const auto found = index.find(partner);
        return found == index.end() ? -1 : found->second;
    };

    // One calculator for the whole loop: it remembers every pair worked out, and parent
    // links in a circle (imported data) are reported once and count as no kinship there.
    TKinshipCalculator kinship(*this);
    // Holds the answer of the last couple that has attributes, not of any couple; partnerships
    // skipped below leave it unchanged.
    bool lastConsanguineous = false;
    for (const std::unique_ptr<TRelationship> &relationship : fRelationships) {
        const double coefficient = kinship.kinshipCoefficient(indexOfPartner(relationship->Mum()),
                                                              indexOfPartner(relationship->Dad()));
        relationship->setKinshipCoefficient(coefficient);
        // A consanguineous couple is drawn with a double line: lay its lines out again.
        if (relationship->isConsanguineous())
            relationship->setSetLines(false);
        // A partnership drawn with one partner (the other unknown or hidden) makes no
        // attributes of its own: the couple's, when there is one, stay the only ones.
        TFamAttributes *attributes =
            relationship->Mum() && relationship->Dad()
                ? fFamAttributes.locateWithCreate(relationship->Mum(), relationship->Dad())
                : fFamAttributes.locate(relationship->Mum(), relationship->Dad());
        if (attributes == nullptr)
            continue;
        attributes->setKinship(coefficient);
        // The flag is only ever raised here. A coefficient of 0 leaves it alone, so a couple
        // already marked consanguineous stays marked, which is why the flag is read back below
        // instead of being derived from the coefficient.
        if (coefficient != 0)
            attributes->setConsanguineous(true);
        lastConsanguineous = attributes->consanguineous();
    }
    markFamilyConsanguinity(lastConsanguineous);
}

// False is only a starting point: with partnerships marked no, yes, no the mark still ends as yes.
// The result is always yes or no, never "not known".
void TPedigree::markFamilyConsanguinity(bool lastConsanguineous)
{
    int mark = lastConsanguineous ? kConsanguinityYes : kConsanguinityNo;
    if (mark == kConsanguinityNo)
        for (const std::unique_ptr<TRelationship> &relationship : fRelationships)
            if (relationship->Consanguineous())
                mark = kConsanguinityYes;
    fFamilialConsanguinity = mark;
    // The set names one field and the list carries its one value, so the two must stay matched.
    pedigreeWriter().refreshPedigreeData(
        *this, setPedInfo{piFamConsang}, QStringList{QString::number(mark)});
}

// A yes from the family or from any partnership wins over "not known", so the partnerships are
// searched before that mark is tested. Any other mark reads as "No".
QString TPedigree::anyConsanguinity() const
{
    if (fFamilialConsanguinity == kConsanguinityYes)
        return QStringLiteral("Yes");
    for (const std::unique_ptr<TRelationship> &relationship : fRelationships)
        if (relationship->Consanguineous())
            return QStringLiteral("Yes");
    if (fFamilialConsanguinity == kConsanguinityNotKnown)
        return QStringLiteral("Not known");
    return QStringLiteral("No");
}

// Returns 0 both for an unrelated pair and when there are not exactly two selected symbols; the
// two strings are filled only when a pair was found.
double TPedigree::CalcKinship(QString &s1, QString &s2)
{
    s1.clear();
    s2.clear();
    if (numSymbolsSelected() != 2)
        return 0;
    const TSymbol *first = firstSelectedSymbol();
    const TSymbol *second = nextSelectedSymbol();
    if (first == nullptr || second == nullptr)
        return 0;
    s1 = first->generalID();
    s2 = second->generalID();
    return kinshipCoefficient(indexOf(fSymbols, first), indexOf(fSymbols, second), *this);
}

void TPedigree::checkManifestation(int ID)
{
    // The result is a position, so 0 is a hit and only a negative value means absent. One person
    // with the manifestation is enough to keep it; an empty family lets it go.
    for (const std::unique_ptr<TSymbol> &symbol : fSymbols)
        if (symbol->hasManifestation(ID) >= 0)
            return;
    Manifestations().removeManifestation(ID);
}

// Lists each description once, in the order first met. Comparing text rather than ids means two
// ids with the same description appear as one.
QString TPedigree::listEthnicities() const
{
    QStringList descriptions;
    for (const std::unique_ptr<TSymbol> &symbol : fSymbols) {
        if (symbol->Ethnicity() == -1)
            continue;
        const QString description = modelLookups().EthnicityFromID(symbol->Ethnicity());
        // An id the reference table no longer has would only leave an empty gap.
        if (!description.isEmpty() && !descriptions.contains(description))
            descriptions.append(description);
    }
    return descriptions.isEmpty() ? QStringLiteral("Not known")
                                  : descriptions.join(QStringLiteral(", "));
}

void TPedigree::DocumentPedigreeForDebug(int pedXOrigin,
                                         int pedYOrigin,
                                         int pedigreeWidth,
                                         int pedigreeHeight)
{
    writeDebugDump(*this, pedXOrigin, pedYOrigin, pedigreeWidth, pedigreeHeight);
}

// ---- The family as the kinship routines read it ----

int TPedigree::individualCount() const
{
    // Valid indexes run from 0 to one below this count, and it includes symbols marked deleted
    // that are still in the list.
    return int(fSymbols.size());
}

// Unlike checkedSymbol, an index outside the list gives -1 instead of throwing. Lookups can
// therefore be chained: motherOf(motherOf(i)) ends in -1 when the first mother is missing.
int TPedigree::motherOf(int index) const
{
    return index >= 0 && index < individualCount() ? fSymbols[std::size_t(index)]->MumID() : -1;
}

int TPedigree::fatherOf(int index) const
{
    return index >= 0 && index < individualCount() ? fSymbols[std::size_t(index)]->DadID() : -1;
}

int TPedigree::twinOf(int index) const
{
    return index >= 0 && index < individualCount() ? fSymbols[std::size_t(index)]->TwinID() : -1;
}

bool TPedigree::isIdenticalTwin(int index) const
{
    return index >= 0 && index < individualCount()
           && fSymbols[std::size_t(index)]->PregnancyType() == Identical_Twin;
}

bool TPedigree::isDeleted(int index) const
{
    // False also covers an index outside the list, so "not deleted" does not prove that the person
    // exists.
    return index >= 0 && index < individualCount() && fSymbols[std::size_t(index)]->isDeleted();
}

bool TPedigree::isVisible(int index) const
{
    return index >= 0 && index < individualCount() && fSymbols[std::size_t(index)]->visible();
}

int TPedigree::partnershipCount() const
{
    return int(fRelationships.size());
}

// Takes a position in the partnership list and returns one in the symbol list; the two numberings
// are separate. A result of -1 means either no such partnership or one without a mother in the
// list.
int TPedigree::partnershipMother(int partnership) const
{
    if (partnership < 0 || partnership >= partnershipCount())
        return -1;
    return indexOf(fSymbols, fRelationships[std::size_t(partnership)]->Mum());
}

int TPedigree::partnershipFather(int partnership) const
{
    if (partnership < 0 || partnership >= partnershipCount())
        return -1;
    return indexOf(fSymbols, fRelationships[std::size_t(partnership)]->Dad());
}

bool TPedigree::partnershipConsanguineous(int partnership) const
{
    return partnership >= 0 && partnership < partnershipCount()
           && fRelationships[std::size_t(partnership)]->Consanguineous();
}
