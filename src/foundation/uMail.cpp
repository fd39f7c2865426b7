/*
 * Turns one message into arguments for the desktop's mail composer, runs it, and translates the
 * exit code into a mail error code. Both public send functions pack their texts into one message
 * struct and pass it to a shared hand-over routine, which strips line breaks from the header
 * fields before anything else uses them. When the composer cannot start or reports that it has no
 * mailer, the same cleaned message is written as a MIME file at a place the user picks. Whatever
 * the route, a non-zero result is shown to the user before it is returned.
 */
#include "foundation/uMail.h"

#include "foundation/rezuzViewerUtils.h"
#include "foundation/uClock.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uScopedInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace {

const QString kSendingMail = QStringLiteral("Sending mail");

// How long the composer's starter may take before the message counts as handed over.
constexpr int kComposerWaitMs = 10000;

// The composer's exit codes that say more than "it failed".
constexpr int kExitSent = 0;
// These numbers are the composer's own and overlap with the mail codes below: exit code 2 is a
// missing file, while mail code 2 is a general failure. handOver translates between the two sets,
// so neither may be returned in place of the other.
constexpr int kExitFileMissing = 2;
constexpr int kExitNoMailer = 3;
constexpr int kExitFileUnreadable = 5;

// The mail error codes this unit answers.
constexpr int kMailSent = 0;
// mapiErrorText spells these numbers out as literal cases, so a value changed here must be changed
// there too.
constexpr int kMailCancelled = 1;
constexpr int kMailFailure = 2;
constexpr int kMailAttachmentNotFound = 11;
constexpr int kMailAttachmentUnreadable = 12;

// The two public functions take the same seven texts in different orders. Since all are QStrings,
// a swapped pair would still compile, so everything after messageOf works with named fields.
struct TMailMessage
{
    QString recipientName;
    QString recipientAddress;
    QString senderName;
    QString senderAddress;
    QString subject;
    QString content;
    QString attachment;
};

// A name left empty is the address.
TMailMessage messageOf(const QString &recipientName,
                       const QString &recipientAddress,
                       const QString &senderName,
                       const QString &senderAddress,
                       const QString &subject,
                       const QString &content,
                       const QString &attachment)
{
    TMailMessage message;
    // With the address standing in for a missing name, mailbox later finds the two equal and
    // writes the address alone. When both are empty the name stays empty too.
    message.recipientName = recipientName.isEmpty() ? recipientAddress : recipientName;
    message.recipientAddress = recipientAddress;
    message.senderName = senderName.isEmpty() ? senderAddress : senderName;
    message.senderAddress = senderAddress;
    message.subject = subject;
    message.content = content;
    message.attachment = attachment;
    return message;
}

