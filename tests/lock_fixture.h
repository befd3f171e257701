#pragma once
// Lock files as a process that died, or whose number came round again,
// leaves them behind: what QLockFile wrote for a real holder, put back
// without anyone holding it open.

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QtTest>

enum class TStaleLock {
    ProcessGone,  // the holder was killed
    CutShort,     // killed between creating the file and filling it
    ThisProcess,  // names this very process (its number came round again)
    OtherProgram, // names a live process of another program (process 1)
};

// The number of a process that has ended and been reaped.
inline qint64 EndedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// Leaves a lock of that kind at name, held by nobody.
inline void LeaveStaleLock(const QString& name, TStaleLock kind)
{
    QByteArray text;
    {
        // What QLockFile writes for this process, on this machine and boot.
        QLockFile real(name);
        QVERIFY(real.tryLock(0));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        text = file.readAll();
        file.close();
        real.unlock();
    }
    const qsizetype end = text.indexOf('\n');
    QVERIFY(end > 0);
    switch (kind) {
    case TStaleLock::ProcessGone: {
        const qint64 pid = EndedProcessId();
        QVERIFY(pid > 0);
        text = QByteArray::number(pid) + text.mid(end);
        break;
    }
    case TStaleLock::CutShort: text.clear(); break;
    case TStaleLock::ThisProcess: break;
    case TStaleLock::OtherProgram: text = "1" + text.mid(end); break;
    }
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

inline void AddStaleLockRows()
{
    QTest::addColumn<TStaleLock>("kind");
    QTest::newRow("holder killed") << TStaleLock::ProcessGone;
    QTest::newRow("cut short") << TStaleLock::CutShort;
    QTest::newRow("number now this process's") << TStaleLock::ThisProcess;
    QTest::newRow("number now another program's") << TStaleLock::OtherProgram;
}
Q_DECLARE_METATYPE(TStaleLock)
