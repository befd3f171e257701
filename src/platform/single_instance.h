#pragma once
// One copy of the game per player. Two copies would resume the same
// unfinished game and write their settings and high scores over each other,
// so a start that finds a copy of the same player running asks that copy to
// come to the front and ends.
//
// The claim is a lock file (QLockFile) beside a local socket on which the
// running copy answers; both live in a folder only the player can enter: the
// session's runtime folder, else the data folder. A claim left by a copy that
// was killed is taken over: a lock naming a dead process goes by itself, and
// one it cannot judge (cut short, or naming a number another process has
// since been given) goes when no process holds it open any more.
// Nothing goes over the network.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// The folder of a player's claim: $XDG_RUNTIME_DIR when it is a folder of
// this user's that nobody else may write into, else the game's data folder
// (beside the unfinished game).
QString InstanceFolder();

// What names the player's copy: the files it would write (the settings file
// and the data folder). Two starts that would write the same files are the
// same player.
QString InstanceKey();

// What a start that found the claim held and unanswered says on standard
// error: in the game's language and in English, under the game's title.
QByteArray BusyClaimMessage();

enum class TClaim {
    Claimed,     // this process is the player's copy now
    Answered,    // a running copy was asked to come to the front
    Busy,        // a copy holds the claim but does not answer (it is ending)
    Unavailable, // the folder cannot hold a claim (no permission, full disk)
};

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket go; key: what names the copy
    // (InstanceKey()), hashed into their names.
    TSingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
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

    QString LockFileName() const { return FLockName; }
    QString ServerName() const { return FServerName; }

private:
    enum class TAnswer { Raised, Closing, Nobody };
    TAnswer AskHolder(const QByteArray& token);
    bool Listen();
    void Serve(QLocalSocket* socket);

    QString FLockName;
    QString FServerName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
