// A plug-in's reply is whatever the plug-in left in the buffer: any units must read as a reply
// or as a reason, never past the buffer, and a reply read keeps its rows within the full field
// list and its marker blocks at one pair per definition.
#include "sources/uExtPluginReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the reply; the rest are the buffer's units, as many as fit.
    const bool markers = data[0] & 1;
    std::vector<char16_t> buffer((size - 1) / 2);
    if (!buffer.empty())
        std::memcpy(buffer.data(), data + 1, buffer.size() * sizeof(char16_t));
    const auto length = std::int64_t(buffer.size());

    if (markers) {
        const extplugin::TMarkerReply reply = extplugin::readMarkerReply(buffer.data(), length);
        if (!reply.errorString.isEmpty() && (!reply.markers.empty() || !reply.individuals.empty()))
            std::abort();
        for (const extplugin::TMarkerBlock &block : reply.individuals)
            if (block.alleles.size() != reply.markers.size())
                std::abort();
        return 0;
    }
    const extplugin::TFamilyReply reply = extplugin::readFamilyReply(buffer.data(), length);
    if (!reply.errorString.isEmpty() && !reply.files.empty())
        std::abort();
    std::int64_t values = 0;
    for (const extplugin::TReplyFile &file : reply.files)
        for (const QStringList &row : file.rows) {
            if (row.size() > extplugin::kRowValues)
                std::abort();
            values += row.size();
        }
    // Every value read took at least its terminator.
    if (values > length)
        std::abort();
    return 0;
}
