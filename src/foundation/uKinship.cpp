/*
 * Measures how closely two individuals of a family are related. The constructor copies the
 * individuals' data, so a calculator answers for the family as it was then. The public methods
 * first look for circles of parent links, bring indexes into range, and then use two stores that
 * fill as questions come in: ancestor bit sets per individual and coefficients per pair. phi()
 * drives the calculation on a stack of frames; settled() supplies answers that are ready, and
 * open() splits a pair into the pairs it depends on.
 */
#include "uKinship.h"

#include "uMessageDialog.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

// The circles already reported, per family object. Kept for the life of the
// process (never destroyed) so that families destroyed late can still forget theirs.
struct TReportedCircles
{
    // Held around each use of the map below, since families may be checked and destroyed in
    // different threads.
    std::mutex mutex;
    std::map<const IKinshipFamily *, std::set<std::vector<int>>> circles;
};

TReportedCircles &reportedCircles()
{
    static auto *reported = new TReportedCircles;
    return *reported;
}

// The order of the pair counts: (1, 2) gives 0x0000000100000002 and (2, 1) a different key. The
// unsigned 32-bit casts keep the sign of one index out of the other's half.
std::uint64_t pairKey(int i, int j)
{
    return (std::uint64_t(std::uint32_t(i)) << 32) | std::uint32_t(j);
}

// Index 70 is bit 6 (70 & 63) of word 1 (70 >> 6). The index must be 0 or more and lie within the
// words of the set; nothing is checked here.
bool testBit(const std::vector<std::uint64_t> &bits, int index)
{
    return (bits[std::size_t(index) >> 6] >> (unsigned(index) & 63u)) & 1u;
}

void setBit(std::vector<std::uint64_t> &bits, int index)
{
    bits[std::size_t(index) >> 6] |= std::uint64_t(1) << (unsigned(index) & 63u);
}

// Members 1, 2 and 3 give "1, 2 and 3": the last gap takes " and ", earlier ones a comma.
QString listOfIndexes(const std::vector<int> &members)
{
    QString text;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (k > 0)
            text += k + 1 == members.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        text += QString::number(members[k]);
    }
    return text;
}

void warnOfCircle(const std::vector<int> &members)
{
    const QString who =
        members.size() == 1
            ? QStringLiteral("Individual %1 is their own ancestor.").arg(members.front())
            : QStringLiteral("Individuals %1 are each other's ancestors.")
                  .arg(listOfIndexes(members));
    showMessageDialog(QStringLiteral("Checking parentage"),
                      QStringLiteral("Parent links run in a circle"),
                      who
                          + QStringLiteral(" Kinship through this circle is not counted; "
                                           "please correct their parents."),
                      cbOK,
                      0,
                      tiWarning);
}

} // namespace

// The map is keyed by address. If the entry stayed, a new family created at the same address would
// be taken for this one and get no warning for the same circle.
IKinshipFamily::~IKinshipFamily()
{
    forgetReportedCircles();
}

void IKinshipFamily::forgetReportedCircles()
{
    TReportedCircles &reported = reportedCircles();
    const std::lock_guard lock(reported.mutex);
    reported.circles.erase(this);
}

// One pair in work on the stack of phi(). x[k] and y[k] name the pairs it depends on, `next` is
// the one to ask for next, and `sum` collects their values.
struct TKinshipCalculator::TFrame
{
    int i = -1;
    int j = -1;
    // An individual with itself (or its identical twin): (1 + sum) / 2; otherwise sum / 2.
    bool self = false;
    // How many places of x and y are in use: one for an individual with itself or its twin, two
    // otherwise.
    int pairs = 0;
    int next = 0;
    int x[2] = {-1, -1};
    int y[2] = {-1, -1};
    double sum = 0.0;
};

