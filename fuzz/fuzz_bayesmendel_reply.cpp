// A BayesMendel reply comes from a web service: whatever it holds, reading it ends with lines or
// a reason, and a reason only where reading stopped.
#include "risk/uBayesMendelReply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TBayesMendelReply reply = readBayesMendelReply(bytes);
    // A reply that is read whole was a document with its root: its lines, if any, come in model
    // blocks that each begin with a heading.
    if (reply.error.isEmpty() && !reply.lines.isEmpty() && reply.lines.first().isEmpty())
        __builtin_trap();
    return 0;
}
