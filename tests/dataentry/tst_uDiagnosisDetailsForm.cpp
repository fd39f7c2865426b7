/*
 * Drives showDiagnosisDetails without a user. A callback handed to the scripted presenter receives
 * the open form, edits its boxes by object name and clicks a button, and the form's result goes
 * back through the presenter to the caller. The tests then compare the TManifestationStatuses they
 * passed in with what was typed or with what stood there before. The presenter is shared by the
 * whole program, so its answers have to be queued before the form is shown and its records cleared
 * between cases.
 */
#include "TScriptedPresenter.h"
#include "dataentry/forms/uDiagnosisDetailsForm.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

// The details of one diagnosis: filled from the statuses, written back at OK only.

namespace {

// A missing box is recorded as a failure under its name, and the null pointer still goes back to
// the caller. EXPECT_NE is used because ASSERT_NE needs a function that returns void.
QLineEdit *box(QDialog &form, const QString &name)
{
    auto *found = form.findChild<QLineEdit *>(name);
    EXPECT_NE(found, nullptr) << qPrintable(name);
    return found;
}

// Boxes are named by a prefix and the entry's number, counted from 1: ("AgeEB", 2) finds AgeEB2.
QLineEdit *box(QDialog &form, const char *name, int entry)
{
    return box(form, QLatin1String(name) + QString::number(entry));
}

QCheckBox *confirmed(QDialog &form, int entry)
{
    return form.findChild<QCheckBox *>(QStringLiteral("ConfirmedCB") + QString::number(entry));
}

// click() runs the connected handlers before it returns, so form.result() can be read on the next
// line. On a disabled button it does nothing.
void click(QDialog &form, const char *button)
{
    form.findChild<QPushButton *>(QLatin1String(button))->click();
}

// Reads the text under the date format in force at the call, so an expected date goes through the
// same rules as one typed into the form instead of being spelled out by hand.
TRezuzDate dateOf(const QString &text)
{
    TRezuzDate date;
    date.setAsString(text);
    return date;
}

/** Statuses with something in each entry. */
void fill(TManifestationStatuses &statuses)
{
    statuses.setAgeDiagnosed(1, textToAgeCode(QStringLiteral("c45")));
    // 2 is the status that ticks the confirmed box; entry 2 below gets 1 and so starts unticked.
    statuses.setConfirmationStatus(1, 2);
    statuses.getDateDiagnosed(1)->setAsString(QStringLiteral("10/1987"));
    statuses.setConfirmationSource(1, QStringLiteral("Pathology"));
    statuses.setHospital(1, QStringLiteral("St Ida's"));
    statuses.setAgeDiagnosed(2, 52);
    statuses.setConfirmationStatus(2, 1);
    // Age code 0 stands for no age: the box for it is expected to be empty, not to show "0". Entry
    // 3 has no date either, so it is the blank entry of the set.
    statuses.setAgeDiagnosed(3, 0);
    statuses.setComment(QStringLiteral("Left side\nthen right"));
}

// Resets the presenter on both sides of a test, so that neither a queued answer nor a recorded
// message passes from one test to the next.
class DiagnosisDetails : public ::testing::Test
{
protected:
    DiagnosisDetails() { scriptedPresenter().reset(); }
    ~DiagnosisDetails() override { scriptedPresenter().reset(); }

    // Day first for as long as the fixture lives: "3/10/87" is 3 October, not 10 March. The dates
    // in the tables below depend on it.
    TDateFormatGuard fDateFormat{QStringLiteral("DD/MM/YYYY"), QLatin1Char('/')};

    /** Shows the form for the statuses; `act` works on it and ends it. */
    int show(TManifestationStatuses &statuses, const std::function<void(QDialog &)> &act)
    {
        // The answer given is the form's own result, set by the button that `act` clicked, so the
        // returned value shows what the form decided and not what the test wished. `act` is held
        // by reference, which is enough because the form has ended before show() returns.
        scriptedPresenter().answerModal([&](QDialog &form) {
            act(form);
            return form.result();
        });
        return showDiagnosisDetails(QStringLiteral("Breast cancer"), statuses, nullptr);
    }
};

} // namespace

