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
#include "foundation/uRegistration.h"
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

/** The window's pedigree database source; null for a window that has none. */
TPedigreeDBSource *windowDatabaseSource(QWidget *window)
{
    auto *form = qobject_cast<TPedigreeForm *>(window);
    return form ? dynamic_cast<TPedigreeDBSource *>(form->pedigreeDBSource()) : nullptr;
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

struct TLibraryHooks::TInstalled
{
    explicit TInstalled(QWidget *window)
        : pedigreeDBForms(window)
    {}

    TLibraryPedigreeDBForms pedigreeDBForms;
    TNotYetModelForms modelForms;
    IPedigreeDBForms *formerPedigreeDBForms = nullptr;
    std::optional<TRegistration<IModelForms>> modelFormsInPlace;
    TPedigreeSourceEditor formerSourceEditor;
    TConnectionStringPrompt formerConnectionPrompt;
    QPointer<QWidget> formerMainForm;
    // The presenter's texts go to the text-results window while the library is open.
    TTextWindow formerTextWindow;
    // The loader's find-pedigree prompt before the library's dialog answered it.
    TFindPedigreePrompt formerFindPedigreePrompt;
};

TLibraryHooks::TLibraryHooks(QWidget *window)
    : fInstalled(std::make_unique<TInstalled>(window))
{
    TInstalled &state = *fInstalled;
    installFontSubstitutions();
    state.formerMainForm = mainForm();
    setMainForm(window);
    installEmailSettingsHook();
    state.formerConnectionPrompt = setConnectionStringPrompt(editConnectionString);
    state.formerSourceEditor = setPedigreeSourceEditor(editPedigreeSource);
    TViewAttributes::setQuickDiseaseFormHook([](TViewAttributes &) {
        tellFormNotAvailable(QStringLiteral("Quick diseases"),
                             QStringLiteral("list of quick diseases"));
    });
    state.formerPedigreeDBForms = setPedigreeDBForms(&state.pedigreeDBForms);
    state.modelForms.setIsFromDatabase(modelForms().isFromDatabase());
    state.modelFormsInPlace.emplace(QStringLiteral("model forms notices"), state.modelForms);
    // The automatic layout of a family with several partners asks dot for its layout.
    TStructuredPedigree::setPlainLayoutSource(graphLayoutPlainList);
    // Texts of the presenter (the batch log among them) show in the text-results window.
    state.formerTextWindow = setTextWindow(showTextInMemoForm);
    // Hosts make the find-pedigree dialog by its type name.
    qRegisterMetaType<TFindPedigreeForm *>();
    // Hosts open the test list by its type name.
    qRegisterMetaType<TTestAdministrationForm *>();
    // Families are found in the find-pedigree dialog over the window's database source.
    state.formerFindPedigreePrompt =
        setFindPedigreePrompt([window = QPointer<QWidget>(window)](QObject *owner) {
            return findPedigreeToOpen(qobject_cast<QWidget *>(owner),
                                      windowDatabaseSource(window.data()));
        });
}

TLibraryHooks::~TLibraryHooks()
{
    TInstalled &state = *fInstalled;
    // The find-pedigree dialog goes with the window it searched for.
    setFindPedigreePrompt(std::move(state.formerFindPedigreePrompt));
    // The plain text window comes back before the library goes.
    setTextWindow(std::move(state.formerTextWindow));
    TStructuredPedigree::setPlainLayoutSource(nullptr);
    setPedigreeDBForms(state.formerPedigreeDBForms);
    TViewAttributes::setQuickDiseaseFormHook({});
    setPedigreeSourceEditor(std::move(state.formerSourceEditor));
    setConnectionStringPrompt(std::move(state.formerConnectionPrompt));
    TViewAttributes::setEmailSettingsHook({});
    setMainForm(state.formerMainForm.data());
}
