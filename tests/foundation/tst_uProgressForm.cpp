#include "foundation/forms/uFormPlacement.h"
#include "foundation/forms/uProgressForm.h"
#include "foundation/uGraphics.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets SSH_CONNECTION (or removes it) for one test and puts the old value back.
class TSshConnection
{
public:
    explicit TSshConnection(const char *value)
        : fOld(qEnvironmentVariableIsSet("SSH_CONNECTION")
                   ? std::optional<QByteArray>(qgetenv("SSH_CONNECTION"))
                   : std::nullopt)
    {
        if (value)
            qputenv("SSH_CONNECTION", value);
        else
            qunsetenv("SSH_CONNECTION");
    }
    ~TSshConnection()
    {
        if (fOld)
            qputenv("SSH_CONNECTION", *fOld);
        else
            qunsetenv("SSH_CONNECTION");
    }

private:
    std::optional<QByteArray> fOld;
};

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// Registers a main form of this geometry (none without one) while it lives.
class TGivenMainForm
{
public:
    explicit TGivenMainForm(const std::optional<QRect> &geometry)
        : fInPlace(TMainForm{geometry ? &fForm : nullptr})
    {
        if (geometry)
            fForm.setGeometry(*geometry);
    }
    QWidget &form() { return fForm; }

private:
    QWidget fForm;
    TFreshInstance<TMainForm> fInPlace;
};

TEST(ProgressForm, showsItsCaptionsFontsAndMeterText)
{
    TSshConnection local(nullptr);
    TprogressForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Loading Pedigree"));
    EXPECT_EQ(form.size(), QSize(529, 601));
    EXPECT_EQ(form.palette().color(QPalette::Window), toQColor(11464439));
    EXPECT_EQ(form.JvLabel1()->text(), QStringLiteral("Loading pedigree..."));
    EXPECT_EQ(form.JvLabel1()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(form.JvLabel1()->font().pixelSize(), 32);
    EXPECT_TRUE(form.JvLabel1()->font().bold());
    EXPECT_EQ(form.JvLabel1()->palette().color(QPalette::WindowText), toQColor(clPurple));
    EXPECT_EQ(form.RecordsLabel()->text(), QStringLiteral("Progress..."));
    EXPECT_EQ(form.RecordsLabel()->font().pixelSize(), 24);
    EXPECT_EQ(form.RecordsLabel()->palette().color(QPalette::WindowText), toQColor(clSilver));
    EXPECT_FALSE(form.remoteLook());
    EXPECT_FALSE(form.Image1()->isHidden());
    EXPECT_FALSE(form.Image1()->pixmap().isNull());

    form.setLabel(QStringLiteral("Reading individuals"));
    EXPECT_EQ(form.RecordsLabel()->text(), QStringLiteral("Reading individuals"));
    EXPECT_EQ(form.meterValue(), QStringLiteral("Reading individuals"));
    form.setPercent(40);
    EXPECT_EQ(form.ProgressMeter()->text(), QStringLiteral("Progress...[40%]"));
    // Beyond the ends the meter shows the end instead of keeping a stale value.
    form.setPercent(130);
    EXPECT_EQ(form.ProgressMeter()->text(), QStringLiteral("Progress...[100%]"));
    form.setPercent(-5);
    EXPECT_EQ(form.ProgressMeter()->text(), QStringLiteral("Progress...[0%]"));
}

TEST(ProgressForm, takesThePlainShortLookOnARemoteDisplay)
{
    TSshConnection remote("192.0.2.1 52100 192.0.2.2 22");
    TprogressForm form;
    EXPECT_TRUE(form.remoteLook());
    EXPECT_EQ(form.height(), 200);
    EXPECT_EQ(form.width(), 529);
    EXPECT_TRUE(form.Image1()->isHidden());
}

TEST(ProgressForm, remoteSessionComesFromTheSwitchOrTheDisplay)
{
    const QStringList plain{QStringLiteral("famyra"), QStringLiteral("/G")};
    EXPECT_FALSE(isRemoteSession(plain, QString()));
    EXPECT_TRUE(isRemoteSession(plain + QStringList{QStringLiteral("/TS")}, QString()));
    EXPECT_TRUE(isRemoteSession(plain + QStringList{QStringLiteral("/ts")}, QString()));
    EXPECT_FALSE(isRemoteSession(plain + QStringList{QStringLiteral("/TSX")}, QString()));
    EXPECT_TRUE(isRemoteSession(plain, QStringLiteral("192.0.2.1 52100 192.0.2.2 22")));
}

TEST(ProgressForm, centresOnTheMainFormAndOnTheScreenWithout)
{
    TSshConnection remote("192.0.2.1 52100 192.0.2.2 22"); // 529 x 200 fits any test screen
    const QRect screen = screenRect();
    {
        TGivenMainForm none(std::nullopt);
        TprogressForm form;
        EXPECT_EQ(form.geometry().center(), screen.center());
    }
    TGivenMainForm main(QRect(screen.topLeft() + QPoint(10, 10), QSize(600, 300)));
    TprogressForm form;
    EXPECT_EQ(form.pos(), main.form().frameGeometry().center() - QPoint(264, 99));
}

TEST(ProgressForm, movesBackOntoTheScreenPastTheRightAndBottomEdges)
{
    TSshConnection remote("192.0.2.1 52100 192.0.2.2 22");
    const QRect screen = screenRect();
    ASSERT_GT(screen.width(), 529);
    ASSERT_GT(screen.height(), 200);
    // Centring on this form would put the progress form half off the corner.
    TGivenMainForm main(QRect(screen.bottomRight() - QPoint(100, 60), QSize(100, 60)));
    TprogressForm form;
    EXPECT_EQ(form.pos(),
              screen.topLeft() + QPoint((screen.width() - 529) / 2, (screen.height() - 200) / 2));
}

TEST(ProgressForm, setPercentHandlesEventsQueuedBeforeIt)
{
    TSshConnection local(nullptr);
    TprogressForm form;
    bool handled = false;
    QTimer::singleShot(0, &form, [&handled] { handled = true; });
    form.setPercent(10);
    EXPECT_TRUE(handled);
}

} // namespace