TEST_F(DiagnosisDetails, showingFillsEveryBoxFromTheStatuses)
{
    TManifestationStatuses statuses;
    fill(statuses);
    show(statuses, [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Diagnosis Details Form"));
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("NameLabel"))->text(),
                  QStringLiteral("Breast cancer"));
        // The age is taken through its code and back, since the box shows the code's text, which
        // need not be spelled the way it was typed.
        EXPECT_EQ(box(form, "AgeEB", 1)->text(), ageToText(textToAgeCode(QStringLiteral("c45"))));
        EXPECT_TRUE(confirmed(form, 1)->isChecked());
        EXPECT_EQ(box(form, "DateEB", 1)->text(), dateOf(QStringLiteral("10/1987")).AsString());
        EXPECT_EQ(box(form, "SourceEB", 1)->text(), QStringLiteral("Pathology"));
        EXPECT_EQ(box(form, "HospitalEB", 1)->text(), QStringLiteral("St Ida's"));
        EXPECT_EQ(box(form, "AgeEB", 2)->text(), QStringLiteral("52"));
        // Status 1 is "not confirmed", as is anything but 2.
        EXPECT_FALSE(confirmed(form, 2)->isChecked());
        EXPECT_TRUE(box(form, "AgeEB", 3)->text().isEmpty());
        EXPECT_TRUE(box(form, "DateEB", 3)->text().isEmpty());
        EXPECT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("CommentEB"))->toPlainText(),
                  QStringLiteral("Left side\nthen right"));
        click(form, "CancelBtn");
    });
    // Comparing the whole list also shows that one dialog was presented and no second one followed
    // it.
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TDiagnosisDetailsForm")});
}

TEST_F(DiagnosisDetails, okWritesEveryEntryBack)
{
    struct Case
    {
        const char *age;
        const char *date;
    };
    // Ages as the age box takes them, a text without a number among them; partial and
    // uncertain dates, two-digit years among them.
    const Case cases[] = {
        {"c45", "1987"},
        {"45-50", "?1987"},
        {"2w", "10/1987"},
        {"50s", "10?/1987"},
        {"3m", "10/1987?"},
        {"adult", "?3/10/1987"},
        {"45+", "3/?10/1987"},
        {"61", "2/10/?1987"},
        {"5d", "3/10/87"},
        {"", ""},
    };
    for (const Case &c : cases) {
        TManifestationStatuses statuses;
        fill(statuses);
        const QString age = QString::fromUtf8(c.age);
        const QString date = QString::fromUtf8(c.date);
        const int result = show(statuses, [&](QDialog &form) {
            // The edits are spread over the entries: 2 gains an age, a date and a tick, 1 loses
            // its tick, and 3 gains a source and a hospital. A value written to the wrong entry
            // would therefore show up in one of the comparisons below.
            box(form, "AgeEB", 2)->setText(age);
            confirmed(form, 2)->setChecked(true);
            confirmed(form, 1)->setChecked(false);
            box(form, "DateEB", 2)->setText(date);
            box(form, "SourceEB", 3)->setText(QStringLiteral("Letter"));
            box(form, "HospitalEB", 3)->setText(QStringLiteral("General"));
            form.findChild<QPlainTextEdit *>(QStringLiteral("CommentEB"))
                ->setPlainText(QStringLiteral("Seen twice"));
            click(form, "OKBtn");
        });
        EXPECT_EQ(result, int(mrOk)) << c.age;
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << c.age;
        EXPECT_EQ(statuses.getAgeDiagnosed(2), textToAgeCode(age)) << c.age;
        EXPECT_EQ(statuses.getConfirmationStatus(2), 2) << c.age;
        EXPECT_EQ(statuses.getConfirmationStatus(1), 1) << c.age;
        // The third entry was never confirmed: it is stored as not confirmed.
        EXPECT_EQ(statuses.getConfirmationStatus(3), 1) << c.age;
        // The stored date must match the typed text parsed on its own, in wording and in
        // certainty. With "?1987" the question mark has to survive; with the last case's empty
        // text the date has to be null and yet carry no error.
        const TRezuzDate expected = dateOf(date);
        EXPECT_EQ(statuses.getDateDiagnosed(2)->AsString(), expected.AsString()) << c.date;
        EXPECT_EQ(statuses.getDateDiagnosed(2)->certainty(), expected.certainty()) << c.date;
        EXPECT_EQ(statuses.getDateDiagnosed(2)->isNull(), date.isEmpty()) << c.date;
        EXPECT_FALSE(statuses.getDateDiagnosed(2)->error()) << c.date;
        // Entry 1's age was not edited, but OK reads its box as well, so the code must survive the
        // way to text and back.
        EXPECT_EQ(statuses.getAgeDiagnosed(1), textToAgeCode(QStringLiteral("c45"))) << c.age;
        EXPECT_EQ(statuses.getConfirmationSource(3), QStringLiteral("Letter"));
        EXPECT_EQ(statuses.getHospital(3), QStringLiteral("General"));
        EXPECT_EQ(statuses.Comment(), QStringLiteral("Seen twice"));
        // Without this the next case would see this one's records when it checks that no message
        // was shown.
        scriptedPresenter().reset();
    }
    // A text without a number is an age too, and a two-digit year is of this century or the last.
    EXPECT_EQ(textToAgeCode(QStringLiteral("adult")), kAgeWithoutNumber);
    EXPECT_EQ(dateOf(QStringLiteral("3/10/87")).toQDate(), QDate(1987, 10, 3));
}

