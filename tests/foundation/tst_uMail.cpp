#include "TMailStandIn.h"
#include "TScriptedPresenter.h"
#include "database/TTestFiles.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uClock.h"
#include "foundation/uMail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/** A saved ".eml" read back: its headers (unfolded), and its parts decoded from Base64. */
struct TParsedMessage
{
    struct Part
    {
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;                      // decoded
    };
    // The map keeps one value per name, the last one read. A header that occurs twice shows only
    // in headerNames, which is why tests count or search names there.
    QMap<QByteArray, QByteArray> headers;
    QList<QByteArray> headerNames; // in order, lower case, repeats kept
    QList<Part> parts;
    bool valid = false;

    static QMap<QByteArray, QByteArray> readHeaders(const QByteArray &block,
                                                    QList<QByteArray> *names)
    {
        QMap<QByteArray, QByteArray> headers;
        QByteArray unfolded = block;
        // A folded header goes on in a line that starts with a space or tab. Joining has to come
        // before the split into lines, or the rest of a long value would be lost as a line without
        // a name.
        unfolded.replace("\r\n ", " ");
        unfolded.replace("\r\n\t", " ");
        for (const QByteArray &line : unfolded.split('\n')) {
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = trimmed.indexOf(':');
            // Skips lines without a colon, such as the empty one at the end, and lines with
            // nothing before it.
            if (colon <= 0)
                continue;
            const QByteArray name = trimmed.left(colon).toLower();
            headers.insert(name, trimmed.mid(colon + 1).trimmed());
            if (names)
                names->append(name);
        }
        return headers;
    }

    // Reads just the form that is expected here: multipart/mixed, a boundary in quotes and parts
    // in Base64. Text that does not fit comes back with valid false, so tests assert valid before
    // they look at the parts.
    static TParsedMessage parse(const QByteArray &text)
    {
        TParsedMessage message;
        const qsizetype split = text.indexOf("\r\n\r\n");
        if (split < 0)
            return message;
        message.headers = readHeaders(text.left(split), &message.headerNames);
        const QByteArray type = message.headers.value("content-type");
        const qsizetype b = type.indexOf("boundary=\"");
        if (!type.startsWith("multipart/mixed") || b < 0)
            return message;
        // The 10 is the length of boundary=" and skips to the first character inside the quotes. A
        // delimiter line is the boundary with two dashes before it, and the final one has two more
        // after it.
        const QByteArray boundary = "--" + type.mid(b + 10, type.indexOf('"', b + 10) - b - 10);
        const QByteArray body = text.mid(split + 4);
        const QList<QByteArray> bodyLines = body.split('\n');
        QByteArray current;
        bool inPart = false;
        bool closed = false;
        // Closes the part collected so far. At the first delimiter no part is open yet, so any
        // text before it is dropped.
        auto finish = [&] {
            if (!inPart)
                return;
            const qsizetype end = current.indexOf("\r\n\r\n");
            Part part;
            part.headers = readHeaders(current.left(end), nullptr);
            QByteArray encoded = current.mid(end + 4);
            // Base64 is broken into lines in the file; the breaks are removed before decoding. The
            // encoding header of the part is not consulted.
            encoded.replace("\r\n", "");
            part.body = QByteArray::fromBase64(encoded);
            message.parts << part;
        };
        for (const QByteArray &rawLine : bodyLines) {
            const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
            // Either delimiter ends the current part, but only the plain one opens another. After
            // the last one closed tells whether the message was properly ended.
            if (line == boundary || line == boundary + "--") {
                finish();
                current.clear();
                inPart = line == boundary;
                closed = line != boundary;
                continue;
            }
            if (inPart)
                current += line + "\r\n";
        }
        // The last delimiter must be the closing one and the file must end with a line break, so a
        // message cut short is not valid.
        message.valid = closed && text.endsWith("\r\n");
        return message;
    }
};

// "=?UTF-8?B?...?=" words (folded or not) back to text; other text as it is.
QString decodeWords(const QByteArray &value)
{
    // Bytes are gathered first and turned into text at the end, so a UTF-8 character divided
    // between two encoded words still comes out whole.
    QByteArray decoded;
    qsizetype at = 0;
    while (at < value.size()) {
        const qsizetype start = value.indexOf("=?UTF-8?B?", at);
        if (start < 0) {
            decoded += value.mid(at);
            break;
        }
        const QByteArray between = value.mid(at, start - at);
        // White space between two encoded words is only a product of folding and is dropped: words
        // for "Fä" and "mily" with a space between give "Fämily". Other text between them is kept
        // with its spaces.
        if (!between.trimmed().isEmpty())
            decoded += between;
        // The marker that opens a word is 10 characters long. Base64 has no question mark, so the
        // first "?=" after it is the end of the word.
        const qsizetype end = value.indexOf("?=", start + 10);
        decoded += QByteArray::fromBase64(value.mid(start + 10, end - start - 10));
        at = end + 2;
    }
    return QString::fromUtf8(decoded);
}

