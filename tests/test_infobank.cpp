// Loading and saving the preferences and high scores.

#include "platform/errors.h"
#include "platform/resources.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace Infobank;

// Tests the Infobank globals through LoadSettings, SaveSettings, LoadDefaults and
// TSettingsChanges. QtTest calls init before each test function, so every test starts from cleared
// settings. A test plants raw values with Store, or writes bytes straight into
// Env->SettingsFile(). It then loads and checks the globals, and after a save reads the store back
// through Raw().
class TestInfobank : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    // Returns a QSettings on the native format and user scope, under the organisation and
    // application names the tests inspect. Through it a test can plant or read values without
    // going through LoadSettings and SaveSettings. It is parented to the test object, but callers
    // wrap it in unique_ptr. Deleting a QObject child removes it from its parent, so it is freed
    // as soon as the caller's scope ends.
    QSettings* Raw()
    {
        return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tolvenar"),
            QStringLiteral("Quiltra"), this);
    }

    // Plants raw values for the next LoadSettings. QSettings writes pending changes when it is
    // destroyed, so the unique_ptr going out of scope at the end of this function puts the values
    // on disk before the caller loads.
    void Store(const QVariantMap& values)
    {
        std::unique_ptr<QSettings> raw(Raw());
        for (auto it = values.begin(); it != values.end(); ++it)
            raw->setValue(it.key(), it.value());
    }

    // Checks only the values LoadDefaults resets, as loadDefaultsLeavesScoresLevelSwitchesAndPaths
    // shows: the sound and music paths built from ExeFolder, the modes and colours, a 2 by 2
    // custom grid and board size 0. Picture paths, level, switches and scores are left out because
    // LoadDefaults keeps them.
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
        QCOMPARE(BoardSize, 0);
    }

    // The whole first-run state: the values LoadDefaults resets, plus empty picture and puzzle
    // paths, level 0, the switches, the drawer and ghost options, and empty score tables.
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
        QCOMPARE(ClickToLift, false); // the drag stays the way to play
        QCOMPARE(AskBeforeNewGame, true); // a slip throws no game away
        QCOMPARE(DrawerSize, 100);        // the drawer's pieces at full size
        QCOMPARE(DrawerByColour, false);
        QCOMPARE(DrawerEdgesOnly, false);
        QCOMPARE(GhostPicture, false);
        QCOMPARE(GhostStrength, GhostDefault);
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
    // Clearing the settings here means no test sees values stored by a test that ran before it.
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
    }
    // Setting the pointer to null keeps the member from pointing at a freed environment between
    // tests.
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    // With nothing stored, the load gives the defaults, and the first save writes every value, not
    // only the changed ones. The stored key list must match exactly, so a new stored value needs
    // its name added here as well.
    void firstRunGivesDefaultsAndSavesAllValues()
    {
        LoadSettings();
        VerifyAllDefaults();
        SaveSettings();

        std::unique_ptr<QSettings> raw(Raw());
        // 19 names here, then 30 score keys, then 2 grid keys: 19 + 30 + 2 = 51, which must equal
        // ClassicValueCount.
        QStringList expected = { "Bitmap file name", "Bitmap path", "Puzzle path", "Level", "Sound", "Music",
            "Source picture", "Mask modal", "Music background", "Background mode", "Background color",
            "Drawer mode", "Drawer color", "Sound press", "Sound release", "Sound fixed", "Sound error",
            "Sound rotate", "Sound win" };
        // 5 rows × 3 tables × 2 keys = 30 keys, named like "Basic recorder0" and "Basic recorder
        // timer0".
        for (int i = 0; i < 5; ++i)
            for (const char* table : { "Basic", "Middle", "Advance" })
                expected << QStringLiteral("%1 recorder%2").arg(table).arg(i)
                         << QStringLiteral("%1 recorder timer%2").arg(table).arg(i);
        expected << "User define array H" << "User define array V";
        QCOMPARE(expected.size(), ClassicValueCount);
        // 14 more names take the count from 51 to 65, which must equal ValueCount.
        expected << "Board size" << "Drawer width" << "Drawer edge first" << "Click to lift" << "Ask before a new game"
                 << "Guide left" << "Guide top" << "Guide width" << "Guide height" << "Drawer piece size"
                 << "Drawer by colour" << "Drawer edges only" << "Ghost picture" << "Ghost strength";
        QCOMPARE(expected.size(), ValueCount);
        expected << GameFolderValue; // beside the values: where the game's own files are
        // Both lists are sorted, so the comparison does not depend on the order QSettings reports
        // keys. EnteredGameValue is not expected: with no entered game, nothing is written for it.
        QStringList stored = raw->allKeys();
        stored.sort();
        expected.sort();
        QCOMPARE(stored, expected);
        // Spot checks: times and colours are stored as numbers, a switch that is on as 1, and an
        // empty bitmap name as an empty string.
        QCOMPARE(raw->value("Basic recorder timer4").toInt(), 35999);
        QCOMPARE(raw->value("Background color").toInt(), 0x408000);
        QCOMPARE(raw->value("Music").toInt(), 1);
        QCOMPARE(raw->value("Bitmap file name").toString(), QString());
    }

    // The won game the tables took their last time from: written in the
    // same save as the tables, read back, gone from the store when there is
    // none; settings saved before it existed load with none.
    void enteredGameGoesWithTheTables()
    {
        // Before any game is entered, the load leaves it empty.
        LoadSettings();
        QVERIFY(EnteredGame.isEmpty());
        BasicRecorder[0] = QStringLiteral("Jo");
        BasicRecorderTimer[0] = 61;
        EnteredGame = QStringLiteral("0123abcd");
        // One save writes both the entered game and the tables.
        QVERIFY(SaveSettings());
        {
            // The raw reader is scoped so that it is destroyed before the next LoadSettings.
            std::unique_ptr<QSettings> raw(Raw());
            QCOMPARE(raw->value(EnteredGameValue).toString(), QStringLiteral("0123abcd"));
            QCOMPARE(raw->value("Basic recorder0").toString(), QStringLiteral("Jo"));
        }
        // Both values are cleared first, so the reload proves they come from the store and not
        // from memory.
        EnteredGame.clear();
        BasicRecorder[0].clear();
        LoadSettings();
        QCOMPARE(EnteredGame, QStringLiteral("0123abcd"));
        QCOMPARE(BasicRecorder[0], QStringLiteral("Jo"));
        // Gone when there is none; older settings have none.
        EnteredGame.clear();
        // Saving with no entered game must remove the key rather than keep the old one.
        QVERIFY(SaveSettings());
        {
            std::unique_ptr<QSettings> raw(Raw());
            QVERIFY(!raw->contains(EnteredGameValue));
        }
        // A leftover value is planted before the load. The load must clear it when the store has
        // no key, which is how settings saved before the key existed behave.
        EnteredGame = QStringLiteral("left over");
        LoadSettings();
        QVERIFY(EnteredGame.isEmpty());
        QCOMPARE(BasicRecorder[0], QStringLiteral("Jo"));
    }

    // A store holding just one value: that value loads, and every other one takes its default.
    void onlyLevelStoredLoadsItAndDefaults()
    {
        Store({ { "Level", 2 } });
        LoadSettings();
        QCOMPARE(Level, 2);
        // Level is put back by hand so that VerifyAllDefaults can check everything else is exactly
        // the default.
        Level = 0; // the rest must be exactly the defaults
        VerifyAllDefaults();
    }

    void switchesReadAnyNonZeroAsTrueAndWriteOne()
    {
        // 5 and -1 must both read as on, and 0 as off.
        Store({ { "Sound", 5 }, { "Music", 0 }, { "Source picture", -1 }, { "Click to lift", 7 }, { "Ask before a new game", 0 } });
        LoadSettings();
        QCOMPARE(SoundOn, true);
        QCOMPARE(MusicOn, false);
        QCOMPARE(ShowSourcePicture, true);
        QCOMPARE(ClickToLift, true);
        QCOMPARE(AskBeforeNewGame, false);
        SaveSettings();
        std::unique_ptr<QSettings> raw(Raw());
        // The values are compared as strings, which pins the written form to exactly "1" or "0",
        // not to the 5 first read.
        QCOMPARE(raw->value("Sound").toString(), QStringLiteral("1"));
        QCOMPARE(raw->value("Music").toString(), QStringLiteral("0"));
        QCOMPARE(raw->value("Click to lift").toString(), QStringLiteral("1"));
        QCOMPARE(raw->value("Ask before a new game").toString(), QStringLiteral("0"));
    }

    // Settings saved by the game in a place it has left name its own files
    // there; they load as the files the game has now, and the player's own
    // files stay as chosen, found or not.
    void ownFilesOfAnOldPlaceLoadAsTheCurrentOnes()
    {
        // A real file, so mine.wav exists when the load looks at it.
        TScratchFolder scratch;
        QVERIFY(scratch.Write("mine.wav", "RIFF"));
        // The stored game folder /old/place/ is not ExeFolder. Files under it named like the
        // game's own move to the current folder: "/old/place/press.wav" becomes ExeFolder() +
        // "press.wav". mine.wav lies outside it and is kept. The /sounds/lost paths are kept
        // though the files may not exist, and the empty release sound stays empty.
        Store({ { "Game folder", "/old/place/" }, { "Music background", "/old/place/music.mid" },
            { "Sound press", "/old/place/press.wav" },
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

    // The player's own press and release sounds, named as the game's, on a
    // stick that is not plugged in: loaded, saved and loaded again, they are
    // still the player's; the save records where this game's files are.
    void ownSoundsOfflineSurviveLoadAndSave()
    {
        // The game folder stored is the current one, so nothing is rewritten. The press and
        // release files carry the game's file names but lie on another path.
        const QString stick = "/media/me/stick/";
        Store({ { "Game folder", ExeFolder() }, { "Sound press", stick + "press.wav" },
            { "Sound release", stick + "release.wav" } });
        // The second round loads what the first round's save wrote, so the save must keep the
        // player's paths and record ExeFolder as the game folder.
        for (int round = 0; round < 2; ++round) {
            LoadSettings();
            QCOMPARE(SoundPress, stick + "press.wav");
            QCOMPARE(SoundRelease, stick + "release.wav");
            QCOMPARE(SoundWin, ExeFolder() + "win.wav");
            SaveSettings();
            std::unique_ptr<QSettings> raw(Raw());
            QCOMPARE(raw->value("Game folder").toString(), ExeFolder());
            QCOMPARE(raw->value("Sound press").toString(), stick + "press.wav");
        }
    }

    void everyValueRoundTrips()
    {
        LoadSettings();
        // Non-ASCII text, a comma, quotes and an equals sign: characters with meaning in a
        // key=value file, which must survive the store's escaping.
        BitmapFileName = QStringLiteral("/home/小明/pictures/a, b \"quoted\" = c.bmp");
        BitmapPath = QStringLiteral("C:\\Pictures\\");
        PuzzlePath = QString();
        Level = 3;
        SoundOn = false;
        MaskModal = 2;
        BackgroundMode = 6;
        BackgroundColor = 0x123456;
        DrawerMode = 5;
        // All 32 bits set; as an int this is -1, which is the value the reload must give.
        DrawerColor = int(0xFFFFFFFFu); // a DWORD with the top bit set
        SoundWin = QString();
        AdvanceRecorder[4] = QStringLiteral("阿明");
        AdvanceRecorderTimer[4] = 75;
        UserDefineH = 12;
        UserDefineV = 3;
        BoardSize = 2;
        SaveSettings();

        // LoadDefaults resets the options. The path and score it keeps are cleared by hand, so the
        // reload has to restore them.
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
        QCOMPARE(BoardSize, 2);
    }

    // A stored value that is not a number raises ERegistryException naming it, yet the load reads
    // on. The value before it (Level) and the one after it (Background mode) are both loaded.
    void valueWithoutNumberTakesItsDefaultAndTheRestIsRead()
    {
        // "Level" comes before "Mask modal" in the order of reading, the
        // background mode after it.
        Store({ { "Level", 1 }, { "Mask modal", "three" }, { "Background mode", 4 } });
        try {
            LoadSettings();
            // Reached only if LoadSettings returns without raising.
            QFAIL("no error raised");
        } catch (const ERegistryException& e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid data type for 'Mask modal'"));
        }
        // Checked after the catch, so these show the state the failed load left behind.
        QCOMPARE(Level, 1);
        QCOMPARE(MaskModal, 0);
        QCOMPARE(BackgroundMode, 4);
        QCOMPARE(SoundOn, true);
    }

    // A player's file with five Basic scores and one value edited by hand:
    // the error names that value, it alone takes its default, and saving
    // writes back everything else the file held.
    void oneBadValueLosesNothingElse_data()
    {
        // Each row replaces one stored value with text that is not a number.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("bad");
        QTest::newRow("level") << "Level" << QVariant("abc");
        QTest::newRow("switch") << "Sound" << QVariant("yes");
        QTest::newRow("a score's time") << "Middle recorder timer0" << QVariant("abc");
        // An empty string, planted in Level, the first numeric value in the classic order.
        QTest::newRow("first number") << "Level" << QVariant("");
        // User define array V is the last name in the classic list.
        QTest::newRow("last value") << "User define array V" << QVariant("7x");
    }

    // On run 0 the load raises. The save that follows must write back every value the file held,
    // with the bad one at its default. Run 1 must then load without any error, and the same checks
    // hold on both runs.
    void oneBadValueLosesNothingElse()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, bad);
        const QStringList names = { "Ann", "Bo", "小明", "Dee", "Eve" };
        // Two equal times, 75 and 75, check that tied scores keep their names and order.
        const int times[5] = { 61, 75, 75, 300, 4000 };
        QVariantMap file = { { "Bitmap path", "C:\\Pictures\\" }, { "Level", 2 }, { "Sound", 0 },
            { "Drawer color", 0x123456 }, { "Middle recorder0", "Mo" }, { "Middle recorder timer0", 99 },
            { "Advance recorder4", "Al" }, { "Advance recorder timer4", 5000 }, { "User define array H", 7 },
            { "User define array V", 5 } };
        for (int i = 0; i < 5; ++i) {
            file.insert(QStringLiteral("Basic recorder%1").arg(i), names[i]);
            file.insert(QStringLiteral("Basic recorder timer%1").arg(i), times[i]);
        }
        // QVariantMap::insert replaces an existing key, so the bad value takes the place of Level,
        // Sound, Middle recorder timer0 or User define array V.
        file.insert(name, bad);
        Store(file);

        for (int run = 0; run < 2; ++run) { // as loaded, and again after saving
            try {
                LoadSettings();
                // Passes only on the second run, after the save has removed the bad value.
                QVERIFY2(run == 1, "no error raised");
            } catch (const ERegistryException& e) {
                QVERIFY2(run == 0, "the saved file still holds the bad value");
                QCOMPARE(e.Message(), QStringLiteral("Invalid data type for '%1'").arg(name));
            }
            for (int i = 0; i < 5; ++i) {
                QCOMPARE(BasicRecorder[i], names[i]);
                QCOMPARE(BasicRecorderTimer[i], times[i]);
            }
            QCOMPARE(BitmapPath, QStringLiteral("C:\\Pictures\\"));
            QCOMPARE(Level, name == "Level" ? 0 : 2);
            // A bad Sound falls back to its default of on; otherwise the stored 0 reads as off.
            QCOMPARE(SoundOn, name == "Sound");
            QCOMPARE(DrawerColor, 0x123456);
            QCOMPARE(MiddleRecorder[0], QStringLiteral("Mo"));
            // 35999 is the empty-row time, the default for a score time.
            QCOMPARE(MiddleRecorderTimer[0], name == "Middle recorder timer0" ? 35999 : 99);
            QCOMPARE(AdvanceRecorder[4], QStringLiteral("Al"));
            QCOMPARE(AdvanceRecorderTimer[4], 5000);
            QCOMPARE(UserDefineH, 7);
            QCOMPARE(UserDefineV, name == "User define array V" ? 2 : 5);
            SaveSettings();
        }
    }

    // Each row stores one value and gives what it must load as. Mask modal is kept only within
    // 0..3. Columns and rows are pulled into 2..40, so 0 becomes 2 and 1000 becomes 40. Guide
    // width or height without the other gives 0, while Guide left and Level are kept as stored.
    // Board size is kept within 0..3. Drawer piece size keeps 25, 0 and 100 but turns 60 into 100.
    // Ghost strength outside its range becomes GhostDefault.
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
        QTest::newRow("columns forty") << "User define array H" << 40 << 40;
        QTest::newRow("columns too many") << "User define array H" << 41 << 40;
        QTest::newRow("rows one") << "User define array V" << 1 << 2;
        QTest::newRow("rows thirteen") << "User define array V" << 13 << 13;
        QTest::newRow("rows too many") << "User define array V" << 1000 << 40;
        QTest::newRow("drawer width negative") << "Drawer width" << -5 << 0;
        QTest::newRow("drawer width kept") << "Drawer width" << 333 << 333;
        QTest::newRow("guide width negative") << "Guide width" << -5 << 0;
        QTest::newRow("guide width with no height") << "Guide width" << 300 << 0;
        QTest::newRow("guide height with no width") << "Guide height" << 200 << 0;
        QTest::newRow("guide left off the left") << "Guide left" << -3000 << -3000;
        QTest::newRow("level left for the window") << "Level" << 7 << 7;
        QTest::newRow("board size unknown") << "Board size" << 4 << 0;
        QTest::newRow("board size negative") << "Board size" << -1 << 0;
        QTest::newRow("board size fits the window") << "Board size" << 3 << 3;
        QTest::newRow("drawer size not offered") << "Drawer piece size" << 60 << 100;
        QTest::newRow("drawer size a quarter") << "Drawer piece size" << 25 << 25;
        QTest::newRow("drawer fitted to its width") << "Drawer piece size" << 0 << 0;
        QTest::newRow("ghost too faint") << "Ghost strength" << 1 << GhostDefault;
        QTest::newRow("ghost too strong") << "Ghost strength" << 61 << GhostDefault;
        QTest::newRow("ghost strongest") << "Ghost strength" << GhostMost << GhostMost;
    }

    // Only the one named value is stored, so every other global stays at its default. The chain
    // picks the global that matches the row's name, and any name it does not list maps to Level.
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
            : name == "Board size"              ? BoardSize
            : name == "Drawer width"            ? DrawerWidth
            : name == "Guide width"             ? GuideWidth
            : name == "Guide height"            ? GuideHeight
            : name == "Guide left"              ? GuideLeft
            : name == "Drawer piece size"       ? DrawerSize
            : name == "Ghost strength"          ? GhostStrength
                                                : Level;
        QCOMPARE(actual, loaded);
    }

    void rangeIsKeptAlsoWhenTheLoadStops()
    {
        // Mask modal comes before Drawer color in the classic order, so the load stops on "yellow"
        // after reading the 9.
        Store({ { "Mask modal", 9 }, { "Drawer color", "yellow" } });
        QVERIFY_THROWS_EXCEPTION(ERegistryException, LoadSettings());
        // The range rule still applies when the load ends with an exception: 9 becomes 0.
        QCOMPARE(MaskModal, 0);
    }

    // A settings file of bytes that cannot be read counts as no file at all. The load raises
    // nothing and gives the defaults. The save writes a fresh store, and the original bytes are
    // kept unchanged under the ".bad" name.
    void unreadableFileCountsAsMissingAndIsKeptAside()
    {
        QDir().mkpath(QFileInfo(Env->SettingsFile()).path());
        QFile file(Env->SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray garbage;
        // A fixed byte pattern, the same on every run, so a failure can be repeated.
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

    // A second damaged file goes aside beside the first, never over it; so
    // does a third beside a folder of the next name.
    void damagedFilesAsideNeverReplaceEachOther()
    {
        QDir().mkpath(QFileInfo(Env->SettingsFile()).path());
        // A folder already holds the name ".bad-2", so that name is not free for a file.
        QVERIFY(QDir().mkpath(Env->SettingsFile() + ".bad-2/inside"));
        QList<QByteArray> damaged;
        // Each round writes a new damaged file and loads it, which sets the file aside. It then
        // saves a good store tagged with the round number.
        for (int n = 0; n < 2; ++n) {
            damaged << QByteArray("junk ") + QByteArray::number(n) + QByteArray(100, '\x01');
            QFile file(Env->SettingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged.last());
            file.close();
            LoadSettings();
            BasicRecorder[0] = QStringLiteral("Ming %1").arg(n);
            QVERIFY(SaveSettings());
        }
        // The first damaged file takes ".bad". The second cannot take ".bad" or ".bad-2", so it
        // must land at ".bad-3".
        for (const auto& [name, bytes] : { std::pair { ".bad", damaged[0] }, std::pair { ".bad-3", damaged[1] } }) {
            QFile kept(Env->SettingsFile() + name);
            QVERIFY2(kept.open(QIODevice::ReadOnly), name);
            QCOMPARE(kept.readAll(), bytes);
        }
        // The folder that held the ".bad-2" name is left in place with its contents.
        QVERIFY(QFileInfo(Env->SettingsFile() + ".bad-2/inside").isDir());
        LoadSettings();
        // The last good save is what loads now: round 1's name.
        QCOMPARE(BasicRecorder[0], QStringLiteral("Ming 1"));
    }

    // A file that is not the game's (another program's, random bytes, one
    // grown beyond anything the game writes) is neither parsed nor written
    // back: it goes aside, the game starts with defaults and the next save
    // writes the game's own values, and says it did. Each file is refused
    // by one check alone; the game's own file with a few odd lines is read.
    void fileNotTheGamesGoesAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ours");
        const QByteArray level = "[General]\nLevel=2\n";
        // A linear congruential sequence from a fixed seed, so every run gets the same 64 KiB.
        // Each byte comes from the top 8 bits of the 32-bit state.
        QByteArray random(64 * 1024, '\0');
        quint32 seed = 7;
        for (char& c : random) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        QTest::newRow("random bytes") << random << false;
        // QSettings writes a space in a key as "%20". The literal is split after "\x02" because a
        // hex escape would otherwise take in the "b" that follows.
        QTest::newRow("a control character in a value") << level + "Sound%20press=a\x02" "b\n" << false;
        QTest::newRow("a line that is no value") << level + "Sound%20press=a\nthese are words\n" << false;
        QTest::newRow("a section not closed") << level + "[Other\nx=1\n" << false;
        // 4 << 20 makes a value of 4 MiB.
        QTest::newRow("beyond the size the game writes") << level + "Sound%20press=" + QByteArray(4 << 20, 'a') + "\n" << false;
        QByteArray many = level;
        // 2000 extra value lines on top of the Level line.
        for (int i = 0; i < 2000; ++i)
            many += "Value" + QByteArray::number(i) + "=1\n";
        QTest::newRow("more lines than the game writes") << many << false;
        // A byte order mark, comment lines starting with ';' and '#', blank lines, CR LF line
        // ends, and spaces and a tab around a value. The file must still load as Level 2 and Sound
        // press "a\tb": the outer white space is dropped and the inner tab is kept.
        QTest::newRow("ours with comments, blank lines, CR LF and a BOM")
            << QByteArray("\xEF\xBB\xBF; a comment\r\n\r\n[General]\r\n# another\r\nLevel=2\r\n\tSound%20press = a\tb \r\n")
            << true;
    }

    // Loads each planted file. A foreign one must leave the defaults and end up under ".bad"
    // unchanged. The game's own file must load its values and leave no ".bad" behind. In either
    // case the save succeeds and no failure is reported.
    void fileNotTheGamesGoesAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ours);
        int told = 0;
        SaveFailed = [&told] { ++told; };
        // Clears the hook on every way out of the function, including an early return from a
        // failed check. Otherwise a later save would call a lambda still holding a reference to
        // the dead counter told.
        struct TUnhook {
            ~TUnhook() { SaveFailed = nullptr; }
        } unhook;
        QDir().mkpath(QFileInfo(Env->SettingsFile()).path());
        QFile file(Env->SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        LoadSettings();
        QCOMPARE(Level, ours ? 2 : 0);
        if (ours)
            QCOMPARE(SoundPress, QStringLiteral("a\tb"));
        QVERIFY(SaveSettings());
        // A successful save reports no failure.
        QCOMPARE(told, 0);
        QFile kept(Env->SettingsFile() + ".bad");
        QCOMPARE(kept.exists(), !ours);
        if (!ours) {
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
            // What is written now is the game's values alone.
            QVERIFY(QFileInfo(Env->SettingsFile()).size() < 16 * 1024);
        }
        // The reload shows that what was saved is readable and holds the same Level.
        LoadSettings();
        QCOMPARE(Level, ours ? 2 : 0);
    }

    // A store that cannot be written: nothing saved, nothing raised, and the
    // failure reported to the caller and to whoever watches for it (the
    // window tells the player); what was there stays byte for byte.
    void unwritableStoreReportsFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder path through a plain file") << "blocked";
        QTest::newRow("read-only settings file and folder") << "read-only";
    }

    void unwritableStoreReportsFailure()
    {
        QFETCH(QString, how);
        int told = 0;
        SaveFailed = [&told] { ++told; };
        struct TUnhook {
            ~TUnhook() { SaveFailed = nullptr; }
        } unhook;
        // Kept alive until the end of the test, so the files stay read-only through the failing
        // save.
        std::unique_ptr<TReadOnly> readOnly;
        QByteArray before;
        if (how == "blocked") {
            // A path through a plain file cannot be created, whoever runs this.
            QFile blocker(Env->ConfigFolder() + "/blocker");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            // The native user-scope path is pointed underneath a plain file, where no folder can
            // be created.
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName() + "/config");
        } else {
            // A good save first puts content in place that the failed save must not change; before
            // keeps those bytes for the final comparison.
            BasicRecorder[0] = "Ming";
            BasicRecorderTimer[0] = 61;
            QVERIFY(SaveSettings());
            QFile file(Env->SettingsFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
            readOnly = std::make_unique<TReadOnly>(QStringList { Env->SettingsFile(), Env->ConfigFolder() + "/Tolvenar" });
            // Skips the row when the read-only state cannot be set up.
            if (!readOnly->Works())
                QSKIP("files cannot be made read-only here");
        }
        LoadSettings();
        Level = 2;
        BasicRecorder[0] = "Someone else";
        // The save returns false instead of raising.
        QVERIFY(!SaveSettings()); // nothing saved, nothing raised
        // The SaveFailed hook is called exactly once.
        QCOMPARE(told, 1);
        LoadSettings();
        // Level loads as 0 because the failed save left the stored Level unchanged.
        QCOMPARE(Level, 0);
        // In the blocked case no file was ever written, so the empty-row name loads. In the
        // read-only case the earlier save's "Ming" is still there.
        QCOMPARE(BasicRecorder[0], how == "blocked" ? QString(NoRecordName) : QString("Ming"));
        QVERIFY(Env->Errors.isEmpty());
        if (how != "blocked") {
            QFile file(Env->SettingsFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
    }

    // LoadDefaults keeps the level, the switches, the paths and the scores. It returns Mask modal
    // 3 and the 7 columns to their defaults.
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

    // What happens to a value under an undo of recorded changes, by who
    // touched it: only the recorded change, only something else, or both.
    void undoTakesBackOnlyTheRecordedChanges_data()
    {
        QTest::addColumn<bool>("recorded"); // the recorded change sets UserDefineH 2
        QTest::addColumn<int>("elsewhere"); // then set from elsewhere (0: not)
        QTest::addColumn<int>("after");
        QTest::newRow("changed by the record only: back") << true << 0 << 9;
        QTest::newRow("set again from elsewhere: kept") << true << 5 << 5;
        QTest::newRow("set from elsewhere to the recorded value: back") << true << 2 << 9;
        QTest::newRow("not recorded, set from elsewhere: kept") << false << 5 << 5;
        QTest::newRow("nothing at all") << false << 0 << 9;
    }

    // The recorded change is LoadDefaults, which sets UserDefineH from 9 to 2 and MaskModal from 3
    // to 0. With no later change, the undo gives back 9. If the value was later set to 5, it
    // differs from the 2 the record left, so it is kept. If it was set to 2, it equals what the
    // record left and goes back to 9. Without a record there is nothing to undo.
    void undoTakesBackOnlyTheRecordedChanges()
    {
        QFETCH(bool, recorded);
        QFETCH(int, elsewhere);
        QFETCH(int, after);
        LoadSettings();
        UserDefineH = 9;
        MaskModal = 3;
        TSettingsChanges changes;
        if (recorded)
            changes.Record([] { LoadDefaults(); });
        if (elsewhere)
            UserDefineH = elsewhere;
        // Meanwhile a game is won, the level and a switch change.
        BasicRecorder[0] = "Ann";
        BasicRecorderTimer[0] = 61;
        Level = 2;
        SoundOn = false;
        changes.Undo();
        QCOMPARE(UserDefineH, after);
        // MaskModal is 3 in every row: the record's 0 is undone, or it was never changed.
        QCOMPARE(MaskModal, 3);
        QCOMPARE(BasicRecorder[0], QStringLiteral("Ann"));
        QCOMPARE(BasicRecorderTimer[0], 61);
        QCOMPARE(Level, 2);
        QCOMPARE(SoundOn, false);
    }

    // Two changes of one value go back to the value before the first; a
    // second undo has nothing left to take back.
    void undoOfSeveralChangesGoesBackToTheFirstValue()
    {
        // Two records of one value chain back to its first value. The second undo finds nothing
        // left, so MaskModal = 2, set after the first undo, is kept.
        LoadSettings();
        MaskModal = 3;
        BackgroundColor = 0x123456;
        TSettingsChanges changes;
        changes.Record([] { MaskModal = 1; });
        changes.Record([] { LoadDefaults(); });
        // Both records have run: 3 became 1, then LoadDefaults made it 0.
        QCOMPARE(MaskModal, 0);
        changes.Undo();
        QCOMPARE(MaskModal, 3);
        // LoadDefaults also reset the colour, and the same undo returns it.
        QCOMPARE(BackgroundColor, 0x123456);
        MaskModal = 2;
        changes.Undo();
        QCOMPARE(MaskModal, 2);
    }
};

// Builds main on a QCoreApplication, with no GUI, and runs every private slot of TestInfobank.
QTEST_GUILESS_MAIN(TestInfobank)
#include "test_infobank.moc"
