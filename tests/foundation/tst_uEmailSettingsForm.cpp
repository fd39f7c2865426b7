/*
 * Checks the e-mail settings dialog and its exchange of texts with the settings object. A scripted
 * presenter takes the user's place: each test first queues an answer, often a function that reads
 * or fills the edits and presses a button, and then makes the call that shows the dialog. The
 * dialog copies the settings into its edits, and copies them back when it is accepted. The same
 * dialog is also reached from the settings themselves, when the pass key is asked for while empty.
 */
#include "TScriptedPresenter.h"
#include "foundation/forms/uEmailSettingsForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the place of the desktop's own opener for file addresses. Qt calls the slot by its name,
// so the class needs Q_OBJECT and the moc file included at the end of this source.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

QLineEdit *edit(QDialog &dialog, const char *name)
{
    auto *found = dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
    // The check is non-fatal because the fatal kind can be used only in functions that return
    // void.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QPlainTextEdit *memo(QDialog &dialog)
{
    return dialog.findChild<QPlainTextEdit *>(QStringLiteral("ContentEB"));
}

void click(QDialog &dialog, const char *button)
{
    auto *found = dialog.findChild<QPushButton *>(QString::fromLatin1(button));
    // A failure here leaves this helper alone; the calling function goes on with its next line.
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

// Settings with every e-mail text set, and the hook of the form installed.
class EmailSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texts all differ, so two edits wired to each other's setting would be noticed.
        fSettings.setPassKey(QStringLiteral("old phrase"));
        fSettings.setTargetName(QStringLiteral("Dr Test Recipient"));
        fSettings.setTargetAddr(QStringLiteral("recipient@example.org"));
        fSettings.setSenderName(QStringLiteral("Test Sender"));
        fSettings.setSenderAddr(QStringLiteral("sender@example.org"));
        fSettings.setMsgSubject(QStringLiteral("Family history"));
        fSettings.setMsgContent(QStringLiteral("Dear colleague,\r\nplease find attached."));
    }

    void expectUnchanged() const
    {
        // Reads the stored key, because PassKey() shows the form when the key is empty and would
        // need another queued answer.
        EXPECT_EQ(fSettings.storedPassKey(), QStringLiteral("old phrase"));
        EXPECT_EQ(fSettings.TargetName(), QStringLiteral("Dr Test Recipient"));
        EXPECT_EQ(fSettings.TargetAddr(), QStringLiteral("recipient@example.org"));
        EXPECT_EQ(fSettings.SenderName(), QStringLiteral("Test Sender"));
        EXPECT_EQ(fSettings.SenderAddr(), QStringLiteral("sender@example.org"));
        EXPECT_EQ(fSettings.MsgSubject(), QStringLiteral("Family history"));
        EXPECT_EQ(fSettings.MsgContent(),
                  QStringLiteral("Dear colleague,\r\nplease find attached."));
    }

    // Installed for the length of each test. It is what lets PassKey() reach the form from the
    // settings object.
    TFreshInstance<TViewAttributes::TEmailSettingsHook> fHook{emailSettingsHook()};
    TViewAttributes fSettings{nullptr};
};

TEST_F(EmailSettings, formIsFilledFromTheSettingsWithTheKeyMasked)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings for Email"));
        EXPECT_EQ(edit(dialog, "PasskeyEB")->text(), QStringLiteral("old phrase"));
        EXPECT_EQ(edit(dialog, "PasskeyEB")->echoMode(), QLineEdit::PasswordEchoOnEdit);
        // text() gives the key as it is, while displayText() gives what is drawn on the screen; in
        // this echo mode it is masked unless the edit is being typed in.
        EXPECT_NE(edit(dialog, "PasskeyEB")->displayText(), QStringLiteral("old phrase"));
        EXPECT_EQ(edit(dialog, "EmailToEB")->text(), QStringLiteral("Dr Test Recipient"));
        EXPECT_EQ(edit(dialog, "ToAddressEB")->text(), QStringLiteral("recipient@example.org"));
        EXPECT_EQ(edit(dialog, "SenderEB")->text(), QStringLiteral("Test Sender"));
        EXPECT_EQ(edit(dialog, "SenderEmailEB")->text(), QStringLiteral("sender@example.org"));
        EXPECT_EQ(edit(dialog, "SubjectEB")->text(), QStringLiteral("Family history"));
        // The settings hold CR LF, but the text widget gives its line breaks as a bare LF.
        EXPECT_EQ(memo(dialog)->toPlainText(),
                  QStringLiteral("Dear colleague,\nplease find attached."));
        return int(mrCancel);
    });
    EXPECT_FALSE(editEmailSettings(fSettings));
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TEmailSettingsForm")});
    // Cancelling must also keep the CR LF in the message, which a copy back from the widget
    // without conversion would lose.
    expectUnchanged();
}