// A header value taken from a setting: a line break in it would start a header of its own.
QString headerValue(const QString &text)
{
    QString value = text;
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

TMailMessage withCleanHeaders(TMailMessage message)
{
    // The attachment path is left as it is, because it must still open the file; messageFileText
    // cleans the file name when it puts it into a header. Trimming turns an address of blanks
    // alone into an empty one, which the later steps leave out.
    message.recipientName = headerValue(message.recipientName);
    message.recipientAddress = headerValue(message.recipientAddress).trimmed();
    message.senderName = headerValue(message.senderName);
    message.senderAddress = headerValue(message.senderAddress).trimmed();
    message.subject = headerValue(message.subject);
    return message;
}

// The recipient as a "mailto:" address. QUrl encodes a "?" or "&" in the address, so the address
// cannot add fields of its own to the composer's message.
QString mailtoAddress(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address as literal text, so a percent sign in it is a character to
    // encode and not the start of an escape. For example, "a?b@c" becomes "mailto:a%3Fb@c".
    url.setPath(address, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

QStringList composerArguments(const TMailMessage &message)
{
    // The composer refuses an option with an empty value, so empty texts are left out.
    QStringList arguments{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << message.subject;
    if (!message.content.isEmpty())
        arguments << QStringLiteral("--body") << message.content;
    // An absolute path starts with "/", so a file whose name begins with "-" cannot be read as an
    // option.
    if (!message.attachment.isEmpty())
        arguments << QStringLiteral("--attach") << QFileInfo(message.attachment).absoluteFilePath();
    if (!message.recipientAddress.isEmpty())
        arguments << mailtoAddress(message.recipientAddress);
    return arguments;
}

int runComposer(const QStringList &arguments)
{
    const auto *given = TScopedInstance<TMailComposerGiven>::installed();
    if (given && given->run)
        return given->run(mailComposerProgram(), arguments);
    return runMailComposer(mailComposerProgram(), arguments, kComposerWaitMs);
}

bool isAscii(const QString &text)
{
    // Control characters fail as well, tab included, so a text holding one takes the encoded form.
    // Empty text passes.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A header text outside ASCII as RFC 2047 encoded words, each short enough for a folded line
// and never splitting a character.
QByteArray encodedWords(const QString &text)
{
    // 39 bytes give 52 Base64 characters, and the 12 characters of wrapping make a word of 64.
    // After "Subject: " the first line is then 73 long, within the 76 that RFC 2047 allows.
    constexpr qsizetype kBytesPerWord = 39;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so its four UTF-8 bytes stay in one word.
        // The size test runs before the character is added: twenty "é" of two bytes each make one
        // word of 19 (38 bytes) and a second with the last one.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        if (chunk.size() + character.size() > kBytesPerWord) {
            words << chunk;
            chunk.clear();
        }
        chunk += character;
        i += length;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray encoded;
    for (const QByteArray &word : words) {
        // The space after the line break marks the next line as a continuation of the same header.
        // Mail readers drop the white space between neighbouring encoded words, so the text joins
        // up without a gap.
        if (!encoded.isEmpty())
            encoded += "\r\n ";
        encoded += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return encoded;
}

// Plain ASCII goes as it is, unless it is too long for one header line.
bool isPlainHeaderText(const QString &text)
{
    constexpr qsizetype kLongestPlain = 900;
    return text.size() <= kLongestPlain && isAscii(text);
}

QByteArray headerText(const QString &text)
{
    return isPlainHeaderText(text) ? text.toLatin1() : encodedWords(text);
}

// "Name" <address>, or the address alone when the name is none or the address itself.
QByteArray mailbox(const QString &name, const QString &address)
{
    const QByteArray addr = "<" + address.toUtf8() + ">";
    if (name.isEmpty() || name == address)
        return addr;
    // An encoded word is not recognised inside a quoted string, so this form goes without quotes.
    if (!isPlainHeaderText(name))
        return encodedWords(name) + " " + addr;
    QString quoted = name;
    // Backslashes are doubled first; the other way round, those added before the quotes would be
    // doubled too. The name A "B" comes out as "A \"B\"".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return "\"" + quoted.toLatin1() + "\" " + addr;
}

// Text parts end their lines with CR LF, whatever the settings held.
QString textLines(const QString &text)
{
    QString lines = crlfToLf(text);
    // Only lone CRs should be left at this point. Replacing them before the CR LF pairs were
    // reduced would turn each pair into two line ends.
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lfToCrlf(lines);
}

QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray lines;
    // Each line holds 76 characters, the longest MIME allows, and ends with CR LF, so a boundary
    // written next starts on a line of its own. 100 bytes encode to 136 characters and give lines
    // of 76 and 60. Empty input gives no lines.
    for (qsizetype i = 0; i < text.size(); i += 76)
        lines += text.mid(i, 76) + "\r\n";
    return lines;
}

// A file name as a MIME parameter: quoted when it is plain ASCII, else in RFC 2231's form.
QByteArray fileNameParameter(const char *parameter, const QString &name)
{
    QString plain = name;
    // Quotes and backslashes are dropped from the quoted form rather than escaped. The other form
    // percent-encodes the full name, so "é.pdf" gives filename*=UTF-8''%C3%A9.pdf.
    plain.remove(QLatin1Char('"'));
    plain.remove(QLatin1Char('\\'));
    if (isAscii(plain))
        return QByteArray(parameter) + "=\"" + plain.toLatin1() + "\"";
    return QByteArray(parameter) + "*=UTF-8''" + QUrl::toPercentEncoding(name);
}

// Base64 never holds "=_", so the boundary cannot occur inside a part.
const QByteArray kBoundary = "=_Lineacor_message_part";

QByteArray messageFileText(const TMailMessage &message, const QByteArray &attachment)
{
    QByteArray text;
    // Names matter only alongside an address: without one the whole header is left out.
    if (!message.senderAddress.isEmpty())
        text += "From: " + mailbox(message.senderName, message.senderAddress) + "\r\n";
    if (!message.recipientAddress.isEmpty())
        text += "To: " + mailbox(message.recipientName, message.recipientAddress) + "\r\n";
    text += "Subject: " + headerText(message.subject) + "\r\n";
    text += "Date: " + clockNow().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    // Mail programs open a message marked unsent as one to send, not as one received.
    text += "X-Unsent: 1\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: multipart/mixed; boundary=\"" + kBoundary + "\"\r\n";
    text += "\r\n";
    text += "--" + kBoundary + "\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n\r\n";
    // The text part is written even when the content is empty; it then has headers and no lines.
    text += base64Lines(textLines(message.content).toUtf8());
    if (!message.attachment.isEmpty()) {
        // A file name may itself contain line breaks, and withCleanHeaders did not touch the path.
        const QString name = headerValue(QFileInfo(message.attachment).fileName());
        text += "--" + kBoundary + "\r\n";
        text +=
            "Content-Type: application/octet-stream; " + fileNameParameter("name", name) + "\r\n";
        text += "Content-Disposition: attachment; " + fileNameParameter("filename", name) + "\r\n";
        text += "Content-Transfer-Encoding: base64\r\n\r\n";
        text += base64Lines(attachment);
    }
    // The two dashes after the boundary mark the end of the last part.
    text += "--" + kBoundary + "--\r\n";
    return text;
}

// No composer took the message: it is saved where the user says, to be sent from a mail program.
int saveMessageFile(const TMailMessage &message, QString &failure)
{
    QByteArray attachment;
    if (!message.attachment.isEmpty()) {
        QFile file(message.attachment);
        // The attachment is read in full before the user is asked for a place, so a bad one ends
        // the call without a file dialog. A folder counts as not found.
        if (!QFileInfo(message.attachment).isFile())
            return kMailAttachmentNotFound;
        if (!file.open(QIODevice::ReadOnly))
            return kMailAttachmentUnreadable;
        attachment = file.readAll();
        // readAll has no failure result of its own, so a read that broke off shows only in the
        // file's error state.
        if (file.error() != QFileDevice::NoError)
            return kMailAttachmentUnreadable;
    }

    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("Save the message");
    request.folder = personalFolder();
    // The suffix is added to the whole attachment name: "report.pdf" suggests "report.pdf.eml".
    request.fileName = (message.attachment.isEmpty() ? QStringLiteral("message")
                                                     : QFileInfo(message.attachment).fileName())
                       + QStringLiteral(".eml");
    request.filter = QStringLiteral("Mail messages (*.eml)");
    request.defaultSuffix = QStringLiteral("eml");
    const QString target = presenter().chooseFile(request);
    if (target.isEmpty())
        return kMailCancelled;

    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing file as it was. The conditions run in order, and commit is reached
    // only after a complete open and write.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(messageFileText(message, attachment)) < 0
        || !file.commit()) {
        failure = file.errorString();
        return kMailFailure;
    }
    showMessageDialog(kSendingMail,
                      QStringLiteral("No mail program took the message, so it has been saved to "
                                     "this file. Open it in your mail program to send it."),
                      QFileInfo(target).absoluteFilePath(),
                      cbOK,
                      0,
                      tiInformation);
    // A saved message counts as sent, so callers cannot tell it from one the composer took.
    return kMailSent;
}

int handOver(const TMailMessage &given)
{
    // Cleaning happens once here, before the routes part, so the composer and the saved file get
    // the same values.
    const TMailMessage message = withCleanHeaders(given);
    QString failure;
    int result = kMailFailure;
    const int exitCode = runComposer(composerArguments(message));
    switch (exitCode) {
    case kExitSent:
        result = kMailSent;
        break;
    case kExitFileMissing:
        result = kMailAttachmentNotFound;
        break;
    case kExitFileUnreadable:
        result = kMailAttachmentUnreadable;
        break;
    // Only these two answers lead to the saved file. Other failures, such as the 4 that stands for
    // a crash, end as a general failure.
    case kComposerNotStarted:
    case kExitNoMailer:
        result = saveMessageFile(message, failure);
        break;
    default:
        result = kMailFailure;
        break;
    }
    // Cancelling the save dialog also arrives here and is shown as "User cancelled request". The
    // failure detail is filled only when writing the file failed.
    if (result != kMailSent) {
        showMessageDialog(kSendingMail,
                          QStringLiteral("Error sending mail (") + mapiErrorText(result)
                              + QStringLiteral(")."),
                          failure,
                          cbCancel,
                          0,
                          tiError);
    }
    return result;
}

} // namespace

QString mailComposerProgram()
{
    return QStringLiteral("/usr/bin/xdg-email");
}

int runMailComposer(const QString &program, const QStringList &arguments, int waitMs)
{
    // Made without a parent: when the composer outlives the wait it must outlive this call too,
    // and a QProcess that is destroyed kills its program.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    // With all three streams on the null device, a composer left running neither waits for input
    // nor depends on this program reading its output.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    // Starting and finishing each get the full wait, so 10000 ms can hold the caller for up to
    // about 20 seconds.
    if (!process->waitForStarted(waitMs)) {
        delete process;
        return kComposerNotStarted;
    }
    if (!process->waitForFinished(waitMs)) {
        // From here the process object owns itself and is deleted once the program ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return kExitSent;
    }
    const int exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 4;
    delete process;
    return exitCode;
}

int sendMailMAPI(const QString &recipientName,
                 const QString &recipientAddress,
                 const QString &senderName,
                 bool showDialog,
                 const QString &attachment,
                 const QString &content,
                 const QString &subject,
                 const QString &senderAddress)
{
    Q_UNUSED(showDialog);
    // The default text is put in only here; sendMailLoaded passes empty content on unchanged.
    return handOver(
        messageOf(recipientName,
                  recipientAddress,
                  senderName,
                  senderAddress,
                  subject,
                  content.isEmpty() ? QStringLiteral("Please see the attached file.") : content,
                  attachment));
}

int sendMailLoaded(const QString &subject,
                   const QString &content,
                   const QString &attachment,
                   const QString &recipientAddress,
                   const QString &recipientName,
                   const QString &senderAddress,
                   const QString &senderName)
{
    return handOver(messageOf(
        recipientName, recipientAddress, senderName, senderAddress, subject, content, attachment));
}

QString mapiErrorText(int code)
{
    // 0 and 7 have no case, so 7 gives "Unknown Error Code: 7". handOver never asks for 0, as it
    // reports only failures.
    switch (code) {
    case 1:
        return QStringLiteral("User cancelled request");
    case 2:
        return QStringLiteral("General MAPI failure");
    case 3:
        return QStringLiteral("Logon failure");
    case 4:
        return QStringLiteral("Disk full");
    case 5:
        return QStringLiteral("Insufficient memory");
    case 6:
        return QStringLiteral("Access denied");
    case 8:
        return QStringLiteral("Too many sessions");
    case 9:
        return QStringLiteral("Too many files open");
    case 10:
        return QStringLiteral("Too many recipients");
    case 11:
        return QStringLiteral("Attachment not found");
    case 12:
        return QStringLiteral("Failed to open attachment");
    case 13:
        return QStringLiteral("Failed to write attachment");
    case 14:
        return QStringLiteral("Unknown recipient");
    case 15:
        return QStringLiteral("Invalid recipient type");
    case 16:
        return QStringLiteral("No messages");
    case 17:
        return QStringLiteral("Invalid message");
    case 18:
        return QStringLiteral("Text too large.");
    case 19:
        return QStringLiteral("Invalid session");
    case 20:
        return QStringLiteral("Type not supported");
    case 21:
        return QStringLiteral("Ambiguous recipient");
    case 22:
        return QStringLiteral("Message in use");
    case 23:
        return QStringLiteral("Network failure");
    case 24:
        return QStringLiteral("Invalid edit fields");
    case 25:
        return QStringLiteral("Invalid recipients");
    case 26:
        return QStringLiteral("Not supported");
    default:
        return QStringLiteral("Unknown Error Code: ") + QString::number(code);
    }
}
