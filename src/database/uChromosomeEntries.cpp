/*
 * Splits, builds and orders the entries of the chromosome list, and turns an entry into the SQL
 * condition that finds its marker set. Everything rests on the first "-" of an entry: what stands
 * before it is the chromosome, what follows is the set's name, so a name may hold further dashes
 * but a chromosome may not. No state is kept between calls; setCondition adds to the caller's
 * values and sortNaturally reorders the caller's list.
 */
#include "database/uChromosomeEntries.h"

#include "foundation/uGeneralRoutines.h"

#include <algorithm>
#include <tuple>

namespace chromosomes {

namespace {

const QChar kSetSeparator = QLatin1Char('-');

/** Where a chromosome stands: numbers first (by value), then X, Y, then other texts. */
std::tuple<int, int> chromosomeRank(const QString &chromosome)
{
    // The second part matters for numbers alone: "7" gives {0, 7} and "17" gives {0, 17}, so 7
    // sorts first. Texts other than X and Y all share {3, 0}, which leaves their order to the
    // caller.
    bool isNumber = false;
    const int number = chromosome.trimmed().toInt(&isNumber);
    if (isNumber)
        return {0, number};
    if (chromosome.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
        return {1, 0};
    if (chromosome.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
        return {2, 0};
    return {3, 0};
}

/**
 * Compares texts as a reader does: runs of digits by their value ("Panel 9" before "Panel 10"),
 * everything else without regard to case.
 */
int compareNaturally(const QString &a, const QString &b)
{
    // Each text has its own position, because equal numbers may differ in length: after "07" and
    // "7" the two positions are one apart.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a.at(i).isDigit())
                ++i;
            while (j < b.size() && b.at(j).isDigit())
                ++j;
            QStringView digitsA = QStringView(a).mid(startA, i - startA);
            QStringView digitsB = QStringView(b).mid(startB, j - startB);
            // Leading zeros are dropped but the last digit stays, so "007" compares as "7" and
            // "000" as "0".
            while (digitsA.size() > 1 && digitsA.front() == u'0')
                digitsA = digitsA.mid(1);
            while (digitsB.size() > 1 && digitsB.front() == u'0')
                digitsB = digitsB.mid(1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as texts. Nothing is converted to an integer, so a long run of digits cannot
            // overflow.
            if (digitsA.size() != digitsB.size())
                return digitsA.size() < digitsB.size() ? -1 : 1;
            if (const int byDigits = digitsA.compare(digitsB); byDigits != 0)
                return byDigits;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up here; the one with characters left comes second, as "Panel" before
    // "Panel 2".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

bool isSetEntry(const QString &entry)
{
    return entry.contains(kSetSeparator);
}

QString chromosomeOf(const QString &entry)
{
    const qsizetype dash = entry.indexOf(kSetSeparator);
    return dash < 0 ? entry : entry.left(dash);
}

QString setNameOf(const QString &entry)
{
    const qsizetype dash = entry.indexOf(kSetSeparator);
    return dash < 0 ? entry : entry.mid(dash + 1);
}

QString setEntry(const QString &storedChromosome, const QString &name)
{
    bool isNumber = false;
    const int number = storedChromosome.trimmed().toInt(&isNumber);
    const QString chromosome = isNumber && number >= 1 ? chromosomeName(number) : storedChromosome;
    return chromosome + kSetSeparator + name;
}

QStringList storedChromosomeTexts(const QString &chromosome)
{
    QString number = chromosome;
    if (chromosome.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
        number = QStringLiteral("23");
    else if (chromosome.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
        number = QStringLiteral("24");
    return {number, chromosome};
}

QString setCondition(const QString &entry, QVariantList &values)
{
    const auto parameter = [&values](const QString &value) {
        values << value;
        // The value is already in the list, so its index is the size less one: with two values
        // there before, this one becomes ":param2".
        return QStringLiteral(":param") + QString::number(values.size() - 1);
    };
    QString condition = QStringLiteral("MarkerSets.Name=") + parameter(setNameOf(entry));
    if (isSetEntry(entry)) {
        const QStringList stored = storedChromosomeTexts(chromosomeOf(entry));
        condition += QStringLiteral(" AND (MarkerSets.Chromosome=") + parameter(stored.at(0))
                     + QStringLiteral(" OR MarkerSets.Chromosome=") + parameter(stored.at(1))
                     + QLatin1Char(')');
    }
    return condition;
}

void sortNaturally(QStringList &list)
{
    // The sort is stable, so entries that compare equal, such as "1-Panel 01" and "1-panel 1",
    // keep the order they came in.
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const QString chromosomeA = chromosomeOf(a);
        const QString chromosomeB = chromosomeOf(b);
        const auto rankA = chromosomeRank(chromosomeA);
        const auto rankB = chromosomeRank(chromosomeB);
        if (rankA != rankB)
            return rankA < rankB;
        if (std::get<0>(rankA) == 3) {
            const int byText = compareNaturally(chromosomeA, chromosomeB);
            if (byText != 0)
                return byText < 0;
        }
        // The chromosome itself before its sets, the sets by name.
        if (isSetEntry(a) != isSetEntry(b))
            return !isSetEntry(a);
        return compareNaturally(setNameOf(a), setNameOf(b)) < 0;
    });
}

} // namespace chromosomes
