/*
 * Checks the haplotype bars page of the individual data form against a stored family: which rows
 * it shows, which questions it asks and which colours reach the database. A dialog test queues its
 * page actions with editBars, then the message answers it needs, and only then calls show, which
 * runs the form modally and uses them up. barColours reads the outcome from the table itself.
 */
#include "TStoredFamilyForm.h"
#include "dataentry/forms/uHaplotypeBarsPanel.h"
#include "model/uGeneticMarkers.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

// The showcase family's son (10013) has stored bars; his father (10011) and mother (10012)
// have none. The bars page is offered: markers shown, chromosome "0".
class BarsOnTheForm : public TStoredFamilyForm
{
protected:
    // The base class runs first because it loads the pedigree searched here. The son is looked up
    // by database ID, not by position, and the assertion keeps the tests from using a null fSon.
    void SetUp() override
    {
        TStoredFamilyForm::SetUp();
        fSettings.setShowGeneticMarkers(true);
        fSettings.setChromosomeOrSet(QStringLiteral("0"));
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            if (fPedigree.getSymbol(i)->getDBID(PedigreeDB) == QLatin1String("10013"))
                fSon = fPedigree.getSymbol(i);
        ASSERT_NE(fSon, nullptr);
    }

    /** Shows the son's bars page; `act` runs on the page once it is shown, then OK or Cancel. */
    void editBars(const std::function<void(THaplotypeBarsPanel &)> &act, bool ok = true)
    {
        ui().answerModal([&](QDialog &dialog) {
            dialog.show();
            auto *panel = dialog.findChild<THaplotypeBarsPanel *>();
            // EXPECT is used because the handler returns a value, which the ASSERT macros do not
            // allow. Without the panel `act` is skipped, but the button is still clicked so that
            // the dialog ends.
            EXPECT_TRUE(panel && panel->isPrepared());
            if (panel)
                act(*panel);
            dialog.findChild<QPushButton *>(QLatin1String(ok ? "OKBtn" : "CancelBtn"))->click();
            return dialog.result();
        });
    }
    int show(bool readOnly = false)
    {
        return fForm->showIndividualDataForm(*fSon, TIndDataForm::pgHaplotypeBars, readOnly);
    }
    // A row without colours gives "none/none", since IFNULL keeps one NULL from making the whole
    // joined text NULL. A missing row gives an invalid QVariant, and the tests rely on telling the
    // two apart.
    QVariant barColours(int individual)
    {
        return scalar(
            QStringLiteral("SELECT IFNULL(Colour1, 'none') || '/' || IFNULL(Colour2, 'none') FROM "
                           "IndAlleles WHERE "
                           "MarkerID = -2 AND IndividualID = %1")
                .arg(individual));
    }

    TSymbol *fSon = nullptr;
};

} // namespace

TEST_F(BarsOnTheForm, theStoredBarsAreReadThroughTheBarMarker)
{
    const int at = hapbars::barMarkerIndex(fSon->Markers());
    ASSERT_GE(at, 0);
    EXPECT_EQ(fSon->Markers().getMarker(at)->getAllele(1).colour, 16711680);
    EXPECT_EQ(fSon->Markers().getMarker(at)->getAllele(2).colour, 255);
}

TEST_F(BarsOnTheForm, aYesGivesTheFatherARowAndOkWritesTheChosenColoursAtClosing)
{
    editBars([](THaplotypeBarsPanel &panel) {
        EXPECT_TRUE(panel.state().rows[hapbars::boFather].shown());
        EXPECT_FALSE(panel.state().rows[hapbars::boMother].shown());
        panel.chooseColour(hapbars::bFatherLeft, clRed);
        panel.chooseColour(hapbars::bIndividualRight, clLime);
    });
    // The answers are taken in order: Yes for the father, No for the mother.
    ui().answerMessage(mrYes);
    ui().answerMessage(mrNo);
    EXPECT_EQ(show(), int(mrOk));
    // Only the father's left half was chosen, so his right one is stored as kBarColour. The son's
    // untouched left half keeps its stored 16711680.
    EXPECT_EQ(barColours(10011).toString(),
              QStringLiteral("%1/%2").arg(clRed).arg(hapbars::kBarColour));
    EXPECT_EQ(barColours(10013).toString(), QStringLiteral("16711680/%1").arg(clLime));
    EXPECT_FALSE(barColours(10012).isValid()) << "the mother said No";

    // Read back with the family.
    TPedigree again;
    QString info = QStringLiteral("10");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, again, info, TCheckDBPedigree(), boxSet, false), 0);
    const TSymbol &father = *again.getSymbol(0);
    const int at = hapbars::barMarkerIndex(father.Markers());
    ASSERT_GE(at, 0);
    EXPECT_EQ(father.Markers().getMarker(at)->getAllele(1).colour, clRed);
    again.FreeObjects();
}

TEST_F(BarsOnTheForm, cancelKeepsTheNewRowButWritesNoColour)
{
    editBars(
        [](THaplotypeBarsPanel &panel) { panel.chooseColour(hapbars::bIndividualLeft, clRed); },
        false);
    ui().answerMessage(mrYes);
    ui().answerMessage(mrYes);
    show();
    // The new rows stay (written at once); their colours were never written.
    EXPECT_EQ(barColours(10011).toString(), QStringLiteral("none/none"));
    EXPECT_EQ(barColours(10012).toString(), QStringLiteral("none/none"));
    EXPECT_EQ(barColours(10013).toString(), QStringLiteral("16711680/255"));
}

TEST_F(BarsOnTheForm, aReaderIsAskedNothingAndWritesNothing)
{
    editBars([](THaplotypeBarsPanel &panel) {
        EXPECT_FALSE(panel.dropOn(hapbars::bFatherLeft, *panel.dragData(hapbars::bIndividualLeft)));
    });
    show(true);
    EXPECT_TRUE(ui().messages.empty());
    // An invalid value means that no row was created for the father.
    EXPECT_FALSE(barColours(10011).isValid());
}
