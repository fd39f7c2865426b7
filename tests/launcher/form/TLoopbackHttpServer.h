/*
 * Plays the web server for a client that runs in the same event loop, answering with canned
 * replies. Bytes from a connection gather in fPending until the blank line that ends the headers;
 * then the path picks a raw reply from fAnswers and the connection is closed. The static builders
 * make such replies for answer(), which must be called before the request arrives, or the path
 * gets the 404.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

/**
 * An HTTP server on 127.0.0.1 for the update check, served by the test's own event loop (the
 * check runs one while it waits). Each path gets its raw answer; an unknown path gets 404; a
 * silent server reads the request and never answers.
 */
class TLoopbackHttpServer : public QObject
{
public:
    TLoopbackHttpServer()
    {
        /* No port is given, so the system picks a free one and url() reads it back. */
        fServer.listen(QHostAddress::LocalHost);
        connect(&fServer, &QTcpServer::newConnection, this, [this] {
            /* One newConnection signal can stand for several waiting sockets, so the queue is
               drained. */
            while (QTcpSocket *socket = fServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    bool isListening() const { return fServer.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(fServer.serverPort()).arg(path);
    }
    void answer(const QByteArray &path, const QByteArray &raw) { fAnswers[path] = raw; }
    void setSilent(bool silent) { fSilent = silent; }
    int requests() const { return fRequests; }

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
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = fPending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        /* Counted before the silent check, so unanswered requests show in requests() too. */
        ++fRequests;
        /* The path is copied out before the erase, because request refers into the map and dangles
           after it. From "GET /v HTTP/1.1" item 1 is "/v". */
        const QByteArray path = request.split(' ').value(1);
        fPending.erase(socket);
        if (fSilent)
            return;
        const auto found = fAnswers.find(path);
        socket->write(found != fAnswers.end() ? found->second : status("404 Not Found"));
        socket->disconnectFromHost();
    }

    QTcpServer fServer;
    std::map<QByteArray, QByteArray> fAnswers;
    std::map<QTcpSocket *, QByteArray> fPending;
    bool fSilent = false;
    int fRequests = 0;
};
