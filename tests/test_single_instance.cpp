// One copy per player: the claim, the request to come to the front, a claim
// left behind by a copy that was killed, and the claim on folders that are
// full, deep, or shared with another start by one file only.

#include "platform/single_instance.h"
#include "testsupport.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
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
        explicit TCopy(const QStringList& folders)
            : Claim(folders)
        {
            Claim.OnRaise = [this](const QByteArray& token) {
                Raised.append(token);
                return Open;
            };
        }
    };

    // A player's two folders (data, settings) under the test's folder.
    QStringList Player(const QString& name) const
    {
        return { Folder.filePath(name + QStringLiteral("/data")), Folder.filePath(name + QStringLiteral("/config")) };
    }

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
        const QStringList player = Player(QStringLiteral("second"));
        auto first = std::make_unique<TCopy>(player);
        QCOMPARE(first->Claim.Claim(0), TClaim::Claimed);
        QCOMPARE(first->Claim.ServerNames().size(), 2);

        // The same player: the running copy is asked, with the desktop's
        // token, and the new start is not the player's copy.
        TCopy second(player);
        QCOMPARE(second.Claim.Claim(0, "desktop-token_1"), TClaim::Answered);
        QCOMPARE(first->Raised, QList<QByteArray>({ "desktop-token_1" }));
        // A token that could break the line is not passed on.
        TCopy third(player);
        QCOMPARE(third.Claim.Claim(0, "two\nlines"), TClaim::Answered);
        QCOMPARE(first->Raised, QList<QByteArray>({ "desktop-token_1", QByteArray() }));
        QVERIFY(second.Raised.isEmpty() && third.Raised.isEmpty());

        // Another player (other folders) has a claim of their own.
        TCopy other(Player(QStringLiteral("second-other")));
        QCOMPARE(other.Claim.Claim(0), TClaim::Claimed);
        QCOMPARE(first->Raised.size(), 2);

        // Once the first copy has ended, the next start is the copy.
        first.reset();
        TCopy next(player);
        QCOMPARE(next.Claim.Claim(0), TClaim::Claimed);
    }

    // Two starts that would write one file alike are one player, whichever
    // file it is; the claim never depends on anything else.
    void oneSharedFolderIsOnePlayer_data()
    {
        QTest::addColumn<bool>("sameData");
        QTest::addColumn<bool>("sameSettings");
        QTest::newRow("only the settings folder differs") << true << false;
        QTest::newRow("only the data folder differs") << false << true;
        QTest::newRow("both differ: two players") << false << false;
    }
    void oneSharedFolderIsOnePlayer()
    {
        QFETCH(bool, sameData);
        QFETCH(bool, sameSettings);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QStringList mine = Player(QStringLiteral("shared-") + tag);
        const QStringList theirs = Player(QStringLiteral("shared-other-") + tag);
        TCopy first(mine);
        QCOMPARE(first.Claim.Claim(0), TClaim::Claimed);
        TCopy second({ sameData ? mine[0] : theirs[0], sameSettings ? mine[1] : theirs[1] });
        QCOMPARE(second.Claim.Claim(0), sameData || sameSettings ? TClaim::Answered : TClaim::Claimed);
        QCOMPARE(first.Raised.size(), sameData || sameSettings ? 1 : 0);
    }

    void closingCopyIsWaitedForNotReplaced()
    {
        const QStringList player = Player(QStringLiteral("closing"));
        auto first = std::make_unique<TCopy>(player);
        QCOMPARE(first->Claim.Claim(0), TClaim::Claimed);
        // Its window has closed; it answers "no" and keeps its claim
        // until it ends.
        first->Open = false;
        TCopy second(player);
        QCOMPARE(second.Claim.Claim(0), TClaim::Busy);
        QCOMPARE(first->Raised.size(), 1);
        // It answers no more at all: the claim is held by a live process
        // and stays.
        first->Claim.StopAnswering();
        QCOMPARE(second.Claim.Claim(0), TClaim::Busy);
        QCOMPARE(first->Raised.size(), 1);
        first.reset();
        QCOMPARE(second.Claim.Claim(0), TClaim::Claimed);
    }

