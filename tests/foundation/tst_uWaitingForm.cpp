/*
 * Checks that TWaitingForm::waitFor blocks its caller, keeps the event loop running and answers
 * whether the work, the Cancel button or the time limit ended the wait. QTimer objects play the
 * work, the user and the owner's other activity, and they are set up before waitFor because
 * nothing after it runs until the wait is over.
 */
#include "foundation/forms/uWaitingForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct WaitCase
{
    const char *name;
    int workEndsMs; // -1: the work never ends
    int cancelMs;   // -1: nobody presses Cancel
    int limitMs;    // 0: no limit
    TWaitOutcome expected;
};

const WaitCase kWaitCases[] = {
    {"workEnds", 300, -1, 0, TWaitOutcome::Finished},
    {"cancelPressed", -1, 300, 0, TWaitOutcome::Cancelled},
    {"limitPasses", -1, -1, 300, TWaitOutcome::TimedOut},
    {"workEndsBeforeTheLimit", 200, -1, 5000, TWaitOutcome::Finished},
    {"cancelBeforeTheWorkEnds", 2000, 200, 0, TWaitOutcome::Cancelled},
};

class WaitingFormOutcome : public ::testing::TestWithParam<WaitCase>
{
};

// While the form waits, the event loop runs: another timer of the owner's keeps firing (the lock
// refresh of a pedigree window does), the form is shown frameless and modal, and Cancel can be
// pressed; the wait answers what ended it.
TEST_P(WaitingFormOutcome, answersWhatEndedTheWaitWhileTimersRun)
{
    const WaitCase &c = GetParam();
    QWidget owner;
    owner.show();
    TWaitingForm form(&owner);
    form.setText(QStringLiteral("<b>Waiting for the service to return.</b>"));
    form.setTimeLimit(c.limitMs);

    QTimer work;
    work.setSingleShot(true);
    // A work timer that is never started never emits timeout, so just Cancel or the limit can end
    // such a wait.
    if (c.workEndsMs >= 0)
        work.start(c.workEndsMs);

    int ticks = 0;
    QTimer ownersTimer;
    QObject::connect(&ownersTimer, &QTimer::timeout, [&ticks] { ++ticks; });
    ownersTimer.start(20);

    bool shownModal = false;
    // The look at the form has to come while it is shown: 50 ms lies before the earliest end in
    // the cases, 200 ms.
    QTimer::singleShot(50, [&] {
        shownModal = form.isVisible() && form.isModal()
                     && form.windowFlags().testFlag(Qt::FramelessWindowHint);
    });
    if (c.cancelMs >= 0)
        QTimer::singleShot(c.cancelMs, [&form] {
            form.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });

    EXPECT_EQ(form.waitFor(&work, &QTimer::timeout), c.expected);
    EXPECT_TRUE(shownModal);
    EXPECT_GE(ticks, 1) << "the owner's timer kept firing while the form waited";
    EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         WaitingFormOutcome,
                         ::testing::ValuesIn(kWaitCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WaitingForm, workThatEndedBeforeTheWaitIsNotWaitedFor)
{
    TWaitingForm form(nullptr);
    QTimer work;
    // The work timer is not started, so without the third argument of waitFor the form would wait
    // for it and answer TimedOut after 100 ms.
    form.setTimeLimit(100);
    EXPECT_EQ(form.waitFor(&work, &QTimer::timeout, true), TWaitOutcome::Finished);
    EXPECT_FALSE(form.isVisible());
}

TEST(WaitingForm, countsTheSecondsWaited)
{
    TWaitingForm form(nullptr);
    // The limit lies between two whole seconds: after 2,300 ms the label has counted 2 and is well
    // short of 3.
    form.setTimeLimit(2300);
    QTimer never;
    EXPECT_EQ(form.waitFor(&never, &QTimer::timeout), TWaitOutcome::TimedOut);
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("SecondsLabel"))->text(),
              QStringLiteral("Waited 2 seconds"));
}

} // namespace
