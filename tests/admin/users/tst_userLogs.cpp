/*
 * Checks the user session log at three levels: the SQL condition a time span becomes in each
 * dialect, the tree built from log rows with its copied and printed text, and the form running
 * over an embedded test database. Spans are measured from one fixed day, so the expected dates are
 * worked out by hand; the form tests pin the clock too. Rows flow from the span's condition
 * through the statement to the tree, which feeds display, clipboard and print. Both fixtures hold
 * the time zone and the date format fixed, because the expected texts contain formatted local
 * times.
 */
#include "TSQLiteSource.h"
#include "admin/forms/uUserLogsForm.h"
#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// The day the spans count back from: one day gives 13 December, a week 7 December, a month 14
// November and a quarter 14 September.
const QDate kToday(2026, 12, 14);

// The from and to days are filled in whatever the choice, so a test of a relative span also shows
// that they leave its text alone. The zone decides which UTC instant a local midnight is.
TUserLogSpan span(eUserLogSpan choice,
                  QDate from = QDate(2026, 12, 1),
                  QDate to = QDate(2026, 12, 3),
                  QTimeZone zone = QTimeZone::utc())
{
    TUserLogSpan s;
    s.choice = choice;
    s.today = kToday;
    s.from = from;
    s.to = to;
    s.zone = zone;
    return s;
}

// ---- the time conditions, as text per dialect ----

struct ConditionCase
{
    // One span with its expected text in three forms. The two server texts differ only in how they
    // cut the current time to a day.
    eUserLogSpan choice;
    const char *access;
    const char *olderServer;
    const char *newerServer;
};

TEST(UserLogConditions, eachDialectWritesEachSpan)
{
    // The texts are compared character by character, so the outer spaces and the mix of D and day
    // count as well. Relative spans use a strict comparison with the first day, while the interval
    // takes its first day in with >=.
    const ConditionCase cases[] = {
        {lsLast24Hours,
         " (Logon > DateSerial(2026,12,13)) ",
         " (Logon > DateAdd(D, -1, DATEDIFF(D, 0, GETDATE())) ) ",
         " (Logon > DateAdd(D, -1, CONVERT (date, GETDATE())) ) "},
        {lsLastWeek,
         " (Logon > DateSerial(2026,12,7)) ",
         " (Logon > DateAdd(D, -7, DATEDIFF(day, 0, GETDATE())) ) ",
         " (Logon > DateAdd(D, -7, CONVERT (date, GETDATE())) ) "},
        {lsLastMonth,
         " (Logon > DateSerial(2026,11,14)) ",
         " (Logon > DateAdd(M, -1, DATEDIFF(D, 0, GETDATE())) ) ",
         " (Logon > DateAdd(M, -1, CONVERT (date, GETDATE())) ) "},
        {lsLastQuarter,
         " (Logon > DateSerial(2026,9,14)) ",
         " (Logon > DateAdd(M, -3, DATEDIFF(day, 0, GETDATE())) ) ",
         " (Logon > DateAdd(M, -3, CONVERT (date, GETDATE())) ) "},
        // The "To:" day is included on every engine: the bound is the next day.
        {lsInterval,
         " ((Logon >= DateSerial(2026,12,1)) AND (Logon < DateSerial(2026,12,4))) ",
         " ((Logon >='20261201'  ) AND (Logon<'20261204'  ))",
         " ((Logon >='20261201'  ) AND (Logon<'20261204'  ))"},
    };
    // The same dialect object serves both server columns; only the last argument changes, 9 giving
    // the DATEDIFF form and 10 the CONVERT form.
    const TSqlDialect &server = TSqlDialect::ofKind(dbtSQLServer);
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(int(c.choice));
        EXPECT_EQ(accessUserLogCondition(span(c.choice)), q(c.access));
        EXPECT_EQ(server.userLogCondition(span(c.choice), 0, 9).text, q(c.olderServer));
        EXPECT_EQ(server.userLogCondition(span(c.choice), 0, 10).text, q(c.newerServer));
        // The server text carries its dates as literals or server functions, so there is nothing
        // to bind.
        EXPECT_TRUE(server.userLogCondition(span(c.choice), 0, 10).values.isEmpty());
    }
}

