/*
 * Checks the message, input, date and file dialogs at two levels. The request functions run
 * against a scripted presenter, which hands back queued answers and keeps each request for
 * inspection, so answers must be queued before the call under test. The TaskDialog and date tests
 * build real widgets instead. Where such a dialog is run, its call blocks until it closes, so the
 * click or close is put on a zero timer first and fires inside the dialog's own event loop. The
 * footer version is shared state that has to be cleared between tests.
 */
#include "TScriptedPresenter.h"
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uClock.h"
#include "foundation/uMessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One button text with the two lists it must give, because the same text is split by different
// rules for custom and for radio buttons.
struct SplitCase
{
    const char *name;
    const char *text;
    QStringList custom;
    // A radio item counts only when a ";" follows it, so "A;B" gives just "A" here while the
    // custom list has both.
    QStringList radio;
};

// The cases turn on the last separator and on empty items. "A;;B" keeps the empty item in both
// lists, but the radio list drops "B" because no ";" ends it. An empty text gives no items, not
// one empty item.
const SplitCase kSplitCases[] = {
    {"twoItemsJoined", "A;B", {"A", "B"}, {"A"}},
    {"twoItemsEachFollowed", "A;B;", {"A", "B"}, {"A", "B"}},
    {"singleItem", "A", {"A"}, {}},
    {"empty", "", {}, {}},
    {"emptyItemInside", "A;;B", {"A", "", "B"}, {"A", ""}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase; failures then show the case name.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitLists : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitLists, splitAsTheButtonsAreShown)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(splitCustomButtons(QString::fromLatin1(c.text)), c.custom);
    EXPECT_EQ(splitRadioButtons(QString::fromLatin1(c.text)), c.radio);
}

// The names become part of the test names, so each has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts,
                         SplitLists,
                         ::testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SplitLists, radioTextIsCutAfterEachSeparator)
{
    // The text has 2 + 1200 + 1 = 1203 characters. After "A;" 1201 remain and the closing ";" is
    // the last of them, beyond the 1000 that are kept.
    const QString longText = QStringLiteral("A;") + QString(1200, QLatin1Char('x')) + QStringLiteral(";");
    // Only 1000 characters survive after the first ";", so the second item loses its ";".
    EXPECT_EQ(splitRadioButtons(longText), QStringList{QStringLiteral("A")});
}

class MessageFunction : public ::testing::Test
{
protected:
    // The version outlives a test. Left set, it would put a footer on the first message of the
    // footer test, which expects none, and make the result depend on the test order.
    void TearDown() override { setMessageFooterVersion(std::nullopt); }
};

TEST_F(MessageFunction, handsTheSplitRequestToThePresenterAndReturnsItsAnswer)
{
    // Custom buttons are numbered from 100 in the order of the text, so 101 is "Send Email" and
    // the default 100 below is "OK".
    scriptedPresenter().answerMessage(101);
    const int result = showMessageDialog(QStringLiteral("Debug"),
                                         QStringLiteral("Dump written"),
                                         QStringLiteral("See the file"),
                                         cbOK,
                                         100,
                                         tiInformation,
                                         nullptr,
                                         QStringLiteral("OK;Send Email"),
                                         QStringLiteral("One;Two;"),
                                         QStringLiteral("Do not ask again"));
    EXPECT_EQ(result, 101);
    // This has to stop the test on failure, since front() on an empty container is undefined.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &request = scriptedPresenter().messages.front();
    EXPECT_EQ(request.title, QStringLiteral("Debug"));
    EXPECT_EQ(request.customButtons, (QStringList{QStringLiteral("OK"), QStringLiteral("Send Email")}));
    // "Two" is present only because the text ends in ";".
    EXPECT_EQ(request.radioButtons, (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(request.defaultButton, 100);
    EXPECT_EQ(request.icon, int(tiInformation));
    EXPECT_EQ(request.verificationText, QStringLiteral("Do not ask again"));
}

TEST_F(MessageFunction, footerNamesTheVersionOnlyOnceTheSettingsExist)
{
    // One answer for each of the three calls below.
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    showMessageDialog(QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("c"), cbOK);
    // Set between the first and second call, so the first message shows the state without a
    // version and the second the state with one.
    setMessageFooterVersion(QStringLiteral("4.2.0"));
    showMessageDialog(QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("c"), cbOK);
    // The version is still set here, so this call shows that a footer given by the caller replaces
    // the version line.
    showMessageDialog(QStringLiteral("t"),
                      QStringLiteral("i"),
                      QStringLiteral("c"),
                      cbOK,
                      0,
                      tiBlank,
                      nullptr,
                      {},
                      {},
                      {},
                      0,
                      QStringLiteral("own footer"));
    const auto &messages = scriptedPresenter().messages;
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].footer, QString());
    EXPECT_EQ(messages[1].footer, QStringLiteral("You are running Lineacor v4.2.0"));
    EXPECT_EQ(messages[2].footer, QStringLiteral("own footer"));
}

