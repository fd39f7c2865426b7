/*
 * Checks how an administrator's memo to users is stored, edited and shown at log-on. A memo is one
 * string in DatabaseInformation.Settings: a date, a bar, then the text. The fixture writes such
 * strings, keeps the reader's seen mark in its own settings object and drives the real dialogs
 * with answers that must be queued before the call that opens them. editLoginMemo() writes text
 * and date; showLoginMemoToUser() compares that date with the mark and moves the mark when it
 * shows the text.
 */
#include "TSQLiteSource.h"
#include "admin/forms/uMessageMemoForm.h"
#include "foundation/uClock.h"
#include "foundation/uSettingsFiles.h"

#include <QAction>
#include <QLocale>
#include <QTimeZone>
#include <QToolBar>

#include <optional>

namespace {

// Ends in the brace at which storedMemo() cuts, so storing it gives back exactly these bytes.
const QByteArray kRtf = QByteArrayLiteral("{\\rtf1\\ansi Old memo\\par}");

QDateTime utc(int month, int day, int hour = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), QTimeZone::utc());
}

TEST(StoredMemo, readsEveryFormItWasWrittenIn)
{
    // The short local format carries no seconds, so the time has none; otherwise it could not be
    // read back to the same instant.
    const QDateTime local(QDate(2025, 11, 3), QTime(9, 30));
    const QByteArray localForm = QLocale().toString(local, QLocale::ShortFormat).toLatin1();
    // Only the first bar divides date from text, so `a|b` stays whole. An unreadable date is still
    // cut off at the bar, while a string without a bar is all text; both leave `written` invalid.
    const struct
    {
        const char *label;
        QByteArray stored;
        QDateTime written;
        QByteArray text;
    } cases[] = {
        {"ISO in UTC", "2026-03-01T10:00:00Z|" + kRtf, utc(3, 1, 10), kRtf},
        {"ISO without a zone counts as UTC", "2026-03-01T10:00:00|" + kRtf, utc(3, 1, 10), kRtf},
        {"the older local form", localForm + '|' + kRtf, local.toUTC(), kRtf},
        {"a bar in the text", "2026-03-01T10:00:00Z|a|b", utc(3, 1, 10), "a|b"},
        {"an unreadable date", "soon|" + kRtf, QDateTime(), kRtf},
        {"no bar", kRtf, QDateTime(), kRtf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const TStoredMemo memo = readStoredMemo(c.stored);
        EXPECT_EQ(memo.written.isValid(), c.written.isValid());
        if (c.written.isValid()) {
            EXPECT_EQ(memo.written, c.written);
        }
        EXPECT_EQ(memo.text, c.text);
    }
    // Stored: the UTC date, the bar, the text up to its last brace.
    EXPECT_EQ(storedMemo(utc(3, 1, 10).toOffsetFromUtc(3600), kRtf + QByteArray("\0x", 2)),
              "2026-03-01T10:00:00Z|" + kRtf);
}

class LoginMemo : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // storeMemo() is an UPDATE, which succeeds on an empty table without storing anything, so
        // a row must exist first.
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM DatabaseInformation")).toInt() == 0)
            exec(QStringLiteral("INSERT INTO DatabaseInformation (DBVersion) VALUES ('1.42')"));
    }

    void storeMemo(const QByteArray &stored)
    {
        QSqlQuery update(pedigreeDB());
        ASSERT_TRUE(update.prepare(QStringLiteral("UPDATE DatabaseInformation SET Settings = ?")));
        update.addBindValue(QString::fromLatin1(stored));
        ASSERT_TRUE(update.exec());
    }
    QString stored()
    {
        return scalar(QStringLiteral("SELECT Settings FROM DatabaseInformation")).toString();
    }

    QString seenMark() const
    {
        return fFiles.userSettings().ReadString(
            QStringLiteral("User memos"), QStringLiteral("date"), QString());
    }
    void setSeenMark(const QString &mark)
    {
        fFiles.userSettings().WriteString(
            QStringLiteral("User memos"), QStringLiteral("date"), mark);
    }

    /** Runs the log-on's memo check; the text shown, or nothing. */
    std::optional<QByteArray> check()
    {
        // Stays empty unless the dialog opens, which keeps "no dialog" apart from a dialog with an
        // empty memo.
        std::optional<QByteArray> shown;
        ui().answerModal([&shown](QDialog &dialog) {
            auto &form = dynamic_cast<TMessageMemoForm &>(dialog);
            EXPECT_TRUE(form.isUser);
            EXPECT_TRUE(form.Editor()->isReadOnly());
            EXPECT_FALSE(form.StandardToolBar()->isVisibleTo(&form));
            EXPECT_EQ(form.windowTitle(),
                      QStringLiteral("A message for users from the Database Administrator"));
            shown = form.memo;
            return int(mrCancel);
        });
        showLoginMemoToUser();
        // Without a dialog the queued answer is still waiting and would go to the next one, so it
        // is dropped.
        if (!shown)
            ui().reset();
        return shown;
    }

    /** The administrator's editing; `act` works on the open window and answers its result. */
    template <typename Act> void edit(Act act)
    {
        // `act` may be captured by reference because editLoginMemo() runs the dialog before it
        // returns. Use this helper only where the dialog opens, or the answer stays queued.
        ui().answerModal([&](QDialog &dialog) {
            auto &form = dynamic_cast<TMessageMemoForm &>(dialog);
            EXPECT_FALSE(form.isUser);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Message Memo for User Form"));
            return act(form);
        });
        editLoginMemo(nullptr);
    }

    TSettingsFiles fFiles{QString(), QString(), QString()};
    // Declared after fFiles because it refers to it: members are built in this order and destroyed
    // in reverse.
    TScopedInstance<TSettingsFiles> fFilesInPlace{fFiles};
};

