#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QString>

#include <optional>

class TManifestationStatuses;
class TPedigree;
class TSymbol;

/**
 * The data-entry forms the model opens: the individual data form and the
 * diagnosis details form. They belong to the data-entry unit, which installs
 * the real forms; the model reaches them only through here, and tests install
 * a fake that answers from a script.
 */
class IModelForms
{
public:
    virtual ~IModelForms();

    /**
     * Shows the individual data form modally for `symbol`, opened at page
     * `tabToShow`; the form writes its changes itself. Returns the modal result.
     */
    virtual int showIndividualDataForm(TSymbol &symbol, int tabToShow, bool readOnly) = 0;
    /**
     * As showIndividualDataForm, with the input focus on the control of `focusField` when one
     * is given. Forms that cannot place the focus show the form as above.
     */
    virtual int showIndividualDataFormAt(TSymbol &symbol,
                                         int tabToShow,
                                         bool readOnly,
                                         std::optional<eSymInfo> focusField);
    /**
     * Shows the diagnosis details form modally for the disease named, to fill in
     * `statuses`. Returns the modal result (mrOk when the details were accepted).
     */
    virtual int showDiagnosisDetailsForm(const QString &manifestationName,
                                         TManifestationStatuses &statuses) = 0;
    /**
     * Shows the form of diseases and their colours modally for the diseases of `basePedigree`;
     * `isUser` opens the user's own list. The form keeps its changes itself. Returns the modal
     * result; forms that do not have it answer Cancel.
     */
    virtual int showManifestationColourForm(TPedigree &basePedigree, bool isUser);

    /** Whether the family shown came from the pedigree database; the form's own flag. */
    bool isFromDatabase() const { return fIsFromDatabase; }
    void setIsFromDatabase(bool value) { fIsFromDatabase = value; }
    /**
     * The data items the source of the family on screen supplies itself, which the individual
     * data form does not let the user change for that source's individuals.
     */
    TDataItemIDs itemsToDisable() const { return fItemsToDisable; }
    void setItemsToDisable(TDataItemIDs value) { fItemsToDisable = value; }

private:
    bool fIsFromDatabase = false;
    TDataItemIDs fItemsToDisable;
};

/**
 * Without the data-entry unit there is no form to show: every form counts as cancelled, so no
 * caller takes empty details for the user's answer. It keeps the from-database flag.
 */
class TNoModelForms final : public IModelForms
{
public:
    int showIndividualDataForm(TSymbol &, int, bool) override;
    int showDiagnosisDetailsForm(const QString &, TManifestationStatuses &) override;
};

/**
 * The process-wide forms: the installed ones (`TScopedInstance<IModelForms>`, the data-entry
 * unit's or a test's for a scope), else a stand-in of its own (`TNoModelForms`).
 */
IModelForms &modelForms();