// February 2026 has 28 days, so one month back from 31 March and three months back from 31 May
// both land on 28 February instead of spilling into March.
TEST(UserLogConditions, aMonthBackKeepsTheDayOrTakesTheMonthsLast)
{
    TUserLogSpan s = span(lsLastMonth);
    s.today = QDate(2026, 3, 31);
    EXPECT_EQ(s.firstDay(), QDate(2026, 2, 28));
    s.choice = lsLastQuarter;
    s.today = QDate(2026, 5, 31);
    EXPECT_EQ(s.firstDay(), QDate(2026, 2, 28));
}

// At two hours ahead of UTC, local midnight on 13 December is 22:00 UTC on the 12th, and that is
// the stamp bound. The second argument is the number of the first placeholder: passing 1 yields
// :param1, passing 0 yields :param0 and :param1.
TEST(UserLogConditions, boundFormsCompareWithUtcStampsOfLocalMidnights)
{
    const QTimeZone plusTwo(2 * 3600);
    const TUserLogSpan lastDay = span(lsLast24Hours, {}, {}, plusTwo);
    const TBoundCondition relative = TSqlDialect::ofKind(dbtMySql).userLogCondition(lastDay, 1, 0);
    EXPECT_EQ(relative.text, q(" (Logon > :param1) "));
    EXPECT_EQ(relative.values, QVariantList{q("2026-12-12 22:00:00")});

    // An interval whose two days are equal still spans a full day, from 22:00 UTC on the 13th up
    // to, but not including, 22:00 UTC on the 14th.
    const TUserLogSpan interval = span(lsInterval, kToday, kToday, plusTwo);
    const TBoundCondition bounds =
        TSqlDialect::ofKind(dbtMSAccess).userLogCondition(interval, 0, 0);
    EXPECT_EQ(bounds.text, q(" ((Logon >= :param0) AND (Logon < :param1)) "));
    EXPECT_EQ(bounds.values, (QVariantList{q("2026-12-13 22:00:00"), q("2026-12-14 22:00:00")}));
}

// With a user given, the user takes :param0 and the span moves on to :param1, so the values must
// stay in that order. The apostrophe in the name arrives unchanged because it travels as a value
// and not as SQL text. The double space after WHERE comes from the condition's own leading space.
TEST(UserLogConditions, theUserIsBoundAndAllUsersHaveNoClause)
{
    const TSqlDialect &embedded = TSqlDialect::ofKind(dbtMSAccess);
    const TBoundCondition all = userLogsStatement(embedded, 0, span(lsLastWeek), std::nullopt);
    EXPECT_TRUE(all.text.contains(q("WHERE  (Logon > :param0) ORDER BY UserSessionLog.Logon")));
    EXPECT_EQ(all.values.size(), 1);
    const TBoundCondition one = userLogsStatement(embedded, 0, span(lsLastWeek), q("o'neil"));
    EXPECT_TRUE(one.text.contains(
        q("WHERE (UserSessionLog.UserID = :param0) AND  (Logon > :param1) ORDER BY")));
    EXPECT_EQ(one.values.first(), q("o'neil"));
}

// ---- the tree, its copy and its print ----

TUserLogRow row(int session, const char *user, const char *pedigree, int action)
{
    TUserLogRow r;
    r.sessionID = session;
    // The session number doubles as the minute, so session 2 logs on at 08:02. It must stay below
    // 60 for the time to be valid.
    r.logon = QDateTime(QDate(2026, 12, 10), QTime(8, session), QTimeZone::utc());
    r.userID = q(user);
    // A null logoff is why the expected session texts end right after the arrow.
    r.logoff = QVariant();
    r.pedigreeNumber = q(pedigree);
    r.pedigreeName = q("Family ") + q(pedigree);
    r.action = q("action ") + QString::number(action);
    r.actionKind = action;
    return r;
}

/** Shown times are local: the tests run in UTC. */
class TUtcZone
{
public:
    // The old value is read in the initialisers, before the body overwrites it.
    TUtcZone()
        : fFormer(qgetenv("TZ"))
        , fHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "UTC");
    }
    ~TUtcZone()
    {
        // An unset variable and an empty one read the same through qgetenv, so the flag decides
        // between restoring the value and removing the variable.
        if (fHad)
            qputenv("TZ", fFormer);
        else
            qunsetenv("TZ");
    }