TEST_F(LoginMemo, showsOnlyAMemoNewerThanTheSeenMark)
{
    // Noon on 30 April is no later than 1 May 00:00 UTC in zones down to UTC-12, so the machine's
    // zone does not change the results.
    const QDateTime local(QDate(2026, 4, 30), QTime(12, 0));
    const QByteArray localForm = QLocale().toString(local, QLocale::ShortFormat).toLatin1();
    // A memo shows only when its date is strictly later than the mark; equal dates count as seen.
    // An empty mark lets a dated memo through, but an unreadable mark or memo date shows nothing.
    const struct
    {
        const char *label;
        QByteArray memo;
        QString seen;
        bool shown;
    } cases[] = {
        {"never seen", "2026-05-01T00:00:00Z|" + kRtf, QString(), true},
        {"seen before it was written",
         "2026-05-01T00:00:00Z|" + kRtf,
         "2026-04-30T23:59:59Z",
         true},
        {"seen since", "2026-05-01T00:00:00Z|" + kRtf, "2026-05-01T00:00:00Z", false},
        {"an older local form, seen since", localForm + '|' + kRtf, "2026-05-01T00:00:00Z", false},
        {"an older local form, not seen", localForm + '|' + kRtf, "2026-04-01T00:00:00Z", true},
        {"an unreadable seen mark", "2026-05-01T00:00:00Z|" + kRtf, "later", false},
        {"an unreadable memo date", "May|" + kRtf, QString(), false},
        {"no date", kRtf, QString(), false},
        {"no memo", QByteArray(), QString(), false},
    };
    const TFixedClock clock(utc(6, 1, 12));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        storeMemo(c.memo);
        setSeenMark(c.seen);
        const std::optional<QByteArray> shown = check();
        EXPECT_EQ(shown.has_value(), c.shown);
        if (shown) {
            EXPECT_EQ(*shown, kRtf);
        }
        // A showing sets the mark to the clock's time, not to the memo's date. Otherwise the mark
        // stays as it was, even if unreadable.
        EXPECT_EQ(seenMark(), c.shown ? QStringLiteral("2026-06-01T12:00:00Z") : c.seen);
    }
}

