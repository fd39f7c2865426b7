#include "CheckPrevious.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

const char kRaiseRequest[] = "raise\n";

struct TInstance
{
    std::unique_ptr<QLockFile> lock; // held while this copy runs
    QString serverName;              // where this copy listens
    TInstanceWindow window;
    QPointer<QLocalServer> server;
};

TInstance &instance()
{
    static TInstance state;
    return state;
}

QString programPath()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!path.isEmpty() || !QCoreApplication::instance())
        return path;
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

// The lock file and the listener of slot n: per user, named after the program file.
QString slotName(int slot)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray hash =
        QCryptographicHash::hash(programPath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(folder).filePath(QStringLiteral("famyra-%1-%2").arg(QLatin1String(hash)).arg(slot));
}

// The window the user sees: an open modal window (a family's window runs
// modally), else the registered window, else any window on the screen.
QWidget *windowToRaise()
{
    QWidget *chosen = instance().window ? instance().window() : nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        chosen = modal;
    if (chosen && chosen->isVisible())
        return chosen;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible()
            && !(window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
            return window;
    }
    return chosen;
}

void bringToFront()
{
    QWidget *window = windowToRaise();
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

void answer(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        if (socket->readLine() == kRaiseRequest)
            bringToFront();
    }
}

// Runs when the application object is made (or at once when it exists).
void startListening()
{
    TInstance &state = instance();
    if (state.serverName.isEmpty() || state.server || !QCoreApplication::instance())
        return;
    // A copy that crashed left its socket behind.
    QLocalServer::removeServer(state.serverName);
    auto *server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(state.serverName)) {
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(
                socket, &QLocalSocket::readyRead, socket, [socket] { answer(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            answer(socket);
        }
    });
    state.server = server;
}

// Asks the copy listening at name to come to the front. Plain socket calls: no
// application object exists yet.
bool sendRaiseRequest(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    if (sent) {
        const size_t length = sizeof(kRaiseRequest) - 1;
        sent = ::send(fd, kRaiseRequest, length, MSG_NOSIGNAL) == ssize_t(length);
    }
    ::close(fd);
    return sent;
}

} // namespace

bool checkPreviousInstance(TInstanceWindow handle, int maxInstances)
{
    TInstance &state = instance();
    if (state.lock)
        return false; // already registered
    const int slots = qMax(1, maxInstances);
    for (int slot = 0; slot < slots; ++slot) {
        auto lock = std::make_unique<QLockFile>(slotName(slot) + QStringLiteral(".lock"));
        // Only a dead holder makes a lock stale, never its age.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            state.lock = std::move(lock);
            state.serverName = slotName(slot);
            state.window = std::move(handle);
            qAddPreRoutine(startListening);
            return false;
        }
        if (lock->error() != QLockFile::LockFailedError)
            return false; // no lock can be taken here: run unregistered
    }
    // Every slot is held by a running copy. It may still be starting: give it a
    // moment to listen.
    for (int attempt = 0; attempt < 30; ++attempt) {
        for (int slot = slots - 1; slot >= 0; --slot) {
            if (sendRaiseRequest(slotName(slot)))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}
