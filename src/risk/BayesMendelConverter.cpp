#include "risk/BayesMendelConverter.h"

#include "foundation/uWebAddress.h"
#include "risk/BayesMendelConverterAnswer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

const QString kSoapEnvelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

QString settingMessage(const QString &key, const QString &problem)
{
    return QStringLiteral("The setting \"%1\" of [Web services] in the global settings file %2")
        .arg(key, problem);
}

int wholeSeconds(std::chrono::milliseconds limit)
{
    return int(std::ceil(double(limit.count()) / 1000.0));
}

} // namespace

QString converterEndpointRefusal(const TConverterEndpoint &endpoint)
{
    const QString key = QStringLiteral("BayesMendel WSDL");
    const QString text = endpoint.address.trimmed();
    if (text.isEmpty())
        return settingMessage(
            key, QStringLiteral("is empty: it must name the BayesMendel web service's address."));
    const QUrl address(text, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return settingMessage(key,
                              QStringLiteral("is not an http or https address: \"%1\".").arg(text));
    if (endpoint.targetNamespace.trimmed().isEmpty())
        return settingMessage(
            QStringLiteral("BayesMendel namespace"),
            QStringLiteral("is empty: it must name the service's target namespace."));
    // Plain http crosses the network in clear; the request carries names, dates of birth,
    // diagnoses and the licence.
    if (!isWebAddressAllowed(address) && !endpoint.allowHttp)
        return QStringLiteral(
                   "The BayesMendel web service's address \"%1\" is plain http to another "
                   "computer, so the family would travel unencrypted. Use an https "
                   "address, or set \"Allow http\" of [Web services] to True.")
            .arg(text);
    return {};
}

TConverterCall::TConverterCall() = default;

TConverterCall::~TConverterCall()
{
    if (fReply) {
        fReply->disconnect(this);
        fReply->abort();
    }
}

QString TConverterCall::resultOrThrow() const
{
    if (failed())
        throw EConverterError(fErrorText);
    return fResult;
}

void TConverterCall::abort()
{
    if (fFinished)
        return;
    fPendingError = QStringLiteral("The call was cancelled.");
    if (fReply)
        fReply->abort();
    else
        finishWith({}, fPendingError);
}

void TConverterCall::start(QNetworkReply *reply, std::chrono::milliseconds timeLimit)
{
    fReply = reply;
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, &TConverterCall::replyFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, &TConverterCall::checkSize);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (fReply)
            checkSize(0, fReply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // One bound over the whole call: a service that trickles its answer never ends a
    // transfer timeout, so the timer aborts the reply however busy it is.
    fTimer = new QTimer(this);
    fTimer->setSingleShot(true);
    connect(fTimer, &QTimer::timeout, this, [this, timeLimit] {
        if (fFinished || !fReply)
            return;
        const int seconds = wholeSeconds(timeLimit);
        fPendingError =
            seconds == 1
                ? QStringLiteral("The BayesMendel web service did not answer within 1 second.")
                : QStringLiteral("The BayesMendel web service did not answer within %1 seconds.")
                      .arg(seconds);
        fReply->abort();
    });
    fTimer->start(timeLimit);
}

void TConverterCall::checkSize(qint64 received, qint64 total)
{
    if (fFinished || !fReply || !fPendingError.isEmpty())
        return;
    if (received > kMaximumAnswerBytes || total > kMaximumAnswerBytes) {
        fPendingError = QStringLiteral("The BayesMendel web service's answer is larger than %1 MiB "
                                       "and was not read.")
                            .arg(kMaximumAnswerBytes / (1024 * 1024));
        fReply->abort();
    }
}

void TConverterCall::replyFinished()
{
    if (fFinished || !fReply)
        return;
    QNetworkReply *reply = fReply;
    if (!fPendingError.isEmpty()) {
        finishWith({}, fPendingError);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body =
        reply->bytesAvailable() <= kMaximumAnswerBytes ? reply->readAll() : QByteArray();
    // SOAP 1.2 answers a fault with an HTTP error status; its reason says more than the status.
    if (status >= 400 || reply->error() != QNetworkReply::NoError) {
        const TConverterAnswer answer =
            status >= 400 ? readConverterAnswer(body) : TConverterAnswer{};
        if (answer.fault) {
            finishWith({}, answer.error);
        } else if (status >= 400) {
            const QString phrase =
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            finishWith({},
                       QStringLiteral("The BayesMendel web service answered HTTP %1 %2.")
                           .arg(status)
                           .arg(phrase)
                           .trimmed());
        } else {
            finishWith({},
                       QStringLiteral("The call to the BayesMendel web service failed: %1")
                           .arg(reply->errorString()));
        }
        return;
    }
    // Redirects are not followed: they could lead the family to an address the rule refuses.
    if (status >= 300) {
        finishWith({},
                   QStringLiteral("The BayesMendel web service answered HTTP %1 (a redirection, "
                                  "which is not followed).")
                       .arg(status));
        return;
    }
    const TConverterAnswer answer = readConverterAnswer(body);
    if (!answer.read)
        finishWith({}, answer.error);
    else
        finishWith(answer.result, {});
}

void TConverterCall::finishWith(const QString &result, const QString &errorText)
{
    if (fFinished)
        return;
    fFinished = true;
    fResult = result;
    fErrorText = errorText;
    if (fTimer)
        fTimer->stop();
    if (fReply) {
        fReply->disconnect(this);
        fReply->deleteLater();
        fReply = nullptr;
    }
    Q_EMIT finished();
}

struct ConverterPortType::TParameter
{
    enum TKind { Text, Boolean, TextList };
    TParameter(const QString &name, const QString &text)
        : name(name)
        , kind(Text)
        , text(text)
    {}
    TParameter(const QString &name, bool flag)
        : name(name)
        , kind(Boolean)
        , flag(flag)
    {}
    TParameter(const QString &name, const QStringList &list)
        : name(name)
        , kind(TextList)
        , list(list)
    {}

    QString name;
    TKind kind;
    QString text;
    bool flag = false;
    QStringList list;
};

ConverterPortType::ConverterPortType(TConverterEndpoint endpoint, QNetworkAccessManager &manager)
    : fEndpoint(std::move(endpoint))
    , fManager(manager)
{}

std::unique_ptr<TConverterCall> ConverterPortType::stopR(const QString &id)
{
    return invoke(QStringLiteral("stopR"), {{QStringLiteral("id"), id}});
}

std::unique_ptr<TConverterCall> ConverterPortType::dumpLog(const QString &id)
{
    return invoke(QStringLiteral("dumpLog"), {{QStringLiteral("id"), id}});
}

std::unique_ptr<TConverterCall> ConverterPortType::setLoggingLevel(const QString &id,
                                                                   const QString &lev)
{
    return invoke(QStringLiteral("setLoggingLevel"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("lev"), lev}});
}

std::unique_ptr<TConverterCall> ConverterPortType::getLoggingLevel()
{
    return invoke(QStringLiteral("getLoggingLevel"), {});
}

std::unique_ptr<TConverterCall> ConverterPortType::getRiskHL7Selected(const QString &hl7String,
                                                                      const QString &id,
                                                                      bool testData,
                                                                      bool researchUseOk,
                                                                      const QStringList &models,
                                                                      bool counseleeOnly,
                                                                      bool noHazardRates)
{
    return invoke(QStringLiteral("getRiskHL7Selected"),
                  {{QStringLiteral("hl7String"), hl7String},
                   {QStringLiteral("id"), id},
                   {QStringLiteral("testData"), testData},
                   {QStringLiteral("researchUseOk"), researchUseOk},
                   {QStringLiteral("models"), models},
                   {QStringLiteral("counseleeOnly"), counseleeOnly},
                   {QStringLiteral("noHazardRates"), noHazardRates}});
}

std::unique_ptr<TConverterCall> ConverterPortType::checkHL7Valid(const QString &hl7String,
                                                                 const QString &id)
{
    return invoke(QStringLiteral("checkHL7Valid"),
                  {{QStringLiteral("hl7String"), hl7String}, {QStringLiteral("id"), id}});
}

std::unique_ptr<TConverterCall> ConverterPortType::getRiskHL7(const QString &hl7String,
                                                              const QString &id,
                                                              bool testData,
                                                              bool researchUseOk)
{
    return invoke(QStringLiteral("getRiskHL7"),
                  {{QStringLiteral("hl7String"), hl7String},
                   {QStringLiteral("id"), id},
                   {QStringLiteral("testData"), testData},
                   {QStringLiteral("researchUseOk"), researchUseOk}});
}

std::unique_ptr<TConverterCall> ConverterPortType::invoke(const QString &operation,
                                                          const std::vector<TParameter> &parameters)
{
    std::unique_ptr<TConverterCall> call(new TConverterCall);
    const QString refusal = converterEndpointRefusal(fEndpoint);
    if (!refusal.isEmpty()) {
        call->fFinished = true;
        call->fErrorText = refusal;
        QMetaObject::invokeMethod(call.get(), &TConverterCall::finished, Qt::QueuedConnection);
        return call;
    }

    // The body element is named after the operation in the target namespace, one child per
    // parameter in declared order; the writer escapes the document carried in hl7String.
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    writer.writeNamespace(kSoapEnvelope, QStringLiteral("soap"));
    writer.writeNamespace(fEndpoint.targetNamespace, QStringLiteral("ns"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Envelope"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Body"));
    writer.writeStartElement(fEndpoint.targetNamespace, operation);
    for (const TParameter &parameter : parameters) {
        switch (parameter.kind) {
        case TParameter::Text:
            writer.writeTextElement(fEndpoint.targetNamespace, parameter.name, parameter.text);
            break;
        case TParameter::Boolean:
            writer.writeTextElement(fEndpoint.targetNamespace,
                                    parameter.name,
                                    parameter.flag ? QStringLiteral("true")
                                                   : QStringLiteral("false"));
            break;
        case TParameter::TextList:
            for (const QString &item : parameter.list)
                writer.writeTextElement(fEndpoint.targetNamespace, parameter.name, item);
            break;
        }
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();

    QNetworkRequest request{QUrl(fEndpoint.address.trimmed(), QUrl::StrictMode)};
    request.setHeader(
        QNetworkRequest::ContentTypeHeader,
        QStringLiteral("application/soap+xml; charset=utf-8; action=\"urn:%1\"").arg(operation));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Peers are always verified; nothing here may turn that off.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    call->start(fManager.post(request, body), fEndpoint.timeLimit);
    return call;
}
