// Sound effects: asynchronous cut-off, synchronous wait, the built-in beep for
// anything that cannot be played, and the sound switch of the main window.

#include "audio/effects.h"
#include "audio/sound.h"
#include "audio/wave_file.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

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
