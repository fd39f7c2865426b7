/*
 * Walks up from each individual depth first, mother before father, and cuts the links that lead
 * back onto the current path. The walk keeps its own stack in path instead of recursing, so a long
 * line of ancestors does not use up the call stack. The state array marks who is unseen, on the
 * path or finished, and each individual goes onto the path once.
 */
#include "model/uAncestorLoops.h"

#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <utility>

std::vector<TCutParentLink> cutAncestorLoops(TPedigree &pedigree)
{
    const int count = pedigree.numSymbols();
    enum : char { kNotSeen, kOnPath, kDone };
    std::vector<char> state(std::size_t(count), kNotSeen);
    std::vector<TCutParentLink> cut;
    // The walk up from each individual: the individual and which of its two parents is next.
    std::vector<std::pair<int, int>> path;
    for (int start = 0; start < count; ++start) {
        if (state[std::size_t(start)] != kNotSeen)
            continue;
        path.emplace_back(start, 0);
        state[std::size_t(start)] = kOnPath;
        while (!path.empty()) {
            // These refer into path, whose storage emplace_back may move, so next is advanced
            // before the push and neither is used after it.
            auto &[at, next] = path.back();
            if (next == 2) {
                state[std::size_t(at)] = kDone;
                path.pop_back();
                continue;
            }
            const bool mother = next == 0;
            ++next;
            TSymbol &ind = *pedigree.getSymbol(at);
            const int parent = mother ? ind.MumID() : ind.DadID();
            if (parent < 0)
                continue;
            if (parent >= count) {
                if (mother)
                    ind.setMumID(-1);
                else
                    ind.setDadID(-1);
                cut.push_back({at, mother, parent});
                continue;
            }
            // If 0 has mother 1 and 1 has father 0, the walk goes from 0 to 1, finds 0 on the path
            // and cuts 1's links; 0 keeps its mother.
            if (state[std::size_t(parent)] == kOnPath) {
                // The whole parentage closes the circle: the other parent's link goes with it,
                // walked already (the mother) or not yet (the father, never walked now).
                const int mum = ind.MumID();
                const int dad = ind.DadID();
                if (mum >= 0)
                    cut.push_back({at, true, mum});
                if (dad >= 0)
                    cut.push_back({at, false, dad});
                ind.setMumID(-1);
                ind.setDadID(-1);
                next = 2;
                continue;
            }
            if (state[std::size_t(parent)] == kNotSeen) {
                state[std::size_t(parent)] = kOnPath;
                path.emplace_back(parent, 0);
            }
        }
    }
    // Cuts are found in walk order, not by child. False sorts before true, so !mother puts the
    // mother first.
    std::sort(cut.begin(), cut.end(), [](const TCutParentLink &a, const TCutParentLink &b) {
        return std::pair(a.child, !a.mother) < std::pair(b.child, !b.mother);
    });
    return cut;
}