// A message to one address, with everything else left empty, and the attachment given.
int mailTo(const QString &attachment = QString())
{
    // The address is the second argument, the attachment the fifth, the text the sixth and the
    // subject the seventh.
    return sendMailMAPI(QString(),
                        QStringLiteral("a@example.org"),
                        QString(),
                        true,
                        attachment,
                        QString(),
                        QString(),
                        QString());
}

// ---- Error texts ----

struct ErrorTextCase
{
    int code;
    const char *text;
};

class MapiErrorText : public ::testing::TestWithParam<ErrorTextCase>
{
};

// Code 7 has no text of its own although it lies between known codes, and 0, 27, 99 and -1 lie
// outside them. All of these must name the number, so that a message still says which code came
// back.
TEST_P(MapiErrorText, namesTheCode)
{
    EXPECT_EQ(mapiErrorText(GetParam().code), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Codes,
                         MapiErrorText,
                         ::testing::Values(ErrorTextCase{1, "User cancelled request"},
                                           ErrorTextCase{2, "General MAPI failure"},
                                           ErrorTextCase{3, "Logon failure"},
                                           ErrorTextCase{4, "Disk full"},
                                           ErrorTextCase{5, "Insufficient memory"},
                                           ErrorTextCase{6, "Access denied"},
                                           ErrorTextCase{7, "Unknown Error Code: 7"},
                                           ErrorTextCase{8, "Too many sessions"},
                                           ErrorTextCase{9, "Too many files open"},
                                           ErrorTextCase{10, "Too many recipients"},
                                           ErrorTextCase{11, "Attachment not found"},
                                           ErrorTextCase{12, "Failed to open attachment"},
                                           ErrorTextCase{13, "Failed to write attachment"},
                                           ErrorTextCase{14, "Unknown recipient"},
                                           ErrorTextCase{15, "Invalid recipient type"},
                                           ErrorTextCase{16, "No messages"},
                                           ErrorTextCase{17, "Invalid message"},
                                           ErrorTextCase{18, "Text too large."},
                                           ErrorTextCase{19, "Invalid session"},
                                           ErrorTextCase{20, "Type not supported"},
                                           ErrorTextCase{21, "Ambiguous recipient"},
                                           ErrorTextCase{22, "Message in use"},
                                           ErrorTextCase{23, "Network failure"},
                                           ErrorTextCase{24, "Invalid edit fields"},
                                           ErrorTextCase{25, "Invalid recipients"},
                                           ErrorTextCase{26, "Not supported"},
                                           ErrorTextCase{0, "Unknown Error Code: 0"},
                                           ErrorTextCase{27, "Unknown Error Code: 27"},
                                           ErrorTextCase{99, "Unknown Error Code: 99"},
                                           ErrorTextCase{-1, "Unknown Error Code: -1"}));

// ---- The composer's argument list ----

class MailComposer : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running. The file name has a space in it, so
    // paths and names have to survive one.
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        fAttachment = fFolder.filePath(QStringLiteral("family 12.ged"));
        writeFile(fAttachment, "0 HEAD\n");
    }

    QTemporaryDir fFolder;
    QString fAttachment;
};

