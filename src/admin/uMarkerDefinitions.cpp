/*
 * Converts chromosomes between text, set number and list index, and turns pasted spreadsheet lines
 * into marker definitions. A TChromosome comes only from an index checked to lie in 0 to 23, so
 * the conversions out of it need no check. The columns that readMarkerColumns yields tell
 * pastedMarker which tab-separated items to take, and both read numbers through markerNumber. No
 * state is kept between calls.
 */
#include "uMarkerDefinitions.h"

#include "foundation/uGeneralRoutines.h"

#include <QRegularExpression>

std::optional<TChromosome> TChromosome::fromText(const QString &text)
{
    // "7-Set A" gives "7"; a text without "-" is taken whole.
    const QString chromosome = text.section(QLatin1Char('-'), 0, 0).trimmed();
    if (chromosome == QLatin1String("X"))
        return TChromosome(22);
    if (chromosome == QLatin1String("Y"))
        return TChromosome(23);
    bool ok = false;
    const int number = chromosome.toInt(&ok);
    // Only the plain numbers the list shows ("07" and "+7" are not among them).
    if (!ok || QString::number(number) != chromosome || number < 1 || number > 22)
        return std::nullopt;
    return TChromosome(number - 1);
}

std::optional<TChromosome> TChromosome::fromSetNumber(int number)
{
    // 0 becomes -1 and 25 becomes 24, both of which fromIndex turns away.
    return fromIndex(number - 1);
}

std::optional<TChromosome> TChromosome::fromIndex(int index)
{
    if (index < 0 || index >= kCount)
        return std::nullopt;
    return TChromosome(index);
}

QString TChromosome::text() const
{
    return chromosomeName(setNumber());
}

QStringList TChromosome::texts()
{
    QStringList all;
    for (int i = 0; i < kCount; ++i)
        all << TChromosome(i).text();
    return all;
}

std::optional<int> markerNumber(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

TMarkerColumnsAnswer readMarkerColumns(const QString &answer)
{
    TMarkerColumnsAnswer read;
    const QStringList items = answer.split(QLatin1Char(','));
    // The split keeps empty items, so "2,5," passes this count and fails below as not numeric.
    if (items.size() != 3) {
        read.fault = QStringLiteral("There must be three items in the list.");
        read.content = QStringLiteral("E.G. 2,5,3");
        return read;
    }
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> column = markerNumber(items.at(i));
        if (!column) {
            read.fault = QStringLiteral("The value is not numeric - ") + items.at(i);
            return read;
        }
        if (*column == 0 || *column < -1) {
            read.fault = QStringLiteral("The value is not a column position - ") + items.at(i);
            return read;
        }
        // Columns before a faulty item stay filled in, so `fault` must be looked at before
        // `columns`.
        read.columns[std::size_t(i)] = *column;
    }
    return read;
}

QStringList pastedMarkerLines(const QString &clipboard)
{
    QStringList lines;
    // Lines are kept untrimmed: a leading tab marks an empty first item, and losing it would shift
    // every column.
    for (const QString &line : clipboard.split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

int pastedItemCount(const QString &firstLine)
{
    return int(firstLine.split(QLatin1Char('\t')).size());
}

std::optional<TMarkerDefinition> pastedMarker(const QString &line, const TMarkerColumns &columns)
{
    const QStringList items = line.split(QLatin1Char('\t'));
    const auto item = [&items](int column) -> std::optional<QString> {
        if (column < 1 || column > items.size())
            return std::nullopt;
        return items.at(column - 1);
    };
    const auto numberAt = [&item](int column) {
        const std::optional<QString> text = item(column);
        const std::optional<int> number = text ? markerNumber(*text) : std::nullopt;
        // Writing the number anew normalises it: " 07 " becomes "7".
        return number ? QString::number(*number) : QStringLiteral("0");
    };
    const QString name = item(columns[0]).value_or(QStringLiteral("?"));
    // A cell that itself holds "?" counts as a missing name too.
    if (name == QLatin1String("?"))
        return std::nullopt;
    return TMarkerDefinition{name, numberAt(columns[1]), numberAt(columns[2])};
}
