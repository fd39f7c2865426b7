/*
 * Answers each form without opening a window: the call is recorded in shown, a callback set for
 * that form edits the argument, and nextAnswer supplies the modal result.
 */
#include "TFakeModelForms.h"

#include "foundation/uPresenter.h"

TFakeModelForms::TFakeModelForms()
    : fInPlace(*this)
{}

TFakeModelForms::~TFakeModelForms() = default;

int TFakeModelForms::showIndividualDataForm(TSymbol &symbol, int tabToShow, bool readOnly)
{
    // Recorded before the callback runs, so the entry stays even when editIndividual throws; the
    // scripted answer is then left unused.
    shown.push_back(
        {QStringLiteral("individual"), &symbol, tabToShow, readOnly, QString(), nullptr, false});
    if (editIndividual)
        editIndividual(symbol);
    return nextAnswer();
}

int TFakeModelForms::showDiagnosisDetailsForm(const QString &manifestationName,
                                              TManifestationStatuses &statuses)
{
    shown.push_back(
        {QStringLiteral("diagnosis"), nullptr, -1, false, manifestationName, nullptr, false});
    if (fillDiagnosis)
        fillDiagnosis(statuses);
    return nextAnswer();
}

int TFakeModelForms::showManifestationColourForm(TPedigree &basePedigree, bool isUser)
{
    TShown form;
    form.form = QStringLiteral("colours");
    form.pedigree = &basePedigree;
    form.isUser = isUser;
    shown.push_back(form);
    return nextAnswer();
}

int TFakeModelForms::nextAnswer()
{
    // Answers are used up from the front: with one entry scripted, a second form gets mrOk.
    if (answers.empty())
        return mrOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}
