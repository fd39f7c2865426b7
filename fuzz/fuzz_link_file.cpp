// The link file of an outside clinical database is written by the site: any bytes must read as
// lines, and every named query must come out without its end line and keep its lines.
#include "sources/uLinkFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const std::optional<QStringList> lines = linkfile::read(file.fileName());
    if (!lines)
        return 0;
    if (lines->isEmpty())
        __builtin_trap();
    for (const char *name : {"extPedigrees", "extIndividuals", "extDiseaseStatus"}) {
        const std::optional<QStringList> query =
            linkfile::namedQuery(*lines, QString::fromLatin1(name));
        if (!query)
            continue;
        if (query->contains(QStringLiteral("end")))
            __builtin_trap();
        const std::optional<QString> text =
            linkfile::namedQueryText(*lines, QString::fromLatin1(name));
        if (!text || text->split(QLatin1Char('\n')).size() != std::max<qsizetype>(1, query->size()))
            __builtin_trap();
    }
    return 0;
}
