#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// A request is one short line: "raise", or "raise <token>". The answer is
// "ok" (the window comes up) or "no" (the copy is closing).
constexpr qsizetype MaxRequest = 1024;
constexpr int ConnectWaitMs = 2000;
// A running copy answers between two events of its window; one that holds
// its thread longer (the win sound plays synchronously) still has the
// request and comes up once it reads it.
constexpr int AnswerWaitMs = 4000;
// A client that connects and says nothing is let go.
constexpr int RequestWaitMs = 10000;
constexpr int RetryPauseMs = 100;

// An activation token is printable ASCII without spaces; anything else is
// not passed on.
bool PlainToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > 512)
        return false;
    for (const char c : token)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

} // namespace

QString InstanceFolder()
{
#ifdef Q_OS_UNIX
    // The runtime folder is private to the user's session; one that is not
    // (another owner, writable by others) could be squatted, and is passed
    // over for the data folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        if (info.isAbsolute() && info.isDir() && info.ownerId() == ::geteuid()
            && !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)))
            return info.absoluteFilePath();
    }
#endif
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString InstanceKey()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
        QCoreApplication::organizationName(), QCoreApplication::applicationName());
    return settings.fileName() + QLatin1Char('\n') + QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QByteArray BusyClaimMessage()
{
    return QByteArrayLiteral("Quiltra：這位玩家的另一份遊戲還在執行，卻沒有回應；請稍後再開。\n"
                             "Quiltra: another copy of the game is running for this player but does not answer; "
                             "try again in a moment.\n");
}

TSingleInstance::TSingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent)
{
    const QString name = QStringLiteral("quiltra-")
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    FLockName = QDir(folder).filePath(name + QStringLiteral(".lock"));
#ifdef Q_OS_WIN
    // Pipe names are no paths; the server is made reachable by this user only.
    FServerName = name;
#else
    FServerName = QDir(folder).filePath(name + QStringLiteral(".socket"));
#endif
    FLock = std::make_unique<QLockFile>(FLockName);
    // Held for the whole run: its age says nothing.
    FLock->setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance()
{
    StopAnswering();
    FLock->unlock();
}

TClaim TSingleInstance::Claim(int waitMs, const QByteArray& token)
{
    QDir().mkpath(QFileInfo(FLockName).absolutePath());
    const QDeadlineTimer deadline(qMax(waitMs, 0));
    for (;;) {
        if (FLock->tryLock(0)) {
            // Without a socket the game still runs; later starts then find
            // the claim taken and nobody answering.
            Listen();
            return TClaim::Claimed;
        }
        if (FLock->error() != QLockFile::LockFailedError)
            return TClaim::Unavailable;
        switch (AskHolder(token)) {
        case TAnswer::Raised:
            return TClaim::Answered;
        case TAnswer::Nobody:
            // QLockFile has already let go of a lock whose process is gone.
            // What is left (a lock file cut short, or one naming a number
            // that another process has since been given) is stale when no
            // process holds it open: removal fails while one does.
            if (FLock->removeStaleLockFile())
                continue;
            break;
        case TAnswer::Closing:
            break;
        }
        if (deadline.hasExpired())
            return TClaim::Busy;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(RetryPauseMs, deadline.remainingTime())));
    }
}

TSingleInstance::TAnswer TSingleInstance::AskHolder(const QByteArray& token)
{
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(ConnectWaitMs))
        return TAnswer::Nobody;
    QByteArray request("raise");
    if (PlainToken(token))
        request += ' ' + token;
    socket.write(request + '\n');
    // The holder may be this very thread (tests), so the answer is awaited
    // in an event loop rather than by blocking.
    QByteArray reply;
    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        if (reply.contains('\n'))
            loop.quit();
    });
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    timer.start(AnswerWaitMs);
    if (socket.state() == QLocalSocket::ConnectedState)
        loop.exec();
    reply += socket.readAll();
    if (reply.startsWith("ok\n"))
        return TAnswer::Raised;
    // Connected, the request delivered, and the copy still there but busy:
    // it comes up when it reads it.
    if (timedOut && socket.state() == QLocalSocket::ConnectedState)
        return TAnswer::Raised;
    // "no", or the connection closed unanswered: the copy is on its way out.
    return TAnswer::Closing;
}

bool TSingleInstance::Listen()
{
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FServerName)) {
        // The socket of a copy that was killed; the claim is ours now, so
        // its name is too.
        QLocalServer::removeServer(FServerName);
        if (!FServer->listen(FServerName)) {
            delete FServer;
            FServer = nullptr;
            return false;
        }
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (FServer && FServer->hasPendingConnections())
            Serve(FServer->nextPendingConnection());
    });
    return true;
}

void TSingleInstance::Serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(RequestWaitMs, socket, [socket] { socket->abort(); });
    struct TRequest {
        QByteArray Text;
        bool Answered = false;
    };
    auto request = std::make_shared<TRequest>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, request] {
        if (request->Answered)
            return;
        request->Text += socket->read(MaxRequest + 1 - request->Text.size());
        const qsizetype end = request->Text.indexOf('\n');
        if (end < 0) {
            if (request->Text.size() > MaxRequest)
                socket->abort();
            return;
        }
        const QByteArray line = request->Text.left(end);
        QByteArray token;
        if (line.startsWith("raise ")) {
            token = line.mid(6);
        } else if (line != "raise") {
            socket->abort();
            return;
        }
        request->Answered = true;
        const bool raised = FServer && (!OnRaise || OnRaise(PlainToken(token) ? token : QByteArray()));
        socket->write(raised ? "ok\n" : "no\n");
        socket->disconnectFromServer();
    });
}

void TSingleInstance::StopAnswering()
{
    if (!FServer)
        return;
    // Connections already made are answered "no" (FServer null).
    QLocalServer* server = FServer;
    FServer = nullptr;
    server->close();
    server->deleteLater();
}
