#pragma once

#include <QDialog>

#include <memory>
#include <vector>

namespace Ui {
class TManifestationAnalysesForm;
}
class QListWidgetItem;
class QObject;
class TManifestation;

/**
 * Which of the risk models' analyses each disease of the pedigree database counts as (table
 * ManifestationAnalyses). Diseases are listed once per name: rows of one name share one entry
 * that carries the analyses of all of them. An analysis is assigned with the left arrow or by
 * dragging it from the list of the others, and taken away with the right arrow; each change is
 * written at once.
 */
class TManifestationAnalysesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TManifestationAnalysesForm(QWidget *parent = nullptr);
    ~TManifestationAnalysesForm() override;

    /** The listed diseases, in list order, each with its analysis numbers as tags. */
    std::vector<std::unique_ptr<TManifestation>> manifestations;
    int numManifestations() const { return int(manifestations.size()); }

    /** A disease chosen: its analyses go to the first list, the others to the second. */
    void ManifestationsLBClick();
    void AnalysesLB1Click();
    void AnalysesLB2Click();
    /** Assigns the analysis selected in the second list to the chosen disease. */
    void AddBtnClick();
    /** Takes the analysis selected in the first list from the chosen disease. */
    void RemoveBtnClick();
    /** Whether the assigned list takes a drag from `source`: only from the other analyses. */
    bool AnalysesLB1DragOver(QObject *source) const;
    /** A drop on the assigned list assigns the dragged analysis, as the left arrow does. */
    void AnalysesLB1DragDrop(QObject *source);
    /** The symbols' analyses, then the administrator's meanings for every mark with one. */
    void SymbolsBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadManifestations();
    TManifestation *chosen() const;
    void fillAnalyses(const TManifestation &manifestation);
    /** Writes the assignment of the selected analysis, or its removal, then moves its entry. */
    void changeAssignment(bool assign);
    /** Moves the entry to the other list, selected there. */
    void moveEntry(QListWidgetItem *item, bool toAssigned);

    std::unique_ptr<Ui::TManifestationAnalysesForm> fUi;
};

/** The administration's editor of the diseases' analyses, shown modally. */
void editManifestationAnalyses(QWidget *owner);