// The division for fWords rounds up: 64 individuals need one word, 65 need two. The vectors are
// sized from fCount, so the class has to declare fCount ahead of them.
TKinshipCalculator::TKinshipCalculator(const IKinshipFamily &family)
    : fFamily(family)
    , fCount(std::max(0, family.individualCount()))
    , fWords((fCount + 63) / 64)
    , fMother(std::size_t(fCount))
    , fFather(std::size_t(fCount))
    , fTwin(std::size_t(fCount))
    , fIdentical(std::size_t(fCount))
    , fDeleted(std::size_t(fCount))
    , fVisible(std::size_t(fCount))
    , fAncestors(std::size_t(fCount))
    , fAncestorsAndTwins(std::size_t(fCount))
    , fOnPath(std::size_t(fCount), 0)
{
    for (int i = 0; i < fCount; ++i) {
        // After normal() a link is either -1 or a valid place in these vectors, so the searches
        // below test for negative values alone.
        fMother[i] = normal(family.motherOf(i));
        fFather[i] = normal(family.fatherOf(i));
        fTwin[i] = normal(family.twinOf(i));
        fIdentical[i] = family.isIdenticalTwin(i);
        fDeleted[i] = family.isDeleted(i);
        fVisible[i] = family.isVisible(i);
    }
}

int TKinshipCalculator::normal(int index) const
{
    return index >= 0 && index < fCount ? index : -1;
}

// Finds every circle of parent links among the individuals not deleted (the
// strongly connected parts of the parent graph, Tarjan's method without
// recursion) and warns of those this family has not warned of yet.
void TKinshipCalculator::checkCircles()
{
    if (fCirclesChecked)
        return;
    // Set before the search, so a further call returns at once, even one made while a warning is
    // on the screen.
    fCirclesChecked = true;

    const auto link = [this](int v, int which) {
        const int p = which == 0 ? fMother[v] : fFather[v];
        return p >= 0 && !fDeleted[p] ? p : -1;
    };
    struct TVisit
    {
        // `link` is the next parent link to follow: 0 for the mother, 1 for the father, 2 when
        // both are done.
        int v;
        int link;
    };
    // The number of each individual in order of first visit, with -1 for not visited yet. `low`
    // holds the smallest such number known to be reachable among those still in `open`.
    std::vector<int> order(std::size_t(fCount), -1);
    std::vector<int> low(std::size_t(fCount), 0);
    std::vector<char> onStack(std::size_t(fCount), 0);
    std::vector<int> open;
    std::vector<TVisit> visits;
    std::vector<std::vector<int>> circles;
    int counter = 0;
    const auto enter = [&](int v) {
        order[v] = low[v] = counter++;
        open.push_back(v);
        onStack[v] = 1;
        visits.push_back({v, 0});
    };
    for (int start = 0; start < fCount; ++start) {
        if (fDeleted[start] || order[start] >= 0)
            continue;
        enter(start);
        while (!visits.empty()) {
            const int v = visits.back().v;
            if (visits.back().link < 2) {
                // The link is counted on before enter() can grow `visits`, and v is a copy,
                // because a reference to the top would not survive that growth.
                const int w = link(v, visits.back().link++);
                if (w < 0)
                    continue;
                // An unvisited parent is entered. One still in `open` may be part of a circle
                // through v and lowers low[v]; one visited but no longer in `open` belongs to a
                // finished part and is passed over.
                if (order[w] < 0)
                    enter(w);
                else if (onStack[w])
                    low[v] = std::min(low[v], order[w]);
                continue;
            }
            // Nothing earlier can be reached from v, so v and all above it in `open` form one
            // part. With links 0 to 1, 1 to 2 and 2 to 0, low[2] becomes 0 and is handed down to 1
            // and 0; the part closes at 0 with members 2, 1, 0.
            if (low[v] == order[v]) {
                std::vector<int> members;
                int w = -1;
                do {
                    w = open.back();
                    open.pop_back();
                    onStack[w] = 0;
                    members.push_back(w);
                } while (w != v);
                // A part of one is a circle only when the individual is its own parent.
                if (members.size() > 1 || link(v, 0) == v || link(v, 1) == v) {
                    // Sorted, so that the same circle is recognised in the set of known ones
                    // wherever the search entered it.
                    std::sort(members.begin(), members.end());
                    circles.push_back(std::move(members));
                }
            }
            visits.pop_back();
            if (!visits.empty()) {
                // The step a recursive form would do on return: u, from which v was entered,
                // reaches whatever v reaches.
                const int u = visits.back().v;
                low[u] = std::min(low[u], low[v]);
            }
        }
    }
    if (circles.empty())
        return;

    std::sort(circles.begin(), circles.end());
    std::vector<std::vector<int>> fresh;
    {
        TReportedCircles &reported = reportedCircles();
        const std::lock_guard lock(reported.mutex);
        std::set<std::vector<int>> &known = reported.circles[&fFamily];
        for (std::vector<int> &circle : circles) {
            if (known.insert(circle).second)
                fresh.push_back(std::move(circle));
        }
    }
    // Shown after the lock is released: a message can stay open for long, and a family destroyed
    // meanwhile needs the same mutex.
    for (const std::vector<int> &circle : fresh)
        warnOfCircle(circle);
}

