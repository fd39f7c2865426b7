/*
 * Runs the window's genetic marker commands by action name and checks what they leave in memory
 * and in the IndAlleles table. Two readings of the same marker carry the tests: seans() looks at
 * the loaded family, storedRow() asks the database, so a change kept in memory can be told from
 * one that was written. show() loads the family that seans() searches, so it comes before both the
 * commands and the checks. Where a command opens a dialog or message, the scripted presenter is
 * given its answer beforehand.
 */
#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uGraphics.h"
#include "model/uGeneticMarkers.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeActions.h"
#include "window/uWindowMessages.h"

#include <QColorDialog>
#include <QCoreApplication>

#include <stdexcept>

namespace {

// The showcase family "10" in the window with the markers of chromosome 17 shown: Sean O'Brien
// (10011) is typed 3/5 for D17S250 and has no parents in the family.
class WindowMarkers : public LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        scriptedPresenter().reset();
        // The origin colours are kept outside the family and the window, so a colour chosen in one
        // test would reach the next; TearDown() resets them as well.
        resetOriginColours();
    }
    void TearDown() override
    {
        resetOriginColours();
        scriptedPresenter().reset();
        LibraryFixture::TearDown();
    }
    void show(std::initializer_list<int> permissions = {TUserDetails::kEditor})
    {
        open(permissions);
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
        ::settings().setShowGeneticMarkers(true);
        ::settings().setChromosomeOrSet(QStringLiteral("17"));
        window().FormShow();
    }
    static TSymbol &sean()
    {
        for (int i = 0; i < family().numSymbols(); ++i)
            if (family().getSymbol(i)->getDBID(PedigreeDB) == QLatin1String("10011"))
                return *family().getSymbol(i);
        // Returning a reference leaves no way to say "not found", so a missing Sean ends the test
        // with an exception.
        throw std::logic_error("Sean is not in the family");
    }
    static TAllele &seans(int allele)
    {
        TIndMarkers &markers = sean().Markers();
        return markers.getMarker(markers.indexOfMarker(QStringLiteral("D17S250")))
            ->getAllele(allele);
    }
    /** Sean's stored D17S250 row: alleles and origins. */
    static QString storedRow()
    {
        QSqlQuery q(database());
        q.exec(QStringLiteral("SELECT Allele1, Origin1, Allele2, Origin2 FROM IndAlleles WHERE "
                              "IndividualID=10011 AND MarkerID=601"));
        if (!q.next())
            return QString();
        // Reads as allele:origin twice: 3 with origin 12 and 5 with origin 13 give "3:12 5:13". A
        // NULL column counts as 0.
        return QStringLiteral("%1:%2 %3:%4")
            .arg(q.value(0).toInt())
            .arg(q.value(1).toInt())
            .arg(q.value(2).toInt())
            .arg(q.value(3).toInt());
    }
};

} // namespace

TEST_F(WindowMarkers, ShowingReadsTheMarkersOfTheChromosomeShown)
{
    show();
    EXPECT_EQ(family().CurrentMarkers(), QStringList{QStringLiteral("D17S250")});
    // The settings dialog's aftermath reads them again for the chromosome now chosen.
    ::settings().setChromosomeOrSet(QStringLiteral("13"));
    // A cancelled dialog still leads to a new reading, as the markers of chromosome 13 below show.
    window().settingsDialogAftermath(mrCancel, false);
    EXPECT_EQ(family().CurrentMarkers(), QStringList{QStringLiteral("D13S260")});
    window().close();
}

TEST_F(WindowMarkers, TheHaplotypeCommandsBuildStoreRecolourAndSwap)
{
    show();
    const int codeBefore = seans(1).origin;
    window().runAction(QStringLiteral("GenHapAction"));
    const int first = seans(1).origin;
    EXPECT_GE(first, origins::kFirstFounder);
    EXPECT_NE(first, codeBefore);
    EXPECT_EQ(seans(2).origin, first + 1);
    EXPECT_EQ(storedRow(), QStringLiteral("3:%1 5:%2").arg(first).arg(first + 1));

    // "Select..." takes the dialog's colour for the chosen allele's code.
    TIndMarkers &markers = sean().Markers();
    family().selectAllele(&sean(), markers.indexOfMarker(QStringLiteral("D17S250")), 1);
    scriptedPresenter().answerModal([first](QDialog &dialog) {
        auto &colours = static_cast<QColorDialog &>(dialog);
        EXPECT_EQ(fromQColor(colours.currentColor()), originFillColour(first));
        colours.setCurrentColor(QColor(0x60, 0x40, 0x20));
        colours.accept();
        return int(mrOk);
    });
    window().runAction(QStringLiteral("ChooseColourAction"));
    // The colour number has blue in its highest byte: red 0x60, green 0x40 and blue 0x20 become
    // 0x204060.
    EXPECT_EQ(originFillColour(first), 0x204060);
    EXPECT_EQ(originTextColour(first), clWhite);

    // A colour entry re-codes in memory only.
    window().runAction(QStringLiteral("PatUninfAction"));
    EXPECT_EQ(seans(1).origin, 0);
    EXPECT_EQ(storedRow(), QStringLiteral("3:%1 5:%2").arg(first).arg(first + 1));

    window().runAction(QStringLiteral("SwapAllelesAction"));
    // The swap stores what memory holds, so the 0 that the colour entry left unsaved reaches the
    // table now, together with the new order.
    EXPECT_EQ(storedRow(), QStringLiteral("5:%1 3:0").arg(first + 1));
    window().close();
}

TEST_F(WindowMarkers, AReadingUserBuildsNothing)
{
    show({});
    const QString before = storedRow();
    scriptedPresenter().answerMessage(mrOk);
    window().runAction(QStringLiteral("AffRecAction"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Genetic markers"));
    EXPECT_EQ(storedRow(), before);
    window().close();
}

TEST_F(WindowMarkers, StoringAfterDisplayWritesEveryoneOnYesOnly)
{
    show();
    seans(1).allele = 9;
    // No has to come before Yes: once Yes has written the 9, the row could no longer show that No
    // leaves the 3 alone.
    for (const int answer : {int(mrNo), int(mrYes)}) {
        scriptedPresenter().reset();
        family().setStoreMarkersAfterDisplay(true);
        scriptedPresenter().answerMessage(answer);
        postWindowMessage(&window(), kStoreMarkersMessage);
        QCoreApplication::sendPostedEvents(&window());
        EXPECT_EQ(storedRow().section(QLatin1Char(':'), 0, 0),
                  answer == mrYes ? QStringLiteral("9") : QStringLiteral("3"));
    }
    window().close();
}
