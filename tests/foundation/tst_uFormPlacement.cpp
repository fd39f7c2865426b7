/*
 * Checks how forms are placed, kept on the screen, and saved to and restored from settings. Two
 * tables drive the pure rectangle arithmetic, one with a screen size and one with a free area that
 * does not begin at 0,0. The other tests use real widgets on the primary screen, with an in-memory
 * settings file carrying the state from a save to a restore. Several depend on the order of
 * placing, showing and running events, because layouts and queued actions take effect only later.
 */
#include "foundation/forms/uFormPlacement.h"
#include "foundation/uIniFile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Named like the product's forms: the class name is the settings section.
class TPlacedForm : public QWidget
{
    Q_OBJECT
};

struct ScreenCase
{
    const char *name;
    // Only the top left corner is listed as expected; the test separately requires the size to
    // stay as it was.
    QRect form;
    QSize screen;
    QPoint expected;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

// An axis that runs off is centred, not pushed back to the edge. At x 900 a width of 300 ends at
// 1200, past 1024, so x becomes (1024 - 300) / 2 = 362, and the lower form gets (768 - 200) / 2 =
// 284. A form larger than the screen on that axis starts at 0. The axes are independent, and
// ending exactly on the edge, 724 + 300 = 1024, moves nothing.
const ScreenCase kScreenCases[] = {
    {"inside", QRect(10, 20, 300, 200), QSize(1024, 768), QPoint(10, 20)},
    {"offRightNarrower", QRect(900, 20, 300, 200), QSize(1024, 768), QPoint(362, 20)},
    {"offRightWider", QRect(100, 20, 1200, 200), QSize(1024, 768), QPoint(0, 20)},
    {"offBottomLower", QRect(10, 700, 300, 200), QSize(1024, 768), QPoint(10, 284)},
    {"offBottomHigher", QRect(10, 100, 300, 900), QSize(1024, 768), QPoint(10, 0)},
    {"offBoth", QRect(1000, 700, 300, 200), QSize(1024, 768), QPoint(362, 284)},
    {"touchingRightEdge", QRect(724, 0, 300, 200), QSize(1024, 768), QPoint(724, 0)},
};

class KeepOnScreen : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(KeepOnScreen, movesOnlyWhatRunsOffTheRightOrBottom)
{
    const ScreenCase &c = GetParam();
    const QRect placed = keepRectOnScreen(c.form, c.screen);
    EXPECT_EQ(placed.topLeft(), c.expected);
    EXPECT_EQ(placed.size(), c.form.size());
}

// The case names become part of the test names, so they must be unique within a table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rects,
                         KeepOnScreen,
                         ::testing::ValuesIn(kScreenCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A desktop whose panels take the top 28 and the left 48 pixels of a 1024 x 768 screen.
struct AreaCase
{
    const char *name;
    QRect form;
    QPoint expected;
};

void PrintTo(const AreaCase &c, std::ostream *os)
{
    *os << c.name;
}

// The free area runs from x 48 to 1024 and from y 28 to 768.
const QRect kPanelledArea(48, 28, 976, 740);

// Here the left and top sides count too, and centring is relative to the area's own origin: y 0
// lies above 28, so it becomes 28 + (740 - 200) / 2 = 298, and x 10 becomes 48 + (976 - 300) / 2 =
// 386. A form too large for an axis starts at the area's edge, 48 or 28, so its title bar stays
// reachable.
const AreaCase kAreaCases[] = {
    {"inside", QRect(100, 100, 300, 200), QPoint(100, 100)},
    {"titleBarUnderTheTopPanel", QRect(100, 0, 300, 200), QPoint(100, 298)},
    {"underTheLeftPanel", QRect(10, 100, 300, 200), QPoint(386, 100)},
    {"atTheFramesOrigin", QRect(0, 0, 900, 640), QPoint(86, 78)},
    {"aboveTheScreen", QRect(100, -30, 300, 200), QPoint(100, 298)},
    {"higherThanTheArea", QRect(100, 0, 300, 900), QPoint(100, 28)},
    {"widerThanTheArea", QRect(0, 100, 1000, 200), QPoint(48, 100)},
    {"offRightNarrower", QRect(900, 100, 300, 200), QPoint(386, 100)},
};

class KeepInArea : public ::testing::TestWithParam<AreaCase>
{
};

TEST_P(KeepInArea, movesWhatRunsOffAnySideOfTheFreeArea)
{
    const AreaCase &c = GetParam();
    const QRect placed = keepRectOnScreen(c.form, kPanelledArea);
    EXPECT_EQ(placed.topLeft(), c.expected);
    EXPECT_EQ(placed.size(), c.form.size());
}

INSTANTIATE_TEST_SUITE_P(Rects,
                         KeepInArea,
                         ::testing::ValuesIn(kAreaCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FormPlacement, aFirstPlaceIsCentredInTheFreeAreaAndNoLargerThanIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TPlacedForm form;
    form.setGeometry(0, 0, 300, 200);
    centreFormOnScreen(&form);
    EXPECT_EQ(form.frameGeometry().center(), area.center());
    EXPECT_TRUE(area.contains(form.frameGeometry()));

    TPlacedForm large;
    // Larger than the area both ways, so centring alone could not fit it; the form has to be
    // shrunk as well.
    large.setGeometry(0, 0, area.width() + 400, area.height() + 300);
    centreFormOnScreen(&large);
    EXPECT_TRUE(area.contains(large.frameGeometry()));

    // A stored place then wins over the first one.
    TMemIniFile settings;
    // Only Left and Top are stored. Width and Height are left out, so the form must keep its own
    // 300 x 200 after the restore.
    settings.WriteInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Left"), area.left() + 20);
    settings.WriteInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Top"), area.top() + 30);
    restoreFormPlacement(&settings, &form);
    EXPECT_EQ(form.pos(), area.topLeft() + QPoint(20, 30));
    EXPECT_EQ(form.size(), QSize(300, 200));
}

// A form whose layout needs more room than its size grows when it is shown; it is centred at
// the size it will have, so the whole of it is on the free area.
TEST(FormPlacement, aFormIsCentredAtTheSizeItsLayoutGivesIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TPlacedForm form;
    auto *layout = new QHBoxLayout(&form);
    auto *wide = new QWidget;
    // On an area 1000 pixels wide this asks for 900. Centred as a 300 wide form it would start at
    // 350 and, once grown, end at 1250, off the right side.
    wide->setMinimumSize(area.width() * 9 / 10, 100);
    layout->addWidget(wide);
    form.resize(300, 200);
    centreFormOnScreen(&form);
    form.show();
    EXPECT_GE(form.width(), wide->minimumWidth());
    EXPECT_TRUE(area.contains(form.frameGeometry())) << "its right end is on the screen too";
}

// A status text that grows after the first placement widens the form through its nested
// layout; kept on the screen just before it is shown, the whole form is on the free area.
TEST(FormPlacement, aFormWidenedByItsTextsIsKeptWhollyOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TPlacedForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *bar = new QWidget;
    auto *barLayout = new QHBoxLayout(bar);
    auto *status = new QLabel(QStringLiteral("Ready"));
    barLayout->addWidget(status);
    layout->addWidget(bar);
    form.resize(300, 200);
    centreFormOnScreen(&form);

    // Set only after the centring, so the place was worked out for the narrow form. The label sits
    // in a layout inside another one, and the new minimum must pass through both before the form's
    // real width is known.
    status->setMinimumWidth(area.width() * 8 / 10);
    keepFormOnScreen(&form);
    form.show();
    // Lets pending layout and resize events finish before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_GE(form.width(), status->minimumWidth());
    EXPECT_TRUE(area.contains(form.frameGeometry()));
}

// The pedigree window fills its status panels when it is first painted, after it is shown: the
// form they widen is brought back onto the free area.
TEST(FormPlacement, aShownFormWidenedPastTheScreenIsBroughtBack)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TPlacedForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *status = new QLabel(QStringLiteral("Ready"));
    layout->addWidget(status);
    // The form starts in the middle of the area, so growing to eight tenths of its width from
    // there would end at 130 percent of it.
    form.setGeometry(area.left() + area.width() / 2, area.top() + 40, 300, 200);
    // Called once, before the form is shown. Nothing in the test calls it again after the label
    // widens, so the correction has to come from the form's own growth.
    keepFormOnScreenAsItGrows(&form);
    form.show();
    QCoreApplication::processEvents();

    status->setMinimumWidth(area.width() * 8 / 10);
    // The new minimum takes effect through a posted layout request, and the resize it causes can
    // post further events, so several rounds are run.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_GE(form.width(), status->minimumWidth());
    EXPECT_TRUE(area.contains(form.frameGeometry()))
        << form.frameGeometry().x() << "," << form.frameGeometry().width() << " in "
        << area.x() << "," << area.width();
}

// A window is saved as it closes, hidden already: it keeps its frame's place, so it opens where
// it was at every start and does not creep down by its title bar.
TEST(FormPlacement, aClosedFormOpensAgainWhereItWas)
{
    TMemIniFile settings;
    TPlacedForm form;
    form.setGeometry(160, 170, 300, 200);
    form.show();
    // Read after show(), when the window has its real frame and place, and not taken from the
    // values set above.
    const QRect shown = form.geometry();
    form.hide();
    saveFormPlacement(&settings, &form);

    // The second start restores what the first one saved, so a small error would add up. If the
    // form's inner top were stored but given back as the frame's, a title bar of 28 pixels would
    // move it from 170 to 198 and then to 226.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        TPlacedForm again;
        restoreFormPlacement(&settings, &again);
        again.show();
        EXPECT_EQ(again.geometry(), shown);
        again.hide();
        saveFormPlacement(&settings, &again);
    }
}

TEST(FormPlacement, aStoredPlaceOffTheFreeAreaIsBroughtBackOntoIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TMemIniFile settings;
    settings.WriteInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Left"), area.left() - 50);
    settings.WriteInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Top"), area.top() - 40);
    settings.WriteInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Width"), 300);
    settings.WriteInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Height"), 200);
    TPlacedForm form;
    restoreFormPlacement(&settings, &form);
    EXPECT_TRUE(area.contains(form.frameGeometry())) << form.frameGeometry().x() << ","
                                                      << form.frameGeometry().y();
}

TEST(FormPlacement, roundTripsTheNormalGeometryUnderTheClassName)
{
    TMemIniFile settings;
    TPlacedForm form;
    form.setGeometry(40, 50, 320, 240);
    saveFormPlacement(&settings, &form);
    // The default of -1 tells a missing key from a stored 0. The form was never shown and so has
    // no frame yet, which is why Left and Top equal the geometry set above.
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Left"), -1), 40);
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Top"), -1), 50);
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Width"), -1), 320);
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Height"), -1), 240);
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("FormState"), -1), 0);
    // No main form is set in this test, so the key must not be written at all.
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("TPlacedForm"), QStringLiteral("MainForm")));

    TPlacedForm again;
    // A different geometry to start from, so the check below can pass only if all four values were
    // restored.
    again.setGeometry(0, 0, 100, 100);
    restoreFormPlacement(&settings, &again);
    EXPECT_EQ(again.geometry(), QRect(40, 50, 320, 240));
}

