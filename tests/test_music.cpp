// The background music: opening, play with its completion notice, stop that
// keeps the position, the music switch and the reopening of a changed file,
// and files that are no tunes at all.

#include "audio/audio_device.h"
#include "audio/mediaplayer.h"
#include "audio/midi_writer.h"
#include "platform/errors.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QtTest>

namespace {

// A tune of notes a quarter second each at 120 beats a minute.
QByteArray Tune(int notes)
{
    TMidiTrack track;
    track.Tempo(0, 120);
    track.Program(0, 0, 0);
    for (int i = 0; i < notes; ++i)
        track.Note(uint32_t(i * 240), 230, 0, 60 + (i * 5) % 24, 90);
    return MakeMidiFile(0, 480, { track });
}

} // namespace

class TestMusic : public QObject {
    Q_OBJECT

    TScratchFolder FDir;

    QString Path(const QString& name) const { return FDir.Path(name); }

    void WriteFile(const QString& name, const QByteArray& bytes) { QVERIFY(FDir.Write(name, bytes)); }

    // The settings a main window finds when it is created.
    static void StoreSettings(const QString& music, bool musicOn)
    {
        Infobank::LoadSettings();
        Infobank::MusicBackground = music;
        Infobank::MusicOn = musicOn;
        Infobank::SaveSettings();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.IsValid());
        WriteFile(QStringLiteral("short.mid"), Tune(6));   // 1.5 s of notes
        WriteFile(QStringLiteral("second.mid"), Tune(4));  // 1 s
        WriteFile(QStringLiteral("blip.mid"), Tune(1));    // a quarter second
        WriteFile(QStringLiteral("long.mid"), Tune(120));  // 30 s of notes
        WriteFile(QStringLiteral("other.mid"), Tune(40));
        WriteFile(QStringLiteral("empty.mid"), MakeMidiFile(0, 480, { TMidiTrack() }));
        WriteFile(QStringLiteral("text.mid"), "Just some words, no music.\n");
        WriteFile(QStringLiteral("nothing.mid"), QByteArray());
        WriteFile(QStringLiteral("cut.mid"), Tune(40).left(200));
        QByteArray garbage("MThd\0\0\0\6\0\1\0\1\1\xE0MTrk\0\0\0\x08", 22);
        garbage += QByteArray("\x00\xF4\x01\x02\x00\xFF\x2F\x00", 8);
        WriteFile(QStringLiteral("garbage.mid"), garbage);
        TMidiTrack a, b;
        a.Note(0, 480, 0, 60, 90);
        b.Note(0, 480, 0, 64, 90);
        QByteArray type2 = MakeMidiFile(1, 480, { a, b });
        type2[9] = 2;
        WriteFile(QStringLiteral("type2.mid"), type2);
    }

    void playAndStopNeedAnOpenFile()
    {
        TMediaPlayer player;
        QCOMPARE(player.Mode(), mpNotReady);
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player.Play());
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player.Stop());
    }

    void filesThatAreNoTunesFailAtOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << Path(QStringLiteral("missing.mid")) << QStringLiteral("找不到檔案");
        QTest::newRow("text") << Path(QStringLiteral("text.mid")) << QStringLiteral("不是 MIDI 檔");
        QTest::newRow("empty file") << Path(QStringLiteral("nothing.mid")) << QStringLiteral("檔案是空的");
        QTest::newRow("cut short") << Path(QStringLiteral("cut.mid")) << QString();
        QTest::newRow("illegal status") << Path(QStringLiteral("garbage.mid")) << QStringLiteral("0xf4");
        QTest::newRow("format 2") << Path(QStringLiteral("type2.mid")) << QStringLiteral("格式 2");
        QTest::newRow("a folder") << FDir.Folder() << QStringLiteral("找不到檔案");
    }
    void filesThatAreNoTunesFailAtOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TMediaPlayer player;
        player.FileName = name;
        try {
            player.Open();
            QFAIL("Open accepted it");
        } catch (const EMCIDeviceError& e) {
            QVERIFY2(e.Message().contains(name), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
        QCOMPARE(player.Mode(), mpNotReady);
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player.Play());
    }

    // A tune that cannot be opened gives one error box at start, naming the
    // file and why, not a second one for the first play; each use of the
    // switch then says, in the game's own words, that nothing is open; the
    // switch itself still turns.
    void aTuneThatCannotOpenGivesOneBoxAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << Path(QStringLiteral("gone/music.mid")) << QStringLiteral("找不到檔案");
        QTest::newRow("format 2") << Path(QStringLiteral("type2.mid")) << QStringLiteral("格式 2");
    }
    void aTuneThatCannotOpenGivesOneBoxAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TTestEnvironment env;
        StoreSettings(name, true);
        TMainForm form;
        form.FormShow();
        QCoreApplication::processEvents();
        QCOMPARE(env.Errors.size(), 1);
        QVERIFY(env.Errors[0].contains(name));
        QVERIFY(env.Errors[0].contains(reason));
        form.CmMusic->Click();
        QVERIFY(!form.CmMusic->Checked());
        QVERIFY(!form.MusicBtn->Down());
        form.MusicBtn->Click();
        QVERIFY(form.CmMusic->Checked());
        QVERIFY(form.MusicBtn->Down());
        QCOMPARE(env.Errors.size(), 3);
        for (const QString& message : { env.Errors[1], env.Errors[2] }) {
            QCOMPARE(message, TMediaPlayer::NoFileOpenText());
            QVERIFY(!message.contains(QStringLiteral("MCI")));
        }
    }

    // The tune plays to its end; its notice, with the switch on, starts it
    // over from the beginning, and so on for as long as the switch is on,
    // short tunes included. Three rounds go one past the point where a
    // tune that strikes no note is given up on (after its second round),
    // so a playing tune mistaken for an empty one fails here; more rounds
    // only repeat the same path, each costing the synthesizer's wait of
    // some seconds after the last note.
    void theTuneLoopsWhileTheSwitchIsOn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("1.5 s") << Path(QStringLiteral("short.mid"));
        QTest::newRow("1 s") << Path(QStringLiteral("second.mid"));
        QTest::newRow("a quarter second") << Path(QStringLiteral("blip.mid"));
    }
    void theTuneLoopsWhileTheSwitchIsOn()
    {
        QFETCH(QString, name);
        const int rounds = 3;
        TTestEnvironment env;
        StoreSettings(name, true);
        TMainForm form;
        QSignalSpy notices(form.BackMusic, &TMediaPlayer::Notify);
        form.FormShow();
        QCOMPARE(form.BackMusic->Mode(), mpPlaying);
        for (int round = 1; round <= rounds; ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(notices.size(), round, 20000);
            QCOMPARE(form.BackMusic->Mode(), mpPlaying);
            QVERIFY(form.BackMusic->Position() < form.BackMusic->Length());
            QVERIFY(form.BackMusic->Sounding());
        }
        QVERIFY(env.Errors.isEmpty());
    }

    // Off stops where the tune is; the notice of the interrupted play finds
    // the switch off and leaves it stopped; on again resumes mid-tune.
    void theSwitchStopsAndResumesMidTune()
    {
        TTestEnvironment env;
        StoreSettings(Path(QStringLiteral("long.mid")), true);
        TMainForm form;
        QSignalSpy notices(form.BackMusic, &TMediaPlayer::Notify);
        form.FormShow();
        QTRY_VERIFY_WITH_TIMEOUT(form.BackMusic->Position() >= 800, 10000);

        form.CmMusic->Click();
        QCOMPARE(form.BackMusic->Mode(), mpStopped);
        QVERIFY(!form.BackMusic->Sounding());
        const int stoppedAt = form.BackMusic->Position();
        QVERIFY(stoppedAt >= 800);
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 5000);
        QTest::qWait(300);
        QCOMPARE(form.BackMusic->Mode(), mpStopped);
        QCOMPARE(form.BackMusic->Position(), stoppedAt);

        form.MusicBtn->Click();
        QCOMPARE(form.BackMusic->Mode(), mpPlaying);
        QVERIFY(form.BackMusic->Sounding());
        QVERIFY(form.BackMusic->Position() >= stoppedAt);
        QVERIFY(env.Errors.isEmpty());
    }

    // With the switch off at start the file is opened but not played.
    void theSwitchOffAtStartOpensWithoutPlaying()
    {
        TTestEnvironment env;
        StoreSettings(Path(QStringLiteral("short.mid")), false);
        TMainForm form;
        form.FormShow();
        QCOMPARE(form.BackMusic->Mode(), mpStopped);
        QCOMPARE(form.BackMusic->Position(), 0);
        form.CmMusic->Click();
        QCOMPARE(form.BackMusic->Mode(), mpPlaying);
        QVERIFY(env.Errors.isEmpty());
    }

    void reopeningAfterThePreferences_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("reopens");
        QTest::newRow("unchanged") << Path(QStringLiteral("long.mid")) << false;
        QTest::newRow("another file") << Path(QStringLiteral("other.mid")) << true;
    }
    void reopeningAfterThePreferences()
    {
        QFETCH(QString, newName);
        QFETCH(bool, reopens);
        TTestEnvironment env;
        StoreSettings(Path(QStringLiteral("long.mid")), true);
        TMainForm form;
        form.FormShow();
        QCOMPARE(form.BackMusic->Mode(), mpPlaying);

        Infobank::MusicBackground = newName;
        form.ReopenMusicIfChanged();
        QCOMPARE(form.BackMusic->FileName, newName);
        if (reopens) {
            // The old tune is closed at once and the new one is not played.
            QCOMPARE(form.BackMusic->Mode(), mpStopped);
            QVERIFY(!form.BackMusic->Sounding());
        } else {
            QCOMPARE(form.BackMusic->Mode(), mpPlaying);
            QVERIFY(form.BackMusic->Sounding());
        }
        QVERIFY(env.Errors.isEmpty());
    }

    void aNameDifferingInCaseIsAnotherFile()
    {
        TTestEnvironment env;
        StoreSettings(Path(QStringLiteral("long.mid")), false);
        TMainForm form;
        Infobank::MusicBackground = Path(QStringLiteral("LONG.MID"));
        try {
            form.ReopenMusicIfChanged();
            QFAIL("no reopening");
        } catch (const EMCIDeviceError& e) {
            QVERIFY(e.Message().contains(QStringLiteral("LONG.MID")));
        }
        QCOMPARE(form.BackMusic->Mode(), mpNotReady);
    }

    // A tune with nothing in it ends as soon as it starts: the notice does
    // not get to replay it for ever.
    void aTuneThatEndsAtOnceDoesNotSpin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ours") << Path(QStringLiteral("empty.mid"));
        QTest::newRow("corpus") << QStringLiteral(QUILTRA_TESTDATA "/midi/test-empty.mid");
    }
    void aTuneThatEndsAtOnceDoesNotSpin()
    {
        QFETCH(QString, name);
        if (!QFileInfo::exists(name))
            QSKIP("test corpus is not beside the repository");
        TTestEnvironment env;
        StoreSettings(name, true);
        TMainForm form;
        QSignalSpy notices(form.BackMusic, &TMediaPlayer::Notify);
        form.FormShow();
        QTRY_VERIFY_WITH_TIMEOUT(notices.size() >= 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(form.BackMusic->Mode(), mpStopped, 10000);
        const int seen = int(notices.size());
        // Longer than a round of a tune with nothing in it takes (the
        // synthesizer's two seconds after the end), with room to spare.
        QTest::qWait(3500);
        QCOMPARE(int(notices.size()), seen);
        QCOMPARE(form.BackMusic->Mode(), mpStopped);
        QVERIFY(seen <= 3);
        QVERIFY(env.Errors.isEmpty());
    }

    // A tune that was given up on plays again when the switch is turned off
    // and on: it gets a fresh chance, and is given up on again.
    void theSwitchGivesAGivenUpTuneAFreshChance()
    {
        TTestEnvironment env;
        StoreSettings(Path(QStringLiteral("empty.mid")), true);
        TMainForm form;
        QSignalSpy notices(form.BackMusic, &TMediaPlayer::Notify);
        form.FormShow();
        QTRY_VERIFY_WITH_TIMEOUT(notices.size() >= 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(form.BackMusic->Mode(), mpStopped, 10000);
        QTest::qWait(1000);
        QCOMPARE(form.BackMusic->Mode(), mpStopped);
        const int givenUp = int(notices.size());

        form.CmMusic->Click();
        QCoreApplication::processEvents();
        const int afterOff = int(notices.size());
        form.CmMusic->Click();
        QCOMPARE(form.BackMusic->Mode(), mpPlaying);
        QTRY_VERIFY_WITH_TIMEOUT(notices.size() >= afterOff + 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(form.BackMusic->Mode(), mpStopped, 10000);
        QVERIFY(afterOff <= givenUp + 1);
        QVERIFY(env.Errors.isEmpty());
    }

    // A file far too large to be a tune is refused from its first bytes and
    // its size, without being read: a sparse file of some gigabytes, as a
    // MIDI header and as anything else.
    void aHugeFileIsRefusedWithoutReadingIt_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("reason");
        QTest::newRow("MIDI header") << Tune(4).left(14) << QStringLiteral("檔案太大");
        QTest::newRow("no MIDI header") << QByteArray("RIFF....WAVEfmt ") << QStringLiteral("不是 MIDI 檔");
    }
    void aHugeFileIsRefusedWithoutReadingIt()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, reason);
        const QString name = Path(QStringLiteral("huge.mid"));
        {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(head) == head.size());
            if (!file.resize(qint64(3) << 30))
                QSKIP("the scratch folder takes no file of 3 GB");
        }
        TMediaPlayer player;
        player.FileName = name;
        try {
            player.Open();
            QFAIL("Open accepted it");
        } catch (const EMCIDeviceError& e) {
            QVERIFY2(e.Message().contains(name), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
        QCOMPARE(player.Mode(), mpNotReady);
        QFile::remove(name);
    }

    // Without a soundfont the tune opens, stays silent and sends no notice.
    // The synthesizer reads its soundfont once, so the audio device is
    // closed around the test to have it made afresh.
    void aMissingSoundfontLeavesTheTuneSilent()
    {
        const QByteArray saved = qgetenv("SDL_SOUNDFONTS");
        Audio::ShutdownAudio();
        qputenv("SDL_SOUNDFONTS", Path(QStringLiteral("none.sf2")).toLocal8Bit());
        {
            TMediaPlayer player;
            QSignalSpy notices(&player, &TMediaPlayer::Notify);
            player.FileName = Path(QStringLiteral("short.mid"));
            player.Open();
            player.Play();
            QCOMPARE(player.Mode(), mpStopped);
            QVERIFY(!player.Sounding());
            QTest::qWait(500);
            QCOMPARE(notices.size(), 0);
            player.Stop();
        }
        if (saved.isNull())
            qunsetenv("SDL_SOUNDFONTS");
        else
            qputenv("SDL_SOUNDFONTS", saved);
        Audio::ShutdownAudio();
        // With the soundfont back, a new player sounds again.
        TMediaPlayer player;
        player.FileName = Path(QStringLiteral("short.mid"));
        player.Open();
        player.Play();
        QCOMPARE(player.Mode(), mpPlaying);
        QVERIFY(player.Sounding());
    }

    // Every corpus file either opens and plays, or fails at Open naming the
    // file; none crashes, hangs or notices in a tight loop.
    void corpusPlaysOrFailsAtOpen()
    {
        REQUIRE_TESTDATA("midi");
        const QDir dir(QStringLiteral(QUILTRA_TESTDATA "/midi"));
        const QStringList files = dir.entryList({ QStringLiteral("*.mid") }, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 40);
        TMediaPlayer player;
        int notices = 0;
        connect(&player, &TMediaPlayer::Notify, this, [&] {
            ++notices;
            if (player.Mode() == mpStopped)
                player.Play();
        });
        QStringList refused, endedAtOnce;
        for (const QString& name : files) {
            player.FileName = dir.filePath(name);
            try {
                player.Open();
            } catch (const EMCIDeviceError& e) {
                QVERIFY2(e.Message().contains(player.FileName), qPrintable(e.Message()));
                refused << name;
                continue;
            }
            notices = 0;
            player.Play();
            QCOMPARE(player.Mode(), mpPlaying);
            QTest::qWait(250);
            // A tune the synthesizer cannot read ends at once; it is tried
            // again at most twice.
            if (notices > 0)
                endedAtOnce << name;
            QVERIFY2(notices <= 3, qPrintable(name));
            player.Close();
            QCoreApplication::processEvents(); // the notice of the aborted play
        }
        qInfo() << "refused at Open:" << refused;
        qInfo() << "ended at once:" << endedAtOnce;
        QVERIFY(refused.contains(QStringLiteral("test-not-a-midi-file.mid")));
        QVERIFY(refused.contains(QStringLiteral("test-empty-file.mid")));
        QVERIFY(!refused.contains(QStringLiteral("test-c-major-scale.mid")));
        QVERIFY(!refused.contains(QStringLiteral("test-2-tracks-type-1.mid")));
    }
};

QTEST_MAIN(TestMusic)
#include "test_music.moc"
