// A process killed while it saved the settings leaves Quiltra.conf.lock
// behind; no such lock may hold up or stop the next save. A lock held by a
// live writer is waited for, never taken away.

#include "lock_fixture.h"
#include "platform/registry.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QFile>
#include <QLockFile>
#include <QtTest>

class TestSettingsLock : public QObject {
    Q_OBJECT

    static QString Key() { return QStringLiteral("\\Software\\Tolvenar\\Quiltra"); }

private slots:
    void staleLockNeverStopsASave_data() { AddStaleLockRows(); }
    void staleLockNeverStopsASave()
    {
        QFETCH(TStaleLock, kind);
        TTestEnvironment env;
        Infobank::LoadSettings();
        Infobank::SaveSettings();
        const QString lockName = env.SettingsFile() + QStringLiteral(".lock");
        LeaveStaleLock(lockName, kind);
        if (QTest::currentTestFailed())
            return;
        {
            // Opened for writing, nothing stands in the save's way.
            TRegistry registry;
            QVERIFY(registry.OpenKey(Key(), true));
            QVERIFY(!QFileInfo::exists(lockName));
        }
        // The whole save goes through and leaves no lock.
        Infobank::Level = 2;
        Infobank::BasicRecorder[0] = QStringLiteral("阿明");
        Infobank::BasicRecorderTimer[0] = 77;
        LeaveStaleLock(lockName, kind);
        if (QTest::currentTestFailed())
            return;
        Infobank::SaveSettings();
        QVERIFY(!QFileInfo::exists(lockName));
        QFile file(env.SettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("Level=2")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Basic%20recorder%20timer0=77")), qPrintable(text));
        Infobank::LoadSettings();
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("阿明"));
    }

    void liveWritersLockIsKept()
    {
        TTestEnvironment env;
        Infobank::LoadSettings();
        Infobank::SaveSettings();
        QLockFile writer(env.SettingsFile() + QStringLiteral(".lock"));
        QVERIFY(writer.tryLock(0));
        {
            TRegistry registry;
            QVERIFY(registry.OpenKey(Key(), true));
            QVERIFY(writer.isLocked());
            QVERIFY(QFileInfo::exists(writer.fileName()));
            // Let go before the registry saves, which waits for the lock.
            writer.unlock();
            registry.WriteInteger(QStringLiteral("Level"), 1);
        }
        QVERIFY(!QFileInfo::exists(writer.fileName()));
        Infobank::LoadSettings();
        QCOMPARE(Infobank::Level, 1);
    }
};

QTEST_MAIN(TestSettingsLock)
#include "test_settings_lock.moc"