// Each block continues from the memo and mark the one before it left, under its own fixed clock,
// so their order matters.
TEST_F(LoginMemo, showsOnceAgainAfterAReplacementAndNeverAfterDeletion)
{
    logOn(TUserDetails::kAdministrator);
    {
        const TFixedClock clock(utc(6, 1, 9));
        edit([](TMessageMemoForm &form) {
            form.Editor()->setPlainText(QStringLiteral("Back up on Friday"));
            form.CloseButtonClick();
            return int(mrOk);
        });
        EXPECT_TRUE(stored().startsWith(QStringLiteral("2026-06-01T09:00:00Z|{\\rtf1")));
        EXPECT_TRUE(stored().endsWith(QLatin1Char('}')));
    }
    {
        const TFixedClock clock(utc(6, 1, 10));
        // The first check moves the mark to 10:00, past the memo's 09:00, so the second finds
        // nothing new.
        ASSERT_TRUE(check().has_value());
        EXPECT_FALSE(check().has_value());
    }
    {
        const TFixedClock clock(utc(6, 2, 8));
        // The editor starts with the stored memo.
        QString before;
        edit([&before](TMessageMemoForm &form) {
            before = form.Editor()->toPlainText();
            form.Editor()->setPlainText(QStringLiteral("Server down on Monday"));
            form.CloseButtonClick();
            return int(mrOk);
        });
        EXPECT_EQ(before, QStringLiteral("Back up on Friday"));
        // 2 June 08:00 is later than the mark of 1 June 10:00, so the replacement shows without
        // clearing the mark.
        const std::optional<QByteArray> shown = check();
        ASSERT_TRUE(shown.has_value());
        EXPECT_TRUE(shown->contains("Server down on Monday"));
    }
    {
        const TFixedClock clock(utc(6, 3, 8));
        edit([](TMessageMemoForm &form) {
            form.DeleteBtn->trigger();
            return form.result();
        });
        EXPECT_EQ(stored(), QString());
        // With the mark cleared, only the missing memo can keep the dialog away.
        setSeenMark(QString());
        EXPECT_FALSE(check().has_value());
    }
}

TEST_F(LoginMemo, theEditorIsWideEnoughForItsWholeToolBar)
{
    // Close and Delete sit at the tool bar's end: folded behind the overflow button, nobody
    // finds how to save the memo.
    logOn(TUserDetails::kAdministrator);
    edit([](TMessageMemoForm &form) {
        EXPECT_GE(form.width(), form.StandardToolBar()->sizeHint().width());
        return int(mrCancel);
    });
}

TEST_F(LoginMemo, blanksCancelAndRefusalsKeepTheOldMemo)
{
    const QByteArray old = "2026-05-01T00:00:00Z|" + kRtf;
    const struct
    {
        const char *label;
        int permission;
        QString text;
        int result;
    } cases[] = {
        {"an editor of blanks", TUserDetails::kAdministrator, "  \n\t ", mrOk},
        {"Cancel", TUserDetails::kAdministrator, "New text", mrCancel},
        {"no administrator", TUserDetails::kAdministratorReply, QString(), mrOk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the messages of the row before, since the refusal must be the single one recorded.
        ui().reset();
        storeMemo(old);
        logOn(c.permission);
        if (c.permission == TUserDetails::kAdministrator) {
            edit([&c](TMessageMemoForm &form) {
                form.Editor()->setPlainText(c.text);
                if (c.result == mrOk)
                    form.CloseButtonClick();
                return c.result;
            });
        } else {
            ui().answerMessage(mrOk);
            editLoginMemo(nullptr);
            EXPECT_TRUE(ui().modals.empty());
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("You do not have the rights for this operation."));
        }
        // Comparing the whole string also shows that the date was not renewed.
        EXPECT_EQ(stored(), QString::fromLatin1(old));
    }
}

} // namespace
