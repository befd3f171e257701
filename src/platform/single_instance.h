#pragma once
// One copy of the game per player. Two copies would resume the same
// unfinished game and write their settings and high scores over each other,
// so a start that finds a copy of the same player running asks that copy to
// come to the front and ends.
//
// The claim is made on the very folders a copy writes into, the data folder
// and the settings file's folder: two starts that would write one of them are
// the same player, whatever else their environment says. Each folder is
// held by an advisory lock on the folder itself, which needs no free space
// and goes with the process however it ends, so a copy that was killed
// leaves nothing that holds up the next start. Beside each lock the copy
// answers on a local socket: in the folder itself, or, where its path is too
// long for a socket or the folder cannot take one, in a short folder of the
// user's own under /tmp. Nothing goes over the network.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

// The folders the player's copy writes into: the data folder (the unfinished
// game) and the folder of the settings file, each once. Two starts that
// share one of them are the same player.
QStringList InstanceFolders();

// What a start that found the claim held and unanswered says on standard
// error: in the game's language and in English, under the game's title.
QByteArray BusyClaimMessage();
// What a start says that cannot lock a folder it would write into (it cannot
// tell whether another copy writes there) and so does not run.
QString UnavailableClaimMessage(const QString& folder, const QString& reason);

enum class TClaim {
    Claimed,     // this process is the player's copy now
    Answered,    // a running copy was asked to come to the front
    Busy,        // a copy holds the claim but does not answer (it is ending)
    Unavailable, // a folder cannot be locked: whether a copy runs is unknown
};

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // folders: what the copy writes into (InstanceFolders()).
    explicit TSingleInstance(const QStringList& folders, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Takes the claim, or, when a live copy holds it, hands that copy the
    // request to come to the front (token: the desktop's activation token
    // for it, may be empty). A copy that holds the claim without answering,
    // or answers that it is closing, is waited for up to waitMs; then the
    // result is Busy. Runs an event loop of its own while it waits for an
    // answer, so that it works with a copy in the same thread too.
    TClaim Claim(int waitMs, const QByteArray& token = {});

    // After Claimed: the running copy's answer to a request to come to the
    // front, given the token; false once the copy is closing, which sends
    // the new start to wait for the claim instead.
    std::function<bool(const QByteArray& token)> OnRaise;

    // The copy is closing: no more answers; a new start waits for the
    // claim, which goes with this object.
    void StopAnswering();

    // After Unavailable: the folder that could not be locked, and why.
    QString FailedFolder() const { return FFailedFolder; }
    QString FailReason() const { return FFailReason; }

    // Where the copy holding folder answers, in the order a start tries them
    // (the user's short folder made when make is true).
    static QStringList ServerNamesOf(const QString& folder, bool make = false);
    // Where this copy answers (after Claimed), one per folder.
    QStringList ServerNames() const;

    enum class TLockResult { Taken, Held, Failed };

private:
    using TLock = TLockResult;
    enum class TAnswer { Raised, Closing, Nobody };
    struct THold;
    TLock LockFolder(const QString& folder, THold& hold);
    void Release();
    TAnswer AskHolder(const QString& folder, const QByteArray& token);
    TAnswer AskAt(const QString& serverName, const QByteArray& token);
    bool Listen(const QString& folder);
    void Serve(QLocalSocket* socket);

    QStringList FFolders;
    std::vector<std::unique_ptr<THold>> FHolds;
    std::vector<QLocalServer*> FServers;
    bool FAnswering = false;
    QString FFailedFolder;
    QString FFailReason;
};
