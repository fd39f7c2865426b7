#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <utility>

/**
 * An HTTP server on 127.0.0.1, served by the test's own event loop (the code under test runs one
 * while it waits). Each path gets its raw answer; an unknown path gets 404; a silent server reads
 * the request and never answers. An answer may come in parts with a pause between them, and may
 * leave the connection open after its last part (a server that stops sending).
 */
class TLoopbackHttpServer : public QObject
{
public:
    TLoopbackHttpServer()
    {
        fServer.listen(QHostAddress::LocalHost);
        connect(&fServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = fServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    bool isListening() const { return fServer.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(fServer.serverPort()).arg(path);
    }
    void answer(const QByteArray &path, const QByteArray &raw) { fAnswers[path] = Answer{{raw}}; }
    /** The parts are written pauseMs apart; holdOpen: the connection stays open after the last. */
    void answerInParts(const QByteArray &path, QList<QByteArray> parts, int pauseMs, bool holdOpen)
    {
        fAnswers[path] = Answer{std::move(parts), pauseMs, holdOpen};
    }
    void setSilent(bool silent) { fSilent = silent; }
    int requests() const { return fRequests; }
    /** Requests for one path. */
    int requests(const QByteArray &path) const
    {
        const auto found = fRequestsByPath.find(path);
        return found != fRequestsByPath.end() ? found->second : 0;
    }

    static QByteArray ok(const QByteArray &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    static QByteArray status(const QByteArray &line)
    {
        return "HTTP/1.1 " + line + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    static QByteArray redirect(const QString &location)
    {
        return "HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8()
               + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

private:
    struct Answer
    {
        QList<QByteArray> parts;
        int pauseMs = 0;
        bool holdOpen = false;
    };

    void serve(QTcpSocket *socket)
    {
        QByteArray &request = fPending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++fRequests;
        const QByteArray path = request.split(' ').value(1);
        ++fRequestsByPath[path];
        fPending.erase(socket);
        if (fSilent)
            return;
        const auto found = fAnswers.find(path);
        write(socket,
              found != fAnswers.end() ? found->second : Answer{{status("404 Not Found")}},
              0);
    }

    // Writes part `index` after the answer's pause, then the rest in turn.
    static void write(QTcpSocket *socket, const Answer &answer, qsizetype index)
    {
        if (index >= answer.parts.size()) {
            if (!answer.holdOpen)
                socket->disconnectFromHost();
            return;
        }
        const auto next = [socket, answer, index] {
            socket->write(answer.parts.at(index));
            write(socket, answer, index + 1);
        };
        if (answer.pauseMs > 0 && index > 0)
            QTimer::singleShot(answer.pauseMs, socket, next);
        else
            next();
    }

    QTcpServer fServer;
    std::map<QByteArray, Answer> fAnswers;
    std::map<QTcpSocket *, QByteArray> fPending;
    std::map<QByteArray, int> fRequestsByPath;
    bool fSilent = false;
    int fRequests = 0;
};
