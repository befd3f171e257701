// One copy per player: the claim, the request to come to the front, and a
// claim left behind by a copy that was killed.

#include "lock_fixture.h"
#include "platform/single_instance.h"
#include "testsupport.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;

    // A copy of the game as far as its claim goes; it records each request
    // to come to the front and answers it as a copy with its window open
    // (or closed) would.
    struct TCopy {
        TSingleInstance Claim;
        QList<QByteArray> Raised;
        bool Open = true;
        TCopy(const QString& folder, const QString& key = QStringLiteral("player"))
            : Claim(folder, key)
        {
            Claim.OnRaise = [this](const QByteArray& token) {
                Raised.append(token);
                return Open;
            };
        }
    };

#ifdef Q_OS_UNIX
    // The socket file a killed copy leaves: bound once, nobody listening.
    static void LeaveDeadSocket(const QString& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));
    }
#endif

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Tolvenar"));
        QCoreApplication::setApplicationName(QStringLiteral("Quiltra"));
    }

    void secondStartAsksTheRunningCopy()
    {
        const QString folder = Folder.filePath(QStringLiteral("second"));
        auto first = std::make_unique<TCopy>(folder);
        QCOMPARE(first->Claim.Claim(0), TClaim::Claimed);
        QVERIFY(QFileInfo::exists(first->Claim.LockFileName()));

        // The same player: the running copy is asked, with the desktop's
        // token, and the new start is not the player's copy.
        TCopy second(folder);
        QCOMPARE(second.Claim.Claim(0, "desktop-token_1"), TClaim::Answered);
        QCOMPARE(first->Raised, QList<QByteArray>({ "desktop-token_1" }));
        // A token that could break the line is not passed on.
        TCopy third(folder);
        QCOMPARE(third.Claim.Claim(0, "two\nlines"), TClaim::Answered);
        QCOMPARE(first->Raised, QList<QByteArray>({ "desktop-token_1", QByteArray() }));
        QVERIFY(second.Raised.isEmpty() && third.Raised.isEmpty());

        // Another player (other files) in the same folder has a claim of
        // its own.
        TCopy other(folder, QStringLiteral("another player"));
        QCOMPARE(other.Claim.Claim(0), TClaim::Claimed);
        QCOMPARE(first->Raised.size(), 2);

        // Once the first copy has ended, the next start is the copy.
        first.reset();
        TCopy next(folder);
        QCOMPARE(next.Claim.Claim(0), TClaim::Claimed);
    }

    void closingCopyIsWaitedForNotReplaced()
    {
        const QString folder = Folder.filePath(QStringLiteral("closing"));
        auto first = std::make_unique<TCopy>(folder);
        QCOMPARE(first->Claim.Claim(0), TClaim::Claimed);
        // Its window has closed; it answers "no" and keeps its claim
        // until it ends.
        first->Open = false;
        TCopy second(folder);
        QCOMPARE(second.Claim.Claim(0), TClaim::Busy);
        QCOMPARE(first->Raised.size(), 1);
        // It answers no more at all: the lock is held by a live process
        // and stays.
        first->Claim.StopAnswering();
        QCOMPARE(second.Claim.Claim(0), TClaim::Busy);
        QVERIFY(QFileInfo::exists(first->Claim.LockFileName()));
        QCOMPARE(first->Raised.size(), 1);
        first.reset();
        QCOMPARE(second.Claim.Claim(0), TClaim::Claimed);
    }

    void liveLockWithoutAnswerIsKept()
    {
        // A holder that has only just locked (or cannot listen): its lock is
        // never removed under it.
        TCopy copy(Folder.filePath(QStringLiteral("live")));
        QVERIFY(QDir().mkpath(Folder.filePath(QStringLiteral("live"))));
        QLockFile holder(copy.Claim.LockFileName());
        holder.setStaleLockTime(0);
        QVERIFY(holder.tryLock(0));
        QCOMPARE(copy.Claim.Claim(0), TClaim::Busy);
        QVERIFY(holder.isLocked());
        QVERIFY(QFileInfo::exists(holder.fileName()));
        holder.unlock();
        QCOMPARE(copy.Claim.Claim(0), TClaim::Claimed);
    }

    void claimLeftBehindIsTakenOver_data() { AddStaleLockRows(); }
    void claimLeftBehindIsTakenOver()
    {
        QFETCH(TStaleLock, kind);
        const QString folder = Folder.filePath(QStringLiteral("stale-%1").arg(int(kind)));
        QVERIFY(QDir().mkpath(folder));
        TCopy copy(folder);
        LeaveStaleLock(copy.Claim.LockFileName(), kind);
        if (QTest::currentTestFailed())
            return;
#ifdef Q_OS_UNIX
        LeaveDeadSocket(copy.Claim.ServerName());
        if (QTest::currentTestFailed())
            return;
#endif
        QCOMPARE(copy.Claim.Claim(0), TClaim::Claimed);
        // It answers on the socket name the dead copy had left.
        TCopy second(folder);
        QCOMPARE(second.Claim.Claim(0), TClaim::Answered);
        QCOMPARE(copy.Raised.size(), 1);
    }

    void strayRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("no end of line") << QByteArray(4000, 'r');
        QTest::newRow("unknown request") << QByteArray("quit\n");
        QTest::newRow("raise with more glued on") << QByteArray("raised\n");
        QTest::newRow("empty line") << QByteArray("\n");
    }
    void strayRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        TCopy copy(Folder.filePath(QStringLiteral("stray-%1").arg(QTest::currentDataTag())));
        QCOMPARE(copy.Claim.Claim(0), TClaim::Claimed);
        QLocalSocket socket;
        socket.connectToServer(copy.Claim.ServerName());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        socket.flush();
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QVERIFY(!socket.readAll().startsWith("ok"));
        QVERIFY(copy.Raised.isEmpty());
        // The copy still answers a real request.
        TCopy second(Folder.filePath(QStringLiteral("stray-%1").arg(QTest::currentDataTag())));
        QCOMPARE(second.Claim.Claim(0), TClaim::Answered);
        QCOMPARE(copy.Raised.size(), 1);
    }

    void claimFolderIsThePlayersOwn_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QFile::Permissions>("permissions");
        QTest::addColumn<bool>("used");
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QFile::Permissions everyone = owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QTest::newRow("private runtime folder") << QStringLiteral("private") << owner << true;
        QTest::newRow("runtime folder others may write") << QStringLiteral("open") << everyone << false;
        QTest::newRow("runtime folder missing") << QStringLiteral("missing") << owner << false;
        QTest::newRow("relative runtime folder") << QStringLiteral("relative") << owner << false;
        QTest::newRow("no runtime folder") << QString() << owner << false;
    }
    void claimFolderIsThePlayersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(QFile::Permissions, permissions);
        QFETCH(bool, used);
        TTestEnvironment env;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        QString path;
        if (runtime == QLatin1String("relative")) {
            path = QStringLiteral("relative/runtime");
        } else if (!runtime.isEmpty()) {
            path = Folder.filePath(QStringLiteral("runtime-") + runtime);
            if (runtime != QLatin1String("missing")) {
                QVERIFY(QDir().mkpath(path));
                QVERIFY(QFile::setPermissions(path, permissions));
            }
        }
        if (path.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
        const QString folder = InstanceFolder();
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(data.startsWith(env.DataFolder()));
        QCOMPARE(folder, used ? QFileInfo(path).absoluteFilePath() : data);
    }

    void playerIsNamedByTheirFiles()
    {
        // Other settings or another data folder: another player.
        TTestEnvironment env;
        const QString key = InstanceKey();
        QVERIFY(key.contains(env.SettingsFile()));
        QVERIFY(key.contains(env.DataFolder()));
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(QStringLiteral("elsewhere"))));
        const QString elsewhere = InstanceKey();
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY(elsewhere != key);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
