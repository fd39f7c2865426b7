/*
 * Asks an update server for a small ini text and turns whatever happens into one outcome plus the
 * texts shown for it. The address is vetted first, then fetched in a local event loop with a time
 * limit, then the answer is parsed and its version compared with the installed one. The result is
 * a plain value that starts as "no address" and is filled in along the way, so its two text
 * methods need no network and depend only on the fields set for that outcome. The log routine
 * stands apart and shares no state with the check.
 */
#include "launcher/uWebUpdate.h"

#include "foundation/uIniFile.h"
#include "foundation/uWebAddress.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Used both to read the control file's date and to show it, so a change here alters the accepted
// file format too. In Qt "MM" is the month and "mm" would be minutes.
const char *const kDateFormat = "dd/MM/yyyy";

bool isFourNumberVersion(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    return pattern.match(version).hasMatch();
}

QString dateText(const QDate &date)
{
    return date.toString(QLatin1String(kDateFormat));
}

} // namespace

QString TUpdateCheck::message() const
{
    switch (outcome) {
    case TUpdateOutcome::NoAddress:
        return QStringLiteral("No update address is set.");
    case TUpdateOutcome::RefusedAddress:
        return QStringLiteral("The update address is not used: only https, or http to this "
                              "computer, is.");
    case TUpdateOutcome::Newer:
        return QStringLiteral("Version %1 of %2 is available.")
            .arg(control.version, dateText(control.date));
    case TUpdateOutcome::NotNewer:
        return QStringLiteral("No newer version is available.");
    case TUpdateOutcome::TimedOut:
        return QStringLiteral("The update server did not answer in time.");
    case TUpdateOutcome::HttpError:
        return QStringLiteral("The update server could not be reached or answered with an "
                              "error.");
    case TUpdateOutcome::Unreadable:
        return QStringLiteral("The update server's answer could not be read.");
    }
    return QString();
}

QString TUpdateCheck::explanation() const
{
    switch (outcome) {
    case TUpdateOutcome::NoAddress:
        return QStringLiteral("The address is key \"Address\" of section \"Web update\" in the "
                              "global settings file.");
    case TUpdateOutcome::Newer: {
        QString text = QStringLiteral("Version %1 is installed. The new version comes with the "
                                      "system's packages: update them to install it.")
                           .arg(installedVersion);
        if (!control.notes.isEmpty())
            text += QStringLiteral("\n\n") + control.notes;
        return text;
    }
    case TUpdateOutcome::NotNewer:
        return QStringLiteral("Version %1 is installed; the update server offers version %2 of "
                              "%3.")
            .arg(installedVersion, control.version, dateText(control.date));
    case TUpdateOutcome::Unreadable:
        return QStringLiteral("A control file has the section \"Update\" with the keys "
                              "\"Version\" (four numbers) and \"Date\" (dd/mm/yyyy).");
    // These three share the text that checkForUpdate stored when it set the outcome.
    case TUpdateOutcome::RefusedAddress:
    case TUpdateOutcome::TimedOut:
    case TUpdateOutcome::HttpError:
        return detail;
    }
    return QString();
}

std::optional<TUpdateControl> parseUpdateControl(const QByteArray &text)
{
    TMemIniFile ini;
    ini.SetText(TMemIniFile::decodeText(text));
    const QString section = QStringLiteral("Update");
    TUpdateControl control;
    control.version = ini.ReadString(section, QStringLiteral("Version"), QString()).trimmed();
    // A missing date, or an impossible one such as 31 February, gives an invalid QDate, which the
    // test below turns into no result.
    control.date =
        QDate::fromString(ini.ReadString(section, QStringLiteral("Date"), QString()).trimmed(),
                          QLatin1String(kDateFormat));
    control.notes = ini.ReadString(section, QStringLiteral("Notes"), QString());
    if (!isFourNumberVersion(control.version) || !control.date.isValid())
        return std::nullopt;
    return control;
}

bool isUpdateAddressAllowed(const QUrl &address)
{
    return isWebAddressAllowed(address);
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qulonglong x = left.value(i).toULongLong();
        const qulonglong y = right.value(i).toULongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

TUpdateCheck
checkForUpdate(const QString &address, const QString &installedVersion, int waitMilliseconds)
{
    TUpdateCheck check;
    check.installedVersion = installedVersion;
    const QString given = address.trimmed();
    // The outcome is still its default, NoAddress.
    if (given.isEmpty())
        return check;
    const QUrl url(given, QUrl::StrictMode);
    if (!isUpdateAddressAllowed(url)) {
        check.outcome = TUpdateOutcome::RefusedAddress;
        check.detail = given;
        return check;
    }

    // The reply is a child of this manager and is deleted with it on return.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("TWebUpdate"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // A redirection must not lead from this computer or from https to plain http elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QString refusedRedirection;
    // Under the policy set above, a redirection waits until redirectAllowed is emitted. Refusing
    // aborts the reply, which finishes it and ends the loop; the stored target later tells this
    // case from a network error.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        if (isUpdateAddressAllowed(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        refusedRedirection = target.toString();
        reply->abort();
    });
    // The flag is set before the abort because the abort itself finishes the reply and leaves an
    // error on it.
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Limits the wait to 0 to 20000: 30000 becomes 20000 and -5 becomes 0. The timer is started
    // once, so redirections share the same time.
    const int wait = std::clamp(waitMilliseconds, 0, kUpdateWaitLimit);
    timer.start(wait);
    // A reply that had already finished would not emit its signal again to end the loop. User
    // input is held back meanwhile, so no click or key can start another command during the check.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // Timeout and refused redirection come before the error test, since both abort the reply and
    // would otherwise be reported as HttpError.
    if (timedOut) {
        check.outcome = TUpdateOutcome::TimedOut;
        // Both values go into one arg call, so a "%20" inside the address is not taken for a place
        // marker. A wait of 1500 is shown as 1.5 seconds.
        check.detail = QStringLiteral("No answer came from %1 within %2 seconds.")
                           .arg(given, QString::number(wait / 1000.0));
    } else if (!refusedRedirection.isEmpty()) {
        check.outcome = TUpdateOutcome::RefusedAddress;
        check.detail = QStringLiteral("%1 sent the check on to %2.").arg(given, refusedRedirection);
    } else if (reply->error() != QNetworkReply::NoError) {
        check.outcome = TUpdateOutcome::HttpError;
        // Without an HTTP answer there is no status, and the network's error text is used. With
        // one, the text ends like "answered 404 Not Found."; trimming drops the blank left by an
        // empty reason phrase.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        check.detail =
            status.isValid()
                ? QStringLiteral("%1 answered %2 %3")
                          .arg(given,
                               status.toString(),
                               reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                   .toString())
                          .trimmed()
                      + QLatin1Char('.')
                : reply->errorString();
    } else if (const auto control = parseUpdateControl(reply->readAll())) {
        check.control = *control;
        // An equal version counts as NotNewer.
        check.outcome = compareVersions(control->version, installedVersion) > 0
                            ? TUpdateOutcome::Newer
                            : TUpdateOutcome::NotNewer;
    } else {
        check.outcome = TUpdateOutcome::Unreadable;
    }
    return check;
}

bool appendUpdateLog(const QString &fileName, const QDateTime &when, const QString &line)
{
    QFile log(fileName);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Without an AM/PM mark "hh" runs on the 24-hour clock, as in 14:07.
    const QByteArray text =
        (when.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QLatin1Char(' ') + line + u'\n')
            .toUtf8();
    return log.write(text) == text.size();
}
