/*
 * Checks that the pedigree window keeps its ribbon page and application style in step with the
 * settings. A choice made on screen reaches fSettings at once, and FormShow puts the stored values
 * back on screen. For the second direction the tests write fSettings directly and call FormShow by
 * hand.
 */
#include "TPlacedFamilyWindow.h"
#include "foundation/forms/uApplicationStyles.h"
#include "foundation/forms/uRibbon.h"
#include "window/forms/uPedigreeForm.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QToolBox>

#include <gtest/gtest.h>

namespace {

/** The pedigree window with one individual, its ribbon and its application styles. */
class PedigreeFormRibbon : public PlacedFamilyWindowFixture
{
protected:
    void build() override
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(), {{female, -1, -1, 10, 10}});
        layOutAsPlaced();
        startHistory();
    }
};

} // namespace

TEST_F(PedigreeFormRibbon, ThePageShownIsStoredAndTheNextShowingOpensOnIt)
{
    TRibbon *ribbon = fForm->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    ASSERT_EQ(ribbon->pageCount(), 11);
    ribbon->setCurrentPage(4);
    EXPECT_EQ(fSettings.ToolbarPageIndex(), 4);

    // Pages run from 0 to 10, so 7 exists; it differs from page 4 shown now, so it has to come
    // from the setting.
    fSettings.setToolbarPageIndex(7);
    fForm->FormShow();
    EXPECT_EQ(ribbon->currentPage(), 7);
    // A stored page the ribbon does not have opens the first.
    fSettings.setToolbarPageIndex(42);
    fForm->FormShow();
    EXPECT_EQ(ribbon->currentPage(), 0);
}

TEST_F(PedigreeFormRibbon, AnApplicationStyleDressesTheBarsAndIsStoredForTheNextShowing)
{
    const std::vector<TApplicationStyle> &styles = applicationStyles();
    QMenu *menu = fForm->StyleMenu();
    ASSERT_NE(menu, nullptr);
    // Actions and styles are paired by index below, so unequal sizes must stop the test here.
    ASSERT_EQ(menu->actions().size(), qsizetype(styles.size()));
    for (qsizetype i = 0; i < menu->actions().size(); ++i) {
        const TApplicationStyle &style = styles.at(size_t(i));
        SCOPED_TRACE(style.caption.toStdString());
        EXPECT_EQ(menu->actions().at(i)->text(), style.caption);
        menu->actions().at(i)->trigger();
        EXPECT_EQ(fSettings.Styler(), style.styler);
        EXPECT_EQ(fSettings.Style(), style.style);
        EXPECT_EQ(fForm->Ribbon()->palette().color(QPalette::Window),
                  applicationStylePalette(style.styler, style.style).color(QPalette::Window));
        // A style with no matching side panel style yields no value, and the symbols bar is then
        // not compared.
        if (const std::optional<int> side = sidePanelStyleFor(style.styler, style.style)) {
            EXPECT_EQ(fForm->SymbolsBar()->palette().color(QPalette::Window),
                      sidePanelPalette(*side).color(QPalette::Window));
        }
    }

    // The style stored is the one the next showing puts on.
    const TApplicationStyle &first = styles.front();
    // No menu action is triggered here: the loop ended on the last style, so the first one's
    // colour has to come from FormShow.
    fSettings.setStyler(first.styler);
    fSettings.setStyle(first.style);
    fForm->FormShow();
    EXPECT_EQ(fForm->Ribbon()->palette().color(QPalette::Window),
              applicationStylePalette(first.styler, first.style).color(QPalette::Window));
}
