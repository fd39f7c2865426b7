// The BayesMendel service's answer is whatever came back over the network: any bytes must read
// as a result or as one error text, never both, and a fault never counts as read.
#include "risk/BayesMendelConverterAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TConverterAnswer answer =
        readConverterAnswer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (answer.read != answer.error.isEmpty())
        std::abort();
    if (answer.read && answer.fault)
        std::abort();
    if (!answer.read && !answer.result.isEmpty())
        std::abort();
    return 0;
}
