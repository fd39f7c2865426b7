#include "sources/uLinkFile.h"

#include "foundation/uSettingsFiles.h"

namespace linkfile {

std::optional<QStringList> read(const QString &fileName)
{
    if (fileName.isEmpty())
        return std::nullopt;
    std::optional<QStringList> lines = readSideFileLines(fileName);
    if (!lines || lines->isEmpty())
        return std::nullopt;
    return lines;
}

std::optional<QStringList> namedQuery(const QStringList &lines, const QString &name)
{
    // The first line is the database's name, never a query's.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QStringList query;
        for (qsizetype k = i + 1; k < lines.size() && lines[k] != QLatin1String("end"); ++k)
            query << lines[k];
        return query;
    }
    return std::nullopt;
}

std::optional<QString> namedQueryText(const QStringList &lines, const QString &name)
{
    const std::optional<QStringList> query = namedQuery(lines, name);
    if (!query)
        return std::nullopt;
    return query->join(QLatin1Char('\n'));
}

} // namespace linkfile
