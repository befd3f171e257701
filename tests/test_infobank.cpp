// Loading and saving the preferences and high scores.

#include "platform/errors.h"
#include "platform/resources.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

using namespace Infobank;

class TestInfobank : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    QSettings* Raw()
    {
        return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tolvenar"),
            QStringLiteral("Quiltra"), this);
    }

    void Store(const QVariantMap& values)
    {
        std::unique_ptr<QSettings> raw(Raw());
        for (auto it = values.begin(); it != values.end(); ++it)
            raw->setValue(it.key(), it.value());
    }

    static void VerifyDefaultsExceptPathsAndSwitches()
    {
        const QString folder = ExeFolder();
        QCOMPARE(MaskModal, 0);
        QCOMPARE(MusicBackground, folder + "music.mid");
        QCOMPARE(BackgroundMode, 0);
        QCOMPARE(BackgroundColor, 0x408000);
        QCOMPARE(DrawerMode, 0);
        QCOMPARE(DrawerColor, 0xFFFF);
        QCOMPARE(SoundPress, folder + "press.wav");
        QCOMPARE(SoundRelease, folder + "release.wav");
        QCOMPARE(SoundFixed, folder + "fixed.wav");
        QCOMPARE(SoundError, folder + "error.wav");
        QCOMPARE(SoundRotate, folder + "rotate.wav");
        QCOMPARE(SoundWin, folder + "win.wav");
        QCOMPARE(UserDefineH, 2);
        QCOMPARE(UserDefineV, 2);
    }

    static void VerifyAllDefaults()
    {
        VerifyDefaultsExceptPathsAndSwitches();
        QCOMPARE(BitmapFileName, QString());
        QCOMPARE(BitmapPath, QString());
        QCOMPARE(PuzzlePath, QString());
        QCOMPARE(Level, 0);
        QCOMPARE(SoundOn, true);
        QCOMPARE(MusicOn, true);
        QCOMPARE(ShowSourcePicture, true);
        for (int i = 0; i < RecordCount; ++i) {
            QCOMPARE(BasicRecorder[i], QStringLiteral("???"));
            QCOMPARE(MiddleRecorder[i], QStringLiteral("???"));
            QCOMPARE(AdvanceRecorder[i], QStringLiteral("???"));
            QCOMPARE(BasicRecorderTimer[i], 35999);
            QCOMPARE(MiddleRecorderTimer[i], 35999);
            QCOMPARE(AdvanceRecorderTimer[i], 35999);
        }
    }

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
    }
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    void firstRunGivesDefaultsAndSavesAllValues()
    {
        LoadSettings();
        VerifyAllDefaults();
        SaveSettings();

        std::unique_ptr<QSettings> raw(Raw());
        QStringList expected = { "Bitmap file name", "Bitmap path", "Puzzle path", "Level", "Sound", "Music",
            "Source picture", "Mask modal", "Music background", "Background mode", "Background color",
            "Drawer mode", "Drawer color", "Sound press", "Sound release", "Sound fixed", "Sound error",
            "Sound rotate", "Sound win" };
        for (int i = 0; i < 5; ++i)
            for (const char* table : { "Basic", "Middle", "Advance" })
                expected << QStringLiteral("%1 recorder%2").arg(table).arg(i)
                         << QStringLiteral("%1 recorder timer%2").arg(table).arg(i);
        expected << "User define array H" << "User define array V";
        QCOMPARE(expected.size(), ValueCount);
        QStringList stored = raw->allKeys();
        stored.sort();
        expected.sort();
        QCOMPARE(stored, expected);
        QCOMPARE(raw->value("Basic recorder timer4").toInt(), 35999);
        QCOMPARE(raw->value("Background color").toInt(), 0x408000);
        QCOMPARE(raw->value("Music").toInt(), 1);
        QCOMPARE(raw->value("Bitmap file name").toString(), QString());
    }

    void onlyLevelStoredLoadsItAndDefaults()
    {
        Store({ { "Level", 2 } });
        LoadSettings();
        QCOMPARE(Level, 2);
        Level = 0; // the rest must be exactly the defaults
        VerifyAllDefaults();
    }

    void switchesReadAnyNonZeroAsTrueAndWriteOne()
    {
        Store({ { "Sound", 5 }, { "Music", 0 }, { "Source picture", -1 } });
        LoadSettings();
        QCOMPARE(SoundOn, true);
        QCOMPARE(MusicOn, false);
        QCOMPARE(ShowSourcePicture, true);
        SaveSettings();
        std::unique_ptr<QSettings> raw(Raw());
        QCOMPARE(raw->value("Sound").toString(), QStringLiteral("1"));
        QCOMPARE(raw->value("Music").toString(), QStringLiteral("0"));
    }

    // Settings saved by the game in a place it has left name its own files
    // there; they load as the files the game has now, and the player's own
    // files stay as chosen, found or not.
    void ownFilesOfAnOldPlaceLoadAsTheCurrentOnes()
    {
        TScratchFolder scratch;
        QVERIFY(scratch.Write("mine.wav", "RIFF"));
        Store({ { "Music background", "/old/place/music.mid" }, { "Sound press", "/old/place/press.wav" },
            { "Sound win", "/old/place/win.wav" }, { "Sound fixed", scratch.Path("mine.wav") },
            { "Sound error", "/sounds/lost/boom.wav" }, { "Sound rotate", "/sounds/lost/rotate.wav" },
            { "Sound release", QString() } });
        LoadSettings();
        const QString folder = ExeFolder();
        QCOMPARE(MusicBackground, folder + "music.mid");
        QCOMPARE(SoundPress, folder + "press.wav");
        QCOMPARE(SoundWin, folder + "win.wav");
        QCOMPARE(SoundRelease, QString());
        QCOMPARE(SoundFixed, scratch.Path("mine.wav"));
        QCOMPARE(SoundError, QStringLiteral("/sounds/lost/boom.wav"));
        QCOMPARE(SoundRotate, QStringLiteral("/sounds/lost/rotate.wav"));
    }

    void everyValueRoundTrips()
    {
        LoadSettings();
        BitmapFileName = QStringLiteral("/home/小明/pictures/a, b \"quoted\" = c.bmp");
        BitmapPath = QStringLiteral("C:\\Pictures\\");
        PuzzlePath = QString();
        Level = 3;
        SoundOn = false;
        MaskModal = 2;
        BackgroundMode = 6;
        BackgroundColor = 0x123456;
        DrawerMode = 5;
        DrawerColor = int(0xFFFFFFFFu); // a DWORD with the top bit set
        SoundWin = QString();
        AdvanceRecorder[4] = QStringLiteral("阿明");
        AdvanceRecorderTimer[4] = 75;
        UserDefineH = 12;
        UserDefineV = 3;
        SaveSettings();

        LoadDefaults();
        BitmapFileName.clear();
        AdvanceRecorder[4].clear();
        LoadSettings();
        QCOMPARE(BitmapFileName, QStringLiteral("/home/小明/pictures/a, b \"quoted\" = c.bmp"));
        QCOMPARE(BitmapPath, QStringLiteral("C:\\Pictures\\"));
        QCOMPARE(PuzzlePath, QString());
        QCOMPARE(Level, 3);
        QCOMPARE(SoundOn, false);
        QCOMPARE(MaskModal, 2);
        QCOMPARE(BackgroundMode, 6);
        QCOMPARE(BackgroundColor, 0x123456);
        QCOMPARE(DrawerMode, 5);
        QCOMPARE(DrawerColor, -1);
        QCOMPARE(SoundWin, QString());
        QCOMPARE(AdvanceRecorder[4], QStringLiteral("阿明"));
        QCOMPARE(AdvanceRecorderTimer[4], 75);
        QCOMPARE(UserDefineH, 12);
        QCOMPARE(UserDefineV, 3);
    }

    void valueWithoutNumberStopsTheLoadThere()
    {
        // "Level" comes before "Mask modal" in the order of reading, the
        // background mode after it.
        Store({ { "Level", 1 }, { "Mask modal", "three" }, { "Background mode", 4 } });
        try {
            LoadSettings();
            QFAIL("no error raised");
        } catch (const ERegistryException& e) {
            QVERIFY2(e.Message().contains("Mask modal"), qPrintable(e.Message()));
        }
        QCOMPARE(Level, 1);
        QCOMPARE(MaskModal, 0);
        QCOMPARE(BackgroundMode, 0);
        QCOMPARE(SoundOn, true);
    }

    void valuesThatWouldBreakTheGameAreBroughtIntoRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("mask set too high") << "Mask modal" << 4 << 0;
        QTest::newRow("mask set negative") << "Mask modal" << -1 << 0;
        QTest::newRow("mask set in range") << "Mask modal" << 3 << 3;
        QTest::newRow("background mode") << "Background mode" << 7 << 0;
        QTest::newRow("drawer mode") << "Drawer mode" << -2 << 0;
        QTest::newRow("columns zero") << "User define array H" << 0 << 2;
        QTest::newRow("columns many") << "User define array H" << 40 << 12;
        QTest::newRow("rows one") << "User define array V" << 1 << 2;
        QTest::newRow("rows thirteen") << "User define array V" << 13 << 12;
        QTest::newRow("level left for the window") << "Level" << 7 << 7;
    }

    void valuesThatWouldBreakTheGameAreBroughtIntoRange()
    {
        QFETCH(QString, name);
        QFETCH(int, stored);
        QFETCH(int, loaded);
        Store({ { name, stored } });
        LoadSettings();
        const int actual = name == "Mask modal" ? MaskModal
            : name == "Background mode"         ? BackgroundMode
            : name == "Drawer mode"             ? DrawerMode
            : name == "User define array H"     ? UserDefineH
            : name == "User define array V"     ? UserDefineV
                                                : Level;
        QCOMPARE(actual, loaded);
    }

    void rangeIsKeptAlsoWhenTheLoadStops()
    {
        Store({ { "Mask modal", 9 }, { "Drawer color", "yellow" } });
        QVERIFY_THROWS_EXCEPTION(ERegistryException, LoadSettings());
        QCOMPARE(MaskModal, 0);
    }

    void unreadableFileCountsAsMissingAndIsKeptAside()
    {
        QDir().mkpath(QFileInfo(Env->SettingsFile()).path());
        QFile file(Env->SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray garbage;
        for (int i = 0; i < 4096; ++i)
            garbage.append(char((i * 7919) & 0xFF));
        file.write(garbage);
        file.close();

        LoadSettings(); // must not raise
        VerifyAllDefaults();
        SaveSettings();
        std::unique_ptr<QSettings> raw(Raw());
        QCOMPARE(raw->value("Level").toInt(), 0);
        // The player's unreadable file is not lost.
        QFile kept(Env->SettingsFile() + ".bad");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
    }

    void unwritableFolderSavesNothingSilently()
    {
        // A path through a plain file cannot be created, whoever runs this.
        QFile blocker(Env->ConfigFolder() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName() + "/config");
        LoadSettings();
        Level = 2;
        SaveSettings(); // nothing saved, nothing raised
        LoadSettings();
        QCOMPARE(Level, 0);
        QVERIFY(Env->Errors.isEmpty());
    }

    void loadDefaultsLeavesScoresLevelSwitchesAndPaths()
    {
        LoadSettings();
        Level = 2;
        SoundOn = false;
        BitmapFileName = "x.bmp";
        BasicRecorder[0] = "Ann";
        BasicRecorderTimer[0] = 60;
        UserDefineH = 7;
        MaskModal = 3;
        LoadDefaults();
        QCOMPARE(Level, 2);
        QCOMPARE(SoundOn, false);
        QCOMPARE(BitmapFileName, QStringLiteral("x.bmp"));
        QCOMPARE(BasicRecorder[0], QStringLiteral("Ann"));
        QCOMPARE(BasicRecorderTimer[0], 60);
        VerifyDefaultsExceptPathsAndSwitches();
    }
};

QTEST_GUILESS_MAIN(TestInfobank)
#include "test_infobank.moc"
