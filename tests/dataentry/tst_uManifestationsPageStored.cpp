/*
 * Runs the diagnoses page inside the data form on a family from the pedigree database, then
 * compares the tables with the individuals and the key in memory. A test hands its edits to
 * onPage, which queues them as the answer to the modal form, so they run while the form is open
 * and end with a click on a button. Meanwhile the verb of each statement that changes the
 * diagnoses table is kept, so tests can check what was written and in which order.
 */
#include "TStoredFamilyForm.h"
#include "dataentry/forms/uManifestationsPage.h"
#include "model/uManifestationStatus.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The diagnoses page inside the data form, on a family read from the pedigree database: OK
// writes what the grid says, Cancel nothing.

namespace {

class StoredDiagnoses : public TStoredFamilyForm
{
protected:
    void SetUp() override
    {
        // The base class prepares the family first. Recording starts afterwards, so nothing from
        // that preparation ends up in fStatements.
        TStoredFamilyForm::SetUp();
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            // Keeps the first word only, so "DELETE FROM IndividualManifestations ..." becomes
            // "DELETE". Reads are skipped, and so are statements on the Manifestations table
            // alone, because the longer name does not occur in them.
            if (sql.contains(QLatin1String("IndividualManifestations"), Qt::CaseInsensitive)
                && !sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                fStatements << sql.section(QLatin1Char(' '), 0, 0).toUpper();
            return true;
        });
    }

    /** The individual whose row has that key. */
    TSymbol *individual(int key)
    {
        // Keys are compared as text, since getDBID is matched against a string. An unknown key
        // records a failure and gives null.
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            if (fPedigree.getSymbol(i)->getDBID(PedigreeDB) == QString::number(key))
                return fPedigree.getSymbol(i);
        ADD_FAILURE() << key;
        return nullptr;
    }
    /**
     * Shows the diagnoses page for the individual, acts on it and ends the form with the button.
     * Each details dialog the act opens is cancelled.
     */
    void onPage(TSymbol *sym,
                const std::function<void(TManifestationsPage &, QTableWidget &)> &act,
                const char *button,
                int detailsOpened = 0,
                bool readOnly = false)
    {
        // Queued before the form is shown, because showing it does not return until it is ended.
        // The function and the button name are copied into the answer.
        scriptedPresenter().answerModal([act, button](QDialog &form) {
            auto *page = form.findChild<TManifestationsPage *>();
            act(*page, *page->findChild<QTableWidget *>(QStringLiteral("ManifestationGrid")));
            form.findChild<QPushButton *>(QLatin1String(button))->click();
            return form.result();
        });
        // These follow the form's own answer in the queue, as the details dialogs open while the
        // form is already up.
        for (int i = 0; i < detailsOpened; ++i)
            scriptedPresenter().answerModal(mrCancel);
        fForm->showIndividualDataForm(*sym, TIndDataForm::pgManifestations, readOnly);
        // Forms that answer for the details dialog themselves leave its answers unused.
        scriptedPresenter().reset();
    }
    // Works through the button as a user would. For a reader the button is disabled, so the click
    // has no effect.
    static void removeRow(TManifestationsPage &page, QTableWidget &grid, int row)
    {
        grid.setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect);
        page.findChild<QPushButton *>(QStringLiteral("RemoveManifestationBtn"))->click();
    }
    int diagnosisRows(int individual)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations WHERE "
                                     "InternalIndividualID=%1")
                          .arg(individual))
            .toInt();
    }
    // Looks the name up without adding it; a negative result means the key does not have it.
    static int keyPosition(QString name)
    {
        return Manifestations().findByName(name, 0, 0, false, -1, QString());
    }

    QStringList fStatements;
};

} // namespace

