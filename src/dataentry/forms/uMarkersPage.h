#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class TBoundQueryModel;
class TDataConnection;
class TPedigreeDBSource;

namespace Ui {
class TMarkersPage;
}

/**
 * The individual data form's page "Markers": the individual's alleles of one chromosome or one
 * marker set in a grid edited in place, the markers not yet recorded, and the buttons that add
 * records (chosen, all, or pasted from the clipboard), swap the first two alleles and remove a
 * record. Every change is written to the database at once and stays whatever the form ends with.
 *
 * The form tells the page whom it shows (showIndividual) and lets it go at closing (leavePage);
 * the page fills itself when it is shown and closes its query when it is left.
 */
class TMarkersPage : public QWidget
{
    Q_OBJECT

public:
    explicit TMarkersPage(QWidget *parent = nullptr);
    ~TMarkersPage() override;

    /** The source written through; by default the open library's (libraryDBSource()). */
    void setSource(TPedigreeDBSource *source) { fSource = source; }

    /**
     * The form's showing: the individual's pedigree-database id (empty when it has none: the
     * note shows and every control is off), its sex and whether the form only reads (nothing is
     * written, the grid edits nothing).
     */
    void showIndividual(const QString &individualID, bool male, bool readOnly);
    /** The page is shown: the chromosome list refilled and the entry chosen last chosen again. */
    void showPage();
    /** The page is left, or the form closes: the grid's query is closed. */
    void leavePage();

    /** Chooses a chromosome or marker-set entry of the list (a set adds all its markers). */
    void chooseEntry(const QString &entry);
    /** Adds records of the markers selected in the markers list. */
    void addSelected();
    /** Adds records of every marker of the markers list. */
    void addAll();
    /** Adds records from the clipboard's text, asking for the columns to read. */
    void paste();
    /** Swaps alleles 1 and 2 of the grid's current record. */
    void swapAlleles();
    /** Deletes the grid's current record (a chromosome's grid only). */
    void removeRecord();

    /** The entry chosen last; empty before any. */
    QString chosenEntry() const { return fEntry; }
    bool inSetMode() const { return fSetMode; }

    QComboBox *chromosomeList() const;
    QTableView *grid() const;
    QListWidget *markersList() const;
    QLabel *heading() const;
    QLabel *notSavedNote() const;
    QPushButton *button(const QString &objectName) const;
    /** The grid's rows; null before the page had a source. */
    TBoundQueryModel *model() const { return fModel; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPedigreeDBSource *source() const;
    bool prepareModel();
    bool canWrite() const;
    void openGrid();
    void rebuildMarkersList();
    void addMarkers(const std::vector<int> &markerIDs);
    void setEntryButtons(bool enabled);
    /** Reopens the grid and the markers list, keeping the current record where it still is. */
    void refresh(const QVariant &currentMarker);
    QVariant currentField(const QString &field) const;

    std::unique_ptr<Ui::TMarkersPage> fUi;
    TPedigreeDBSource *fSource = nullptr;
    TDataConnection *fConnection = nullptr;
    TBoundQueryModel *fModel = nullptr;
    QString fIndividualID;
    QString fEntry;
    bool fMale = false;
    bool fReadOnly = false;
    bool fSetMode = false;
};
