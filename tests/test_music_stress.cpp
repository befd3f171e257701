// The background music and the effects under a long run of everything a
// player can do to them at once, and the end of the program at every moment
// of the tune. Meant to be run under AddressSanitizer as well: the faults it
// looks for are memory faults between the user-interface thread and the
// audio thread, which show as crashes only now and then.
//
// QUILTRA_STRESS_SECONDS sets the length of the long run (10 s unless set).
// QUILTRA_SOAK_TUNE names a real tune for a soak by hand: it loops for that
// long with effects, drags and now and then the switch, and must have gone
// round as often as its length allows.

#include "audio/audio_device.h"
#include "audio/effects.h"
#include "audio/mediaplayer.h"
#include "audio/midi_writer.h"
#include "audio/sound.h"
#include "audio/wave_file.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// Notes of a tenth of a second; `notes` of them last notes / 8 seconds.
QByteArray Tune(int notes, int key)
{
    TMidiTrack track;
    track.Tempo(0, 120);
    track.Program(0, 0, 0);
    for (int i = 0; i < notes; ++i)
        track.Note(uint32_t(i * 120), 100, 0, key + (i * 7) % 12, 90);
    return MakeMidiFile(0, 480, { track });
}

QByteArray Tone(double seconds, double hz)
{
    constexpr int rate = 22050;
    std::vector<double> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.3 * std::sin(2 * M_PI * hz * double(i) / rate);
    return MakeWaveFile(ToPcm16(s), rate);
}

int StressSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUILTRA_STRESS_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 10;
}

} // namespace

class TestMusicStress : public QObject {
    Q_OBJECT

    TScratchFolder FDir;

    QString Path(const QString& name) const { return FDir.Path(name); }

    static void StoreSettings(const QString& music, bool musicOn)
    {
        Infobank::LoadSettings();
        Infobank::MusicBackground = music;
        Infobank::MusicOn = musicOn;
        Infobank::SaveSettings();
    }

    static void StartGame(TMainForm& form)
    {
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(0xFF40A0E0u);
        form.SetBoxBitmap(picture);
        form.CmResetClick();
    }

