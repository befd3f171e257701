// Sound effects: asynchronous cut-off, synchronous wait, the built-in beep for
// anything that cannot be played, and the sound switch of the main window.

#include "audio/effects.h"
#include "audio/sound.h"
#include "audio/wave_file.h"
#include "dialogs/setup.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QDir>
#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <cmath>

class TestAudio : public QObject {
    Q_OBJECT

    TScratchFolder FDir;

    QString Path(const QString& name) const { return FDir.Path(name); }

    void WriteFile(const QString& name, const QByteArray& bytes) { QVERIFY(FDir.Write(name, bytes)); }

    static QByteArray Tone(double seconds)
    {
        constexpr int rate = 22050;
        std::vector<double> s(size_t(seconds * rate));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = 0.3 * std::sin(2 * M_PI * 440 * double(i) / rate);
        return MakeWaveFile(ToPcm16(s), rate);
    }

    // Plays that file asynchronously and waits until the channel is quiet.
    static void WaitQuiet(int timeoutMs = 8000) { QTRY_VERIFY_WITH_TIMEOUT(!Audio::EffectSounding(), timeoutMs); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.IsValid());
        WriteFile(QStringLiteral("long.wav"), Tone(4.0));
        WriteFile(QStringLiteral("short.wav"), Tone(0.2));
        WriteFile(QStringLiteral("half.wav"), Tone(0.5));
        WriteFile(QStringLiteral("text.wav"), "This is not a sound at all.\n");
        WriteFile(QStringLiteral("truncated.wav"), Tone(1.0).left(3000));
        WriteFile(QStringLiteral("nodata.wav"), MakeWaveFile({}, 22050));
        QDir(FDir.Folder()).mkdir(QStringLiteral("folder.wav"));
    }

    void asynchronousPlayReturnsAtOnceAndIsCutByTheNext()
    {
        TTestEnvironment env;
        sndPlaySoundA(Path(QStringLiteral("long.wav")), SND_ASYNC);
        // Still sounding when the call has returned: nobody waited for it.
        QVERIFY(Audio::EffectSounding());
        QCOMPARE(Audio::LastEffectFile(), Path(QStringLiteral("long.wav")));

        sndPlaySoundA(Path(QStringLiteral("short.wav")), SND_ASYNC);
        QCOMPARE(Audio::LastEffectFile(), Path(QStringLiteral("short.wav")));
        // The long sound would go on for seconds had it not been cut off.
        WaitQuiet(2500);
        QVERIFY(env.Errors.isEmpty());
    }

    void synchronousPlayReturnsWhenTheSoundHasEnded()
    {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(sndPlaySoundA(Path(QStringLiteral("half.wav")), SND_SYNC));
        QVERIFY(!Audio::EffectSounding());
        QVERIFY(timer.elapsed() >= 300); // not before the sound had gone by
    }

    void unplayableNamesSoundTheBeep_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty name") << QString();
        QTest::newRow("missing file") << Path(QStringLiteral("nowhere/missing.wav"));
        QTest::newRow("not a wave") << Path(QStringLiteral("text.wav"));
        QTest::newRow("truncated") << Path(QStringLiteral("truncated.wav"));
        QTest::newRow("no samples") << Path(QStringLiteral("nodata.wav"));
        QTest::newRow("a folder") << Path(QStringLiteral("folder.wav"));
    }
    void unplayableNamesSoundTheBeep()
    {
        QFETCH(QString, name);
        TTestEnvironment env;
        for (unsigned flags : { SND_ASYNC, SND_SYNC }) {
            const int before = Audio::EffectsStarted();
            QVERIFY(!sndPlaySoundA(name, flags));
            QCOMPARE(Audio::EffectsStarted(), before + 1);
            QVERIFY(Audio::LastEffectWasBeep());
            if (flags == SND_ASYNC)
                QVERIFY(Audio::EffectSounding());
            else
                QVERIFY(!Audio::EffectSounding());
        }
        QVERIFY(env.Errors.isEmpty());
    }

    void theGamesOwnEffectsPlay_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : { "press.wav", "release.wav", "fixed.wav", "error.wav", "rotate.wav", "win.wav" })
            QTest::newRow(name) << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
    }
    void theGamesOwnEffectsPlay()
    {
        QFETCH(QString, name);
        QVERIFY(sndPlaySoundA(name, SND_SYNC));
        QVERIFY(!Audio::LastEffectWasBeep());
    }

    // Every file of the corpus either sounds or falls back to the beep; the
    // synchronous play of each comes back.
    void corpusSoundsOrFallsBack()
    {
        REQUIRE_TESTDATA("wav");
        TTestEnvironment env;
        const QDir dir(QStringLiteral(QUILTRA_TESTDATA "/wav"));
        const QStringList files = dir.entryList({ QStringLiteral("*.wav") }, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 10);
        QStringList fellBack;
        for (const QString& name : files) {
            const QString path = dir.filePath(name);
            const int before = Audio::EffectsStarted();
            const bool played = sndPlaySoundA(path, SND_ASYNC);
            QCOMPARE(Audio::EffectsStarted(), before + 1);
            QCOMPARE(Audio::LastEffectWasBeep(), !played);
            if (!played)
                fellBack << name;
            sndPlaySoundA(path, SND_SYNC);
            QVERIFY2(!Audio::EffectSounding(), qPrintable(name));
        }
        qInfo() << "fell back to the beep:" << fellBack;
        QVERIFY(env.Errors.isEmpty());
    }

    // Files that would make the audio library allocate what they only
    // declare, or that are no sound at all: refused with a message naming
    // them when chosen in the preferences, when tested there and when played
    // in the game, where the beep stands in.
    void hostileSoundFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QByteArray huge = Tone(0.01); // 441 bytes of samples
        const int data = huge.indexOf("data");
        QVERIFY(data > 0);
        huge.replace(data + 4, 4, QByteArray("\xF0\xFF\xFF\xFF", 4)); // 4 GB less 16 bytes
        huge.replace(4, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
        QByteArray hugeFormat = Tone(0.01);
        hugeFormat.replace(16, 4, QByteArray("\x00\x00\x00\xC0", 4)); // a 3 GB fmt chunk
        QByteArray riffNoWave = Tone(0.01);
        riffNoWave.replace(8, 4, "AVI ");
        QTest::newRow("4 GB of data declared") << huge << "宣告";
        QTest::newRow("3 GB of format declared") << hugeFormat << "宣告";
        QTest::newRow("4 bytes, no sound") << QByteArray("abcd") << "不是 WAV";
        QTest::newRow("7 bytes, no sound") << QByteArray("RIFF\x01\x02\x03", 7) << "不是 WAV";
        QTest::newRow("riff of another kind") << riffNoWave << "不是 WAV";
        QTest::newRow("cut short in the samples") << Tone(1.0).left(3000) << "宣告";
    }

    void hostileSoundFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        TTestEnvironment env;
        const QString name = Path(QStringLiteral("hostile %1.wav").arg(QTest::currentDataTag()));
        WriteFile(QFileInfo(name).fileName(), bytes);
        auto named = [&](const QString& message) {
            return message.contains(QDir::toNativeSeparators(name)) && message.contains(why);
        };

        // Played: the beep, and the reason kept (and written once to the
        // error stream); no box in the middle of a game.
        for (unsigned flags : { SND_ASYNC, SND_SYNC }) {
            QVERIFY(!sndPlaySoundA(name, flags));
            QVERIFY(Audio::LastEffectWasBeep());
            QVERIFY2(named(Audio::LastEffectError()), qPrintable(Audio::LastEffectError()));
        }
        QVERIFY(env.Errors.isEmpty());
        // A good file after it leaves no reason behind.
        QVERIFY(sndPlaySoundA(Path(QStringLiteral("short.wav")), SND_ASYNC));
        QVERIFY(Audio::LastEffectError().isEmpty());

        // Chosen in the preferences: the box, and the row keeps its file.
        TSetupDialog dialog;
        const QString kept = dialog.PressEdit->text();
        dialog.OpenFile = [&](const QString&, const QString&, const QString&) { return name; };
        dialog.ChangeBtnClick(0);
        QCOMPARE(dialog.PressEdit->text(), kept);
        QCOMPARE(env.Errors.size(), 1);
        QVERIFY2(named(env.Errors[0]), qPrintable(env.Errors[0]));

        // Tested there: the beep and the box.
        dialog.PressEdit->setText(name);
        QTest::mouseClick(dialog.PlayBtn[0], Qt::LeftButton);
        QVERIFY(Audio::LastEffectWasBeep());
        QCOMPARE(env.Errors.size(), 2);
        QVERIFY2(named(env.Errors[1]), qPrintable(env.Errors[1]));
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    }

    // No play of any file, sound or not, keeps a file descriptor open.
    void playsLeaveNoDescriptorOpen()
    {
        if (!QFileInfo::exists(QStringLiteral("/proc/self/fd")))
            QSKIP("no /proc/self/fd to count open descriptors in");
        WriteFile(QStringLiteral("four.wav"), "abcd");
        WriteFile(QStringLiteral("eleven.wav"), "RIFF\x04\0\0\0WAV");
        auto openDescriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
        };
        // The first play opens the audio device and makes the beep.
        sndPlaySoundA(Path(QStringLiteral("short.wav")), SND_ASYNC);
        sndPlaySoundA(QString(), SND_ASYNC);
        const int before = openDescriptors();
        const char* files[] = { "four.wav", "eleven.wav", "short.wav", "text.wav" };
        for (int i = 0; i < 1000; ++i)
            sndPlaySoundA(Path(QLatin1String(files[i % 4])), SND_ASYNC);
        QCOMPARE(openDescriptors(), before);
    }

    // Every effect of the game goes through the form, which asks the sound
    // switch first; a direct play (the preferences' test buttons) does not.
    void theSoundSwitchSilencesGameEffectsOnly()
    {
        TTestEnvironment env;
        TMainForm form;
        if (!form.CmSound->Checked())
            form.CmSound->Click();
        QVERIFY(form.SoundBtn->Down());

        form.SoundBtn->Click();
        QVERIFY(!form.CmSound->Checked());
        QVERIFY(!form.SoundBtn->Down());
        int before = Audio::EffectsStarted();
        for (const QString& effect : { Infobank::SoundPress, Infobank::SoundRelease, Infobank::SoundFixed,
                                       Infobank::SoundError, Infobank::SoundRotate, QString() })
            form.PlayEffect(effect);
        form.PlayEffectSync(Infobank::SoundWin);
        QCOMPARE(Audio::EffectsStarted(), before);

        sndPlaySoundA(Infobank::SoundPress, SND_ASYNC);
        QCOMPARE(Audio::EffectsStarted(), before + 1);

        form.CmSound->Click();
        QVERIFY(form.CmSound->Checked());
        QVERIFY(form.SoundBtn->Down());
        before = Audio::EffectsStarted();
        form.PlayEffect(Infobank::SoundRotate);
        QCOMPARE(Audio::LastEffectFile(), Infobank::SoundRotate);
        form.PlayEffect(QString());
        QVERIFY(Audio::LastEffectWasBeep());
        form.PlayEffectSync(Infobank::SoundWin);
        QVERIFY(!Audio::EffectSounding());
        QCOMPARE(Audio::EffectsStarted(), before + 3);
        QVERIFY(env.Errors.isEmpty());
    }
};

QTEST_MAIN(TestAudio)
#include "test_audio.moc"