#ifdef Q_OS_UNIX
    void liveLockWithoutAnswerIsKept()
    {
        // A holder that has only just locked (or cannot listen): its claim
        // is never taken from under it.
        const QStringList player = Player(QStringLiteral("live"));
        QVERIFY(QDir().mkpath(player[1]));
        const int holder = ::open(QFile::encodeName(player[1]).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        TCopy copy(player);
        QCOMPARE(copy.Claim.Claim(0), TClaim::Busy);
        // Nothing of the player's was kept by the start that gave up.
        QCOMPARE(copy.Claim.Claim(0), TClaim::Busy);
        ::close(holder);
        QCOMPARE(copy.Claim.Claim(0), TClaim::Claimed);
    }

    // A copy killed outright leaves its socket; its lock goes with it, and
    // the next start is the copy and answers where the dead one did.
    void claimOfAKilledCopyIsTakenOver()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
            QSKIP("flock(1) is not installed (util-linux)");
        const QStringList player = Player(QStringLiteral("killed"));
        for (const QString& folder : player)
            QVERIFY(QDir().mkpath(folder));
        QProcess holder;
        // The lock is the shell's own open folder, which goes with it.
        holder.start(QStringLiteral("bash"), { QStringLiteral("-c"),
                                                 QStringLiteral("exec 9<\"$1\" && flock -x 9 && echo held && exec sleep 600"),
                                                 QStringLiteral("holder"), player[0] });
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(20000));
        for (const QString& folder : player) {
            LeaveDeadSocket(TSingleInstance::ServerNamesOf(folder).first());
            if (QTest::currentTestFailed())
                return;
        }
        TCopy copy(player);
        QCOMPARE(copy.Claim.Claim(0), TClaim::Busy);
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QCOMPARE(copy.Claim.Claim(0), TClaim::Claimed);
        QVERIFY(copy.Claim.ServerNames().contains(TSingleInstance::ServerNamesOf(player[0]).first()));
        TCopy second(player);
        QCOMPARE(second.Claim.Claim(0), TClaim::Answered);
        QCOMPARE(copy.Raised.size(), 1);
    }
#endif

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
        const QStringList player = Player(QStringLiteral("stray-%1").arg(QTest::currentDataTag()));
        TCopy copy(player);
        QCOMPARE(copy.Claim.Claim(0), TClaim::Claimed);
        QLocalSocket socket;
        socket.connectToServer(copy.Claim.ServerNames().first());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        socket.flush();
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QVERIFY(!socket.readAll().startsWith("ok"));
        QVERIFY(copy.Raised.isEmpty());
        // The copy still answers a real request.
        TCopy second(player);
        QCOMPARE(second.Claim.Claim(0), TClaim::Answered);
        QCOMPARE(copy.Raised.size(), 1);
    }

    // The folders come from the player's files alone: a runtime folder, be
    // it private, open to others or missing, neither holds the claim nor
    // moves it, so two starts that differ in it are one player.
    void runtimeFolderNeverHoldsTheClaim_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("private, then none") << QStringLiteral("private") << QString();
        QTest::newRow("none, then private") << QString() << QStringLiteral("private");
        QTest::newRow("others may write into it") << QStringLiteral("open") << QStringLiteral("open");
        QTest::newRow("open, then private") << QStringLiteral("open") << QStringLiteral("private");
        QTest::newRow("missing, then private") << QStringLiteral("missing") << QStringLiteral("private");
    }
    void runtimeFolderNeverHoldsTheClaim()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TTestEnvironment env;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QFile::Permissions everyone = owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        auto folders = [&](const QString& runtime) {
            const QString path = Folder.filePath(QStringLiteral("runtime-%1-%2").arg(QTest::currentDataTag(), runtime));
            if (runtime.isEmpty()) {
                qunsetenv("XDG_RUNTIME_DIR");
            } else {
                if (runtime != QLatin1String("missing")) {
                    QDir().mkpath(path);
                    QFile::setPermissions(path, runtime == QLatin1String("open") ? everyone : owner);
                }
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
            }
            const QStringList result = InstanceFolders();
            if (saved.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", saved);
            return result;
        };
        const QStringList expected = QStringList { QFileInfo(env.SettingsFile()).absolutePath(), env.DataFolder() + QStringLiteral("/Tolvenar/Quiltra") };
        TCopy one(folders(first));
        QCOMPARE(one.Claim.Claim(0), TClaim::Claimed);
        QStringList held = expected;
        held.sort();
        QCOMPARE(folders(first), held);
        TCopy two(folders(second));
        QCOMPARE(two.Claim.Claim(0), TClaim::Answered);
        QCOMPARE(one.Raised.size(), 1);
        // Nothing of the claim was left in a runtime folder.
        const QDir runtimes(Folder.path());
        for (const QString& name : runtimes.entryList({ QStringLiteral("runtime-*") }, QDir::Dirs))
            QVERIFY2(QDir(runtimes.filePath(name)).isEmpty(), qPrintable(name));
    }

