#include "TSoapStandIn.h"
#include "foundation/forms/uWaitingForm.h"
#include "risk/BayesMendelConverter.h"
#include "risk/BayesMendelConverterAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kNamespace = QStringLiteral("http://converter.example.org/bayesmendel");
const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kLicence = QStringLiteral("licence-7d1f");

// Runs the event loop until the call ends (a guard of 20 s keeps a fault from hanging the test).
void finish(TConverterCall &call)
{
    if (call.isFinished())
        return;
    QEventLoop loop;
    QObject::connect(&call, &TConverterCall::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
}

TConverterEndpoint endpointAt(const QString &address,
                              std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    return TConverterEndpoint{address, kNamespace, false, limit};
}

TConverterEndpoint endpointOf(const TSoapStandIn &standIn,
                              std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    return endpointAt(standIn.url(), limit);
}

QStringList names(const QList<TStandInRequest::Parameter> &parameters)
{
    QStringList out;
    for (const auto &parameter : parameters)
        out << parameter.name;
    return out;
}

struct OperationCase
{
    const char *operation;
    std::function<std::unique_ptr<TConverterCall>(ConverterPortType &)> call;
    QStringList parameters;
    QStringList texts;
};

const QString kDocument =
    QStringLiteral("<FamilyHistory><name>A &amp; B <x/> ]]> \"Q\" & < é</name></FamilyHistory>");

const OperationCase kOperations[] = {
    {"stopR",
     [](ConverterPortType &p) { return p.stopR(kLicence); },
     {QStringLiteral("id")},
     {kLicence}},
    {"dumpLog",
     [](ConverterPortType &p) { return p.dumpLog(kLicence); },
     {QStringLiteral("id")},
     {kLicence}},
    {"setLoggingLevel",
     [](ConverterPortType &p) { return p.setLoggingLevel(kLicence, QStringLiteral("DEBUG")); },
     {QStringLiteral("id"), QStringLiteral("lev")},
     {kLicence, QStringLiteral("DEBUG")}},
    {"getLoggingLevel", [](ConverterPortType &p) { return p.getLoggingLevel(); }, {}, {}},
    {"getRiskHL7Selected",
     [](ConverterPortType &p) {
         return p.getRiskHL7Selected(kDocument,
                                     kLicence,
                                     true,
                                     false,
                                     {QStringLiteral("BrcaPro"), QStringLiteral("MmrPro")},
                                     false,
                                     true);
     },
     {QStringLiteral("hl7String"),
      QStringLiteral("id"),
      QStringLiteral("testData"),
      QStringLiteral("researchUseOk"),
      QStringLiteral("models"),
      QStringLiteral("models"),
      QStringLiteral("counseleeOnly"),
      QStringLiteral("noHazardRates")},
     {kDocument,
      kLicence,
      QStringLiteral("true"),
      QStringLiteral("false"),
      QStringLiteral("BrcaPro"),
      QStringLiteral("MmrPro"),
      QStringLiteral("false"),
      QStringLiteral("true")}},
    {"checkHL7Valid",
     [](ConverterPortType &p) { return p.checkHL7Valid(kDocument, kLicence); },
     {QStringLiteral("hl7String"), QStringLiteral("id")},
     {kDocument, kLicence}},
    {"getRiskHL7",
     [](ConverterPortType &p) { return p.getRiskHL7(kDocument, kLicence, true, false); },
     {QStringLiteral("hl7String"),
      QStringLiteral("id"),
      QStringLiteral("testData"),
      QStringLiteral("researchUseOk")},
     {kDocument, kLicence, QStringLiteral("true"), QStringLiteral("false")}},
};

class ConverterOperation : public ::testing::TestWithParam<OperationCase>
{
};

// What the service receives: a SOAP 1.2 POST with the operation's action, the body element named
// after the operation in the target namespace and its parameters in declared order, the document
// text escaped so that it arrives exactly as written.
TEST_P(ConverterOperation, sendsADocumentLiteralSoap12Request)
{
    const OperationCase &c = GetParam();
    TSoapStandIn standIn;
    ASSERT_TRUE(standIn.listen());
    QNetworkAccessManager manager;
    ConverterPortType port(endpointOf(standIn), manager);
    const auto call = c.call(port);
    finish(*call);
    EXPECT_EQ(call->errorText(), QString());

    const QList<TStandInRequest> requests = standIn.requests();
    ASSERT_EQ(requests.size(), 1);
    const TStandInRequest &request = requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/services/Converter");
    EXPECT_EQ(request.headers.value("content-type"),
              "application/soap+xml; charset=utf-8; action=\"urn:" + QByteArray(c.operation)
                  + "\"");
    EXPECT_EQ(request.parseError, QString());
    EXPECT_EQ(request.envelopeNamespace, kSoap12);
    EXPECT_EQ(request.operation, QString::fromLatin1(c.operation));
    EXPECT_EQ(request.operationNamespace, kNamespace);
    EXPECT_EQ(names(request.parameters), c.parameters);
    for (qsizetype i = 0; i < request.parameters.size() && i < c.texts.size(); ++i) {
        EXPECT_EQ(request.parameters.at(i).text, c.texts.at(i))
            << request.parameters.at(i).name.toStdString();
        EXPECT_EQ(request.parameters.at(i).namespaceUri, kNamespace);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations,
                         ConverterOperation,
                         ::testing::ValuesIn(kOperations),
                         [](const auto &info) { return std::string(info.param.operation); });

struct AnswerCase
{
    const char *name;
    TStandInScript script;
    const char *text;
    const char *result;      // the call's result when it succeeds
    const char *errorPrefix; // nullptr: it succeeds
};

const char kReply[] = "<FamilyHistory xmlns=\"urn:hl7-org:v3\"><risk><methodCode code=\"BRCAPRO\" "
                      "codeSystemVersion=\"2.1 &amp; more\"/></risk></FamilyHistory>";

const AnswerCase kAnswers[] = {
    {"valid", TStandInScript::Valid, "", "VALID", nullptr},
    {"refusal", TStandInScript::Answer, "INVALID: no patient", "INVALID: no patient", nullptr},
    {"fixtureReply", TStandInScript::Fixture, kReply, kReply, nullptr},
    {"soapFault",
     TStandInScript::Fault,
     "Licence id not recognised",
     "",
     "Licence id not recognised"},
    {"http500WithoutFault",
     TStandInScript::Http500,
     "",
     "",
     "The BayesMendel web service answered HTTP 500 Internal Server Error."},
    {"malformedBody",
     TStandInScript::Malformed,
     "",
     "",
     "The BayesMendel web service's answer could not be read: "},
    {"noReturn", TStandInScript::NoReturn, "", "", nullptr},
    {"nilReturn", TStandInScript::NilReturn, "", "", nullptr},
    {"oversizedBody",
     TStandInScript::Oversized,
     "",
     "",
     "The BayesMendel web service's answer is larger than 32 MiB and was not read."},
    {"oversizedBodyWithoutLength",
     TStandInScript::Oversized,
     "unannounced",
     "",
     "The BayesMendel web service's answer is larger than 32 MiB and was not read."},
    {"closedConnection",
     TStandInScript::Close,
     "",
     "",
     "The call to the BayesMendel web service failed: "},
};

class ConverterAnswer : public ::testing::TestWithParam<AnswerCase>
{
};

QStringList gMessages;

// Each answer the service may give ends the call with its result or with one error text; the
// licence never shows in that text or in the program's log.
TEST_P(ConverterAnswer, endsWithTheResultOrOneErrorText)
{
    const AnswerCase &c = GetParam();
    TSoapStandIn standIn;
    ASSERT_TRUE(standIn.listen());
    standIn.setAnswer(QStringLiteral("getRiskHL7"), {c.script, QString::fromUtf8(c.text), 0});
    QNetworkAccessManager manager;
    ConverterPortType port(endpointOf(standIn), manager);

    gMessages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            gMessages << message;
        });
    const auto call = port.getRiskHL7(kDocument, kLicence, true, false);
    finish(*call);
    qInstallMessageHandler(previous);

    ASSERT_TRUE(call->isFinished());
    if (c.errorPrefix) {
        EXPECT_TRUE(call->failed());
        EXPECT_TRUE(call->errorText().startsWith(QString::fromUtf8(c.errorPrefix)))
            << call->errorText().toStdString();
        EXPECT_FALSE(call->errorText().contains(kLicence));
        EXPECT_EQ(call->result(), QString());
        EXPECT_THROW(call->resultOrThrow(), EConverterError);
    } else {
        EXPECT_EQ(call->errorText(), QString());
        EXPECT_EQ(call->result(), QString::fromUtf8(c.result));
    }
    for (const QString &message : gMessages)
        EXPECT_FALSE(message.contains(kLicence)) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts,
                         ConverterAnswer,
                         ::testing::ValuesIn(kAnswers),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Converter, anAnswerCarryingADoctypeIsRefusedWithoutReadingItsEntities)
{
    // Served raw by a server of its own: the stand-in escapes whatever it is given.
    const QString envelope = QString::fromUtf8(TSoapStandIn::answerEnvelope(
        QStringLiteral("checkHL7Valid"), kNamespace, QStringLiteral("@@")));
    QString hostile = envelope;
    hostile.replace(QStringLiteral("@@"), QStringLiteral("&secret;"));
    hostile.insert(
        hostile.indexOf(QStringLiteral("?>")) + 2,
        QStringLiteral(
            "<!DOCTYPE soapenv:Envelope [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"));
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    QObject::connect(&raw, &QTcpServer::newConnection, [&raw, hostile] {
        QTcpSocket *socket = raw.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, hostile] {
            socket->readAll();
            const QByteArray body = hostile.toUtf8();
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    QNetworkAccessManager manager;
    ConverterPortType port(endpointAt(QStringLiteral("http://127.0.0.1:%1/").arg(raw.serverPort())),
                           manager);
    const auto call = port.checkHL7Valid(kDocument, kLicence);
    finish(*call);
    EXPECT_EQ(call->errorText(),
              QStringLiteral("The BayesMendel web service's answer carries a document type "
                             "declaration, which is not accepted."));
}

// One bound over the whole call: a service that does not answer in time ends the call with the
// message, long before the service would have answered.
TEST(Converter, aSlowServiceEndsTheCallAtTheTimeLimit)
{
    TSoapStandIn standIn;
    ASSERT_TRUE(standIn.listen());
    standIn.setAnswer(QStringLiteral("checkHL7Valid"), {TStandInScript::Valid, QString(), 30000});
    QNetworkAccessManager manager;
    ConverterPortType port(endpointOf(standIn, std::chrono::milliseconds(400)), manager);
    QElapsedTimer clock;
    clock.start();
    const auto call = port.checkHL7Valid(kDocument, kLicence);
    finish(*call);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(call->errorText(),
              QStringLiteral("The BayesMendel web service did not answer within 1 second."));
}

TEST(Converter, abortEndsTheCallOnceAsCancelled)
{
    TSoapStandIn standIn;
    ASSERT_TRUE(standIn.listen());
    // The answer comes well after the abort, however late a busy machine runs the abort.
    standIn.setAnswer(QStringLiteral("getRiskHL7"), {TStandInScript::Valid, QString(), 2000});
    QNetworkAccessManager manager;
    ConverterPortType port(endpointOf(standIn), manager);
    const auto call = port.getRiskHL7(kDocument, kLicence, true, false);
    int finishedSignals = 0;
    QObject::connect(
        call.get(), &TConverterCall::finished, [&finishedSignals] { ++finishedSignals; });
    QTimer::singleShot(100, call.get(), [&call] { call->abort(); });
    finish(*call);
    // The service's late answer changes nothing.
    QEventLoop later;
    QTimer::singleShot(2500, &later, &QEventLoop::quit);
    later.exec();
    EXPECT_EQ(call->errorText(), QStringLiteral("The call was cancelled."));
    EXPECT_EQ(call->result(), QString());
    EXPECT_EQ(finishedSignals, 1);
}

struct ReadCase
{
    const char *name;
    const char *body;
    const char *result;      // when read
    const char *errorPrefix; // nullptr: read
};

#define SOAP12 "http://www.w3.org/2003/05/soap-envelope"
const ReadCase kReads[] = {
    {"returnText",
     "<e:Envelope xmlns:e=\"" SOAP12 "\"><e:Body><r:xResponse xmlns:r=\"urn:bm\"><r:return>a &amp; "
     "b</r:return></r:xResponse></e:Body></e:Envelope>",
     "a & b",
     nullptr},
    {"returnCutShort",
     "<e:Envelope xmlns:e=\"" SOAP12
     "\"><e:Body><r:xResponse xmlns:r=\"urn:bm\"><r:return>VALID</r:return>",
     "",
     "The BayesMendel web service's answer could not be read: "},
    {"soap11Envelope",
     "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body/></e:Envelope>",
     "",
     "The BayesMendel web service's answer is not a SOAP 1.2 message."},
    {"emptyBody",
     "<e:Envelope xmlns:e=\"" SOAP12 "\"><e:Body/></e:Envelope>",
     "",
     "The BayesMendel web service's answer holds no response."},
    {"noBytes", "", "", "The BayesMendel web service's answer could not be read: "},
    {"faultWithoutReason",
     "<e:Envelope xmlns:e=\"" SOAP12
     "\"><e:Body><e:Fault><e:Code><e:Value>e:Sender</e:Value></e:Code>"
     "</e:Fault></e:Body></e:Envelope>",
     "",
     "The BayesMendel web service answered with the fault e:Sender."},
};
#undef SOAP12

class ConverterAnswerReading : public ::testing::TestWithParam<ReadCase>
{
};

// A result is only ever taken from a whole SOAP 1.2 envelope; anything else is one error text.
TEST_P(ConverterAnswerReading, readsAResultOnlyFromAWholeSoap12Envelope)
{
    const ReadCase &c = GetParam();
    const TConverterAnswer answer = readConverterAnswer(QByteArray(c.body));
    EXPECT_EQ(answer.read, c.errorPrefix == nullptr);
    EXPECT_EQ(answer.result, QString::fromUtf8(c.result));
    if (c.errorPrefix)
        EXPECT_TRUE(answer.error.startsWith(QString::fromUtf8(c.errorPrefix)))
            << answer.error.toStdString();
    else
        EXPECT_EQ(answer.error, QString());
}

INSTANTIATE_TEST_SUITE_P(Bodies,
                         ConverterAnswerReading,
                         ::testing::ValuesIn(kReads),
                         [](const auto &info) { return std::string(info.param.name); });

struct WaitCase
{
    const char *name;
    int serviceDelayMs;
    int cancelMs; // -1: nobody presses Cancel
    int callLimitMs;
    TWaitOutcome outcome;
    const char *result;
    const char *errorText;
};

const WaitCase kWaits[] = {
    {"answered", 300, -1, 20000, TWaitOutcome::Finished, "VALID", ""},
    {"cancelled", 5000, 300, 20000, TWaitOutcome::Cancelled, "", "The call was cancelled."},
    {"pastTheLimit",
     5000,
     -1,
     400,
     TWaitOutcome::Finished,
     "",
     "The BayesMendel web service did not answer within 1 second."},
};

class ConverterWait : public ::testing::TestWithParam<WaitCase>
{
};

// A calculation waits for its call behind the waiting form: the window's own timers (its lock
// refresh) keep firing meanwhile, and Cancel, the service's answer or the call's time limit ends
// the wait. After Cancel the caller aborts the call, which ends it as cancelled.
TEST_P(ConverterWait, theWaitingFormEndsWithTheCallOrCancel)
{
    const WaitCase &c = GetParam();
    TSoapStandIn standIn;
    ASSERT_TRUE(standIn.listen());
    standIn.setAnswer(QStringLiteral("checkHL7Valid"),
                      {TStandInScript::Valid, QString(), c.serviceDelayMs});
    QNetworkAccessManager manager;
    ConverterPortType port(endpointOf(standIn, std::chrono::milliseconds(c.callLimitMs)), manager);

    QWidget window;
    window.show();
    int ticks = 0;
    QTimer lockRefresh;
    QObject::connect(&lockRefresh, &QTimer::timeout, [&ticks] { ++ticks; });
    lockRefresh.start(50);

    const auto call = port.checkHL7Valid(kDocument, kLicence);
    TWaitingForm form(&window);
    if (c.cancelMs >= 0)
        QTimer::singleShot(c.cancelMs, &form, [&form] {
            form.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
    EXPECT_EQ(form.waitFor(call.get(), &TConverterCall::finished, call->isFinished()), c.outcome);
    if (c.outcome == TWaitOutcome::Cancelled)
        call->abort();
    EXPECT_TRUE(call->isFinished());
    EXPECT_EQ(call->result(), QString::fromUtf8(c.result));
    EXPECT_EQ(call->errorText(), QString::fromUtf8(c.errorText));
    EXPECT_GE(ticks, 1) << "the window's timer kept firing while the form waited";
}

INSTANTIATE_TEST_SUITE_P(Cases, ConverterWait, ::testing::ValuesIn(kWaits), [](const auto &info) {
    return std::string(info.param.name);
});

struct EndpointCase
{
    const char *name;
    const char *address;
    const char *targetNamespace;
    bool allowHttp;
    const char *refusalStart; // nullptr: the endpoint may be called
};

const EndpointCase kEndpoints[] = {
    {"https", "https://bm.example.org/services/Converter", "urn:bm", false, nullptr},
    {"httpLoopbackAddress", "http://127.0.0.1:8080/services/Converter", "urn:bm", false, nullptr},
    {"httpLoopbackRange", "http://127.10.0.3/x", "urn:bm", false, nullptr},
    {"httpLocalhost", "http://localhost:8080/x", "urn:bm", false, nullptr},
    {"httpIpv6Loopback", "http://[::1]:8080/x", "urn:bm", false, nullptr},
    {"httpRemote",
     "http://bm.invalid/services/Converter",
     "urn:bm",
     false,
     "The BayesMendel web service's address \"http://bm.invalid/services/Converter\" is plain "
     "http"},
    {"httpRemoteAllowed", "http://bm.invalid/services/Converter", "urn:bm", true, nullptr},
    {"httpLoopbackLookalike",
     "http://127.0.0.1.invalid/x",
     "urn:bm",
     false,
     "The BayesMendel web service's address"},
    {"httpLocalhostLookalike",
     "http://localhost.invalid/x",
     "urn:bm",
     false,
     "The BayesMendel web service's address"},
    {"emptyAddress", "  ", "urn:bm", false, "The setting \"BayesMendel WSDL\" of [Web services]"},
    {"notAnAddress",
     "bm service",
     "urn:bm",
     false,
     "The setting \"BayesMendel WSDL\" of [Web services]"},
    {"otherScheme",
     "ftp://bm.example.org/x",
     "urn:bm",
     true,
     "The setting \"BayesMendel WSDL\" of [Web services]"},
    {"noHost", "https:///x", "urn:bm", false, "The setting \"BayesMendel WSDL\" of [Web services]"},
    {"emptyNamespace",
     "https://bm.example.org/x",
     "",
     false,
     "The setting \"BayesMendel namespace\" of [Web services]"},
};

class ConverterEndpoint : public ::testing::TestWithParam<EndpointCase>
{
};

// The rule reads the settings' text only; a refused endpoint gives a call that has already
// ended when the operation returns, so nothing was looked up, connected or sent.
TEST_P(ConverterEndpoint, isDecidedFromTheSettingsBeforeAnyLookup)
{
    const EndpointCase &c = GetParam();
    const TConverterEndpoint endpoint{QString::fromUtf8(c.address),
                                      QString::fromUtf8(c.targetNamespace),
                                      c.allowHttp,
                                      std::chrono::seconds(5)};
    const QString refusal = converterEndpointRefusal(endpoint);
    if (!c.refusalStart) {
        EXPECT_EQ(refusal, QString());
        return;
    }
    EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.refusalStart))) << refusal.toStdString();

    QNetworkAccessManager manager;
    ConverterPortType port(endpoint, manager);
    const auto call = port.checkHL7Valid(kDocument, kLicence);
    EXPECT_TRUE(call->isFinished());
    EXPECT_EQ(call->errorText(), refusal);
    bool signalled = false;
    QObject::connect(call.get(), &TConverterCall::finished, [&signalled] { signalled = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(signalled);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ConverterEndpoint,
                         ::testing::ValuesIn(kEndpoints),
                         [](const auto &info) { return std::string(info.param.name); });

// A loopback https server whose certificate nobody vouches for: the call fails at the handshake
// and no request reaches it.
TEST(Converter, anUnverifiableCertificateIsRefused)
{
    if (!QSslSocket::supportsSsl() || !QFile::exists(QStringLiteral("/usr/bin/openssl")))
        GTEST_SKIP() << "no TLS support or no openssl program to make a certificate";
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QProcess openssl;
    openssl.start(QStringLiteral("/usr/bin/openssl"),
                  {QStringLiteral("req"),
                   QStringLiteral("-x509"),
                   QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"),
                   QStringLiteral("-days"),
                   QStringLiteral("1"),
                   QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem"))});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const auto certificates = QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
    ASSERT_EQ(certificates.size(), 1);

    QSslServer server;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificates.first());
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    bool requestArrived = false;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&server, &requestArrived] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            QObject::connect(
                socket, &QTcpSocket::readyRead, [&requestArrived] { requestArrived = true; });
    });

    QNetworkAccessManager manager;
    ConverterPortType port(
        endpointAt(
            QStringLiteral("https://127.0.0.1:%1/services/Converter").arg(server.serverPort())),
        manager);
    const auto call = port.checkHL7Valid(kDocument, kLicence);
    finish(*call);
    EXPECT_TRUE(call->failed());
    EXPECT_TRUE(call->errorText().startsWith(
        QStringLiteral("The call to the BayesMendel web service failed: SSL")))
        << call->errorText().toStdString();
    EXPECT_FALSE(requestArrived);
}

} // namespace
