#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

/** One failed call of the BayesMendel service, carrying the text the user is shown. */
class EConverterError : public std::runtime_error
{
public:
    explicit EConverterError(const QString &text)
        : std::runtime_error(text.toStdString())
        , fText(text)
    {}
    const QString &text() const { return fText; }

private:
    QString fText;
};

/** Where and how the BayesMendel service is reached ([Web services] of the global settings). */
struct TConverterEndpoint
{
    QString address;         // "BayesMendel WSDL": the endpoint the requests are posted to
    QString targetNamespace; // "BayesMendel namespace"
    bool allowHttp = false;  // "Allow http": plain http to any host, not only this computer
    std::chrono::milliseconds timeLimit{std::chrono::seconds(120)}; // "Timeout", over a whole call
};

/**
 * Why the service may not be called at this endpoint, or empty when it may. Decided from the
 * settings' text alone, before any name is looked up or any connection made: the requests carry
 * patient data and the licence, so they go over https (certificates verified), or over plain
 * http only to this computer or where "Allow http" says so. An empty or malformed address and an
 * empty namespace give the message naming the setting to fix.
 */
QString converterEndpointRefusal(const TConverterEndpoint &endpoint);

/**
 * One operation sent to the service. It ends exactly once, with finished(): then either
 * errorText() is empty and result() holds the answer's `return` text (empty for a nil or
 * absent one), or errorText() says what went wrong (transport, HTTP status, the service's
 * fault, an answer that cannot be read, too large, too late, cancelled). A call refused before
 * sending is finished when it is made (finished() still follows, from the event loop).
 */
class TConverterCall : public QObject
{
    Q_OBJECT
public:
    ~TConverterCall() override;

    bool isFinished() const { return fFinished; }
    bool failed() const { return !fErrorText.isEmpty(); }
    const QString &result() const { return fResult; }
    const QString &errorText() const { return fErrorText; }
    /** The result, or throws EConverterError with the error's text; only once finished. */
    QString resultOrThrow() const;
    /** Stops the call (Cancel): it ends as failed with "The call was cancelled." unless already
     * ended. */
    void abort();

    /** Largest answer accepted; larger ones are aborted and said. */
    static constexpr qint64 kMaximumAnswerBytes = 32 * 1024 * 1024;

Q_SIGNALS:
    void finished();

private:
    friend class ConverterPortType;
    TConverterCall();
    void start(QNetworkReply *reply, std::chrono::milliseconds timeLimit);
    void finishWith(const QString &result, const QString &errorText);
    void replyFinished();
    void checkSize(qint64 received, qint64 total);

    QPointer<QNetworkReply> fReply;
    QTimer *fTimer = nullptr;
    QString fResult;
    QString fErrorText;
    QString fPendingError; // set before aborting the reply: why it was aborted
    bool fFinished = false;
};

/**
 * The port of the BayesMendel converter service: SOAP 1.2, document/literal, each operation a
 * POST to the endpoint with the action "urn:<operation>". Every operation answers a call
 * object at once (the caller waits on its finished()); the caller owns it.
 */
class ConverterPortType
{
public:
    /** manager: where the requests go; it must outlive the calls. */
    ConverterPortType(TConverterEndpoint endpoint, QNetworkAccessManager &manager);

    std::unique_ptr<TConverterCall> stopR(const QString &id);
    std::unique_ptr<TConverterCall> dumpLog(const QString &id);
    std::unique_ptr<TConverterCall> setLoggingLevel(const QString &id, const QString &lev);
    std::unique_ptr<TConverterCall> getLoggingLevel();
    std::unique_ptr<TConverterCall> getRiskHL7Selected(const QString &hl7String,
                                                       const QString &id,
                                                       bool testData,
                                                       bool researchUseOk,
                                                       const QStringList &models,
                                                       bool counseleeOnly,
                                                       bool noHazardRates);
    std::unique_ptr<TConverterCall> checkHL7Valid(const QString &hl7String, const QString &id);
    std::unique_ptr<TConverterCall>
    getRiskHL7(const QString &hl7String, const QString &id, bool testData, bool researchUseOk);

    /** The service's names for the client: only shown, never sent. */
    static QString serviceName() { return QStringLiteral("ConverterHttpSoap12Endpoint"); }
    static QString portName() { return QStringLiteral("Converter"); }

private:
    struct TParameter;
    std::unique_ptr<TConverterCall> invoke(const QString &operation,
                                           const std::vector<TParameter> &parameters);

    TConverterEndpoint fEndpoint;
    QNetworkAccessManager &fManager;
};
