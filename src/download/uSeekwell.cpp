/*
 * Fetches listed files from the web and records where they were saved. entryAddress() keeps the
 * folder, loads the list when it is empty and picks a line; downloadEntry() then derives and
 * checks the file name, runs transfer() and writes the settings entry. transfer() serves the list
 * and the files alike and turns network events into one blocking call. TSeekwellState holds the
 * folder, which has to be set before fetchURLList() or a download builds a path from it.
 */
#include "download/uSeekwell.h"

#include "foundation/uAnsi.h"
#include "foundation/uIniFile.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uWebAddress.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace seekwell {

namespace {

QUrl addressUrl(const QString &address)
{
    // Tolerant parsing accepts small slips in a list line, such as a blank inside the path.
    return QUrl(address.trimmed(), QUrl::TolerantMode);
}

// Goes through the presenter in place, so the caller decides whether the text becomes a dialog.
void tellPlainly(const QString &text)
{
    TMessageRequest request;
    request.title = QStringLiteral("Download");
    request.instruction = text;
    request.commonButtons = cbOK;
    request.defaultButton = mrOk;
    presenter().showMessage(request);
}

} // namespace

IDownloadObserver::~IDownloadObserver() = default;

QString builtInListAddress()
{
    return QStringLiteral("https://download.lineacor.org/URLs.txt");
}

QString listAddress(const QString &settingsFile)
{
    const TMemIniFile settings(settingsFile);
    const QString address =
        settings.ReadString(QStringLiteral("Download list"), QStringLiteral("Address"), QString())
            .trimmed();
    // An address of blanks alone was trimmed to nothing and counts as missing.
    return address.isEmpty() ? builtInListAddress() : address;
}

QStringList listLines(const QByteArray &bytes)
{
    QString text = fromWindows1252(bytes);
    // The pair goes first; otherwise its "\r" would become a second line break and shift the entry
    // numbers. Empty lines in the middle stay for the same reason: "a\r\n\r\nb\r\n" gives "a", ""
    // and "b", with b as entry 3.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A last line break ends the last line; it starts no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

QString localFileName(const QString &address)
{
    // The search starts at the second-to-last character, so an address ending in "/" names the
    // folder before it (and isSafeFileName() refuses the "/" it keeps).
    const qsizetype slash =
        address.size() < 2 ? -1 : address.lastIndexOf(QLatin1Char('/'), address.size() - 2);
    // Without a slash the search gives -1 and the name starts at 0, the whole address. The length
    // is cut before the replacements below: ".../tool-2.1-win32.exe" gives "tool-2.1-win32.exe"
    // here and "tool-2.1.exe" after the next step.
    QString name = address.mid(slash + 1, kMaxNameLength);
    // Installers of the form name-version-win32.exe are kept as name-version.exe.
    if (const qsizetype win32 = name.indexOf(QLatin1String("-win32")); win32 >= 0)
        name = name.left(win32) + QLatin1String(".exe");
    name.replace(QLatin1String("%20"), QLatin1String(" "));
    if (name.contains(QLatin1String("GraphViz")))
        name = QStringLiteral("GraphViz.exe");
    return name;
}

bool isSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool isRedirectAllowed(const QUrl &from, const QUrl &to)
{
    // Only the step from https to something else counts as less safe; http to http passes here and
    // is left to isWebAddressAllowed().
    const bool lessSafe = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                          && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    return !lessSafe && isWebAddressAllowed(to);
}

int downloadPercent(qint64 received, qint64 total)
{
    // A total of 0 means unknown, and this also keeps the division below from dividing by zero.
    // More bytes than announced, say 1500 of 1000, stop at 100.
    if (total <= 0 || received <= 0)
        return 0;
    // 100 times a size over 21 MB no longer fits 32 bits; in 64 bits it fits any file.
    return static_cast<int>(std::min<qint64>(received * 100 / total, 100));
}

bool displayNamed(const QProcessEnvironment &environment)
{
    // A variable that is set but empty counts as not set.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!environment.value(QLatin1String(name)).isEmpty())
            return true;
    }
    return false;
}