private:
    QByteArray fFormer;
    bool fHad;
};

class UserLogTree : public ::testing::Test
{
protected:
    TUtcZone fZone;
    TDateFormatGuard fDates{q("DD/MM/YYYY"), QLatin1Char('/')};
};

// An opening (action 1) as a pedigree's first row is shown by the pedigree node itself and gets no
// child, so session 1 lists only action 3 under pedigree 10, and session 2's pedigree has no
// children. Action 4 comes first under pedigree 12 but is no opening, so it is kept.
TEST_F(UserLogTree, sessionsPedigreesAndActionsNest)
{
    // Session 1: pedigree 10 opened then saved, pedigree 12 whose first row is no opening;
    // session 2 starts on the pedigree session 1 ended with.
    const std::vector<TUserLogRow> rows{row(1, "ann", "10", 1),
                                        row(1, "ann", "10", 3),
                                        row(1, "ann", "12", 4),
                                        row(2, "bob", "12", 1)};
    const std::vector<TUserLogNode> tree = userLogTree(rows);
    // The size checks are ASSERTs because the lines after them index into the vectors; going on
    // after a failure would read past the end.
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, q("[ann] 10/12/2026 08:01:00 -> "));
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].text, q("10 (Family 10)"));
    ASSERT_EQ(tree[0].children[0].children.size(), 1u);
    EXPECT_EQ(tree[0].children[0].children[0].text, q("action 3"));
    ASSERT_EQ(tree[0].children[1].children.size(), 1u);
    EXPECT_EQ(tree[0].children[1].children[0].text, q("action 4"));
    ASSERT_EQ(tree[1].children.size(), 1u);
    EXPECT_EQ(tree[1].children[0].text, q("12 (Family 12)"));
    EXPECT_TRUE(tree[1].children[0].children.empty());

    const QString copied = userLogCopyText(tree, span(lsLast24Hours));
    // The copy opens with the span's text and today's date in brackets, then indents three spaces
    // per level and ends each line, the last included, with CR LF.
    EXPECT_EQ(copied,
              q("User log for 14/12/2026 (the previous 24 hours) (14/12/2026)\r\n"
                "[ann] 10/12/2026 08:01:00 -> \r\n"
                "   10 (Family 10)\r\n"
                "      action 3\r\n"
                "   12 (Family 12)\r\n"
                "      action 4\r\n"
                "[bob] 10/12/2026 08:02:00 -> \r\n"
                "   12 (Family 12)\r\n"));
}

TEST_F(UserLogTree, spanTextsNameTheirDays)
{
    EXPECT_EQ(userLogSpanText(span(lsLastWeek)), q("07/12/2026 to 14/12/2026"));
    EXPECT_EQ(userLogSpanText(span(lsLastQuarter)), q("14/09/2026 to 14/12/2026"));
    EXPECT_EQ(userLogSpanText(span(lsInterval)), q("01/12/2026 to 03/12/2026"));
}

TEST_F(UserLogTree, printingBreaksPagesByTheLineCount)
{
    QTemporaryDir dir;
    std::vector<TUserLogNode> tree;
    for (int i = 0; i < 150; ++i)
        tree.push_back({q("[ann] session ") + QString::number(i), {}});
    // Prints into a PDF and compares the returned page count with the pages found in the file.
    // EXPECT is used because the lambda returns a value, which an ASSERT's bare return does not
    // allow. The printer is still alive when the file is read, so the job must be finished by the
    // time printUserLog returns.
    const auto printTo = [&](const QString &name, const std::vector<TUserLogNode> &nodes) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        // Starts in landscape so that the later portrait check proves printUserLog sets the
        // orientation itself.
        printer.setPageOrientation(QPageLayout::Landscape);
        const int pages = printUserLog(printer, nodes, span(lsLastWeek));
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        QFile pdf(dir.filePath(name));
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // The line end after the word is part of the search, which keeps the /Pages tree node out
        // of the count.
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), qsizetype(pages));
        return pages;
    };
    EXPECT_EQ(printTo(q("one.pdf"), {tree.front()}), 1);
    const int pages = printTo(q("many.pdf"), tree);
    EXPECT_GT(pages, 2);
}

