#include "window/forms/uLibraryHooks.h"

#include "admin/forms/uUserDetailsForms.h"
#include "admin/uUserDetails.h"
#include "database/forms/uConnectionStringForm.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "dataentry/forms/uMemoForm.h"
#include "dataentry/forms/uPedigreeInfoForm.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "dataentry/forms/uTestResultsPage.h"
#include "dataentry/forms/uchooseEthnicityForm.h"
#include "foundation/forms/uEmailSettingsForm.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/forms/uPedigreeSourceForm.h"
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uScopedInstance.h"
#include "model/uModelForms.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeGraph.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

/**
 * The questions of new pedigree rows: the pedigree information form, the ethnicity chooser, and
 * the groups a new pedigree gets, asked as the logged-on user's rights say, and the test list.
 */
class TLibraryPedigreeDBForms final : public IPedigreeDBForms
{
public:
    explicit TLibraryPedigreeDBForms(QWidget *window)
        : fWindow(window)
    {}

    int editPedigreeInformation(TPedigree &pedigree) override
    {
        // The pedigree information form over the window's database source, owned by the window.
        auto *window = qobject_cast<TPedigreeForm *>(fWindow.data());
        TPedigreeDBSource *source = window ? window->PedigreeObject().databaseSource() : nullptr;
        return showPedigreeInformation(pedigree, source, fWindow.data());
    }
    int chooseEthnicity(const QString &ethnicity) override
    {
        return chooseEthnicityValue(ethnicity, fWindow.data());
    }
    void administerTests(const QString &newTestName) override
    {
        TTestAdministrationForm form(fWindow.data());
        form.NewTestID = newTestName;
        form.execute();
    }
    int getGroupsForPedigree() override
    {
        return int(::getGroupsForPedigree(UserDetails(), fWindow.data()).mask());
    }

private:
    QPointer<QWidget> fWindow;
};

/** The data-entry forms of the model, until their unit installs its own. */
class TNotYetModelForms final : public IModelForms
{
public:
    int showIndividualDataForm(TSymbol &, int, bool) override
    {
        tellFormNotAvailable(QStringLiteral("Individual data"),
                             QStringLiteral("individual data form"));
        return mrCancel;
    }
    int showDiagnosisDetailsForm(const QString &manifestationName,
                                 TManifestationStatuses &) override
    {
        tellFormNotAvailable(QStringLiteral("Adding ") + manifestationName,
                             QStringLiteral("diagnosis details form"));
        return mrCancel;
    }
    int showManifestationColourForm(TPedigree &, bool) override
    {
        tellFormNotAvailable(QStringLiteral("Diseases and colours"),
                             QStringLiteral("form of diseases and their colours"));
        return mrCancel;
    }
};

struct TInstalledHooks
{
    std::optional<TFreshInstance<TMainForm>> mainForm;
    std::optional<TFreshInstance<TViewAttributes::TEmailSettingsHook>> emailSettings;
    std::optional<TFreshInstance<TConnectionStringPrompt>> connectionPrompt;
    std::optional<TFreshInstance<TPedigreeSourceEditor>> sourceEditor;
    std::optional<TFreshInstance<TViewAttributes::TQuickDiseaseHook>> quickDiseases;
    std::optional<TLibraryPedigreeDBForms> pedigreeDBForms;
    std::optional<TScopedInstance<IPedigreeDBForms>> pedigreeDBFormsInPlace;
    TNotYetModelForms modelForms;
    std::optional<TScopedInstance<IModelForms>> modelFormsInPlace;
    std::optional<TFreshInstance<TStructuredPedigree::TPlainLayoutSource>> plainLayout;
    // The presenter's texts go to the text-results window while the library is open.
    std::optional<TFreshInstance<TTextWindow>> textWindow;
    // The loader's find-pedigree prompt, answered by the library's dialog.
    std::optional<TFreshInstance<TFindPedigreePrompt>> findPedigreePrompt;
    bool installed = false;
};

/** The window's pedigree database source while the window lives; null otherwise. */
std::function<TPedigreeDBSource *()> windowDatabaseSource(QWidget *window)
{
    return [window = QPointer<QWidget>(window)]() -> TPedigreeDBSource * {
        auto *form = qobject_cast<TPedigreeForm *>(window.data());
        return form ? dynamic_cast<TPedigreeDBSource *>(form->pedigreeDBSource()) : nullptr;
    };
}

TInstalledHooks &hooks()
{
    static TInstalledHooks state;
    return state;
}

} // namespace

void tellFormNotAvailable(const QString &title, const QString &form)
{
    showMessageDialog(title,
                      QStringLiteral("The ") + form + QStringLiteral(" is not available yet."),
                      QStringLiteral("Nothing has been changed."),
                      cbOK,
                      0,
                      tiInformation);
}

void installLibraryHooks(QWidget *window)
{
    TInstalledHooks &state = hooks();
    if (state.installed)
        removeLibraryHooks();
    installFontSubstitutions();
    state.mainForm.emplace(TMainForm{window});
    state.emailSettings.emplace(emailSettingsHook());
    state.connectionPrompt.emplace(TConnectionStringPrompt{editConnectionString});
    state.sourceEditor.emplace(TPedigreeSourceEditor{editPedigreeSource});
    state.quickDiseases.emplace(TViewAttributes::TQuickDiseaseHook{[](TViewAttributes &) {
        tellFormNotAvailable(QStringLiteral("Quick diseases"),
                             QStringLiteral("list of quick diseases"));
    }});
    state.pedigreeDBForms.emplace(window);
    state.pedigreeDBFormsInPlace.emplace(*state.pedigreeDBForms);
    state.modelForms.setIsFromDatabase(modelForms().isFromDatabase());
    state.modelFormsInPlace.emplace(state.modelForms);
    // The automatic layout of a family with several partners asks dot for its layout.
    state.plainLayout.emplace(TStructuredPedigree::TPlainLayoutSource{graphLayoutPlainList});
    // Texts of the presenter (the batch log among them) show in the text-results window.
    state.textWindow.emplace(TTextWindow{showTextInMemoForm});
    // Families are found in the find-pedigree dialog over the window's database source.
    setFindPedigreeSource(windowDatabaseSource(window));
    // The test results page and the test list read through the same source.
    setTestResultsSource(windowDatabaseSource(window));
    state.findPedigreePrompt.emplace(TFindPedigreePrompt{
        [](QObject *owner) { return findPedigreeToOpen(qobject_cast<QWidget *>(owner)); }});
    state.installed = true;
}

void removeLibraryHooks()
{
    TInstalledHooks &state = hooks();
    if (!state.installed)
        return;
    // The find-pedigree dialog goes with the window it searched for.
    state.findPedigreePrompt.reset();
    setFindPedigreeSource({});
    setTestResultsSource({});
    // The plain text window comes back before the library goes.
    state.textWindow.reset();
    state.plainLayout.reset();
    state.modelFormsInPlace.reset();
    state.pedigreeDBFormsInPlace.reset();
    state.pedigreeDBForms.reset();
    state.quickDiseases.reset();
    state.sourceEditor.reset();
    state.connectionPrompt.reset();
    state.emailSettings.reset();
    state.mainForm.reset();
    state.installed = false;
}
