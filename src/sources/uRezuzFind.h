#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

/** What the Rezuz find dialog was asked: the boxes as the user left them. */
struct TRezuzFindCriteria
{
    QString pedigreeNumber;
    QString surname;
    QString forename;
    /** A birth date before `today` asks for birth dates within `tolerance` days of it. */
    QDate birthDate;
    QDate today;
    int tolerance = 31;
};

/** One search of Rezuz: its lines, the last of them the order, and the values bound in order. */
struct TRezuzFindStatement
{
    QStringList lines;
    QVariantList values;

    QString sql() const { return lines.join(QLatin1Char('\n')); }
};

/**
 * The search of the criteria: patients (with their families) when a name or a birth date
 * before today is given, else families. Texts are matched as prefixes, their blanks trimmed;
 * the birth-date bounds are dates. Written in the Access dialect, as every statement a
 * connection runs.
 */
TRezuzFindStatement rezuzFindStatement(const TRezuzFindCriteria &criteria);

/**
 * The statement sorted by a column: the field name (the pedigree database's names for three
 * of them) in place of its last line, ascending, or descending when `descending`.
 */
TRezuzFindStatement
rezuzSortedStatement(const TRezuzFindStatement &statement, const QString &field, bool descending);

/** The titles and widths of the first `columns` result columns. */
QList<QPair<QString, int>> rezuzFindColumns(int columns);