TEST(FormPlacement, maximisedFormKeepsItsNormalGeometry)
{
    TMemIniFile settings;
    TPlacedForm form;
    form.setGeometry(60, 70, 300, 200);
    form.show();
    form.showMaximized();
    {
        // The save runs while TMainForm names this form, which is what makes it write the MainForm
        // key.
        TFreshInstance<TMainForm> main(TMainForm{&form});
        saveFormPlacement(&settings, &form);
    }
    // Left and Top are where the frame begins, its border left of and above the form.
    const QPoint border = form.geometry().topLeft() - form.frameGeometry().topLeft();
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("FormState"), -1), 2);
    // The form fills the screen by now; 300 is its width from before it was maximised.
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Width"), -1), 300);
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("TPlacedForm"), QStringLiteral("Left"), -1),
              60 - border.x());
    EXPECT_TRUE(settings.ReadBool(QStringLiteral("TPlacedForm"), QStringLiteral("MainForm"), false));
    // The default is true, so false can only come from a value that was really written.
    EXPECT_FALSE(settings.ReadBool(QStringLiteral("TPlacedForm"), QStringLiteral("AppIconic"), true));

    TPlacedForm again;
    restoreFormPlacement(&settings, &again);
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);

    // Saved again, the restored form gives back the same normal geometry.
    TMemIniFile resaved;
    saveFormPlacement(&resaved, &again);
    for (const char *key : {"Left", "Top", "Width", "Height", "FormState"}) {
        // The two defaults differ, so a key missing from both files fails instead of comparing
        // equal.
        EXPECT_EQ(resaved.ReadInteger(QStringLiteral("TPlacedForm"), QString::fromLatin1(key), -1),
                  settings.ReadInteger(QStringLiteral("TPlacedForm"), QString::fromLatin1(key), -2))
            << key;
    }
}

