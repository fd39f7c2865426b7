// GEDCOM files come from other installations, from the earlier pedigree program and from
// anywhere a user finds one: any bytes must give an outcome, and a family read must be one the
// layout can walk: parents inside the family, no individual its own ancestor, pregnancies and
// twins pointing at individuals read, a report that counts what it lists.
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uGedcomReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

bool inFamily(int index, int count)
{
    return index >= -1 && index < count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TPedigree pedigree;
    gedcom::TGedcomExtras extras;
    gedcom::TReadReport report;
    const gedcom::TReadOutcome outcome = gedcom::readGedcom(bytes, pedigree, extras, report);
    const int count = pedigree.numSymbols();
    if (outcome != gedcom::TReadOutcome::read) {
        if (count != 0 || !extras.diagnoses.empty() || report.anythingSkipped())
            __builtin_trap();
        return 0;
    }
    if (report.individuals != count || int(extras.typings.size()) != count)
        __builtin_trap();
    if (report.lineErrorCount < int(report.lineErrors.size())
        || int(report.lineErrors.size()) > gedcom::TReadReport::kMaxLineErrors)
        __builtin_trap();
    for (int i = 0; i < count; ++i) {
        const TSymbol &sym = *pedigree.getSymbol(i);
        if (!inFamily(sym.MumID(), count) || !inFamily(sym.DadID(), count)
            || !inFamily(sym.TwinID(), count) || !inFamily(sym.PregnancyNum(), count))
            __builtin_trap();
    }
    // No individual is its own ancestor: a depth-first walk up the parents never meets an
    // individual still on its path.
    enum TState : unsigned char { unseen, onPath, done };
    std::vector<TState> state(std::size_t(count), unseen);
    for (int start = 0; start < count; ++start) {
        if (state[std::size_t(start)] != unseen)
            continue;
        std::vector<std::pair<int, int>> path{{start, 0}};
        state[std::size_t(start)] = onPath;
        while (!path.empty()) {
            auto &[at, next] = path.back();
            if (next == 2) {
                state[std::size_t(at)] = done;
                path.pop_back();
                continue;
            }
            const TSymbol &sym = *pedigree.getSymbol(at);
            const int parent = next++ == 0 ? sym.MumID() : sym.DadID();
            if (parent < 0)
                continue;
            if (state[std::size_t(parent)] == onPath)
                __builtin_trap();
            if (state[std::size_t(parent)] == unseen) {
                state[std::size_t(parent)] = onPath;
                path.emplace_back(parent, 0);
            }
        }
    }
    for (const gedcom::TGedcomDiagnosis &diagnosis : extras.diagnoses) {
        if (diagnosis.individual < 0 || diagnosis.individual >= count || diagnosis.disease < 1
            || diagnosis.disease > int(extras.diseases.size()))
            __builtin_trap();
    }
    std::vector<int> keyIndex(extras.diseases.size());
    for (std::size_t k = 0; k < keyIndex.size(); ++k)
        keyIndex[k] = int(k);
    gedcom::applyDiagnoses(pedigree, extras, keyIndex);
    for (const gedcom::TMissingPartner &missing : extras.missingPartners) {
        if (gedcom::addMissingPartner(pedigree, missing) < 0)
            __builtin_trap();
    }
    return 0;
}