TEST_F(MailComposer, handsTheMessageToTheComposerByItsAbsolutePath)
{
    TMailStandIn composer(0);
    const int result = sendMailMAPI(QStringLiteral("Dr Recipient"),
                                    QStringLiteral("recipient@example.org"),
                                    QStringLiteral("Sender"),
                                    true,
                                    fAttachment,
                                    QStringLiteral("Dear colleague,\r\nthe family."),
                                    QStringLiteral("Family 12"),
                                    QStringLiteral("sender@example.org"));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(composer.calls.size(), 1u);
    EXPECT_EQ(composer.programs[0], QStringLiteral("/usr/bin/xdg-email"));
    // The whole list is compared, so the order counts too: options first, the recipient last. The
    // line break in the body is passed on unchanged, unlike one in a subject or an address.
    EXPECT_EQ(composer.calls[0],
              (QStringList{QStringLiteral("--utf8"),
                           QStringLiteral("--subject"),
                           QStringLiteral("Family 12"),
                           QStringLiteral("--body"),
                           QStringLiteral("Dear colleague,\r\nthe family."),
                           QStringLiteral("--attach"),
                           QFileInfo(fAttachment).absoluteFilePath(),
                           QStringLiteral("mailto:recipient@example.org")}));
    // The composer took it: nothing is said.
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(MailComposer, withoutContentTheTwoEntriesDiffer)
{
    TMailStandIn composer(0);
    sendMailMAPI(QString(),
                 QStringLiteral("a@example.org"),
                 QString(),
                 false,
                 QString(),
                 QString(),
                 QString(),
                 QString());
    sendMailLoaded(QString(),
                   QString(),
                   QString(),
                   QStringLiteral("a@example.org"),
                   QString(),
                   QString(),
                   QString());
    ASSERT_EQ(composer.calls.size(), 2u);
    // The first says what the attachment is; the second sends no text; an empty subject or
    // body is left out, as the composer refuses an empty option.
    EXPECT_EQ(composer.calls[0],
              (QStringList{QStringLiteral("--utf8"),
                           QStringLiteral("--body"),
                           QStringLiteral("Please see the attached file."),
                           QStringLiteral("mailto:a@example.org")}));
    EXPECT_EQ(composer.calls[1],
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("mailto:a@example.org")}));
}

TEST_F(MailComposer, withoutARecipientTheComposerAsksForOne)
{
    TMailStandIn composer(0);
    sendMailLoaded(QStringLiteral("Debug file"),
                   QString(),
                   fAttachment,
                   QString(),
                   QString(),
                   QString(),
                   QString());
    ASSERT_EQ(composer.calls.size(), 1u);
    // A recipient would stand last, so finding the attachment's path there shows that no empty
    // "mailto:" was added.
    EXPECT_EQ(composer.calls[0].last(), QFileInfo(fAttachment).absoluteFilePath());
}

// The subject and the address go in as given; the expected values are what the composer must
// receive, as the third and the last argument.
struct HeaderCase
{
    const char *name;
    const char *subject;
    const char *address;
    const char *expectedSubject;
    const char *expectedRecipient;
};

class MailHeaders : public ::testing::TestWithParam<HeaderCase>
{
};

// Settings reach the composer's headers: a line break must not start a header of its own, and
// the recipient must never read as an option of the composer.
TEST_P(MailHeaders, settingsCannotAddHeadersOrOptions)
{
    const HeaderCase &c = GetParam();
    TMailStandIn composer(0);
    sendMailMAPI(QString(),
                 QString::fromUtf8(c.address),
                 QString(),
                 true,
                 QString(),
                 QStringLiteral("text"),
                 QString::fromUtf8(c.subject),
                 QString());
    ASSERT_EQ(composer.calls.size(), 1u);
    const QStringList &arguments = composer.calls[0];
    // The arguments run --utf8, --subject, the subject, --body, the text, the recipient. The check
    // is fatal because at(2) needs the entry to exist.
    ASSERT_GE(arguments.size(), 5);
    EXPECT_EQ(arguments.at(2), QString::fromUtf8(c.expectedSubject));
    EXPECT_EQ(arguments.last(), QString::fromUtf8(c.expectedRecipient));
    for (const QString &argument : arguments) {
        EXPECT_FALSE(argument.contains(QLatin1Char('\r')) || argument.contains(QLatin1Char('\n')))
            << argument.toStdString();
    }
}