TEST_F(EmailSettings, okCopiesEveryEditBack)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        edit(dialog, "PasskeyEB")->setText(QStringLiteral("new phrase"));
        edit(dialog, "EmailToEB")->setText(QStringLiteral("Dr Other"));
        edit(dialog, "ToAddressEB")->setText(QStringLiteral("other@example.org"));
        edit(dialog, "SenderEB")->setText(QStringLiteral("Second Sender"));
        edit(dialog, "SenderEmailEB")->setText(QStringLiteral("second@example.org"));
        edit(dialog, "SubjectEB")->setText(QStringLiteral("Referral"));
        memo(dialog)->setPlainText(QStringLiteral("Line one\nLine two"));
        click(dialog, "CloseBtn");
        // The result comes from the button just pressed, not from a fixed number, so the test also
        // covers what the button does to the dialog.
        return dialog.result();
    });
    EXPECT_TRUE(editEmailSettings(fSettings));
    EXPECT_EQ(fSettings.storedPassKey(), QStringLiteral("new phrase"));
    EXPECT_EQ(fSettings.TargetName(), QStringLiteral("Dr Other"));
    EXPECT_EQ(fSettings.TargetAddr(), QStringLiteral("other@example.org"));
    EXPECT_EQ(fSettings.SenderName(), QStringLiteral("Second Sender"));
    EXPECT_EQ(fSettings.SenderAddr(), QStringLiteral("second@example.org"));
    EXPECT_EQ(fSettings.MsgSubject(), QStringLiteral("Referral"));
    // The LF of the widget is stored as CR LF again, the reverse of the filling.
    EXPECT_EQ(fSettings.MsgContent(), QStringLiteral("Line one\r\nLine two"));
}

TEST_F(EmailSettings, cancelKeepsTheSettingsWhateverWasTyped)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        edit(dialog, "PasskeyEB")->setText(QStringLiteral("typed, then cancelled"));
        edit(dialog, "SubjectEB")->clear();
        click(dialog, "CancelBtn");
        return dialog.result();
    });
    EXPECT_FALSE(editEmailSettings(fSettings));
    expectUnchanged();
}

TEST_F(EmailSettings, emptyPassKeyAsksThroughTheFormOnce)
{
    fSettings.setPassKey(QString());
    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_EQ(edit(dialog, "PasskeyEB")->text(), QString());
        edit(dialog, "PasskeyEB")->setText(QStringLiteral("agreed phrase"));
        click(dialog, "CloseBtn");
        return dialog.result();
    });
    // The getter shows the form, waits for it and returns the key that the form has just stored.
    EXPECT_EQ(fSettings.PassKey(), QStringLiteral("agreed phrase"));
    // A key is set now: no second form (an unexpected one fails the test).
    EXPECT_EQ(fSettings.PassKey(), QStringLiteral("agreed phrase"));
    EXPECT_EQ(scriptedPresenter().modals.size(), 1u);
}

TEST_F(EmailSettings, emptyPassKeyStaysEmptyWhenTheFormIsCancelled)
{
    fSettings.setPassKey(QString());
    // No function is needed here: the dialog is answered with a bare result and its edits stay
    // untouched.
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_EQ(fSettings.PassKey(), QString());
}

TEST(EmailSettingsForm, helpOpensTopic1890)
{
    QDir().mkpath(helpFolder());
    QFile page(helpFolder() + QStringLiteral("1890.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>e-mail settings</p>");
    page.close();
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

    TEmailSettingsForm form;
    click(form, "BitBtn1");
    // The handler and the folder are cleared before the fatal check below, which would otherwise
    // leave the test early. The handler points to a local object that ends with this test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir(helpFolder()).removeRecursively();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), helpFolder() + QStringLiteral("1890.html"));
}

} // namespace

#include "tst_uEmailSettingsForm.moc"
