#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The entries of the chromosome list: a chromosome as the markers hold it ("1", "17", "X"), or
// a marker set as its chromosome, "-" and the set's name ("X-Linkage panel"). A set's own
// Chromosome column holds the chromosome's number (1 to 22, 23 for X, 24 for Y); older rows
// may hold the text.

namespace chromosomes {

/** Whether the entry names a marker set (it holds a "-"). */
bool isSetEntry(const QString &entry);
/** The chromosome of an entry: the text before the first "-", the whole entry otherwise. */
QString chromosomeOf(const QString &entry);
/** The set's name of an entry: the text after the first "-"; the whole entry without one. */
QString setNameOf(const QString &entry);

/**
 * The entry of a marker set from its Chromosome column and name: a stored number of 1 or more
 * shown as `chromosomeName` shows it ("X" for 23), any other text as it is.
 */
QString setEntry(const QString &storedChromosome, const QString &name);
/**
 * The texts a set's Chromosome column may hold for the chromosome shown (the number as text,
 * then the chromosome's text itself): "X" gives "23" and "X", "7" gives "7" twice.
 */
QStringList storedChromosomeTexts(const QString &chromosome);

/**
 * The condition that picks the entry's marker set by its chromosome and name (by name alone for
 * an entry without a chromosome): "MarkerSets.Name=:paramN" and the chromosome's texts, with
 * the parameters numbered on from the values already in `values`, to which theirs are added.
 */
QString setCondition(const QString &entry, QVariantList &values);

/**
 * Sorts the list as the user looks for entries: chromosomes by number, then "X", "Y" and any
 * other text; each chromosome's sets right after it, by name.
 */
void sortNaturally(QStringList &list);

} // namespace chromosomes