// Line breaks are removed, not replaced, so "Family" and "Bcc:" run together. In the address "?"
// becomes %3F, or cc and body would be read as fields of the mailto address, and "%" becomes %25,
// so a %3F already there turns into %253F and is not decoded to "?". The "mailto:" in front keeps
// an address that begins with dashes from being an option.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    MailHeaders,
    ::testing::Values(
        HeaderCase{"plain", "Family", "a@example.org", "Family", "mailto:a@example.org"},
        HeaderCase{"subjectWithCrLf",
                   "Family\r\nBcc: someone@example.net",
                   "a@example.org",
                   "FamilyBcc: someone@example.net",
                   "mailto:a@example.org"},
        HeaderCase{"addressWithLf",
                   "Family",
                   "a@example.org\nCc: b@example.net",
                   "Family",
                   "mailto:a@example.orgCc:%20b@example.net"},
        HeaderCase{"addressLikeAnOption",
                   "Family",
                   "--attach=/etc/passwd",
                   "Family",
                   "mailto:--attach=/etc/passwd"},
        HeaderCase{"addressWithQuery",
                   "Family",
                   "a@example.org?cc=b@example.net&body=x",
                   "Family",
                   "mailto:a@example.org%3Fcc=b@example.net&body=x"},
        HeaderCase{"addressWithPercent",
                   "Family",
                   "a%3Fcc@example.org",
                   "Family",
                   "mailto:a%253Fcc@example.org"}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

// ---- The composer's answer ----

struct ExitCase
{
    const char *name;
    int exitCode;
    int result;
};

class ComposerExit : public ::testing::TestWithParam<ExitCase>
{
};

TEST_P(ComposerExit, givesTheMailResultAndTellsAFailure)
{
    const ExitCase &c = GetParam();
    TMailStandIn composer(c.exitCode);
    // Success must show no dialog, so an answer is queued only when a message is expected. It is
    // mrCancel because Cancel is the only button of that message.
    if (c.result != 0)
        scriptedPresenter().answerMessage(mrCancel);
    EXPECT_EQ(mailTo(), c.result);
    if (c.result == 0) {
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        return;
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &shown = scriptedPresenter().messages[0];
    EXPECT_EQ(shown.title, QStringLiteral("Sending mail"));
    EXPECT_EQ(shown.instruction,
              QStringLiteral("Error sending mail (") + mapiErrorText(c.result)
                  + QStringLiteral(")."));
    EXPECT_EQ(shown.icon, tiError);
    EXPECT_EQ(shown.commonButtons, TCommonButtons(cbCancel));
    // These failures only tell the user; they do not fall back to saving the message as a file.
    EXPECT_TRUE(scriptedPresenter().files.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes,
                         ComposerExit,
                         ::testing::Values(ExitCase{"sent", 0, 0},
                                           ExitCase{"syntax", 1, 2},
                                           ExitCase{"attachmentMissing", 2, 11},
                                           ExitCase{"actionFailed", 4, 2},
                                           ExitCase{"attachmentUnreadable", 5, 12},
                                           ExitCase{"cannotWrite", 6, 2},
                                           ExitCase{"unknown", 99, 2}),
                         [](const ::testing::TestParamInfo<ExitCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- No composer: the message saved as a file ----

class MailFile : public MailComposer
{
protected:
    // Runs a hand-over that no composer takes and saves the message as `name` in the folder.
    int saveThrough(int exitCode, const std::function<int()> &send, const QString &name)
    {
        TMailStandIn composer(exitCode);
        fSaved = fFolder.filePath(name);
        scriptedPresenter().answerFile(fSaved);
        scriptedPresenter().answerMessage(mrOk);
        return send();
    }
    TParsedMessage saved() const { return TParsedMessage::parse(readAll(fSaved)); }

    QString fSaved;
};

TEST_F(MailFile, noComposerSavesTheMessageWhereTheUserSays)
{
    // With the clock held still, the Date header can be compared with clockNow() later in the
    // test.
    const TFixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    const QByteArray attachment("0 HEAD\r\n1 SOUR \xc3\xa9\r\n\x00\x01\xff", 19);
    writeFile(fAttachment, attachment);
    const int result = saveThrough(
        kComposerNotStarted,
        [&] {
            return sendMailMAPI(QStringLiteral("Dr Recipient"),
                                QStringLiteral("recipient@example.org"),
                                QStringLiteral("Test \"Sender\""),
                                true,
                                fAttachment,
                                QStringLiteral("Dear colleague,\r\nthe family.\nBye"),
                                QStringLiteral("Family 12"),
                                QStringLiteral("sender@example.org"));
        },
        QStringLiteral("saved.eml"));
    EXPECT_EQ(result, 0);

    // The save dialog proposes the attachment's name in the documents folder.
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    const TFileRequest &asked = scriptedPresenter().files[0];
    EXPECT_EQ(asked.kind, TFileRequest::Save);
    EXPECT_EQ(asked.folder, personalFolder());
    EXPECT_EQ(asked.fileName, QStringLiteral("family 12.ged.eml"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("eml"));
    // The user is told where it went.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Sending mail"));
    EXPECT_EQ(scriptedPresenter().messages[0].content, QFileInfo(fSaved).absoluteFilePath());
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiInformation);

    const TParsedMessage message = saved();
    ASSERT_TRUE(message.valid);
    // Quotes inside a display name are escaped with a backslash, or the name would end early.
    EXPECT_EQ(message.headers.value("from"),
              QByteArray("\"Test \\\"Sender\\\"\" <sender@example.org>"));
    EXPECT_EQ(message.headers.value("to"), QByteArray("\"Dr Recipient\" <recipient@example.org>"));
    EXPECT_EQ(message.headers.value("subject"), QByteArray("Family 12"));
    EXPECT_EQ(message.headers.value("date"), clockNow().toString(Qt::RFC2822Date).toLatin1());
    EXPECT_EQ(message.headers.value("mime-version"), QByteArray("1.0"));
    ASSERT_EQ(message.parts.size(), 2);
    EXPECT_EQ(message.parts[0].headers.value("content-type"),
              QByteArray("text/plain; charset=UTF-8"));
    // The text went in with one CRLF and one bare LF; both come out as CRLF, the line end of mail.
    EXPECT_EQ(message.parts[0].body, QByteArray("Dear colleague,\r\nthe family.\r\nBye"));
    EXPECT_EQ(message.parts[1].headers.value("content-disposition"),
              QByteArray("attachment; filename=\"family 12.ged\""));
    // Unlike the text, the attachment must come back byte for byte.
    EXPECT_EQ(message.parts[1].body, attachment);
    // "SMTP:" belongs to the old mail interface and never reaches a message.
    EXPECT_FALSE(readAll(fSaved).contains("SMTP:"));
}

TEST_F(MailFile, aDesktopWithoutMailProgramSavesTooAndFromNeedsAnAddress)
{
    const int result = saveThrough(
        3,
        [&] {
            return sendMailLoaded(QStringLiteral("Debug file"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("support@example.org"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("A sender without an address"));
        },
        QStringLiteral("debug.eml"));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    // Without an attachment there is no name to build on, so a fixed one is proposed.
    EXPECT_EQ(scriptedPresenter().files[0].fileName, QStringLiteral("message.eml"));
    const TParsedMessage message = saved();
    ASSERT_TRUE(message.valid);
    // A sender text without an address gives no From header at all rather than a malformed one.
    EXPECT_FALSE(message.headers.contains("from"));
    EXPECT_EQ(message.headers.value("to"), QByteArray("<support@example.org>"));
    // An empty text still makes a part of its own, so the message keeps its usual form.
    ASSERT_EQ(message.parts.size(), 1);
    EXPECT_TRUE(message.parts[0].body.isEmpty());
}

TEST_F(MailFile, headerValuesFromSettingsStayOneHeaderEach)
{
    const int result = saveThrough(
        kComposerNotStarted,
        [&] {
            // Line breaks are put into the recipient's name and address, the subject and the
            // sender's address, each followed by what would be a header of its own. The accented
            // letters make the subject and the sender's name need encoded words.
            return sendMailMAPI(QStringLiteral("Name\r\nBcc: hidden@example.net"),
                                QStringLiteral("a@example.org\r\nCc: c@example.net"),
                                QStringLiteral("S\u00e9nder"),
                                true,
                                QString(),
                                QStringLiteral("text"),
                                QStringLiteral("F\u00e4mily\r\nBcc: x@example.net "
                                               "and a subject long enough to fold over lines"),
                                QStringLiteral("s@example.org\nBcc: y@example.net"));
        },
        QStringLiteral("headers.eml"));
    EXPECT_EQ(result, 0);
    const TParsedMessage message = saved();
    ASSERT_TRUE(message.valid);
    // The added text may stay inside a value, but must not start a line and so become a header.
    // The names are looked up in lower case, as the parser stores them.
    EXPECT_FALSE(message.headerNames.contains("bcc"));
    EXPECT_FALSE(message.headerNames.contains("cc"));
    EXPECT_EQ(message.headerNames.count("subject"), 1);
    // The long subject is folded over several encoded words. readHeaders() joins the lines and
    // decodeWords() the words, which must give back the subject with only its line break gone.
    EXPECT_EQ(decodeWords(message.headers.value("subject")),
              QStringLiteral(
                  "F\u00e4milyBcc: x@example.net and a subject long enough to fold over lines"));
    EXPECT_EQ(decodeWords(message.headers.value("from")),
              QStringLiteral("S\u00e9nder <s@example.orgBcc: y@example.net>"));
    // Every line of the file is short enough for mail.
    for (const QByteArray &line : readAll(fSaved).split('\n'))
        EXPECT_LE(line.size(), 78) << line.constData();
}

TEST_F(MailFile, cancellingTheSaveGivesOneAndSaysSo)
{
    TMailStandIn composer(kComposerNotStarted);
    // An empty file name is how the presenter answers a cancelled dialog. The result is then 1,
    // the MAPI number for a cancel by the user, and the message follows as for other errors.
    scriptedPresenter().answerFile(QString());
    scriptedPresenter().answerMessage(mrCancel);
    EXPECT_EQ(mailTo(fAttachment), 1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Error sending mail (User cancelled request)."));
}

// No file answer is queued, because the save dialog must not open: asking for a place to save
// would be pointless when the message cannot be made.
TEST_F(MailFile, aMissingAttachmentIsToldBeforeAnythingIsAsked)
{
    TMailStandIn composer(kComposerNotStarted);
    scriptedPresenter().answerMessage(mrCancel);
    EXPECT_EQ(mailTo(fFolder.filePath(QStringLiteral("gone.ged"))), 11);
    EXPECT_TRUE(scriptedPresenter().files.empty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Error sending mail (Attachment not found)."));
}

TEST_F(MailFile, aFileThatCannotBeWrittenIsAFailureWithItsReason)
{
    TMailStandIn composer(kComposerNotStarted);
    // The folder in this path does not exist, so opening the file for writing fails.
    scriptedPresenter().answerFile(fFolder.filePath(QStringLiteral("no such folder/saved.eml")));
    scriptedPresenter().answerMessage(mrCancel);
    EXPECT_EQ(mailTo(fAttachment), 2);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Error sending mail (General MAPI failure)."));
    // The reason depends on the system, so the test only asks that there is one.
    EXPECT_FALSE(scriptedPresenter().messages[0].content.isEmpty());
}

// ---- Starting the composer ----

class ComposerProcess : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fFolder.isValid()); }

    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = fFolder.filePath(name);
        writeFile(path, "#!/bin/sh\n" + body + "\n");
        // The script must be executable by its owner, or it could not be started and each case
        // would look like kComposerNotStarted.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir fFolder;
};

TEST_F(ComposerProcess, answersTheExitCodeOrThatItDidNotStart)
{
    EXPECT_EQ(runMailComposer(script(QStringLiteral("ok.sh"), "exit 0"), {}, 10000), 0);
    EXPECT_EQ(runMailComposer(script(QStringLiteral("five.sh"), "exit 5"), {}, 10000), 5);
    // The script kills itself with a signal, so it has no exit code to pass on. It is reported as
    // 4, which ComposerExit shows to end as result 2, a general failure.
    EXPECT_EQ(runMailComposer(script(QStringLiteral("crash.sh"), "kill -SEGV $$"), {}, 10000), 4);
    EXPECT_EQ(runMailComposer(fFolder.filePath(QStringLiteral("missing")), {}, 10000),
              kComposerNotStarted);
}

TEST_F(ComposerProcess, passesEachArgumentAsItIsWithoutAShell)
{
    const QString out = fFolder.filePath(QStringLiteral("args.txt"));
    // The first argument names the file in which the program lists what it got. The third would
    // show a shell at work: it would take off the quotes, run the commands and expand the star.
    const QStringList arguments{out,
                                QStringLiteral("--subject"),
                                QStringLiteral("a \"b\"; $(touch x) `y` *"),
                                QStringLiteral("mailto:-a@example.org")};
    EXPECT_EQ(runMailComposer(QStringLiteral(LINEACOR_ARGS_STANDIN), arguments, 10000), 0);
    QStringList lines = QString::fromUtf8(readAll(out)).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(1, 3), arguments.mid(1));
}

TEST_F(ComposerProcess, aComposerThatStaysOpenCountsAsHandedOver)
{
    const QString marker = fFolder.filePath(QStringLiteral("ended"));
    const QString program =
        script(QStringLiteral("slow.sh"), "sleep 3; touch \"" + QFile::encodeName(marker) + "\"");
    // The wait ends after 100 ms while the script sleeps for 3 seconds. A composer with an open
    // window is still running at that point, so this must count as success and not as an error.
    EXPECT_EQ(runMailComposer(program, {}, 100), 0);
    // The call came back before the program ended, and left it running, not killed: it ends by
    // itself.
    EXPECT_FALSE(QFile::exists(marker));
    QElapsedTimer waited;
    waited.start();
    // Stops as soon as the marker appears, so it usually takes about 3 seconds and at most about
    // 10. A script killed at the time limit would leave no marker and fail the last check.
    // Handling events in the loop lets Qt go on with its own work for the running process.
    while (!QFile::exists(marker) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
