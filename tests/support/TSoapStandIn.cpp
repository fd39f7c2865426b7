#include "TSoapStandIn.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace {

const QString kSoapEnvelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

QByteArray
httpAnswer(const QByteArray &statusLine, const QByteArray &contentType, const QByteArray &body)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

enum class TReturnForm { Text, Nil, Absent };

QByteArray
envelope(const QString &operation, const QString &ns, const QString &text, TReturnForm form)
{
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    writer.writeNamespace(kSoapEnvelope, QStringLiteral("soapenv"));
    writer.writeNamespace(ns, QStringLiteral("ns"));
    writer.writeNamespace(kSchemaInstance, QStringLiteral("xsi"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Envelope"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Body"));
    writer.writeStartElement(ns, operation + QStringLiteral("Response"));
    if (form == TReturnForm::Text) {
        writer.writeTextElement(ns, QStringLiteral("return"), text);
    } else if (form == TReturnForm::Nil) {
        writer.writeStartElement(ns, QStringLiteral("return"));
        writer.writeAttribute(kSchemaInstance, QStringLiteral("nil"), QStringLiteral("true"));
        writer.writeEndElement();
    }
    writer.writeEndDocument();
    return body;
}

QByteArray faultEnvelope(const QString &reason)
{
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    writer.writeNamespace(kSoapEnvelope, QStringLiteral("soapenv"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Envelope"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Body"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Fault"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Code"));
    writer.writeTextElement(
        kSoapEnvelope, QStringLiteral("Value"), QStringLiteral("soapenv:Receiver"));
    writer.writeEndElement();
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Reason"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Text"));
    writer.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
    writer.writeCharacters(reason);
    writer.writeEndDocument();
    return body;
}

void readEnvelope(TStandInRequest &request)
{
    QXmlStreamReader reader(request.body);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                request.envelopeNamespace = reader.namespaceUri().toString();
            } else if (depth == 3) {
                request.operation = reader.name().toString();
                request.operationNamespace = reader.namespaceUri().toString();
            } else if (depth == 4) {
                TStandInRequest::Parameter parameter;
                parameter.name = reader.name().toString();
                parameter.namespaceUri = reader.namespaceUri().toString();
                parameter.nil = reader.attributes().value(kSchemaInstance, QStringLiteral("nil"))
                                == QLatin1String("true");
                parameter.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
                request.parameters.append(parameter);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError())
        request.parseError = reader.errorString();
}

} // namespace

class TSoapStandIn::TWorker : public QObject
{
public:
    TWorker()
    {
        fAnswers[QStringLiteral("checkHL7Valid")] = TStandInAnswer{TStandInScript::Valid, {}, 0};
        fAnswers[QStringLiteral("getRiskHL7")] = TStandInAnswer{
            TStandInScript::Answer,
            QStringLiteral(
                "<FamilyHistory xmlns=\"urn:hl7-org:v3\" classCode=\"OBS\" moodCode=\"EVN\"/>"),
            0};
        fThread.setObjectName(QStringLiteral("SOAP stand-in"));
        moveToThread(&fThread);
        fThread.start();
    }
    ~TWorker() override
    {
        QMetaObject::invokeMethod(
            this, [this] { fServer.reset(); }, Qt::BlockingQueuedConnection);
        fThread.quit();
        fThread.wait();
    }

