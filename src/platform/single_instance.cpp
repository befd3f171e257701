#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#include <QLockFile>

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

const char* const SocketName = "quiltra.socket";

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

#ifdef Q_OS_UNIX
QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A folder of this user's that nobody else may write into: a socket there
// cannot be put in the way by anyone else.
bool PrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The short folder of this user's that holds the sockets whose own folder
// cannot: made when missing and closed to everyone else, passed over when
// anyone else may have had a hand in it.
QString ShortFolder(bool make)
{
    const QByteArray path = "/tmp/quiltra-" + QByteArray::number(::geteuid());
    if (make && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!PrivateFolder(path))
        return {};
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || ((info.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0))
        return {};
    return QFile::decodeName(path);
}

bool FitsASocket(const QString& path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}
#endif

} // namespace

QStringList InstanceFolders()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
        QCoreApplication::organizationName(), QCoreApplication::applicationName());
    QStringList folders { QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)),
        QDir::cleanPath(QFileInfo(settings.fileName()).absolutePath()) };
    // Always taken in the same order, so that two starts never each hold one.
    folders.sort();
    folders.removeDuplicates();
    return folders;
}

QByteArray BusyClaimMessage()
{
    return QByteArrayLiteral("Quiltra：這位玩家的另一份遊戲還在執行，卻沒有回應；請稍後再開。\n"
                             "Quiltra: another copy of the game is running for this player but does not answer; "
                             "try again in a moment.\n");
}

QString UnavailableClaimMessage(const QString& folder, const QString& reason)
{
    const QString where = QDir::toNativeSeparators(folder);
    return QStringLiteral("無法鎖定資料夾「%1」（%2），不能確定這位玩家是否已經開著另一份遊戲；"
                          "為了不覆寫它的存檔與記錄，遊戲不會啟動。\n"
                          "Quiltra: the folder %1 cannot be locked (%2), so whether another copy of the game runs "
                          "for this player is unknown; the game does not start, so as not to write over its files.")
        .arg(where, reason);
}

struct TSingleInstance::THold {
    std::unique_ptr<QLockFile> Lock;
#ifdef Q_OS_UNIX
    int Fd = -1;
    ~THold()
    {
        if (Fd >= 0)
            ::close(Fd); // the lock goes with it
    }
#endif
};

namespace {

// A lock file that names its process, where nothing can be locked: it needs
// room for itself, and a killed copy's is taken over once its process is
// gone.
TSingleInstance::TLockResult LockByFile(const QString& folder, std::unique_ptr<QLockFile>& lock, QString& reason)
{
    lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("quiltra.claim")));
    // Held for the whole run: its age says nothing.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return TSingleInstance::TLockResult::Taken;
    if (lock->error() == QLockFile::LockFailedError)
        return TSingleInstance::TLockResult::Held;
    reason = lock->error() == QLockFile::PermissionError ? QStringLiteral("permission denied") : QStringLiteral("cannot write");
    return TSingleInstance::TLockResult::Failed;
}

} // namespace

TSingleInstance::TSingleInstance(const QStringList& folders, QObject* parent)
    : QObject(parent)
    , FFolders(folders)
{
    FFolders.sort();
    FFolders.removeDuplicates();
}

TSingleInstance::~TSingleInstance()
{
    StopAnswering();
    Release();
}

QStringList TSingleInstance::ServerNamesOf(const QString& folder, bool make)
{
#ifdef Q_OS_UNIX
    // In the folder itself when a socket path can be that long and nobody
    // else may write there; else under a short name of the folder's own in
    // the user's short folder, made only for a copy that needs it.
    QStringList names;
    const QString own = QDir(folder).filePath(QLatin1String(SocketName));
    const bool ownFits = FitsASocket(own) && PrivateFolder(QFile::encodeName(folder));
    if (ownFits)
        names << own;
    const QString shortFolder = ShortFolder(make);
    if (!shortFolder.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
        names << shortFolder + QStringLiteral("/") + QString::fromLatin1(hash.toHex().left(16));
    }
    return names;
#else
    Q_UNUSED(make);
    // Pipe names are no paths; the server is made reachable by this user only.
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256);
    return { QStringLiteral("quiltra-") + QString::fromLatin1(hash.toHex().left(16)) };
#endif
}

QStringList TSingleInstance::ServerNames() const
{
    QStringList names;
    for (const QLocalServer* server : FServers)
        names << server->fullServerName();
    return names;
}