// The individual's ancestors and itself as a bit set (through identical twins
// as well when asked). Parents' sets are worked out first, so that each set is
// mostly its parents' sets joined; links back into the search path (a circle,
// or a pair of twins) are searched through by closure().
const TKinshipCalculator::TBits &TKinshipCalculator::ancestors(int index, bool throughTwins)
{
    std::vector<TBits> &table = throughTwins ? fAncestorsAndTwins : fAncestors;
    // An empty vector means "not worked out yet"; a finished set has at least the individual's own
    // bit.
    if (!table[index].empty())
        return table[index];

    std::vector<int> path{index};
    std::vector<char> &onPath = fOnPath;
    onPath[index] = 1;
    while (!path.empty()) {
        const int y = path.back();
        const int links[3] = {
            fFather[y], fMother[y], throughTwins && fIdentical[y] ? fTwin[y] : -1};
        int pending = -1;
        for (const int p : links) {
            // Individuals already on the path are passed over; without that test a circle or a
            // pair of twins would push each other without end.
            if (p >= 0 && table[p].empty() && !onPath[p]) {
                pending = p;
                break;
            }
        }
        if (pending >= 0) {
            path.push_back(pending);
            onPath[pending] = 1;
            continue;
        }
        table[y] = closure(y, throughTwins);
        // The marks live in a member shared by all calls, so each must be cleared as its
        // individual leaves the path.
        onPath[y] = 0;
        path.pop_back();
    }
    return table[index];
}

// A breadth-first search that visits each individual once and takes over the
// sets already known whole.
TKinshipCalculator::TBits TKinshipCalculator::closure(int index, bool throughTwins) const
{
    const std::vector<TBits> &table = throughTwins ? fAncestorsAndTwins : fAncestors;
    TBits bits(std::size_t(fWords), 0);
    setBit(bits, index);
    std::vector<int> queue{index};
    for (std::size_t k = 0; k < queue.size(); ++k) {
        const int y = queue[k];
        const int links[3] = {
            fFather[y], fMother[y], throughTwins && fIdentical[y] ? fTwin[y] : -1};
        for (const int p : links) {
            if (p < 0 || testBit(bits, p))
                continue;
            if (!table[p].empty()) {
                // A finished set holds p and everything above it, so no one in it needs a place in
                // the queue.
                for (int w = 0; w < fWords; ++w)
                    bits[w] |= table[p][w];
                continue;
            }
            setBit(bits, p);
            queue.push_back(p);
        }
    }
    return bits;
}