TEST_F(DiagnosisDetails, cancelAndEscapeLeaveTheStatusesUntouched)
{
    // Each way ends the dialog by itself; the loop makes the same edits before either of them, so
    // there is something to discard.
    const std::pair<const char *, std::function<void(QDialog &)>> ways[] = {
        {"Cancel", [](QDialog &form) { click(form, "CancelBtn"); }},
        {"Escape",
         [](QDialog &form) {
             // Sent straight to the form, so no window needs the keyboard focus. sendEvent returns
             // after the event is handled, and by then the dialog has its result.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&form, &escape);
         }},
    };
    for (const auto &[way, end] : ways) {
        TManifestationStatuses statuses;
        fill(statuses);
        const QString statusText = statuses.StatusStr();
        // `end` is a structured binding, which a lambda cannot capture by its plain name before
        // C++20; the initialiser gives it a capturable one.
        const int result = show(statuses, [&end = end](QDialog &form) {
            box(form, "AgeEB", 1)->setText(QStringLiteral("61"));
            confirmed(form, 1)->setChecked(false);
            box(form, "DateEB", 1)->setText(QStringLiteral("2001"));
            box(form, "HospitalEB", 1)->setText(QStringLiteral("Elsewhere"));
            end(form);
        });
        EXPECT_EQ(result, int(mrCancel)) << way;
        // The status text covers the entries together, while the hospital and the confirmation are
        // also checked singly.
        EXPECT_EQ(statuses.StatusStr(), statusText) << way;
        EXPECT_EQ(statuses.getHospital(1), QStringLiteral("St Ida's")) << way;
        EXPECT_EQ(statuses.getConfirmationStatus(1), 2) << way;
    }
}

TEST_F(DiagnosisDetails, aBoxThatDoesNotReadIsToldAndNothingIsWritten)
{
    struct Case
    {
        const char *box;
        const char *text;
        const char *title;
    };
    // 300 is refused as an age and 31 February is no day. 1/1/3000 is a real calendar day and is
    // refused all the same, so reading as a date is not enough.
    const Case cases[] = {
        {"AgeEB3", "300", "Editing age at last observation"},
        {"DateEB2", "31/02/1990", "Error in date"},
        {"DateEB1", "1/1/3000", "Error in date"},
    };
    for (const Case &c : cases) {
        TManifestationStatuses statuses;
        fill(statuses);
        const QString statusText = statuses.StatusStr();
        bool stayedOpen = false;
        scriptedPresenter().answerModal([&](QDialog &form) {
            box(form, QLatin1String(c.box))->setText(QString::fromUtf8(c.text));
            // A good change next to the bad one. Its absence afterwards shows that OK writes
            // nothing at all when one box fails, not merely that it skips the failing box.
            box(form, "SourceEB", 1)->setText(QStringLiteral("Changed"));
            click(form, "OKBtn");
            // Has to be read between the two clicks: after Cancel the result is mrCancel in either
            // case and would no longer tell whether OK had closed the form.
            stayedOpen = form.result() != mrOk;
            click(form, "CancelBtn");
            return form.result();
        });
        // The message appears while showDiagnosisDetails is running, so its answer must be waiting
        // before the call.
        scriptedPresenter().answerMessage(mrOk);
        const int result = showDiagnosisDetails(QStringLiteral("Asthma"), statuses, nullptr);
        EXPECT_TRUE(stayedOpen) << c.box;
        EXPECT_EQ(result, int(mrCancel)) << c.box;
        // ASSERT, because messages[0] is read next and the list may be empty.
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << c.box;
        EXPECT_EQ(scriptedPresenter().messages[0].title, QLatin1String(c.title)) << c.box;
        EXPECT_EQ(statuses.StatusStr(), statusText) << c.box;
        EXPECT_EQ(statuses.getConfirmationSource(1), QStringLiteral("Pathology")) << c.box;
        scriptedPresenter().reset();
    }
}

TEST_F(DiagnosisDetails, aPresenterAnsweringOKStandsForTheOKButton)
{
    TManifestationStatuses statuses;
    // A plain value instead of a callback: no button is clicked, and still the entries have to be
    // written. The write-back therefore follows from the dialog's result and not from the click on
    // OKBtn alone.
    scriptedPresenter().answerModal(mrOk);
    EXPECT_EQ(showDiagnosisDetails(QStringLiteral("Asthma"), statuses, nullptr), int(mrOk));
    // The empty boxes were written: every entry now counts as not confirmed.
    EXPECT_EQ(statuses.getConfirmationStatus(1), 1);
}