TTransfer transfer(const QString &address,
                   const QString &fileName,
                   IDownloadObserver *observer,
                   std::chrono::milliseconds stallLimit)
{
    const QUrl url = addressUrl(address);
    if (!isWebAddressAllowed(url)) {
        return {false,
                QStringLiteral("%1 is not fetched: only https, or http to this computer, is.")
                    .arg(address)};
    }
    // Opened before the request, so a folder that cannot be written to ends the call without
    // network traffic.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString())};

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Every redirection is looked at: it must not leave this computer for plain http, nor lead
    // from https to http (the rule of Qt's NoLessSafeRedirectPolicy, which checks no more).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // The manager is the reply's parent and deletes it when this function returns.
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(stallLimit);
    QString failure;
    QUrl current = url;
    // The first reason wins. abort() makes the reply finish with an error of its own, which would
    // otherwise hide why the transfer was stopped; finishing also ends the event loop.
    const auto fail = [&](const QString &reason) {
        if (failure.isEmpty())
            failure = reason;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        const QUrl next = current.resolved(target);
        if (!isRedirectAllowed(current, next)) {
            fail(QStringLiteral("%1 sent the download on to %2, which is not fetched.")
                     .arg(current.toString(), next.toString()));
            return;
        }
        current = next;
        Q_EMIT reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Data restarts the clock, so the limit measures silence and not the whole duration: a
        // slow but steady transfer may run far longer than stallLimit.
        stall.start();
        const QByteArray data = reply->readAll();
        if (file.write(data) != data.size())
            fail(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    });
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
            stall.start();
            // Qt reports an unknown total as -1; observers get 0 for it.
            if (observer)
                observer->progressed(received, std::max<qint64>(total, 0), address);
        });
    QObject::connect(&stall, &QTimer::timeout, reply, [&] {
        fail(QStringLiteral("Nothing came from %1 for %2 seconds.")
                 .arg(current.toString())
                 .arg(std::chrono::duration<double>(stallLimit).count()));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Started before anything has come, so a server that never answers is ended as well.
    stall.start();
    // If the reply had already finished, its signal would be gone and the loop would never quit.
    // User input waits until the transfer ends, so no click can start other work from inside this
    // call.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    stall.stop();

    // A reason set by fail() goes before the reply's own error.
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (failure.isEmpty()) {
        // Takes what readyRead did not deliver. commit() runs only after a complete write and then
        // gives the file its real name.
        const QByteArray rest = reply->readAll();
        if (file.write(rest) != rest.size() || !file.commit())
            failure = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString());
    }
    if (!failure.isEmpty()) {
        file.cancelWriting();
        return {false, failure};
    }
    return {true, QString()};
}