TEST_F(StoredDiagnoses, okDeletesTheRemovedThenAddsAndUpdatesEachRow)
{
    TSymbol *wife = individual(10012);
    ASSERT_EQ(wife->numManifestations(), 1);
    onPage(
        wife,
        [](TManifestationsPage &page, QTableWidget &grid) {
            ASSERT_EQ(grid.rowCount(), 1);
            EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("Ovarian cancer"));
            // The details as the user edits them in the dialog.
            page.rowStatus(0)->setAgeDiagnosed(1, 56);
            auto *family = page.findChild<QListWidget *>(QStringLiteral("FamilyList"));
            // The first entry of the family list is breast cancer, which becomes row 1.
            family->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            page.chooseFrom(family);
            page.rowStatus(1)->setAgeDiagnosed(1, 61);
            page.addManifestationText(QStringLiteral("Lynch syndrome [C18|ICD10]"));
            // Removing row 0 moves breast cancer to row 0 and Lynch syndrome to row 1, each with
            // its own status.
            removeRow(page, grid, 0);
            EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("Breast cancer"));
        },
        "OKBtn",
        2);

    // The disease new to the family went to the disease table when it was chosen.
    const int lynch = keyPosition(QStringLiteral("Lynch syndrome"));
    ASSERT_GE(lynch, 0);
    const int lynchID = Manifestations().getManifestation(lynch)->DBID();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICD10_Code FROM Manifestations WHERE "
                                    "ManifestationID=%1")
                         .arg(lynchID))
                  .toString(),
              QStringLiteral("C18"));

    // One DELETE for ovarian cancer, then one INSERT for each of the two rows left. The age
    // entered for the removed row causes no UPDATE.
    EXPECT_EQ(fStatements,
              QStringList(
                  {QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("INSERT")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations WHERE "
                                    "IndividualManiestationsfID=902"))
                  .toInt(),
              0);
    EXPECT_EQ(diagnosisRows(10012), 2);
    // The age of 61 was set while the diagnosis was in row 1 and had to follow it to row 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AgeOfOnset1 FROM IndividualManifestations WHERE "
                                    "InternalIndividualID=10012 AND ManifestationID=501"))
                  .toInt(),
              61);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations WHERE "
                                    "InternalIndividualID=10012 AND ManifestationID=%1")
                         .arg(lynchID))
                  .toInt(),
              1);

    // In memory too; no one else had ovarian cancer, so it left the key.
    ASSERT_EQ(wife->numManifestations(), 2);
    // ID() is the position of the disease in the key, so it can be compared with the position
    // found by name.
    EXPECT_EQ(wife->getManifestation(0)->ID(), keyPosition(QStringLiteral("Breast cancer")));
    EXPECT_EQ(wife->getManifestation(0)->ManifestationStatus().getAgeDiagnosed(1), 61);
    EXPECT_EQ(wife->getManifestation(1)->ID(), lynch);
    const int ovarian = keyPosition(QStringLiteral("Ovarian cancer"));
    // Leaving the key means becoming invisible. The entry keeps its place, so the positions that
    // other diagnoses use as IDs stay valid.
    EXPECT_FALSE(Manifestations().getManifestation(ovarian)->isVisible());

    // A row kept as it was is written again as an update.
    fStatements.clear();
    onPage(
        wife,
        [](TManifestationsPage &page, QTableWidget &) {
            page.rowStatus(1)->setAgeDiagnosed(1, 44);
        },
        "OKBtn");
    // Only Lynch syndrome was changed, but both rows are written. Both are updates, so the rows
    // inserted on the first visit are recognised as stored.
    EXPECT_EQ(fStatements, QStringList({QStringLiteral("UPDATE"), QStringLiteral("UPDATE")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AgeOfOnset1 FROM IndividualManifestations WHERE "
                                    "InternalIndividualID=10012 AND ManifestationID=%1")
                         .arg(lynchID))
                  .toInt(),
              44);
}