TEST_F(MessageFunction, inputDialogGivesTheEditedTextOrNothingOnCancel)
{
    setMessageFooterVersion(QStringLiteral("4.2.0"));
    // Answers are used in the order they are queued: the first call gets the text, the second gets
    // nullopt, which stands for Cancel.
    scriptedPresenter().answerInput(QStringLiteral("edited"));
    scriptedPresenter().answerInput(std::nullopt);
    EXPECT_EQ(inputDialog(QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("start")),
              QStringLiteral("edited"));
    // QString() compares equal to any empty string, so this accepts a null or an empty result
    // alike.
    EXPECT_EQ(inputDialog(QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("start")), QString());
    ASSERT_EQ(scriptedPresenter().inputs.size(), 2u);
    EXPECT_EQ(scriptedPresenter().inputs[0].initialText, QStringLiteral("start"));
    // No footer was passed to inputDialog; the version line is added as it is for messages.
    EXPECT_EQ(scriptedPresenter().inputs[0].footer, QStringLiteral("You are running Lineacor v4.2.0"));
}

// The real dialog, offscreen: each button answers its code, the title bar Cancel.
TEST(TaskDialog, buttonsAnswerTheirCodesAndClosingAnswersCancel)
{
    // The request has six common buttons and two custom ones, so the loop below can press one of
    // each code. The default is mrNo, which differs from the Cancel expected on closing.
    TMessageRequest request = buildMessageRequest(QStringLiteral("t"),
                                                  QStringLiteral("i"),
                                                  QStringLiteral("c"),
                                                  cbOK | cbYes | cbNo | cbCancel | cbRetry | cbClose,
                                                  mrNo,
                                                  tiQuestion,
                                                  nullptr,
                                                  QStringLiteral("First;Second"),
                                                  {},
                                                  {},
                                                  0,
                                                  QStringLiteral("footer"),
                                                  tfiInformation);
    // A braced list in a range-for needs a single element type, which the casts ensure.
    for (int code : {int(mrOk), int(mrYes), int(mrNo), int(mrCancel), int(mrRetry), int(mrClose), 100, 101}) {
        // A new dialog for each code, so that no earlier result can satisfy the check.
        TTaskDialog dialog(request);
        QAbstractButton *button = dialog.buttonFor(code);
        ASSERT_NE(button, nullptr) << code;
        // Queued before exec(), which does not return until the dialog is closed; a click made
        // after it would never be reached.
        QTimer::singleShot(0, button, &QAbstractButton::click);
        EXPECT_EQ(dialog.exec(), code);
    }
    TTaskDialog dialog(request);
    QTimer::singleShot(0, &dialog, &QWidget::close);
    EXPECT_EQ(dialog.exec(), int(mrCancel));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("Footer"))->text(), QStringLiteral("footer"));
}

// A short message keeps its whole title in view: the box is wider than the title in bold.
TEST(TaskDialog, theBoxIsWideEnoughForItsTitle)
{
    // The instruction is tiny and the content empty, so the title is what demands the width.
    for (const char *title : {"Changing password", "Removing family from Pedigree database"}) {
        TTaskDialog dialog(buildMessageRequest(QString::fromLatin1(title),
                                               QStringLiteral("No."),
                                               QString(),
                                               cbOK,
                                               mrOk,
                                               tiError,
                                               nullptr,
                                               QString(),
                                               QString(),
                                               QString(),
                                               0,
                                               QString(),
                                               tfiBlank));
        EXPECT_GE(dialog.width(), widthForTitle(dialog, QString::fromLatin1(title))) << title;
    }
}