    // Picks up the piece of the drawer's first slot, drags it a little and,
    // before it is released, starts a new game under it: the same one, or
    // one of another level, with more or fewer pieces, posted as a level
    // command does. The piece is moved and released after that.
    static void InterruptedDrag(TMainForm& form, QRandomGenerator& random)
    {
        TBoard& board = form.Board;
        int first = -1;
        for (int i = 0; i < board.FPieceCount && first < 0; ++i)
            if (board.FPieces[size_t(i)].State == psInDrawer)
                first = i;
        if (first < 0) {
            form.CmResetClick();
            return;
        }
        TPieceInfo probe = board.FPieces[size_t(first)];
        const QPoint at = DrawerSlotPlacement(TDrawerLayout { form.FSlotWidth, form.FSlotHeight }, 0, probe);
        const QSize body = BodySize(board, probe);
        const QPoint press(at.x() + probe.BodyX + body.width() / 2, at.y() + probe.BodyY + body.height() / 2);
        form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, press.x(), press.y());
        const QPoint moved = press - QPoint(random.bounded(20, 300), random.bounded(-40, 40));
        form.DrawerPaintBoxMouseMove({}, moved.x(), moved.y());
        switch (random.bounded(3)) {
        case 0: form.CmResetClick(); break;
        case 1: form.CmAdvanceClick(); break;
        default: form.CmBasicClick(); break;
        }
        QCoreApplication::processEvents(); // the posted Replay of a level command
        form.DrawerPaintBoxMouseMove({}, moved.x() - 7, moved.y() + 3);
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, moved.x() - 7, moved.y() + 3);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.IsValid());
        QVERIFY(FDir.Write(QStringLiteral("half.mid"), Tune(4, 60)));   // ends every half second
        QVERIFY(FDir.Write(QStringLiteral("other.mid"), Tune(6, 67)));  // three quarters
        QVERIFY(FDir.Write(QStringLiteral("long.mid"), Tune(160, 55))); // 20 s
        QVERIFY(FDir.Write(QStringLiteral("long.wav"), Tone(1.5, 330)));
        QVERIFY(FDir.Write(QStringLiteral("short.wav"), Tone(0.08, 880)));
    }

    // A tune under a second loops while the switch is flipped, the file is
    // changed, effects of both kinds play and drags are cut short by new
    // games; at the end the music still loops and nothing went wrong. The
    // soak is the same with a real tune, the file left alone and the switch
    // rarely touched.
    void theLoopSurvivesEverythingAtOnce_data()
    {
        QTest::addColumn<QString>("tune");
        QTest::addColumn<bool>("soak");
        QTest::newRow("half-second tune") << Path(QStringLiteral("half.mid")) << false;
        const QString soakTune = qEnvironmentVariable("QUILTRA_SOAK_TUNE");
        if (!soakTune.isEmpty())
            QTest::newRow("soak") << QFileInfo(soakTune).absoluteFilePath() << true;
    }
    void theLoopSurvivesEverythingAtOnce()
    {
        QFETCH(QString, tune);
        QFETCH(bool, soak);
        TTestEnvironment env;
        env.ClearSettings();
        StoreSettings(tune, true);
        TMainForm form;
        QSignalSpy notices(form.BackMusic, &TMediaPlayer::Notify);
        form.FormShow();
        StartGame(form);
        QCOMPARE(form.BackMusic->Mode(), mpPlaying);
        const int tuneMs = form.BackMusic->Length();

        const QString tunes[] = { tune, Path(QStringLiteral("other.mid")) };
        QRandomGenerator random(20261217);
        int flips = 0, changes = 0, effects = 0, drags = 0;
        QElapsedTimer run;
        run.start();
        const qint64 length = qint64(StressSeconds()) * 1000;
        while (run.elapsed() < length) {
            switch (random.bounded(soak ? 400 : 10)) {
            case 0:
            case 1:
                form.CmMusic->Click();
                ++flips;
                break;
            case 2:
                if (soak)
                    break;
                Infobank::MusicBackground = tunes[random.bounded(2)];
                form.ReopenMusicIfChanged();
                ++changes;
                break;
            case 3:
            case 4:
                sndPlaySoundA(Path(random.bounded(2) ? QStringLiteral("long.wav") : QStringLiteral("short.wav")), SND_ASYNC);
                ++effects;
                break;
            case 5:
                // A synchronous effect, cut off by an asynchronous one at once.
                sndPlaySoundA(Path(QStringLiteral("short.wav")), SND_SYNC);
                sndPlaySoundA(Path(QStringLiteral("long.wav")), SND_ASYNC);
                effects += 2;
                break;
            case 6:
                InterruptedDrag(form, random);
                ++drags;
                break;
            default:
                break; // the tune runs on by itself
            }
            // Long enough, now and then, for tunes to end and start over.
            QTest::qWait(random.bounded(10) == 0 ? random.bounded(400, 1200) : random.bounded(1, 60));
            if (soak && !form.CmMusic->Checked() && random.bounded(4) == 0) {
                form.CmMusic->Click();
                ++flips;
            }
        }
        qInfo("%lld s: %d flips, %d file changes, %d effects, %d interrupted drags, %d notices", run.elapsed() / 1000,
              flips, changes, effects, drags, int(notices.size()));
        if (soak) {
            // Flips only pause the tune; it must have gone round nearly as
            // often as its length allows.
            QVERIFY2(notices.size() >= int(length / tuneMs) - 1 - flips, qPrintable(QString::number(tuneMs)));
        }

        // Whatever state the run left, switched on the tune loops again.
        if (form.CmMusic->Checked())
            form.CmMusic->Click();
        form.CmMusic->Click();
        QCOMPARE(form.BackMusic->Mode(), mpPlaying);
        if (!soak) {
            const int before = int(notices.size());
            QTRY_VERIFY_WITH_TIMEOUT(notices.size() >= before + 3, 30000);
            QCOMPARE(form.BackMusic->Mode(), mpPlaying);
        }
        QVERIFY(form.BackMusic->Sounding());
        QVERIFY(env.Errors.isEmpty());
    }

    // The program ends at every moment of the tune, with an effect sounding:
    // the window goes, then the audio device, then whatever the audio thread
    // had still posted is delivered.
    void exitAtAnyMomentOfTheTune_data()
    {
        QTest::addColumn<QString>("moment");
        for (const char* moment : { "starting", "sounding", "ending", "ended, not yet told", "just started over", "stopped" })
            QTest::newRow(moment) << QString::fromLatin1(moment);
    }
    void exitAtAnyMomentOfTheTune()
    {
        QFETCH(QString, moment);
        TTestEnvironment env;
        StoreSettings(Path(QStringLiteral("half.mid")), true);
        for (int repeat = 0; repeat < 3; ++repeat) {
            auto* form = new TMainForm;
            TMediaPlayer* player = form->BackMusic;
            int notices = 0;
            connect(player, &TMediaPlayer::Notify, player, [&] { ++notices; });
            form->FormShow();
            QCOMPARE(player->Mode(), mpPlaying);
            sndPlaySoundA(Path(QStringLiteral("long.wav")), SND_ASYNC);

            if (moment == QLatin1String("sounding")) {
                QTRY_VERIFY_WITH_TIMEOUT(player->Position() >= 150, 10000);
            } else if (moment == QLatin1String("ending")) {
                QTRY_VERIFY_WITH_TIMEOUT(player->Position() >= player->Length() - 30, 10000);
            } else if (moment == QLatin1String("ended, not yet told")) {
                // The audio thread has seen the end and posted it; the
                // posting has not been delivered.
                QTRY_VERIFY_WITH_TIMEOUT(player->Position() >= player->Length() - 30, 10000);
                QElapsedTimer wait;
                wait.start();
                while (player->Sounding() && wait.elapsed() < 10000)
                    QThread::msleep(2);
            } else if (moment == QLatin1String("just started over")) {
                QTRY_VERIFY_WITH_TIMEOUT(notices >= 1, 10000);
            } else if (moment == QLatin1String("stopped")) {
                QTRY_VERIFY_WITH_TIMEOUT(player->Position() >= 150, 10000);
                form->CmMusic->Click();
            }
            delete form;
            Audio::ShutdownAudio();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(!Audio::EffectSounding());
        QVERIFY(env.Errors.isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // QtTest's watchdog ends a test function after five minutes; a long run
    // asked for by hand must be allowed to last.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((qint64(StressSeconds()) + 300) * 1000));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMusicStress test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_music_stress.moc"