TEST_F(StoredDiagnoses, cancelAfterARemovalKeepsTheDiagnosisEverywhere)
{
    TSymbol *wife = individual(10012);
    onPage(
        wife,
        [](TManifestationsPage &page, QTableWidget &grid) {
            removeRow(page, grid, 0);
            EXPECT_EQ(grid.rowCount(), 0);
        },
        "CancelBtn");
    // The removal touched only the page's own rows. Neither the table, the individual nor the
    // visibility in the key may change before OK.
    EXPECT_TRUE(fStatements.isEmpty());
    EXPECT_EQ(diagnosisRows(10012), 1);
    EXPECT_EQ(wife->numManifestations(), 1);
    EXPECT_TRUE(Manifestations()
                    .getManifestation(keyPosition(QStringLiteral("Ovarian cancer")))
                    ->isVisible());
    // The next showing fills the grid again from the individual.
    onPage(
        wife,
        [](TManifestationsPage &, QTableWidget &grid) {
            ASSERT_EQ(grid.rowCount(), 1);
            EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("Ovarian cancer"));
        },
        "CancelBtn");
}

TEST_F(StoredDiagnoses, aDiseaseSomeoneElseHasStaysInTheKey)
{
    TSymbol *husband = individual(10011);
    ASSERT_EQ(husband->numManifestations(), 1);
    onPage(
        husband,
        [](TManifestationsPage &page, QTableWidget &grid) { removeRow(page, grid, 0); },
        "OKBtn");
    EXPECT_EQ(fStatements, QStringList{QStringLiteral("DELETE")});
    EXPECT_EQ(diagnosisRows(10011), 0);
    EXPECT_EQ(husband->numManifestations(), 0);
    // The husband's only diagnosis is gone, but the disease is still needed for another member of
    // the family and so remains visible.
    EXPECT_TRUE(Manifestations()
                    .getManifestation(keyPosition(QStringLiteral("Breast cancer")))
                    ->isVisible());
}

TEST_F(StoredDiagnoses, aTypedNameOverTheKeysLengthIsCutInTheCellToo)
{
    TSymbol *wife = individual(10012);
    // The text has 79 characters. Cut to 72 it loses " type 1" and ends with the comma after
    // "aneurysm".
    const QString typed = QStringLiteral("Autosomal dominant polycystic kidney disease with "
                                         "intracranial aneurysm, type 1");
    ASSERT_GT(typed.size(), 72);
    // Kept so that the cell can be read after OK. The form outlives its showing, and so does the
    // grid inside it.
    QTableWidget *shownGrid = nullptr;
    onPage(
        wife,
        [&](TManifestationsPage &, QTableWidget &grid) {
            grid.item(0, 0)->setText(typed);
            shownGrid = &grid;
        },
        "OKBtn");
    ASSERT_NE(shownGrid, nullptr);
    // The cell must show the name as the key holds it; with the full text left there, the name on
    // the page would match no entry.
    EXPECT_EQ(shownGrid->item(0, 0)->text(), typed.left(72));
    const int position = keyPosition(typed.left(72));
    ASSERT_GE(position, 0);
    ASSERT_EQ(wife->numManifestations(), 1);
    EXPECT_EQ(wife->getManifestation(0)->ID(), position);
    // Another name means another disease, so the old diagnosis is deleted and a new one inserted
    // instead of the row being updated.
    EXPECT_EQ(fStatements, QStringList({QStringLiteral("DELETE"), QStringLiteral("INSERT")}));
}

TEST_F(StoredDiagnoses, aReaderChangesNoDiagnosis)
{
    TSymbol *wife = individual(10012);
    onPage(
        wife,
        [](TManifestationsPage &page, QTableWidget &grid) {
            EXPECT_TRUE(page.isReadOnly());
            // Both attempts must leave the grid with its one row, and the form is still ended with
            // OK to show that this writes nothing either.
            removeRow(page, grid, 0);
            page.addManifestationText(QStringLiteral("Melanoma"));
            EXPECT_EQ(grid.rowCount(), 1);
        },
        "OKBtn",
        0,
        true);
    EXPECT_TRUE(fStatements.isEmpty());
    EXPECT_EQ(wife->numManifestations(), 1);
    // The refused disease must not reach the key, although choosing one normally adds it before
    // OK.
    EXPECT_LT(keyPosition(QStringLiteral("Melanoma")), 0);
}
