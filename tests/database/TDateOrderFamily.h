#pragma once

// A family whose individuals each have a birth and a death date of one certainty: exact, a part
// uncertain, the day missing, the day and month missing, with and without uncertain parts. A
// family stored under one of the database's date orders (OriginalDateFormat 1 to 4) must load
// back with every date's value and certainty.

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace dateorders {

struct TDateCase
{
    const char *name;
    TDateCertainties marks;
};

inline const TDateCase kCases[] = {
    {"exact", {}},
    {"dayUncertain", {dcDay}},
    {"monthUncertain", {dcMonth}},
    {"yearUncertain", {dcYear}},
    {"allUncertain", {dcDay, dcMonth, dcYear}},
    {"monthAndYear", {dcNoDay}},
    {"monthAndYearMonthUncertain", {dcNoDay, dcMonth}},
    {"monthAndYearYearUncertain", {dcNoDay, dcYear}},
    {"monthAndYearBothUncertain", {dcNoDay, dcMonth, dcYear}},
    {"yearOnly", {dcNoMonth, dcNoDay}},
    {"yearOnlyUncertain", {dcNoMonth, dcNoDay, dcYear}},
};

/** The database's date orders, as OriginalDateFormat numbers them (1 to 4). */
inline const std::pair<int, const char *> kOrders[] = {
    {1, "monthFirst"}, {2, "dayFirst"}, {3, "yearFirst"}, {4, "compact"}};

/** The case's date in `year`: the 14th of June, or the first of the month or year it lacks. */
inline std::unique_ptr<TRezuzDate> caseDate(const TDateCase &c, int year)
{
    auto date = std::make_unique<TRezuzDate>();
    const bool noMonth = c.marks.contains(dcNoMonth);
    const bool noDay = c.marks.contains(dcNoDay);
    date->setAsDateTime(QDate(year, noMonth ? 1 : 6, noDay ? 1 : 14));
    date->setCertainty(c.marks);
    return date;
}

/** One individual per case, named after it, born in 1960 and dead in 2001 with its dates. */
inline void buildFamily(TPedigree &p)
{
    for (const TDateCase &c : kCases) {
        TSymbol &s = *p.addSymbol();
        s.setSex(female);
        s.setFirstName(QString::fromLatin1(c.name));
        s.setDOB(caseDate(c, 1960));
        s.setDOD(caseDate(c, 2001));
    }
}

inline QString describe(const TRezuzDate &date)
{
    if (date.isNull())
        return QStringLiteral("no date");
    QString text = date.toQDate().toString(Qt::ISODate);
    const std::pair<eDateCertainties, const char *> marks[] = {{dcDay, "day?"},
                                                               {dcMonth, "month?"},
                                                               {dcYear, "year?"},
                                                               {dcNoMonth, "no month"},
                                                               {dcNoDay, "no day"}};
    for (const auto &[mark, name] : marks)
        if (date.certainty().contains(mark))
            text += QLatin1Char(' ') + QLatin1String(name);
    return text;
}

/** Each date of the family that did not load back as it was stored, by individual. */
inline QStringList differences(const TPedigree &loaded)
{
    QStringList found;
    int matched = 0;
    for (const TDateCase &c : kCases) {
        const TSymbol *s = nullptr;
        for (int i = 0; i < loaded.numSymbols() && !s; ++i)
            if (loaded.getSymbol(i)->FirstName() == QLatin1String(c.name))
                s = loaded.getSymbol(i);
        if (!s) {
            found << QStringLiteral("%1: not loaded").arg(QLatin1String(c.name));
            continue;
        }
        ++matched;
        const std::pair<const TRezuzDate *, int> dates[] = {{&s->DOB(), 1960}, {&s->DOD(), 2001}};
        for (const auto &[date, year] : dates) {
            const QString expected = describe(*caseDate(c, year));
            const QString got = describe(*date);
            if (got != expected)
                found << QStringLiteral("%1 %2: %3, stored %4")
                             .arg(QLatin1String(c.name))
                             .arg(year)
                             .arg(got, expected);
        }
    }
    if (matched != loaded.numSymbols())
        found << QStringLiteral("%1 individuals loaded").arg(loaded.numSymbols());
    return found;
}

/**
 * Under each date order in turn, through a source made after the order was set: stores the
 * family whole as a new family, loads it back and lists what differs, by order. The module's
 * pedigree connection must be open.
 */
inline QStringList storeAndLoadUnderEachOrder(TPedigreeDataModule &module)
{
    QStringList found;
    for (const auto &[number, orderName] : kOrders) {
        const QString order = QLatin1String(orderName) + QStringLiteral(": ");
        if (!module.PedigreeDBConnection
                 .run(QStringLiteral("UPDATE DatabaseInformation SET OriginalDateFormat=%1;")
                          .arg(number))
                 .ok()) {
            found << order + QStringLiteral("not set");
            continue;
        }
        QObject owner;
        TPedigreeDBSource source(&owner, &module);
        TFreshInstance<TManifestations> key;
        TPedigree stored;
        buildFamily(stored);
        stored.setPedigreeNumber(QStringLiteral("DATES%1").arg(number));
        if (source.createPedigreeInDB(stored, true, true, nullptr, false) != cpOK
            || !source.savePedigree(stored, false)) {
            found << order + QStringLiteral("not stored");
            continue;
        }
        source.clearPedigreeLock(stored.DBPedigreeID());
        TPedigree loaded;
        QString info = stored.PedigreeNumber();
        bool boxSet = false;
        if (source.getPedigree(601, loaded, info, TCheckDBPedigree(), boxSet, false) != 0) {
            found << order + QStringLiteral("not loaded");
            continue;
        }
        source.clearPedigreeLock(loaded.DBPedigreeID());
        for (const QString &difference : differences(loaded))
            found << order + difference;
    }
    return found;
}

} // namespace dateorders
