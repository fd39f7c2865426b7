#pragma once

#include "foundation/uGraphics.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class IModelForms;
class QListWidget;
class QRandomGenerator;
class TExtDiseaseList;
class TManifestationStatuses;
class TPedigree;
class TSymbol;

namespace Ui {
class TManifestationsPage;
}

/**
 * The individual data form's page "Manifestations": the individual's diagnoses in a grid, chosen
 * from a disease tree (a ".dsl" list of the common data folder), from the external disease list,
 * or from the diseases already used in the family. Each grid row works on its own copy of the
 * diagnosis's details until OK; only a disease new to the family reaches the disease key (and
 * the database's disease table) at once.
 *
 * The form tells the page whom it shows (showIndividual, at each showing) and applies the grid at
 * OK (apply). Cancel needs nothing: the next showing fills the grid again.
 */
class TManifestationsPage : public QWidget
{
    Q_OBJECT

public:
    /** `forms` shows the diagnosis details (the individual data form). */
    explicit TManifestationsPage(IModelForms &forms, QWidget *parent = nullptr);
    ~TManifestationsPage() override;

    /**
     * The form's showing: the list mode from the setting `UseExtDiseaseList`, the grid from the
     * individual's diagnoses, the family list from the disease key. `pedigree` is the family the
     * writers are given; without one nothing is written.
     */
    void showIndividual(TSymbol &symbol, TPedigree *pedigree);
    /** Read only: nothing can be chosen, removed or detailed, and apply changes nothing. */
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return fReadOnly; }
    /**
     * OK of the form: every row's disease is found in (or added to) the key, the individual's
     * diagnoses that lost their row are deleted, the rows' diagnoses added or updated, and each
     * is written.
     */
    void apply();

    /** The external disease list used; by default the data module's. */
    void setExtDiseaseList(TExtDiseaseList *list) { fExtList = list; }

    // The two list modes; the external-list button switches between them.
    void useTreeList();
    void useExternalList();
    bool usingExtDiseaseList() const { return fUsingExtDiseaseList; }
    /** Whether the user has an external disease list to switch to. */
    bool extDiseaseListAvailable() const;
    /** "Other manifestation list": the user picks another list, which the tree then shows. */
    void chooseOtherList();
    /** The path of the disease-list file the tree shows; empty when none was loaded. */
    QString listFileName() const { return fListFileName; }

    // The ways of choosing and removing, as the buttons, keys and drops call them.
    /** The add arrow. */
    void addSelected();
    /** The remove arrow. */
    void removeSelected();
    /** Double-click or F10 on the tree, the family list or the search list. */
    void chooseFrom(QWidget *source);
    /** A drag from `source` dropped onto the grid; other sources add nothing. */
    void dropFrom(QWidget *source);
    /**
     * Adds a row for a text of the tree or a list ("name [code|KIND] ..."): no row for a name
     * the grid already holds, the disease into the key at once when new, then the details
     * dialog. False when no row was added.
     */
    bool addManifestationText(const QString &text);
    /** The details dialog for a data row; its status text follows an OK. */
    void showDetails(int row);
    /** The page comes into view: the focus rule, no filter, an empty search box. */
    void pageShown();

    int rowCount() const;
    /** The row's copy of its diagnosis's details; null outside the rows and after apply. */
    TManifestationStatuses *rowStatus(int row) const;

    /** A disease text split into its name and its codes ("[code|KIND]" pairs). */
    struct TDiseaseText
    {
        QString name;
        QString codes;
    };
    /**
     * From the first "[" on the text is the codes; the name is the text before it, less one
     * blank right in front of the "[".
     */
    static TDiseaseText splitDiseaseText(const QString &text);
    /** A colour for a disease new to the key: each channel 0..254, as red + 256 green + 65536 blue.
     */
    static TColor randomDiseaseColour(QRandomGenerator &generator);
    /** The external list's entry of a record: the name, then " [value|field]" per code given. */
    static QString extListEntry(const TExtDiseaseList &list, int record);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGrid(TSymbol &symbol);
    void fillFamilyList();
    void appendRow(const QString &name, std::unique_ptr<TManifestationStatuses> statuses);
    void loadTree(const QString &fileName);
    void fillExternalList();
    void searchChanged(const QString &text);
    void showSearchList();
    void hideSearchList();
    TExtDiseaseList *extList() const;
    /** The texts a source offers: the tree's selected nodes, or a list's selected entry. */
    QStringList chosenTexts(QWidget *source) const;
    /** Adds each text; any failure of one (already reported) leaves the others to be added. */
    void addTexts(const QStringList &texts);
    /** The current cell to column 1 of the row above the selection's top row, when it exists. */
    void moveAboveSelection();
    int selectionTop() const;

    std::unique_ptr<Ui::TManifestationsPage> fUi;
    IModelForms &fForms;
    TExtDiseaseList *fExtList = nullptr;
    TSymbol *fSymbol = nullptr;
    TPedigree *fPedigree = nullptr;
    /** Each grid row's copy of its diagnosis's details, by row. */
    std::vector<std::unique_ptr<TManifestationStatuses>> fStatuses;
    QString fListFileName;
    bool fReadOnly = false;
    bool fUsingExtDiseaseList = false;
    /** Whether the external list has had its first filling. */
    bool fDiagnosisInitialised = false;
    /** Whether the search list holds the external list's entries (not a tree search). */
    bool fSearchListExternal = false;
};