    bool listen(quint16 port)
    {
        bool listening = false;
        QMetaObject::invokeMethod(
            this,
            [this, port, &listening] {
                fServer = std::make_unique<QTcpServer>();
                connect(fServer.get(), &QTcpServer::newConnection, this, [this] {
                    while (QTcpSocket *socket = fServer->nextPendingConnection()) {
                        socket->setParent(fServer.get());
                        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                            serve(socket);
                        });
                        // A program serving try-outs for hours keeps no closed connections.
                        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                            fPending.erase(socket);
                            socket->deleteLater();
                        });
                    }
                });
                listening = fServer->listen(QHostAddress::LocalHost, port);
                fPort = fServer->serverPort();
            },
            Qt::BlockingQueuedConnection);
        return listening;
    }

    quint16 port() const { return fPort; }

    void setAnswer(const QString &operation, const TStandInAnswer &answer)
    {
        QMutexLocker lock(&fMutex);
        fAnswers[operation] = answer;
    }
    QList<TStandInRequest> requests() const
    {
        QMutexLocker lock(&fMutex);
        return fRequests;
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = fPending[socket];
        pending += socket->readAll();
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        TStandInRequest request;
        const QList<QByteArray> lines = pending.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (pending.size() < headEnd + 4 + length)
            return;
        request.body = pending.mid(headEnd + 4, length);
        fPending.erase(socket);
        readEnvelope(request);

        TStandInAnswer answer{TStandInScript::Answer, QStringLiteral("OK"), 0};
        {
            QMutexLocker lock(&fMutex);
            fRequests.append(request);
            const auto found = fAnswers.find(request.operation);
            if (found != fAnswers.end())
                answer = found->second;
        }
        const QString ns = request.operationNamespace;
        const QString operation = request.operation;
        const QPointer<QTcpSocket> guarded(socket);
        const auto reply = [guarded, answer, ns, operation] {
            if (!guarded)
                return;
            if (answer.script == TStandInScript::Close) {
                guarded->abort();
                return;
            }
            guarded->write(answerBytes(answer, operation, ns));
            guarded->disconnectFromHost();
        };
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, socket, reply);
        else
            reply();
    }

    static QByteArray
    answerBytes(const TStandInAnswer &answer, const QString &operation, const QString &ns)
    {
        const QByteArray soap = "application/soap+xml; charset=utf-8";
        switch (answer.script) {
        case TStandInScript::Valid:
            return httpAnswer("200 OK",
                              soap,
                              envelope(operation, ns, QStringLiteral("VALID"), TReturnForm::Text));
        case TStandInScript::Answer:
        case TStandInScript::Fixture:
            return httpAnswer(
                "200 OK", soap, envelope(operation, ns, answer.text, TReturnForm::Text));
        case TStandInScript::Fault:
            return httpAnswer("500 Internal Server Error", soap, faultEnvelope(answer.text));
        case TStandInScript::Http500:
            return httpAnswer("500 Internal Server Error",
                              "text/html",
                              "<html><body><h1>Internal Server Error</h1></body></html>");
        case TStandInScript::Malformed:
            return httpAnswer("200 OK",
                              soap,
                              "<soapenv:Envelope xmlns:soapenv=\"" + kSoapEnvelope.toUtf8()
                                  + "\"><soapenv:Body><ns:return>VALID</soapenv:Body>");
        case TStandInScript::NoReturn:
            return httpAnswer("200 OK", soap, envelope(operation, ns, {}, TReturnForm::Absent));
        case TStandInScript::NilReturn:
            return httpAnswer("200 OK", soap, envelope(operation, ns, {}, TReturnForm::Nil));
        case TStandInScript::Oversized: {
            const QByteArray body = envelope(
                operation, ns, QString(33 * 1024 * 1024, QLatin1Char('A')), TReturnForm::Text);
            // Unannounced: no length in the head, the body ends when the connection closes.
            if (answer.text == QLatin1String("unannounced"))
                return "HTTP/1.1 200 OK\r\nContent-Type: " + soap + "\r\nConnection: close\r\n\r\n"
                       + body;
            return httpAnswer("200 OK", soap, body);
        }
        case TStandInScript::Close:
            break;
        }
        return {};
    }

    QThread fThread;
    std::unique_ptr<QTcpServer> fServer;
    std::map<QTcpSocket *, QByteArray> fPending;
    quint16 fPort = 0;
    mutable QMutex fMutex;
    std::map<QString, TStandInAnswer> fAnswers;
    QList<TStandInRequest> fRequests;
};

TSoapStandIn::TSoapStandIn()
    : fWorker(std::make_unique<TWorker>())
{}

TSoapStandIn::~TSoapStandIn() = default;

bool TSoapStandIn::listen(quint16 port)
{
    return fWorker->listen(port);
}

quint16 TSoapStandIn::port() const
{
    return fWorker->port();
}

QString TSoapStandIn::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/services/Converter").arg(port());
}

void TSoapStandIn::setAnswer(const QString &operation, const TStandInAnswer &answer)
{
    fWorker->setAnswer(operation, answer);
}

QList<TStandInRequest> TSoapStandIn::requests() const
{
    return fWorker->requests();
}

bool TSoapStandIn::scriptFromName(const QString &name, TStandInScript &script)
{
    static const std::map<QString, TStandInScript> kNames = {
        {QStringLiteral("valid"), TStandInScript::Valid},
        {QStringLiteral("answer"), TStandInScript::Answer},
        {QStringLiteral("fixture"), TStandInScript::Fixture},
        {QStringLiteral("fault"), TStandInScript::Fault},
        {QStringLiteral("http500"), TStandInScript::Http500},
        {QStringLiteral("malformed"), TStandInScript::Malformed},
        {QStringLiteral("noreturn"), TStandInScript::NoReturn},
        {QStringLiteral("nilreturn"), TStandInScript::NilReturn},
        {QStringLiteral("oversized"), TStandInScript::Oversized},
        {QStringLiteral("close"), TStandInScript::Close},
    };
    const auto found = kNames.find(name.toLower());
    if (found == kNames.end())
        return false;
    script = found->second;
    return true;
}

QByteArray TSoapStandIn::answerEnvelope(const QString &operation,
                                        const QString &targetNamespace,
                                        const QString &returnText)
{
    return envelope(operation, targetNamespace, returnText, TReturnForm::Text);
}
