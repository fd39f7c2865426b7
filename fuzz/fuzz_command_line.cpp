// The launcher is started by other programs with arguments they build: any arguments must
// give a command line, never a fault.
#include "launcher/uCommandLine.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The arguments are the input's zero-separated parts, the program's own path first.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList arguments;
    for (const QByteArray &part : bytes.split('\0'))
        arguments << QString::fromLocal8Bit(part);
    const TCommandLine line = parseCommandLine(arguments);
    (void)line;
    return 0;
}