TSingleInstance::TLock TSingleInstance::LockFolder(const QString& folder, THold& hold)
{
#ifdef Q_OS_UNIX
    // A folder that is not there and cannot be made (the disk is full) holds
    // no copy's files and no copy's lock: nothing to guard.
    if (!QDir().mkpath(folder) && !QFileInfo(folder).isDir())
        return TLock::Taken;
    const QByteArray path = QFile::encodeName(folder);
    // Taken, held by another copy, failed; nothing when this file system
    // locks nothing there.
    const auto lock = [&](const QByteArray& name, int flags) -> std::optional<TLock> {
        hold.Fd = ::open(name.constData(), flags, 0600);
        if (hold.Fd < 0) {
            FFailReason = ErrorText(errno);
            return TLock::Failed;
        }
        if (::flock(hold.Fd, LOCK_EX | LOCK_NB) == 0)
            return TLock::Taken;
        if (errno == EWOULDBLOCK)
            return TLock::Held;
        ::close(hold.Fd);
        hold.Fd = -1;
        return std::nullopt;
    };
    if (const auto folderLock = lock(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        return *folderLock;
    // A file system that locks no folders (NFS): a file in it that is
    // kept once made.
    if (const auto fileLock = lock(path + "/quiltra.lock", O_RDWR | O_CREAT | O_CLOEXEC))
        return *fileLock;
    // No locks at all there (NFS without its lock service).
    return LockByFile(folder, hold.Lock, FFailReason);
#else
    QDir().mkpath(folder);
    return LockByFile(folder, hold.Lock, FFailReason);
#endif
}

void TSingleInstance::Release() { FHolds.clear(); }

TClaim TSingleInstance::Claim(int waitMs, const QByteArray& token)
{
    const QDeadlineTimer deadline(qMax(waitMs, 0));
    for (;;) {
        Release();
        QString held;
        for (const QString& folder : FFolders) {
            auto hold = std::make_unique<THold>();
            const TLock lock = LockFolder(folder, *hold);
            if (lock == TLock::Failed) {
                Release();
                FFailedFolder = folder;
                return TClaim::Unavailable;
            }
            if (lock == TLock::Held) {
                held = folder;
                break;
            }
            FHolds.push_back(std::move(hold));
        }
        if (held.isEmpty()) {
            // Without a socket the game still runs; later starts then find
            // the claim taken and nobody answering.
            FAnswering = true;
            for (const QString& folder : FFolders)
                Listen(folder);
            return TClaim::Claimed;
        }
        // Nothing is kept while the holder is asked: two starts never wait
        // for each other.
        Release();
        if (AskHolder(held, token) == TAnswer::Raised)
            return TClaim::Answered;
        if (deadline.hasExpired())
            return TClaim::Busy;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(RetryPauseMs, deadline.remainingTime())));
    }
}

TSingleInstance::TAnswer TSingleInstance::AskHolder(const QString& folder, const QByteArray& token)
{
    TAnswer answer = TAnswer::Nobody;
    for (const QString& name : ServerNamesOf(folder)) {
        answer = AskAt(name, token);
        if (answer != TAnswer::Nobody)
            return answer;
    }
    return answer;
}

TSingleInstance::TAnswer TSingleInstance::AskAt(const QString& serverName, const QByteArray& token)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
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

bool TSingleInstance::Listen(const QString& folder)
{
    auto listen = [this](const QString& name) {
        auto* server = new QLocalServer(this);
        // The socket of a copy that was killed; the claim is ours now, so
        // its name is too.
        bool listening = server->listen(name);
        if (!listening) {
            QLocalServer::removeServer(name);
            listening = server->listen(name);
        }
        if (!listening) {
            // Too full to take a socket, or no sockets there.
            delete server;
            return false;
        }
#ifdef Q_OS_UNIX
        // Reachable by this user only; the folder lets nobody else put
        // another in its place.
        ::chmod(QFile::encodeName(server->fullServerName()).constData(), 0600);
#endif
        connect(server, &QLocalServer::newConnection, this, [this, server] {
            while (server->hasPendingConnections())
                Serve(server->nextPendingConnection());
        });
        FServers.push_back(server);
        return true;
    };
    // The user's short folder is made only when no place there is will do.
    for (const bool make : { false, true })
        for (const QString& name : ServerNamesOf(folder, make))
            if (listen(name))
                return true;
    return false;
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
        const bool raised = FAnswering && (!OnRaise || OnRaise(PlainToken(token) ? token : QByteArray()));
        socket->write(raised ? "ok\n" : "no\n");
        socket->disconnectFromServer();
    });
}

void TSingleInstance::StopAnswering()
{
    if (!FAnswering)
        return;
    // Connections already made are answered "no".
    FAnswering = false;
    for (QLocalServer* server : FServers) {
        server->close();
        server->deleteLater();
    }
    FServers.clear();
}
