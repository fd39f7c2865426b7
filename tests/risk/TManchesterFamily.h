#pragma once

#include "foundation/uAttributes.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"
#include "model/uModelLookups.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRiskFunctions.h"

#include <QMap>

#include <map>

/** Ethnicities answered from a table the test fills; installed while it lives. */
class TManchesterLookups final : public IModelLookups
{
public:
    TManchesterLookups()
        : fInPlace(*this)
    {}
    TManchesterLookups(const TManchesterLookups &) = delete;
    TManchesterLookups &operator=(const TManchesterLookups &) = delete;

    QMap<int, QString> ethnicities;

    QString EthnicityFromID(int id) const override { return ethnicities.value(id); }
    QStringList TestKinds() const override { return {}; }
    int symbolAnalysisTag(eSymbolTypes) const override { return -1; }

private:
    TScopedInstance<const IModelLookups> fInPlace;
};

/**
 * A small family for the risk scores: individuals with sex, parents and diagnoses by analysis
 * tag, with settings of its own (DCIS ignored unless a test says otherwise). One disease per
 * tag, named after it.
 */
class TManchesterFamily
{
public:
    TManchesterFamily()
    {
        resetManifestationState();
        fSettings.setUseSymbolAssociations(false);
        fSettings.setDCISTreatment(dtIgnore);
    }
    ~TManchesterFamily() { resetManifestationState(); }
    TManchesterFamily(const TManchesterFamily &) = delete;
    TManchesterFamily &operator=(const TManchesterFamily &) = delete;

    /** Adds an individual aged `age` (whole years; 0: not known) and returns its index. */
    int add(eSexes sex, int mother = -1, int father = -1, const char *name = nullptr, int age = 0)
    {
        TSymbol *symbol = pedigree.addSymbol();
        symbol->setSex(sex);
        symbol->setMumID(mother);
        symbol->setDadID(father);
        const int index = pedigree.indexOfSymbol(symbol);
        symbol->setFirstName(name ? QString::fromUtf8(name) : QStringLiteral("P%1").arg(index));
        symbol->setLastName(QStringLiteral("Smith"));
        if (age > 0)
            symbol->setAge(age);
        return index;
    }
    int woman(int mother = -1, int father = -1, int age = 0)
    {
        return add(female, mother, father, nullptr, age);
    }
    int man(int mother = -1, int father = -1, int age = 0)
    {
        return add(male, mother, father, nullptr, age);
    }

    /** A diagnosis of the disease carrying `tag` at `age1` (and `age2`); 0 is an unknown age. */
    void diagnose(int person, int tag, int age1, int age2 = 0)
    {
        int index = -1;
        bool changed = false;
        pedigree.getSymbol(person)->addManifestation(
            disease(tag), age1, age2, 0, 0, index, changed, -1);
    }

    TSymbol &operator[](int person) { return *pedigree.getSymbol(person); }

    TPedigree pedigree;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TManchesterLookups lookups;

private:
    int disease(int tag)
    {
        const auto found = fDiseases.find(tag);
        if (found != fDiseases.end())
            return found->second;
        Manifestations().addManifestation(QStringLiteral("Disease %1").arg(tag),
                                          1,
                                          1,
                                          100 + Manifestations().numManifestations(),
                                          QString());
        const int position = Manifestations().numManifestations() - 1;
        Manifestations().getManifestation(position)->addTag(tag);
        fDiseases[tag] = position;
        return position;
    }

    std::map<int, int> fDiseases;
};

/**
 * The results window answering "Close" with "&Store result" ticked, recording what it showed;
 * installed while it lives.
 */
class TManchesterResultsWindow final : public IRiskResultsWindow
{
public:
    TRiskResultsAnswer showResults(const QString &caption, const QStringList &lines) override
    {
        ++shown;
        shownCaption = caption;
        shownLines = lines;
        TRiskResultsAnswer answer;
        answer.answer = kResultsClose;
        answer.lines = lines;
        answer.storeResult = true;
        return answer;
    }
    TRiskResultsAnswer showResultsWithOutput(const QString &caption,
                                             const QStringList &lines,
                                             const TRiskOutputPages &pages) override
    {
        shownPages = pages;
        return showResults(caption, lines);
    }
    QString printLines(const QStringList &, const QFont &) override
    {
        return QStringLiteral("No printer is available.");
    }

    int shown = 0;
    QString shownCaption;
    QStringList shownLines;
    TRiskOutputPages shownPages;

private:
    TScopedInstance<IRiskResultsWindow> fInPlace{*this};
};

/** A model whose stored results are recorded instead of written to a database. */
template <typename TModel> class TRecordingModel final : public TModel
{
public:
    void storeResults(const QStringList &lines,
                      int risk,
                      const QString &sourceType,
                      const QFont &) override
    {
        storedLines = lines;
        storedRisk = risk;
        storedSource = sourceType;
    }

    QStringList storedLines;
    int storedRisk = -99;
    QString storedSource;
};
