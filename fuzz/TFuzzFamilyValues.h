#pragma once

// The conversions a family-file reader asks for, without a pedigree database: every ethnicity
// and diagnosis is taken as mapped, dates are parsed by the partial-date type; and the check
// that a family read has no circle of parents.

#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uXMLValues.h"

#include <utility>
#include <vector>

class TFuzzFamilyValues final : public xmlvalues::IFamilyValues
{
public:
    void setDOMType(const QString &value) override
    {
        fKind = value.contains(QLatin1String("Surgeon General")) ? domSurgeonGeneral
                : value == QLatin1String("299")                  ? dom299
                                                                 : domOther;
    }
    eDOMType DOMType() const override { return fKind; }
    QString ExtractDate(const QString &s, eDateTypes) const override
    {
        TRezuzDate date;
        date.setAsString(s.left(64));
        return date.error() ? QString() : date.AsString();
    }
    void ExtractEthnicity(const QString &, const QString &, const QString &name, TSymbol &ind) override
    {
        ind.setEthnicity(name.isEmpty() ? -1 : int(name.size()));
    }
    void ExtractDiagnosis(const QString &, const QString &, const QString &name, const QString &age, TSymbol &) override
    {
        if (!name.isEmpty())
            fAges += textToAgeCode(age);
    }

private:
    eDOMType fKind = domOther;
    long long fAges = 0;
};

/** Parents are other individuals of the family, and nobody is his or her own forebear. */
inline void checkNoCircle(const TPedigree &pedigree)
{
    const int count = pedigree.numSymbols();
    // Peel off individuals who are nobody's parent, until none is left: a circle stays.
    std::vector<int> children(std::size_t(count), 0);
    const auto parents = [&](int i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        if (s.MumID() >= count || s.DadID() >= count)
            __builtin_trap();
        return std::pair{s.MumID(), s.DadID()};
    };
    for (int i = 0; i < count; ++i) {
        const auto [mum, dad] = parents(i);
        if (mum >= 0)
            ++children[std::size_t(mum)];
        if (dad >= 0)
            ++children[std::size_t(dad)];
    }
    std::vector<int> open;
    for (int i = 0; i < count; ++i)
        if (children[std::size_t(i)] == 0)
            open.push_back(i);
    int peeled = 0;
    while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        ++peeled;
        const auto [mum, dad] = parents(at);
        for (const int p : {mum, dad})
            if (p >= 0 && --children[std::size_t(p)] == 0)
                open.push_back(p);
    }
    if (peeled != count)
        __builtin_trap();
}