// Two individuals without a common ancestor (identical twins counting as one)
// have kinship 0; the test spares the calculation for the many unrelated pairs.
bool TKinshipCalculator::related(int i, int j)
{
    // This reference stays good during the next call: the table keeps its size, and a finished set
    // is not worked out again.
    const TBits &a = ancestors(i, true);
    const TBits &b = ancestors(j, true);
    for (int w = 0; w < fWords; ++w) {
        // A shared bit only means that the calculation is needed. The sets run through deleted
        // individuals too, so the coefficient may still come out as 0.
        if (a[w] & b[w])
            return true;
    }
    return false;
}

bool TKinshipCalculator::identicalTwinPair(int i, int j) const
{
    // Both must be marked identical, but a twin link from one side is enough.
    return fIdentical[i] && fIdentical[j] && (fTwin[i] == j || fTwin[j] == i);
}

// True with `value` set when the answer is ready; false means the caller has to open() the pair.
bool TKinshipCalculator::settled(int i, int j, double &value)
{
    // Deleted individuals count 0 wherever they are met; hidden ones only
    // when they are the pair asked about (kinshipCoefficient).
    if (i < 0 || j < 0 || fDeleted[i] || fDeleted[j]) {
        value = 0.0;
        return true;
    }
    const auto found = fPhi.find(pairKey(i, j));
    if (found != fPhi.end()) {
        // NaN: the pair is met again inside its own calculation, which only a
        // circle of parent links can cause; it counts 0.
        value = std::isnan(found->second) ? 0.0 : found->second;
        return true;
    }
    if (i != j && !identicalTwinPair(i, j) && !related(i, j)) {
        value = 0.0;
        return true;
    }
    return false;
}

TKinshipCalculator::TFrame TKinshipCalculator::open(int i, int j)
{
    fPhi[pairKey(i, j)] = std::numeric_limits<double>::quiet_NaN();
    TFrame frame;
    frame.i = i;
    frame.j = j;
    if (i == j || identicalTwinPair(i, j)) {
        frame.self = true;
        frame.pairs = 1;
        // The two copies of a gene compared are the same one half the time, otherwise one from
        // each parent, hence (1 + father with mother) / 2. Identical twins share these parents, so
        // those of i serve for both.
        frame.x[0] = fFather[i];
        frame.y[0] = fMother[i];
        return frame;
    }
    // Climb from the one that is not an ancestor of the other.
    const bool iAbove = isAncestorOrTwin(i, j);
    // Halving over the parents is valid only in this direction. For a father P and his child C,
    // climbing from C gives P with P, 1/2, and the unrelated mother with P, 0, together 1/4.
    // Climbing from P, with no parents known, would give 0.
    const int climb = iAbove ? j : i;
    const int stay = iAbove ? i : j;
    frame.pairs = 2;
    frame.x[0] = fFather[climb];
    frame.y[0] = stay;
    frame.x[1] = fMother[climb];
    frame.y[1] = stay;
    return frame;
}

// The coefficient by the recursion over fathers and mothers, run on a stack of
// our own: deep families (long lines of descent) would overflow the call stack.
double TKinshipCalculator::phi(int i, int j)
{
    double value = 0.0;
    if (settled(i, j, value))
        return value;
    std::vector<TFrame> stack{open(i, j)};
    for (;;) {
        TFrame &top = stack.back();
        if (top.next < top.pairs) {
            const int x = top.x[top.next];
            const int y = top.y[top.next];
            // Counted on before push_back(), which may move the frames and leave `top` dangling;
            // the next turn of the loop fetches it anew.
            ++top.next;
            if (settled(x, y, value))
                top.sum += value;
            else
                stack.push_back(open(x, y));
            continue;
        }
        // For full siblings with unrelated, non-inbred parents, the father and the mother each
        // have 1/4 with the sibling that stays, so the sum is 1/2 and the result 1/4.
        value = top.self ? (1.0 + top.sum) / 2.0 : top.sum / 2.0;
        // Replaces the NaN that open() stored, so later questions for this pair are answered by
        // settled().
        fPhi[pairKey(top.i, top.j)] = value;
        stack.pop_back();
        if (stack.empty())
            return value;
        stack.back().sum += value;
    }
}

