#pragma once

// Small hand-made families for the mismatch-repair and IBIS tests: individuals with a sex, an
// age (or a date of birth) and parents, and diagnoses of diseases that carry analysis tags.

#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QDate>

#include <initializer_list>
#include <memory>

namespace mmrIbis {

/** A fresh disease list and settings in place, a fixed today, and a pedigree to fill. */
class TFamilyBench
{
public:
    TFamilyBench()
    {
        resetManifestationState();
        fSettings.setUseSymbolAssociations(false);
        fSettings.setDCISTreatment(dtIgnore);
    }
    ~TFamilyBench() { resetManifestationState(); }
    TFamilyBench(const TFamilyBench &) = delete;
    TFamilyBench &operator=(const TFamilyBench &) = delete;

    /** A disease counted under the tags; its position in the disease list. */
    int disease(const char *name, std::initializer_list<int> tags)
    {
        Manifestations().addManifestation(
            QString::fromUtf8(name), 1, 1, 100 + Manifestations().numManifestations(), QString());
        const int position = Manifestations().numManifestations() - 1;
        for (int tag : tags)
            Manifestations().getManifestation(position)->addTag(tag);
        return position;
    }

    /** An individual with a typed age (0: none) and parents (-1: none); its index. */
    int person(eSexes sex, int age, int mum = -1, int dad = -1)
    {
        auto symbol = std::make_unique<TSymbol>();
        symbol->setSex(sex);
        symbol->setMumID(mum);
        symbol->setDadID(dad);
        if (age > 0)
            symbol->setAge(age);
        TSymbol *added = fPedigree.addSymbol(std::move(symbol));
        return added->PtNo().toInt();
    }

    /** An individual born on 15 June of a year (0: no date of birth); its index. */
    int personBorn(eSexes sex, int year, int mum = -1, int dad = -1)
    {
        const int index = person(sex, 0, mum, dad);
        if (year > 0) {
            auto dob = std::make_unique<TRezuzDate>();
            dob->setAsDateTime(QDate(year, 6, 15));
            symbol(index).setDOB(std::move(dob));
        }
        return index;
    }

    /** A diagnosis at one age, or two (second 0: one diagnosis). */
    void diagnose(int index, int diseasePosition, int age1, int age2 = 0)
    {
        int entry = -1;
        bool changed = false;
        symbol(index).addManifestation(diseasePosition, age1, age2, 0, 0, entry, changed, -1);
    }

    TSymbol &symbol(int index) { return *fPedigree.getSymbol(index); }

    TPedigree fPedigree;
    TViewAttributes fSettings{nullptr};

private:
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFixedClock fToday{QDate(2026, 1, 10)};
};

} // namespace mmrIbis