bool writeSettingsEntry(const QString &settingsFile,
                        const QString &section,
                        const QString &key,
                        const QString &value,
                        QString &error)
{
    // Stays empty for a missing file, which then starts as a new one.
    QByteArray old;
    if (QFileInfo::exists(settingsFile)) {
        QFile file(settingsFile);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Cannot read \"%1\": %2").arg(settingsFile, file.errorString());
            return false;
        }
        // Checked before reading, so an oversized file is neither loaded nor rewritten.
        if (file.size() > TMemIniFile::kMaxFileBytes) {
            error = QStringLiteral("\"%1\" is too large for a settings file; it is left as it is.")
                        .arg(settingsFile);
            return false;
        }
        old = file.readAll();
    }
    TMemIniFile settings;
    const QString oldText = TMemIniFile::decodeText(old);
    // The entry is set in the old text in memory, so the other entries are carried over into the
    // new file.
    settings.SetText(oldText);
    if (!settings.WriteString(section, key, value)) {
        error = settings.errorString();
        return false;
    }
    // The caller reads this file with its own reader, which may know nothing but 8-bit text, so
    // the file keeps the encoding it came in.
    const QString text = settings.Text();
    QByteArray bytes;
    // Byte order marks are tested first, since a marked file would also differ from its
    // Windows-1252 reading. Without a mark the two readings are compared: if the bytes C3 A9 were
    // decoded as one "é", Windows-1252 gives two characters, so the file is UTF-8. Plain ASCII and
    // an empty file read the same both ways and are written as Windows-1252.
    if (old.startsWith("\xFF\xFE") || old.startsWith("\xFE\xFF"))
        bytes = TMemIniFile::encodeUtf16(text);
    else if (old.startsWith("\xEF\xBB\xBF"))
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    else if (oldText != fromWindows1252(old))
        bytes = text.toUtf8();
    else
        bytes = toWindows1252(text);

    QSaveFile file(settingsFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Cannot write \"%1\": %2").arg(settingsFile, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

void tellDownloadError(const QString &address)
{
    tellPlainly(QStringLiteral("File download error - is the URL correct?\n") + address);
}

bool downloadEntry(const QString &address,
                   QString &localFileNameInOut,
                   const TEntryTarget &target,
                   IDownloadObserver *observer,
                   std::chrono::milliseconds stallLimit)
{
    // The name comes from a list on another computer: it must not lead out of the folder.
    const QString name = localFileName(address);
    // An address ending in "/" arrives here as "folder/" and is refused before anything is
    // fetched.
    if (!isSafeFileName(name)) {
        qWarning("download refused: \"%s\" is no file name", qPrintable(name));
        tellDownloadError(address);
        return false;
    }
    // Extended before the transfer, so the caller sees the full name even when the download fails.
    localFileNameInOut += name;
    if (observer)
        observer->fileNamed(localFileNameInOut);
    const TTransfer done = transfer(address, localFileNameInOut, observer, stallLimit);
    if (!done.ok) {
        // The exact reason goes to the log; the user's message names just the address.
        qWarning("download failed: %s", qPrintable(done.error));
        tellDownloadError(address);
        return false;
    }
    QString error;
    // The downloaded file stays in place when only the recording fails, though the answer is still
    // false.
    if (!writeSettingsEntry(
            target.settingsFile, target.section, target.key, localFileNameInOut, error)) {
        tellPlainly(QStringLiteral("%1 was downloaded, but it could not be recorded: %2")
                        .arg(localFileNameInOut, error));
        return false;
    }
    return true;
}

TSeekwellState &seekwellState()
{
    static TSeekwellState state;
    return TScopedInstance<TSeekwellState>::installedOr(state);
}

bool fetchURLList(TSeekwellState &state, const QString &settingsFile)
{
    const QString address = listAddress(settingsFile);
    // Uses the folder entryAddress() has just stored.
    const QString local = state.downloadFolder + QLatin1String(kListFileName);
    const TTransfer done = transfer(address, local, nullptr, state.stallLimit);
    QFile file(local);
    // Either step can fail, and done.ok tells which one's reason belongs in the message.
    if (!done.ok || !file.open(QIODevice::ReadOnly)) {
        tellPlainly(QStringLiteral("The download list could not be fetched from %1.\n%2")
                        .arg(address, done.ok ? file.errorString() : done.error));
        return false;
    }
    // The lines are now in memory, so the local copy is closed and removed.
    state.urlList = listLines(file.readAll());
    file.close();
    file.remove();
    return true;
}

std::optional<QString>
entryAddress(TSeekwellState &state, int number, const QString &folder, const QString &settingsFile)
{
    // Stored before the fetch, which writes the list into this folder. "/home/me" becomes
    // "/home/me/", ready for a name to be appended.
    state.downloadFolder = folder.left(kMaxFolderLength) + QLatin1Char('/');
    // A list once loaded is kept, even if a later call brings another settings file. The result
    // can be ignored, because a failed fetch leaves the list empty and the range check below then
    // refuses every number.
    if (state.urlList.isEmpty())
        (void)fetchURLList(state, settingsFile);
    if (number < 1 || number > state.urlList.size())
        return std::nullopt;
    // Entries count from 1 and the list from 0: entry 3 is at index 2.
    return state.urlList.at(number - 1);
}

} // namespace seekwell
