#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class TGeneticMarkersForm;
}
class TBoundQueryModel;
class TDataConnection;
class TPedigreeDBSource;

/**
 * The installation's genetic markers of one chromosome: listed and edited in place in a grid
 * (name, number of alleles, rank, provenance), added one at a time or pasted in bulk from the
 * clipboard; "&Sets..." opens the marker sets. The chromosome chosen last is remembered in the
 * setting `ChromosomeOrSet`. A user who may only read sees everything and changes nothing.
 */
class TGeneticMarkersForm : public QDialog
{
    Q_OBJECT
public:
    /** On the open library's pedigree database source (libraryDBSource()). */
    Q_INVOKABLE explicit TGeneticMarkersForm(QWidget *parent = nullptr);
    TGeneticMarkersForm(QWidget *parent, TPedigreeDBSource *source);
    ~TGeneticMarkersForm() override;

    /**
     * Shows the form modally on the chromosome last chosen and closes the grid afterwards;
     * refused before it shows while the window holds a check-point.
     */
    Q_INVOKABLE int editMarkers();

    /** "&Add..." waits for a chromosome; the one last chosen is selected and loaded. */
    void FormShow();
    /** The chosen chromosome's markers fill the grid and the choice is remembered. */
    void ChromosomeCBChange();
    /** Three questions, then the new marker; the grid is read again, also after a cancel. */
    void AddBtnClick();
    /** Marker definitions from the clipboard, one per line, at the columns the user gives. */
    void PasteBtnClick();
    /** The marker sets form, modally. */
    void SetsBtnClick();
    /** The grid lets its rows go. */
    void FormClose();

    /** The grid's rows. */
    TBoundQueryModel &markers() const { return *fMarkers; }
    /** The chromosome chosen, as markers store it; empty before a choice. */
    QString chromosome() const;
    /** Whether the user may change markers and sets. */
    bool mayWrite() const;

private:
    void loadChromosome();

    std::unique_ptr<Ui::TGeneticMarkersForm> fUi;
    TPedigreeDBSource *fSource;
    TBoundQueryModel *fMarkers = nullptr;
};

/**
 * "Genetic markers": the markers form on `source`, modally; refused before it shows while the
 * window holds a check-point (the markers are the installation's).
 */
void editGeneticMarkers(QWidget *owner, TPedigreeDBSource *source);

/** The statement both markers forms read a chromosome's markers with (bound: the chromosome). */
QString chromosomeMarkersStatement();

/** The pedigree database's connection of the source; null without a source or data module. */
TDataConnection *markersConnection(TPedigreeDBSource *source);

/**
 * Makes the markers form known by its type name ("TGeneticMarkersForm*"), so that a host can
 * open it; it reads and writes through the open library's source.
 */
void prepareGeneticMarkersForm();
