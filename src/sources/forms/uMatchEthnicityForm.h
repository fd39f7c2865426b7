#pragma once

#include "sources/forms/uImportMatchForm.h"

#include <memory>

namespace Ui {
class TMatchEthnicityForm;
}

/**
 * Matches the name of an ethnic group read from an imported file to an ethnicity of the
 * pedigree database, or makes a new ethnicity of it; either way the name is mapped to it from
 * then on. The modal result is the ethnicity's id; -1 when cancelled, so that the individual is
 * left without an ethnicity.
 */
class TMatchEthnicityForm : public TImportMatchForm
{
    Q_OBJECT
public:
    static constexpr int kCancelled = -1;

    /** On the library's data module; hosts make it by its type name. */
    Q_INVOKABLE explicit TMatchEthnicityForm(QWidget *parent = nullptr);
    /** On `module` (null: the library's), centred on `parent` (null: the main form). */
    explicit TMatchEthnicityForm(TPedigreeDataModule *module, QWidget *parent = nullptr);
    ~TMatchEthnicityForm() override;

    /** The imported name above the list of ethnicities, and again in the new name's box. */
    void FormShow() override;
    /** Maps the name to the chosen ethnicity and closes with its id. */
    void MatchListBtnClick() override;
    /** After Yes to the question: maps the name to a new ethnicity and closes with its id. */
    void NewBtnClick() override;
    /** Help topic 265. */
    void BitBtn2Click();

private:
    std::unique_ptr<Ui::TMatchEthnicityForm> fUi;
};
