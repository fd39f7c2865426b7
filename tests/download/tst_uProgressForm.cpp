/*
 * Checks the progress form through its named child widgets, first by calling its progress handler
 * with made-up byte counts and then by letting it run a download from the loopback server. The
 * helpers find a label or bar by object name, so renaming a widget in the form breaks these tests.
 */
#include "TDownloadFixture.h"
#include "TScriptedPresenter.h"
#include "download/forms/uProgressForm.h"

#include <QLabel>
#include <QProgressBar>

namespace {

// A missing label gives a text such as `<no SizeLbl>`, which fails the comparison with a readable
// reason instead of crashing on null.
QString labelText(const TProgressForm &form, const char *name)
{
    const auto *label = form.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// -1 stands for a missing bar, so that it is not taken for an empty one at 0.
int barValue(const TProgressForm &form)
{
    const auto *bar = form.findChild<QProgressBar *>(QStringLiteral("AdvProgressBar1"));
    return bar ? bar->value() : -1;
}

TEST(ProgressForm, startsWithItsCaptionsAndAnEmptyBar)
{
    TProgressForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Download progress"));
    EXPECT_EQ(labelText(form, "ProgressLbl"), QStringLiteral("Downloading:"));
    EXPECT_EQ(labelText(form, "FileLbl"), QString());
    EXPECT_EQ(labelText(form, "SizeLbl"), QStringLiteral("Size:"));
    EXPECT_EQ(labelText(form, "DownloadedLbl"), QStringLiteral("Size:"));
    EXPECT_EQ(barValue(form), 0);
    EXPECT_EQ(form.fileMax, 0);
    EXPECT_EQ(form.filePercent, 0);
}

TEST(ProgressForm, showsThousandsOfBytesAndNeverMovesTheBarBack)
{
    TProgressForm form;
    const QString status = QStringLiteral("https://example.org/a/long/way/to/the/installer.exe");
    struct
    {
        qint64 received;
        const char *soFar;
        int bar;
    } const steps[] = {
        {0, "So far 0 kB", 0},
        {999, "So far 0 kB", 0},
        // 30,000,000 x 100 no longer fits 32 bits.
        {30'000'000, "So far 30000 kB", 30},
        {20'000'000, "So far 20000 kB", 30},
        {99'999'999, "So far 99999 kB", 99},
        {100'000'000, "So far 100000 kB", 100},
    };
    // The steps share one form, so each starts from the bar the last one left: at 20,000,000 bytes
    // the label drops to 20000 kB while the bar stays at 30. Figures are cut, not rounded:
    // 99,999,999 bytes give 99999 kB and 99 percent.
    for (const auto &step : steps) {
        form.URL_OnDownloadProgress(step.received, 100'000'000, status);
        EXPECT_EQ(labelText(form, "DownloadedLbl"), QLatin1String(step.soFar)) << step.received;
        EXPECT_EQ(barValue(form), step.bar) << step.received;
    }
    EXPECT_EQ(form.fileMax, 100'000'000);
    EXPECT_EQ(form.filePercent, 100);
    EXPECT_EQ(labelText(form, "SizeLbl"), QStringLiteral("Size: 100000 kB"));
    // The status is shortened to the label's 50 pixels.
    EXPECT_NE(labelText(form, "ProgressLbl"), status);
    EXPECT_FALSE(labelText(form, "ProgressLbl").isEmpty());
}

// With a total of 0 no percentage can be worked out, and even the 5000 bytes received stay
// unshown.
TEST(ProgressForm, anUnknownTotalLeavesTheLabelsAsTheyAre)
{
    TProgressForm form;
    form.URL_OnDownloadProgress(5000, 0, QStringLiteral("https://example.org/x.exe"));
    EXPECT_EQ(labelText(form, "ProgressLbl"), QStringLiteral("Downloading:"));
    EXPECT_EQ(labelText(form, "SizeLbl"), QStringLiteral("Size:"));
    EXPECT_EQ(labelText(form, "DownloadedLbl"), QStringLiteral("Size:"));
    EXPECT_EQ(barValue(form), 0);
}

TEST_F(TDownloadFixture, theFormFollowsADownloadToItsEnd)
{
    const QByteArray body(250'000, 'x');
    serveInHalves("/tool.exe", body, 50);
    TProgressForm form;
    // `iniDir` takes the full path of the settings file, and `Rec` the key the finished file is
    // recorded under, read back below as entry 4.
    form.iniDir = settingsFile();
    form.Section = kSection;
    form.Rec = QStringLiteral("4");
    form.show();
    // Goes in as the folder with its slash and comes back with the file name added.
    QString localFile = folder() + QLatin1Char('/');
    EXPECT_TRUE(form.Download_exe(address("/tool.exe"), localFile));
    EXPECT_EQ(labelText(form, "FileLbl"), localFile);
    EXPECT_EQ(labelText(form, "SizeLbl"), QStringLiteral("Size: 250 kB"));
    EXPECT_EQ(labelText(form, "DownloadedLbl"), QStringLiteral("So far 250 kB"));
    EXPECT_EQ(barValue(form), 100);
    EXPECT_EQ(fileBytes(localFile), body);
    EXPECT_EQ(entry(4), localFile);
}

} // namespace
