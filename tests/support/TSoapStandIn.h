#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

/** What the stand-in answers to one operation. */
enum class TStandInScript {
    Valid,     // `return` holds "VALID"
    Answer,    // `return` holds the answer's text
    Fixture,   // `return` holds the answer's text read from a reply file (the program's --reply)
    Fault,     // a SOAP 1.2 fault (HTTP 500) whose reason is the answer's text
    Http500,   // HTTP 500 with an HTML page, no fault
    Malformed, // HTTP 200 with a body that is not well formed
    NoReturn,  // a response element without `return`
    NilReturn, // `return` with xsi:nil="true"
    Oversized, // a well-formed answer of more than 32 MiB; text "unannounced": without its length
    Close,     // the connection closed without an answer
};

struct TStandInAnswer
{
    TStandInScript script = TStandInScript::Valid;
    QString text;
    int delayMs = 0; // the answer starts after this pause (a slow service)
};

/** One request as received: the HTTP head, the body and what its envelope holds. */
struct TStandInRequest
{
    struct Parameter
    {
        QString name;
        QString namespaceUri;
        QString text;
        bool nil = false;
    };
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString envelopeNamespace;
    QString operation;
    QString operationNamespace;
    QList<Parameter> parameters;
    QString parseError; // empty when the envelope was read whole
};

/**
 * The BayesMendel service's stand-in: an HTTP/1.1 SOAP 1.2 server on 127.0.0.1 in a thread of
 * its own, so that a caller may block or run its own event loop while it answers. Each operation
 * is answered from its script (default: checkHL7Valid VALID, getRiskHL7 a small reply, the rest
 * "OK"); every request is recorded.
 */
class TSoapStandIn
{
public:
    TSoapStandIn();
    ~TSoapStandIn();
    TSoapStandIn(const TSoapStandIn &) = delete;
    TSoapStandIn &operator=(const TSoapStandIn &) = delete;

    /** Listens on 127.0.0.1 at `port` (0: any free one); false when it cannot. */
    bool listen(quint16 port = 0);
    quint16 port() const;
    /** The endpoint address, "http://127.0.0.1:<port>/services/Converter". */
    QString url() const;

    void setAnswer(const QString &operation, const TStandInAnswer &answer);
    QList<TStandInRequest> requests() const;

    /** A script by name ("valid", "answer", "fixture", "fault", ...), for the program's options. */
    static bool scriptFromName(const QString &name, TStandInScript &script);
    /** The envelope answering `operation` of `targetNamespace` with `returnText`. */
    static QByteArray answerEnvelope(const QString &operation,
                                     const QString &targetNamespace,
                                     const QString &returnText);

private:
    class TWorker;
    std::unique_ptr<TWorker> fWorker;
};