#ifdef Q_OS_UNIX
    // A data folder whose path is too long for a socket: the copy answers
    // from a short folder of the user's own, which nobody else may enter,
    // and a second start is answered at once instead of waiting in vain.
    void deepFolderAnswersFromAShortPrivatePlace()
    {
        QString deep = Folder.filePath(QStringLiteral("deep"));
        while (QFile::encodeName(deep).size() < 200)
            deep += QStringLiteral("/a-rather-long-folder-name");
        TCopy first({ deep });
        QCOMPARE(first.Claim.Claim(0), TClaim::Claimed);
        QCOMPARE(first.Claim.ServerNames().size(), 1);
        const QString name = first.Claim.ServerNames().first();
        QVERIFY2(!name.startsWith(deep), qPrintable(name));
        const QFileInfo place(QFileInfo(name).absolutePath());
        QCOMPARE(place.ownerId(), ::geteuid());
        QCOMPARE(place.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                           | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
        TCopy second({ deep, Folder.filePath(QStringLiteral("deep-config")) });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(second.Claim.Claim(10000), TClaim::Answered);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(first.Raised.size(), 1);
    }
#endif

#ifdef Q_OS_LINUX
    // A folder with no room left: the lock needs none, the answer goes to
    // the short folder, and a second start is still one copy.
    void fullFolderStillHoldsTheClaim_data()
    {
        QTest::addColumn<bool>("inodes"); // out of inodes, else out of blocks
        QTest::newRow("out of blocks") << false;
        QTest::newRow("out of inodes") << true;
    }
    void fullFolderStillHoldsTheClaim()
    {
        QFETCH(bool, inodes);
        const QString mountPoint = Folder.filePath(QStringLiteral("full-%1").arg(int(inodes)));
        QVERIFY(QDir().mkpath(mountPoint));
        const QByteArray options = inodes ? "size=1m,nr_inodes=8" : "size=16k";
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, options.constData()) != 0)
            QSKIP("a small file system cannot be mounted here (needs root)");
        struct TUnmount {
            QByteArray Path;
            ~TUnmount() { ::umount2(Path.constData(), MNT_DETACH); }
        } unmount { QFile::encodeName(mountPoint) };
        const QString data = mountPoint + QStringLiteral("/Tolvenar/Quiltra");
        QVERIFY(QDir().mkpath(data));
        // Filled to the last block or inode.
        if (inodes) {
            for (int i = 0; QFile(QStringLiteral("%1/filler-%2").arg(mountPoint).arg(i)).open(QIODevice::WriteOnly); ++i)
                QVERIFY(i < 100);
        } else {
            QFile file(mountPoint + QStringLiteral("/filler"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (file.write(block) == block.size()) {
            }
        }
        QFile probe(data + QStringLiteral("/probe"));
        QVERIFY(!probe.open(QIODevice::WriteOnly) || probe.write(QByteArray(8192, 'x')) < 8192 || !probe.flush());
        probe.close();
        probe.remove();

        const QStringList player { data, Folder.filePath(QStringLiteral("full-config-%1").arg(int(inodes))) };
        TCopy first(player);
        QCOMPARE(first.Claim.Claim(0), TClaim::Claimed);
        TCopy second(player);
        QCOMPARE(second.Claim.Claim(5000), TClaim::Answered);
        QCOMPARE(first.Raised.size(), 1);
        // Sharing the full folder alone is enough.
        TCopy third({ data, Folder.filePath(QStringLiteral("full-elsewhere-%1").arg(int(inodes))) });
        QCOMPARE(third.Claim.Claim(5000), TClaim::Answered);
        QCOMPARE(first.Raised.size(), 2);
    }
#endif

    void playerIsNamedByTheirFiles()
    {
        // The data folder and the settings file's folder, each once.
        TTestEnvironment env;
        const QStringList folders = InstanceFolders();
        QCOMPARE(folders.size(), 2);
        QVERIFY(folders.contains(QFileInfo(env.SettingsFile()).absolutePath()));
        QVERIFY(folders.contains(env.DataFolder() + QStringLiteral("/Tolvenar/Quiltra")));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
