#pragma once

#include "model/uModelForms.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

/**
 * Forms that answer from a script. It installs itself as the process-wide forms
 * while it lives. Each form shown is recorded; the answer is the next scripted
 * modal result, or mrOk when the script is empty.
 */
class TFakeModelForms final : public IModelForms
{
public:
    struct TShown
    {
        QString form; // "individual", "diagnosis" or "colours"
        TSymbol *symbol = nullptr;
        int page = -1;
        bool readOnly = false;
        QString manifestationName;
        TPedigree *pedigree = nullptr; // colours
        bool isUser = false;           // colours
    };

    TFakeModelForms();
    ~TFakeModelForms() override;
    TFakeModelForms(const TFakeModelForms &) = delete;
    TFakeModelForms &operator=(const TFakeModelForms &) = delete;

    int showIndividualDataForm(TSymbol &symbol, int tabToShow, bool readOnly) override;
    int showDiagnosisDetailsForm(const QString &manifestationName,
                                 TManifestationStatuses &statuses) override;
    int showManifestationColourForm(TPedigree &basePedigree, bool isUser) override;

    std::vector<TShown> shown;
    std::deque<int> answers;
    /** Fills in the diagnosis details as the user would (before the answer). */
    std::function<void(TManifestationStatuses &)> fillDiagnosis;
    /** Runs while the individual data form is shown (it may change the symbol or throw). */
    std::function<void(TSymbol &)> editIndividual;

private:
    int nextAnswer();

    TScopedInstance<IModelForms> fInPlace;
};