TEST(FormPlacement, iconicMainFormIsMinimisedOnceTheEventsRun)
{
    TMemIniFile settings;
    // Both flags are set by hand and no position is stored, so the restore has only the iconic
    // state to act on.
    settings.WriteBool(QStringLiteral("TPlacedForm"), QStringLiteral("MainForm"), true);
    settings.WriteBool(QStringLiteral("TPlacedForm"), QStringLiteral("AppIconic"), true);
    TPlacedForm form;
    form.setGeometry(10, 20, 300, 200);
    form.show();
    restoreFormPlacement(&settings, &form);
    EXPECT_FALSE(form.isMinimized()) << "the minimise is queued, not done at once";
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isMinimized());
}

// Without a stored section the form keeps its geometry, and a null settings pointer is accepted by
// both restore and save and changes nothing.
TEST(FormPlacement, missingSectionOrFileLeavesTheForm)
{
    TMemIniFile settings;
    TPlacedForm form;
    form.setGeometry(5, 6, 200, 100);
    restoreFormPlacement(&settings, &form);
    EXPECT_EQ(form.geometry(), QRect(5, 6, 200, 100));
    restoreFormPlacement(nullptr, &form);
    saveFormPlacement(nullptr, &form);
    EXPECT_EQ(form.geometry(), QRect(5, 6, 200, 100));
}

} // namespace

#include "tst_uFormPlacement.moc"