bool TKinshipCalculator::isAncestorOrSelf(int a, int b)
{
    checkCircles();
    a = normal(a);
    b = normal(b);
    if (a < 0 || b < 0)
        return false;
    // Only the indexes are checked here, so deleted and hidden individuals count as ancestors too.
    return a == b || testBit(ancestors(b, false), a);
}

bool TKinshipCalculator::isAncestorOrTwin(int a, int b)
{
    checkCircles();
    a = normal(a);
    b = normal(b);
    if (a < 0 || b < 0)
        return false;
    if (a == b)
        return true;
    const TBits &above = ancestors(b, false);
    if (testBit(above, a))
        return true;
    // The identical twin of a stands in for a: the answer is also true when that twin is b or an
    // ancestor of b.
    const int twin = fIdentical[a] ? fTwin[a] : -1;
    return twin >= 0 && (twin == b || testBit(above, twin));
}

double TKinshipCalculator::kinshipCoefficient(int a, int b)
{
    checkCircles();
    a = normal(a);
    b = normal(b);
    if (a < 0 || b < 0 || fDeleted[a] || fDeleted[b] || !fVisible[a] || !fVisible[b])
        return 0.0;
    // Puts the ancestor second, so a parent and child asked in either order use the same stored
    // coefficient.
    if (isAncestorOrTwin(a, b))
        std::swap(a, b);
    return phi(a, b);
}

int TKinshipCalculator::relationshipDegree(int a, int b)
{
    const double coefficient = kinshipCoefficient(a, b);
    // Tested before the division, as unrelated pairs have 0; they get the fixed degree 40.
    if (coefficient <= 0.0)
        return 40;
    // Each halving adds one degree: 1/4 (parent and child) gives 2 and 1/16 (first cousins) gives
    // 4. Several lines of descent can give values between powers of two, such as 3/8, which is
    // rounded to 1.
    return int(std::nearbyint(std::log2(1.0 / coefficient)));
}

bool TKinshipCalculator::hasConsanguinity()
{
    checkCircles();
    const int partnerships = fFamily.partnershipCount();
    for (int p = 0; p < partnerships; ++p) {
        const int mother = normal(fFamily.partnershipMother(p));
        const int father = normal(fFamily.partnershipFather(p));
        if (mother < 0 || father < 0)
            continue;
        if (fDeleted[mother] || fDeleted[father] || !fVisible[mother] || !fVisible[father])
            continue;
        // A partnership marked consanguineous counts without any calculation, even when the
        // recorded parents show no common ancestor. The stores are shared by all partnerships in
        // this loop, so ancestors met before are not searched again.
        if (fFamily.partnershipConsanguineous(p) || kinshipCoefficient(mother, father) > 0.0)
            return true;
    }
    return false;
}

// This and the free functions below build a calculator for one answer and drop it, copying the
// family each time. For many questions about an unchanged family, a single TKinshipCalculator
// keeps its sets and coefficients between them.
bool isAncestorOrSelf(int a, int b, const IKinshipFamily &pedigree)
{
    return TKinshipCalculator(pedigree).isAncestorOrSelf(a, b);
}

bool isAncestorOrTwin(int a, int b, const IKinshipFamily &pedigree)
{
    return TKinshipCalculator(pedigree).isAncestorOrTwin(a, b);
}

double kinshipCoefficient(int a, int b, const IKinshipFamily &pedigree)
{
    return TKinshipCalculator(pedigree).kinshipCoefficient(a, b);
}

int relationshipDegree(int a, int b, const IKinshipFamily &pedigree)
{
    return TKinshipCalculator(pedigree).relationshipDegree(a, b);
}

bool hasConsanguinity(const IKinshipFamily &pedigree)
{
    return TKinshipCalculator(pedigree).hasConsanguinity();
}