// ---- the form on the embedded database ----

class UserLogsForm : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        exec(q("INSERT INTO Users (UserID, Name) VALUES ('ann', 'Ann (Lab)'), ('bob', 'Bob')"));
        // Seen from 14 December, sessions 1 and 2 fall within the last 24 hours. Session 3 is
        // older than a month but within the quarter, so only the longer span brings it in.
        session(1, "ann", "2026-12-13 23:30:00", 1001);
        session(2, "bob", "2026-12-14 07:00:00", 1001);
        session(3, "ann", "2026-11-01 09:00:00", 1001);
        logOn(TUserDetails::kAdministrator);
    }
    // Stores a session with two actions, an opening and a save, numbered from the session: session
    // 2 gets actions 20 and 21. Different session numbers therefore keep the action numbers
    // unique. The user goes between SQL quotes as it is, so it must hold no apostrophe.
    void session(int id, const char *user, const char *logon, int pedigreeID)
    {
        exec(q("INSERT INTO UserSessionLog (UserSessionID, UserID, Logon, Logoff) VALUES (%1, "
               "'%2', '%3', NULL)")
                 .arg(id)
                 .arg(q(user), q(logon)));
        exec(q("INSERT INTO UserActionLog (UserActionID, UserSessionID, PedigreeID, "
               "PedigreeAction) VALUES (%1, %2, %3, 1), (%4, %2, %3, 3)")
                 .arg(id * 10)
                 .arg(id)
                 .arg(pedigreeID)
                 .arg(id * 10 + 1));
    }
    // Keeps the first two space-separated parts, the bracketed user and the logon date, so the
    // comparisons do not depend on times. This needs user IDs without spaces.
    static QStringList sessions(const std::vector<TUserLogNode> &nodes)
    {
        QStringList texts;
        for (const TUserLogNode &node : nodes)
            texts << node.text.section(QLatin1Char(' '), 0, 1);
        return texts;
    }
    TUtcZone fZone;
    TDateFormatGuard fDates{q("YYYY-MM-DD"), QLatin1Char('-')};
};

TEST_F(UserLogsForm, theSpansAndTheUserChooseTheSessions)
{
    TFixedClock clock(QDateTime(kToday, QTime(12, 0), QTimeZone::utc()));
    TUserLogsForm form(nullptr, fSource.get());
    form.FormShow();
    auto *users = form.findChild<QComboBox *>(q("UsersCB"));
    EXPECT_EQ(users->itemText(0), q(" All Users(-1)"));
    const int ann = users->findText(q("Ann (Lab)(ann)"));
    // findText returns -1 when nothing matches and index 0 is the entry for all users, so only a
    // positive index is a real user.
    ASSERT_GT(ann, 0);
    // The last 24 hours: from yesterday's midnight.
    EXPECT_EQ(sessions(form.nodes()), (QStringList{q("[ann] 2026-12-13"), q("[bob] 2026-12-14")}));
    ASSERT_EQ(form.nodes()[0].children.size(), 1u);
    EXPECT_EQ(form.nodes()[0].children[0].text, q("10 (O'Brien)"));
    // Two actions are stored, but the opening is folded into the pedigree node, which leaves the
    // save as its one child.
    EXPECT_EQ(form.nodes()[0].children[0].children.size(), 1u);

    // Choosing a user (whose name holds "(") shows the last week of that user alone.
    users->setCurrentIndex(ann);
    EXPECT_TRUE(form.findChild<QRadioButton *>(q("LastWeekRB"))->isChecked());
    EXPECT_EQ(sessions(form.nodes()), QStringList{q("[ann] 2026-12-13")});
    // Changing the span keeps the chosen user: ann's November session appears and bob's stays out.
    form.showSpan(lsLastQuarter);
    EXPECT_EQ(sessions(form.nodes()), (QStringList{q("[ann] 2026-11-01"), q("[ann] 2026-12-13")}));

    form.CopyBtnClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        q("User log for 2026-09-14 to 2026-12-14 (2026-12-14)\r\n[ann] 2026-11-01 09:00:00")));
}