// Narrow messages and questions under long titles: the whole title fits on the title bar, and
// a box with a limit takes no more than it.
TEST(TaskDialog, aBoxIsWideEnoughForItsTitle)
{
    // Two titles much wider than the text in the boxes, and a one-letter one where the title
    // demands next to nothing.
    const QString titles[] = {QStringLiteral("Removing the pedigree from the database"),
                              QStringLiteral("Checking the user's rights before the change"),
                              QStringLiteral("T")};
    for (const QString &title : titles) {
        SCOPED_TRACE(title.toStdString());
        QFont bold;
        bold.setBold(true);
        // The bold width in pixels is the lower bound for both boxes. The comparisons are strict,
        // as a box exactly as wide as the text would leave no room for anything else on the title
        // bar.
        const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);

        TMessageRequest message;
        message.title = title;
        message.instruction = QStringLiteral("Sure?");
        message.commonButtons = cbOK;
        const TTaskDialog dialog(message);
        EXPECT_GT(dialog.width(), titleWidth);
        EXPECT_GT(dialog.minimumWidth(), titleWidth) << "nor can it be made narrower";

        TInputRequest question;
        question.title = title;
        question.instruction = QStringLiteral("Name");
        // Fifteen characters against a limit of 10, so the box must start with "Longer tha".
        question.initialText = QStringLiteral("Longer than ten");
        question.maxLength = 10;
        QInputDialog box;
        prepareInputDialog(box, question);
        // The box is never shown, so its layout has to be asked for explicitly before it is
        // measured.
        box.adjustSize();
        EXPECT_GT(box.minimumWidth(), titleWidth);
        ASSERT_NE(box.findChild<QLineEdit *>(), nullptr);
        EXPECT_EQ(box.findChild<QLineEdit *>()->maxLength(), 10);
        EXPECT_EQ(box.textValue(), QStringLiteral("Longer tha"));
    }
}

// A dialog of the presenter while none of the program's windows has the focus (an outside
// program took it) still belongs to a shown window, so that it cannot open behind it; a hidden
// or minimised window is not taken.
TEST(TaskDialog, aDialogWithoutAnActiveWindowBelongsToAShownOne)
{
    QWidget hidden;
    QWidget minimised;
    minimised.showMinimized();
    // With an active window or an open modal dialog the situation under test does not arise.
    if (QApplication::activeWindow() || QApplication::activeModalWidget())
        GTEST_SKIP() << "a window has the focus on this platform";
    // Only the hidden and the minimised window exist for this test so far, and neither may be
    // chosen.
    EXPECT_EQ(dialogParent(), nullptr);
    QWidget shown;
    shown.show();
    EXPECT_EQ(dialogParent(), &shown);

    TWidgetPresenter presenter;
    QWidget *owner = nullptr;
    // Runs inside the event loop of chooseFile, so capturing owner by reference is valid. A failed
    // ASSERT leaves only the lambda; owner then stays null and the last check fails too.
    QTimer::singleShot(0, [&owner] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Read before closing, because the test can reach the dialog only while it is the active
        // modal widget.
        owner = dialog->parentWidget();
        dialog->close();
    });
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("Save the message");
    // Closing the dialog without a choice gives an empty answer.
    EXPECT_TRUE(presenter.chooseFile(request).isEmpty());
    EXPECT_EQ(owner, &shown);
}

} // namespace

// A date question shows its prompt lines and a date box in the format it names, preset with its
// text (the clock's today when that is no date); the answer is the text the box shows.
TEST(DateInputDialog, showsTheDateInItsFormatAndAnswersTheBoxText)
{
    struct Case
    {
        const char *format;
        const char *preset;
        const char *shown;
    };
    // Nothing refers to this object by name; it sets today's date by existing, so it has to live
    // as long as dialogs are being built.
    const TFixedClock today(QDate(2024, 7, 9));
    // The first three rows write 2 March 2021 in different orders. The last has no valid date and
    // falls back to the fixed clock, 9 July 2024, day first and padded: "09/07/2024".
    const Case cases[] = {
        {"DD/MM/YYYY", "02/03/2021", "02/03/2021"},
        {"MM-DD-YYYY", "03-02-2021", "03-02-2021"},
        {"YYYY.MM.DD", "2021.03.02", "2021.03.02"},
        {"DD/MM/YYYY", "no date", "09/07/2024"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        TInputRequest request;
        request.kind = TInputRequest::Date;
        request.title = QStringLiteral("Pedigree information date");
        request.instruction = QStringLiteral("When?");
        request.content = QStringLiteral("Not when you got it.");
        request.footer = QStringLiteral("Date taken.");
        request.dateFormat = QLatin1String(c.format);
        request.initialText = QLatin1String(c.preset);
        // The dialog is never run, so title, prompt and preset must all be in place once it is
        // constructed.
        const TDateInputDialog dialog(request);
        EXPECT_EQ(dialog.windowTitle(), request.title);
        // Without a name findChild returns the first label it meets, so the prompt has to come
        // before any other label.
        const auto *prompt = dialog.findChild<QLabel *>();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->text(), QStringLiteral("When?\n\nNot when you got it.\n\nDate taken."));
        EXPECT_EQ(dialog.textValue(), QLatin1String(c.shown));
    }
}
