/*
 * Checks how TLoadProgressForm takes a pedigree load's reports while it is the installed progress
 * sink. Each test first installs a counting sink, lets the form replace it for the length of an
 * inner scope, and reports through whichever sink is current. The form is then inspected directly,
 * and the counter shows whether reports went past it. Time comes from a field that the tests
 * advance by hand, so the delay before the form shows needs no real waiting.
 */
#include "database/uPedigreeDB.h"
#include "foundation/forms/uProgressForm.h"
#include "window/forms/uLoadProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

/** A sink that only counts, to see which one is installed. */
class TCountingProgress final : public ILoadProgress
{
public:
    void setLabel(const QString &) override { ++labels; }
    void setPercent(int) override { ++percents; }
    int labels = 0;
    int percents = 0;
};

class LoadProgressForm : public ::testing::Test
{
protected:
    // The former sink is kept and put back in TearDown, so no pointer to this fixture's counter
    // stays installed once the fixture is gone.
    void SetUp() override { fFormer = setLoadProgress(&fOuter); }
    void TearDown() override { setLoadProgress(fFormer); }

    /** A load's report as the loader makes it, through whatever sink is installed. */
    void report(const QString &label, int percent)
    {
        // setLoadProgress returns the sink it replaces, so the current one is read by installing
        // null and is put back at once, before it is used.
        ILoadProgress *sink = setLoadProgress(nullptr);
        setLoadProgress(sink);
        ASSERT_NE(sink, nullptr);
        sink->setLabel(label);
        sink->setPercent(percent);
    }

    TCountingProgress fOuter;
    ILoadProgress *fFormer = nullptr;
    QWidget fOwner;
    // The clock handed to the form, in milliseconds; the lambda reads it on each call, so
    // assigning here moves time on.
    qint64 fNow = 0;
};

} // namespace

TEST_F(LoadProgressForm, AShortLoadShowsNothingALongOneShowsTheStageReached)
{
    {
        TLoadProgressForm progress(&fOwner, [this] { return fNow; });
        fNow = 100;
        report(QStringLiteral("Pedigree database ..."), 10);
        EXPECT_EQ(progress.form(), nullptr);
        // One millisecond short of the limit, where the form must still not exist.
        fNow = TLoadProgressForm::kShowAfterMs - 1;
        report(QStringLiteral("Individuals ..."), 20);
        EXPECT_EQ(progress.form(), nullptr);
        EXPECT_EQ(fOuter.labels, 0) << "the form is the sink while it exists";

        fNow = TLoadProgressForm::kShowAfterMs + 200;
        // A percentage is sent without a label, so the stage the form then shows must be the one
        // remembered from the earlier report.
        ILoadProgress *sink = setLoadProgress(nullptr);
        setLoadProgress(sink);
        sink->setPercent(60);
        ASSERT_NE(progress.form(), nullptr);
        TprogressForm &form = *progress.form();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.parentWidget(), &fOwner);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Loading Pedigree"));
        EXPECT_EQ(form.JvLabel1()->text(), QStringLiteral("Loading pedigree..."));
        // The stage given before the form showed is the one it shows.
        EXPECT_EQ(form.RecordsLabel()->text(), QStringLiteral("Individuals ..."));
        EXPECT_EQ(form.ProgressMeter()->value(), 60);
        report(QStringLiteral("Relationships ..."), 95);
        EXPECT_EQ(form.RecordsLabel()->text(), QStringLiteral("Relationships ..."));
    }
    // Gone with the load, and the former sink is back.
    for (QObject *child : fOwner.children())
        EXPECT_EQ(qobject_cast<TprogressForm *>(child), nullptr);
    report(QStringLiteral("Colours ..."), 99);
    EXPECT_EQ(fOuter.labels, 1);
}

TEST_F(LoadProgressForm, ABatchsOwnFormTakesTheReportsAndStaysItsCallers)
{
    TprogressForm shown(&fOwner);
    shown.setLabel(QStringLiteral("Importing 3 families ..."));
    {
        // Given a ready form, the object has a form from the start and needs neither a clock nor a
        // delay.
        TLoadProgressForm progress(shown);
        EXPECT_EQ(progress.form(), &shown);
        report(QStringLiteral("Individuals ..."), 40);
        EXPECT_EQ(shown.RecordsLabel()->text(), QStringLiteral("Individuals ..."));
        EXPECT_EQ(shown.ProgressMeter()->value(), 40);
    }
    // The caller's form outlives the progress object and keeps its last text; the next report goes
    // to the outer sink.
    EXPECT_EQ(shown.RecordsLabel()->text(), QStringLiteral("Individuals ..."));
    report(QStringLiteral("Colours ..."), 99);
    EXPECT_EQ(fOuter.labels, 1);
}