TEST_F(UserLogsForm, anIntervalOfOneDayHoldsThatDaysSessionsInLocalTime)
{
    // Two hours ahead of UTC: the session stamped 23:30 UTC on the 13th began on the 14th.
    const QTimeZone plusTwo(2 * 3600);
    // Each session comes back as one row per action, so its user and number are added only once. A
    // failed read is reported by the EXPECT and then counts as an empty list, so the optional is
    // not read without a value.
    const auto days = [&](QDate from, QDate to) {
        const auto rows = readUserLogs(
            fModule->PedigreeDBConnection, 0, span(lsInterval, from, to, plusTwo), std::nullopt);
        EXPECT_TRUE(rows.has_value());
        QStringList ids;
        for (const TUserLogRow &r : rows.value_or(std::vector<TUserLogRow>{}))
            if (!ids.contains(r.userID + r.sessionID.toString()))
                ids << r.userID + r.sessionID.toString();
        return ids;
    };
    EXPECT_EQ(days(kToday, kToday), (QStringList{q("ann1"), q("bob2")}));
    // The 13th ends at 22:00 UTC, an hour and a half before ann's 23:30 logon, so that day is
    // empty.
    EXPECT_EQ(days(kToday.addDays(-1), kToday.addDays(-1)), QStringList{});
    EXPECT_EQ(days(QDate(2026, 11, 1), QDate(2026, 11, 1)), QStringList{q("ann3")});
}

TEST_F(UserLogsForm, withoutActionsCopyAndPrintAreOff)
{
    // In June 2027 the opening span of 24 hours lies months after the newest stored session, so
    // the form has nothing to show.
    TFixedClock clock(QDateTime(QDate(2027, 6, 1), QTime(12, 0), QTimeZone::utc()));
    TUserLogsForm form(nullptr, fSource.get());
    form.FormShow();
    EXPECT_TRUE(form.nodes().empty());
    EXPECT_FALSE(form.findChild<QPushButton *>(q("CopyBtn"))->isEnabled());
    EXPECT_FALSE(form.findChild<QPushButton *>(q("PrintBtn"))->isEnabled());
}

// A computer without a printer queue prints the log to a PDF file the user names, as it
// prints a pedigree; Cancel prints nothing.
TEST_F(UserLogsForm, withoutAPrinterQueueTheLogPrintsToAPdfFile)
{
    // With a default printer the button would not take the PDF route, so the test is skipped
    // there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this computer has a printer queue";
    TFixedClock clock(QDateTime(kToday, QTime(12, 0), QTimeZone::utc()));
    TUserLogsForm form(nullptr, fSource.get());
    form.FormShow();
    ASSERT_FALSE(form.nodes().empty());
    auto *print = form.findChild<QPushButton *>(q("PrintBtn"));
    ASSERT_TRUE(print->isEnabled());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(q("log.pdf"));
    // An empty name stands for Cancel. Answers are set before the click because click runs the
    // handler, prompt included, before it returns.
    ui().answerFile(QString());
    print->click();
    EXPECT_FALSE(QFile::exists(file));
    ui().answerFile(file);
    print->click();
    // Both prompts are recorded, the cancelled one first, so index 1 is the prompt that was given
    // a name.
    ASSERT_EQ(ui().files.size(), 2u);
    EXPECT_EQ(ui().files[1].title, q("Print to PDF file"));
    EXPECT_EQ(ui().files[1].fileName, q("User log.pdf"));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
    EXPECT_TRUE(ui().messages.empty());
    // Hidden files are listed too, so a leftover working file would show up beside log.pdf.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{q("log.pdf")})
        << "the job's own file took the chosen name";

    // A folder that is not there: told with the reason, nothing written.
    const QString nowhere = dir.filePath(q("gone/log.pdf"));
    ui().answerFile(nowhere);
    ui().answerMessage(mrOk);
    print->click();
    // No message had been shown up to here, so a count of one means this failure was told exactly
    // once.
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, q("The log could not be printed."));
    // Only the path and the colon are compared, leaving the wording of the reason open.
    EXPECT_TRUE(ui().messages[0].content.startsWith(nowhere + q(": ")))
        << ui().messages[0].content.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

} // namespace
