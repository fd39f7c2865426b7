#include "window/forms/uLibraryHooks.h"

#include "admin/forms/uManifestationColourForm.h"
#include "admin/forms/uQDiseasesForm.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/uUserDetails.h"
#include "database/forms/uConnectionStringForm.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uDiseaseListSelectForm.h"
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
#include "window/uCopyWindowServices.h"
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

/**
 * The forms of the model the library opens itself: the disease colours. The data-entry forms
 * answer "not available" until their unit installs its own, which passes the colour form on to
 * these.
 */
class TNotYetModelForms final : public IModelForms
{
public:
    explicit TNotYetModelForms(QWidget *window)
        : fWindow(window)
    {}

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
    int showManifestationColourForm(TPedigree &basePedigree, bool isUser) override
    {
        return showManifestationColours(&basePedigree, isUser, fWindow.data());
    }

private:
    QPointer<QWidget> fWindow;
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

/** The hooks, each beside its registration, in the order they are put in place. */
struct TLibraryHooks::TInstalled
{
    explicit TInstalled(QWidget *window)
        : mainForm{window}
        , pedigreeDBForms(window)
        , modelForms(window)
    {}

    TMainForm mainForm;
    std::optional<TRegistration<TMainForm>> mainFormInPlace;
    TViewAttributes::TEmailSettingsHook emailSettings = emailSettingsHook();
    std::optional<TRegistration<TViewAttributes::TEmailSettingsHook>> emailSettingsInPlace;
    TConnectionStringPrompt connectionPrompt{editConnectionString};
    std::optional<TRegistration<TConnectionStringPrompt>> connectionPromptInPlace;
    TPedigreeSourceEditor sourceEditor{editPedigreeSource};
    std::optional<TRegistration<TPedigreeSourceEditor>> sourceEditorInPlace;
    // The quick diseases form, choosing other lists with the disease-list dialog.
    TViewAttributes::TQuickDiseaseHook quickDiseases{[](TViewAttributes &settings) {
        showQuickDiseases(
            settings,
            [](QWidget *owner, const QString &current) {
                return chooseDiseaseList(current, owner);
            },
            ::mainForm());
    }};
    std::optional<TRegistration<TViewAttributes::TQuickDiseaseHook>> quickDiseasesInPlace;
    TLibraryPedigreeDBForms pedigreeDBForms;
    std::optional<TRegistration<IPedigreeDBForms>> pedigreeDBFormsInPlace;
    TNotYetModelForms modelForms;
    std::optional<TRegistration<IModelForms>> modelFormsInPlace;
    // The automatic layout of a family with several partners asks dot for its layout.
    TStructuredPedigree::TPlainLayoutSource plainLayout{graphLayoutPlainList};
    std::optional<TRegistration<TStructuredPedigree::TPlainLayoutSource>> plainLayoutInPlace;
    // The presenter's texts go to the text-results window while the library is open.
    TTextWindow textWindow{showTextInMemoForm};
    std::optional<TRegistration<TTextWindow>> textWindowInPlace;
    // The loader's find-pedigree prompt, answered by the library's dialog.
    TFindPedigreePrompt findPedigreePrompt;
    std::optional<TRegistration<TFindPedigreePrompt>> findPedigreePromptInPlace;
    // Families copied between databases are laid out and drawn by objects of the copy's own.
    TCopyWindowServices copyServices = copyWindowServices();
    std::optional<TRegistration<TCopyWindowServices>> copyServicesInPlace;
};

TLibraryHooks::TLibraryHooks(QWidget *window)
    : fInstalled(std::make_unique<TInstalled>(window))
{
    TInstalled &state = *fInstalled;
    installFontSubstitutions();
    state.mainFormInPlace.emplace(QStringLiteral("main form"), state.mainForm);
    state.emailSettingsInPlace.emplace(QStringLiteral("e-mail settings form"), state.emailSettings);
    state.connectionPromptInPlace.emplace(QStringLiteral("connection string form"),
                                          state.connectionPrompt);
    state.sourceEditorInPlace.emplace(QStringLiteral("information source form"),
                                      state.sourceEditor);
    state.quickDiseasesInPlace.emplace(QStringLiteral("quick diseases form"), state.quickDiseases);
    state.pedigreeDBFormsInPlace.emplace(QStringLiteral("new pedigree row forms"),
                                         state.pedigreeDBForms);
    state.modelForms.setIsFromDatabase(modelForms().isFromDatabase());
    state.modelFormsInPlace.emplace(QStringLiteral("model forms notices"), state.modelForms);
    state.plainLayoutInPlace.emplace(QStringLiteral("graph layout"), state.plainLayout);
    // Texts of the presenter (the batch log among them) show in the text-results window.
    state.textWindowInPlace.emplace(QStringLiteral("text window"), state.textWindow);
    // Hosts make the find-pedigree dialog by its type name.
    qRegisterMetaType<TFindPedigreeForm *>();
    // Hosts open the test list by its type name.
    qRegisterMetaType<TTestAdministrationForm *>();
    // Families are found in the find-pedigree dialog over the window's database source.
    state.findPedigreePrompt.ask = [window = QPointer<QWidget>(window)](QObject *owner) {
        return findPedigreeToOpen(qobject_cast<QWidget *>(owner),
                                  windowDatabaseSource(window.data()));
    };
    state.findPedigreePromptInPlace.emplace(QStringLiteral("find pedigree prompt"),
                                            state.findPedigreePrompt);
    state.copyServicesInPlace.emplace(QStringLiteral("copy window services"), state.copyServices);
}

// The registrations are taken back in the reverse order: the find-pedigree dialog goes first
// with the window it searched for, the plain text window comes back before the library goes.
TLibraryHooks::~TLibraryHooks() = default;
