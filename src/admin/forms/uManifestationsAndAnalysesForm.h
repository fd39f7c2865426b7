#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TManifestationsAndAnalysesForm;
}

/**
 * Read only: each risk model's analyses, as the models registered them, with the diseases of
 * the pedigree database assigned to each; an analysis that no disease carries reads
 * "[is not assigned]". Empty while no model has registered.
 */
class TManifestationsAndAnalysesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TManifestationsAndAnalysesForm(QWidget *parent = nullptr);
    ~TManifestationsAndAnalysesForm() override;

    /** Builds the tree again from the models' analyses and the database's assignments. */
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TManifestationsAndAnalysesForm> fUi;
};

/** The settings dialog's view of analyses and their diseases, shown modally. */
void showManifestationsAndAnalyses(QWidget *owner);
