// The flow of a game without a window: every event in every phase on a
// clock the test turns by hand, then whole stories a player lives through.

#include "play/game_flow.h"

#include <QtTest>

namespace {

using A = TFlowAction;

QString Name(TFlowAction action)
{
    switch (action) {
    case A::StopTimer: return QStringLiteral("stop");
    case A::StartTimer: return QStringLiteral("start");
    case A::SetInterval: return QStringLiteral("interval");
    case A::ShowTime: return QStringLiteral("time");
    case A::BlinkClock: return QStringLiteral("blink");
    case A::RepaintPlay: return QStringLiteral("repaint");
    case A::Save: return QStringLiteral("save");
    case A::SaveAndWait: return QStringLiteral("saveWait");
    case A::Discard: return QStringLiteral("discard");
    case A::Minimize: return QStringLiteral("minimize");
    case A::WatchMinimize: return QStringLiteral("watch");
    case A::Unminimize: return QStringLiteral("unminimize");
    case A::PlayWinSound: return QStringLiteral("winSound");
    case A::AskHighScore: return QStringLiteral("ask");
    case A::SaveSettings: return QStringLiteral("saveSettings");
    case A::ShowHighScores: return QStringLiteral("table");
    case A::Replay: return QStringLiteral("replay");
    }
    return QStringLiteral("?");
}

QString Names(const TFlowOutcome& outcome)
{
    QStringList names;
    for (TFlowAction action : outcome.Actions)
        names << Name(action);
    return names.join(QLatin1Char(','));
}

QString StateOf(const TGameFlow& flow)
{
    switch (flow.Phase()) {
    case TFlowPhase::NoGame: return QStringLiteral("none");
    case TFlowPhase::Waiting: return QStringLiteral("waiting");
    case TFlowPhase::Running: return QStringLiteral("running");
    case TFlowPhase::Paused:
        switch (flow.Pause()) {
        case TPauseKind::Minimizing: return QStringLiteral("minimizing");
        case TPauseKind::Minimized: return QStringLiteral("minimized");
        case TPauseKind::Covered: return QStringLiteral("covered");
        case TPauseKind::None: break;
        }
        return QStringLiteral("paused?");
    case TFlowPhase::Won: return flow.ClockRuns() ? QStringLiteral("celebrating") : QStringLiteral("asking");
    case TFlowPhase::Over: return QStringLiteral("over");
    }
    return QStringLiteral("?");
}

// A clock that only moves when told.
struct TFakeClock {
    uint32_t Now = 1000;
    TGameFlow::TClock Source() { return [this] { return Now; }; }
};

// Brings a flow on a window system that does (confirmed) or does not
// confirm a minimize into a named state; the game, when there is one, was
// cut at 1000 and has counted 2000 ms by 3000, the time when this returns.
void Bring(TGameFlow& flow, TFakeClock& clock, const QString& state)
{
    clock.Now = 1000;
    if (state == "none")
        return;
    if (state == "waiting") {
        flow.Resumed(1, 2000, false);
        clock.Now = 3000;
        return;
    }
    flow.NewGame(0);
    clock.Now = 3000;
    flow.Tick();
    if (state == "running")
        return;
    if (state == "covered" || state == "minimizing") {
        flow.PauseKey();
        // Where a minimize is confirmed, a board is covered when none came.
        if (state == "covered" && flow.MinimizeConfirmed())
            flow.MinimizeOverdue();
        return;
    }
    if (state == "minimized") {
        flow.Minimized();
        return;
    }
    flow.LastPieceFixed();
    flow.Tick(); // noticed: the first blink
    if (state == "celebrating")
        return;
    for (int tick = 0; tick < 6; ++tick)
        flow.Tick(); // five blinks and the end
    if (state == "asking")
        return;
    flow.HighScoreAnswered(false);
}

TFlowOutcome Send(TGameFlow& flow, const QString& event)
{
    if (event == "pressPiece") return flow.Press(true);
    if (event == "pressElsewhere") return flow.Press(false);
    if (event == "space") return flow.PauseKey();
    if (event == "minimized") return flow.Minimized();
    if (event == "restored") return flow.Restored();
    if (event == "hidden") return flow.Hidden();
    if (event == "exposed") return flow.Exposed();
    if (event == "activated") return flow.Activated();
    if (event == "overdue") return flow.MinimizeOverdue();
    if (event == "tick") return flow.Tick();
    if (event == "named") return flow.HighScoreAnswered(true);
    if (event == "close") return flow.Close();
    if (event == "sessionEnd") return flow.SessionEnd();
    qFatal("no event %s", qPrintable(event));
}

} // namespace

class TestGameFlow : public QObject {
    Q_OBJECT

private slots:
    // Every event in every phase, one second after the state was reached:
    // the state it leads to, what the window must do, whether a press goes
    // on to the pieces, the time counted and the time a save would write.
    void everyEventInEveryPhase_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("passOn");
        QTest::addColumn<uint>("elapsed");
        QTest::addColumn<uint>("played");

        const QStringList events = { "pressPiece", "pressElsewhere", "space", "minimized", "restored", "hidden",
            "exposed", "activated", "overdue", "tick", "named", "close", "sessionEnd" };
        struct TExpect {
            const char* After;
            const char* Actions;
            bool PassOn;
            uint Elapsed;
            uint Played;
        };
        struct TRow {
            const char* State;
            bool Confirmed;
            TExpect Expect[13];
        };
        const TRow rows[] = {
            { "none", true, {
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "minimize", true, 0, 0 }, // nothing to pause; the design's Space
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "stop", true, 0, 0 }, { "none", "stop", true, 0, 0 } } },
            { "none", false, {
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "", true, 0, 0 }, // never a minimize the window might not come back from
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "", true, 0, 0 }, { "none", "", true, 0, 0 },
                { "none", "stop", true, 0, 0 }, { "none", "stop", true, 0, 0 } } },
            { "waiting", true, {
                { "running", "start", true, 2000, 2000 }, // the first move
                { "waiting", "", true, 2000, 2000 },      // a press beside the pieces is no move
                { "running", "start", true, 2000, 2000 },
                { "waiting", "save", true, 2000, 2000 },
                { "waiting", "", true, 2000, 2000 }, { "waiting", "", true, 2000, 2000 },
                { "waiting", "", true, 2000, 2000 }, { "waiting", "", true, 2000, 2000 },
                { "waiting", "", true, 2000, 2000 }, { "waiting", "", true, 2000, 2000 },
                { "waiting", "", true, 2000, 2000 },
                { "waiting", "saveWait,stop", true, 2000, 2000 }, { "waiting", "saveWait,stop", true, 2000, 2000 } } },
            { "running", true, {
                { "running", "", true, 2000, 3000 }, { "running", "", true, 2000, 3000 },
                { "minimizing", "stop,time,save,minimize,watch", true, 3000, 3000 },
                { "minimized", "stop,time,save", true, 3000, 3000 },
                { "running", "", true, 2000, 3000 }, { "running", "", true, 2000, 3000 },
                { "running", "", true, 2000, 3000 }, { "running", "", true, 2000, 3000 },
                { "running", "", true, 2000, 3000 },
                { "running", "time", true, 3000, 3000 },
                { "running", "", true, 2000, 3000 },
                { "running", "saveWait,stop", true, 2000, 3000 }, { "running", "saveWait,stop", true, 2000, 3000 } } },
            { "running", false, {
                { "running", "", true, 2000, 3000 }, { "running", "", true, 2000, 3000 },
                { "covered", "stop,time,save", true, 3000, 3000 },
                { "covered", "stop,time,save", true, 3000, 3000 }, // minimized by the player: may be back at once
                { "running", "", true, 2000, 3000 }, { "running", "", true, 2000, 3000 },
                { "running", "", true, 2000, 3000 }, { "running", "", true, 2000, 3000 },
                { "running", "", true, 2000, 3000 },
                { "running", "time", true, 3000, 3000 },
                { "running", "", true, 2000, 3000 },
                { "running", "saveWait,stop", true, 2000, 3000 }, { "running", "saveWait,stop", true, 2000, 3000 } } },
            { "covered", false, {
                { "running", "start", false, 2000, 2000 }, // only lifts the cover
                { "running", "start", false, 2000, 2000 },
                { "running", "start", true, 2000, 2000 },
                { "covered", "", true, 2000, 2000 },
                { "covered", "", true, 2000, 2000 }, // Wayland's "not minimized" changes nothing
                { "covered", "", true, 2000, 2000 }, { "covered", "", true, 2000, 2000 },
                { "covered", "", true, 2000, 2000 }, { "covered", "", true, 2000, 2000 },
                { "covered", "", true, 2000, 2000 }, { "covered", "", true, 2000, 2000 },
                { "covered", "saveWait,stop", true, 2000, 2000 }, { "covered", "saveWait,stop", true, 2000, 2000 } } },
            { "covered", true, {
                { "running", "start", false, 2000, 2000 }, { "running", "start", false, 2000, 2000 },
                { "running", "start", true, 2000, 2000 },
                { "minimized", "", true, 2000, 2000 }, // minimized after all: back as from any minimize
                { "covered", "", true, 2000, 2000 },
                { "covered", "", true, 2000, 2000 }, // off the screen only (another desktop): no minimize
                { "covered", "", true, 2000, 2000 }, { "covered", "", true, 2000, 2000 },
                { "covered", "", true, 2000, 2000 }, { "covered", "", true, 2000, 2000 },
                { "covered", "", true, 2000, 2000 },
                { "covered", "saveWait,stop", true, 2000, 2000 }, { "covered", "saveWait,stop", true, 2000, 2000 } } },
            { "minimizing", true, {
                { "minimizing", "", true, 2000, 2000 }, { "minimizing", "", true, 2000, 2000 },
                { "minimizing", "", true, 2000, 2000 },
                { "minimizing", "", true, 2000, 2000 }, // our own request echoed, no confirmation
                { "minimizing", "", true, 2000, 2000 }, // a state change on the way, no answer either
                { "minimized", "", true, 2000, 2000 },  // gone from the screen: done
                { "minimizing", "", true, 2000, 2000 }, { "minimizing", "", true, 2000, 2000 },
                { "covered", "unminimize", true, 2000, 2000 },
                { "minimizing", "", true, 2000, 2000 }, { "minimizing", "", true, 2000, 2000 },
                { "minimizing", "saveWait,stop", true, 2000, 2000 }, { "minimizing", "saveWait,stop", true, 2000, 2000 } } },
            { "minimized", true, {
                { "minimized", "", true, 2000, 2000 }, { "minimized", "", true, 2000, 2000 },
                { "running", "start", true, 2000, 2000 },
                { "minimized", "", true, 2000, 2000 },
                { "running", "start", true, 2000, 2000 },
                { "minimized", "", true, 2000, 2000 },
                { "running", "start", true, 2000, 2000 }, // back on the screen without a word
                { "minimized", "", true, 2000, 2000 }, { "minimized", "", true, 2000, 2000 },
                { "minimized", "", true, 2000, 2000 }, { "minimized", "", true, 2000, 2000 },
                { "minimized", "saveWait,stop", true, 2000, 2000 }, { "minimized", "saveWait,stop", true, 2000, 2000 } } },
            { "celebrating", true, {
                { "celebrating", "", true, 2000, 2000 }, { "celebrating", "", true, 2000, 2000 },
                { "celebrating", "minimize", true, 2000, 2000 },
                { "celebrating", "", true, 2000, 2000 }, { "celebrating", "", true, 2000, 2000 },
                { "celebrating", "", true, 2000, 2000 }, { "celebrating", "", true, 2000, 2000 },
                { "celebrating", "", true, 2000, 2000 }, { "celebrating", "", true, 2000, 2000 },
                { "celebrating", "blink", true, 2000, 2000 }, // the time is final
                { "celebrating", "", true, 2000, 2000 },      // no name before its time
                { "celebrating", "saveWait,stop", true, 2000, 2000 }, { "celebrating", "saveWait,stop", true, 2000, 2000 } } },
            { "asking", true, {
                { "asking", "", true, 2000, 2000 }, { "asking", "", true, 2000, 2000 },
                { "asking", "minimize", true, 2000, 2000 },
                { "asking", "", true, 2000, 2000 }, { "asking", "", true, 2000, 2000 },
                { "asking", "", true, 2000, 2000 }, { "asking", "", true, 2000, 2000 },
                { "asking", "", true, 2000, 2000 }, { "asking", "", true, 2000, 2000 },
                { "asking", "", true, 2000, 2000 },
                { "over", "saveSettings,table", true, 2000, 2000 }, // forgotten once on the disk
                { "asking", "saveWait,stop", true, 2000, 2000 }, { "asking", "saveWait,stop", true, 2000, 2000 } } },
            { "over", true, {
                { "over", "", true, 2000, 2000 }, { "over", "", true, 2000, 2000 },
                { "over", "minimize", true, 2000, 2000 },
                { "over", "", true, 2000, 2000 }, { "over", "", true, 2000, 2000 },
                { "over", "", true, 2000, 2000 }, { "over", "", true, 2000, 2000 },
                { "over", "", true, 2000, 2000 }, { "over", "", true, 2000, 2000 },
                { "over", "", true, 2000, 2000 }, { "over", "", true, 2000, 2000 },
                { "over", "stop", true, 2000, 2000 }, { "over", "stop", true, 2000, 2000 } } },
        };
        for (const TRow& row : rows)
            for (int e = 0; e < events.size(); ++e) {
                const TExpect& x = row.Expect[e];
                QTest::addRow("%s%s, %s", row.State, row.Confirmed ? "" : " (no minimize)", qPrintable(events[e]))
                    << QString::fromLatin1(row.State) << row.Confirmed << events[e] << QString::fromLatin1(x.After)
                    << QString::fromLatin1(x.Actions) << x.PassOn << x.Elapsed << x.Played;
            }
    }

    void everyEventInEveryPhase()
    {
        QFETCH(QString, state);
        QFETCH(bool, confirmed);
        QFETCH(QString, event);
        QFETCH(QString, after);
        QFETCH(QString, actions);
        QFETCH(bool, passOn);
        QFETCH(uint, elapsed);
        QFETCH(uint, played);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), confirmed);
        Bring(flow, clock, state);
        QCOMPARE(StateOf(flow), state);
        clock.Now += 1000;
        const TFlowOutcome outcome = Send(flow, event);
        QCOMPARE(StateOf(flow), after);
        QCOMPARE(Names(outcome), actions);
        QCOMPARE(outcome.PassOn, passOn);
        QCOMPARE(flow.Elapsed(), elapsed);
        QCOMPARE(flow.PlayedTime(), played);
        // The cover follows the state alone.
        const TFlowCover cover = after == "waiting" ? TFlowCover::Notice
            : after == "covered"                    ? TFlowCover::Full
                                                    : TFlowCover::None;
        QCOMPARE(flow.Cover(), cover);
        QCOMPARE(flow.ClockRuns(), after == "running" || after == "celebrating");
        // A close is carried out once.
        if (event == "close" || event == "sessionEnd") {
            QVERIFY(flow.Closed());
            QVERIFY(flow.Close().Actions.empty());
            // A name box ended by the close is no answer: the game stays kept.
            const bool kept = flow.Keeps();
            QVERIFY(flow.HighScoreAnswered(true).Actions.empty());
            QCOMPARE(flow.Keeps(), kept);
        }
    }

    // The design's pause where the window system minimizes: ten minutes
    // away add nothing; on a desktop that cannot be trusted with it (native
    // Wayland) the window stays, covered, whatever it reports meanwhile.
    void pauseCountsNothing_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("away");   // events while paused
        QTest::addColumn<QString>("back");       // the event that goes on
        QTest::newRow("minimized, restored") << true << QStringList { "hidden" } << "restored";
        QTest::newRow("minimized by the player") << true << QStringList {} << "restored";
        QTest::newRow("Wayland: covered, its bounce ignored") << false << QStringList { "minimized", "restored" } << "space";
        QTest::newRow("not minimized in time: covered") << true << QStringList { "overdue", "restored", "exposed" } << "pressElsewhere";
    }

    void pauseCountsNothing()
    {
        QFETCH(bool, confirmed);
        QFETCH(QStringList, away);
        QFETCH(QString, back);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), confirmed);
        flow.NewGame(0);
        clock.Now += 30000;
        flow.Tick();
        clock.Now += 1500;
        if (QString(QTest::currentDataTag()) == "minimized by the player")
            flow.Minimized();
        else
            flow.PauseKey();
        QCOMPARE(flow.Elapsed(), 31500u);
        for (const QString& event : away) {
            clock.Now += 300000;
            Send(flow, event);
            QCOMPARE(flow.Phase(), TFlowPhase::Paused);
            QCOMPARE(flow.PlayedTime(), 31500u);
        }
        clock.Now += 600000;
        QVERIFY(Send(flow, back).Has(A::StartTimer));
        QCOMPARE(flow.Phase(), TFlowPhase::Running);
        clock.Now += 1000;
        flow.Tick();
        QCOMPARE(flow.Elapsed(), 32500u);
    }

    // A pause by minimizing, whatever order the window system tells it in:
    // the events of going away leave the game paused as the away column
    // says, nothing is counted meanwhile, and the events of coming back
    // leave it as the back column says. Every minimize that happened is
    // undone the same way: the clock goes on at the restore.
    void minimizeInAnyOrder_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("going");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QStringList>("coming");
        QTest::addColumn<QString>("back");
        QTest::newRow("Space: echo, off the screen, restored")
            << true << QStringList { "space", "minimized", "hidden" } << "minimized"
            << QStringList { "restored", "exposed" } << "running";
        QTest::newRow("Space: a state change before the real minimize")
            << true << QStringList { "space", "minimized", "restored", "minimized", "hidden" } << "minimized"
            << QStringList { "restored", "exposed" } << "running";
        QTest::newRow("Space: a state change, then off the screen")
            << true << QStringList { "space", "minimized", "restored", "hidden" } << "minimized"
            << QStringList { "restored", "exposed" } << "running";
        QTest::newRow("Space: minimized after the watch gave up")
            << true << QStringList { "space", "minimized", "overdue", "restored", "minimized", "hidden" } << "minimized"
            << QStringList { "restored", "exposed" } << "running";
        QTest::newRow("Space: back on the screen without a word")
            << true << QStringList { "space", "minimized", "hidden" } << "minimized"
            << QStringList { "exposed", "restored" } << "running";
        QTest::newRow("Space: never minimized")
            << true << QStringList { "space", "minimized", "restored", "overdue" } << "covered"
            << QStringList { "restored", "exposed", "activated" } << "covered";
        QTest::newRow("the minimize button")
            << true << QStringList { "minimized", "hidden" } << "minimized"
            << QStringList { "restored", "exposed" } << "running";
        QTest::newRow("the minimize button, covered")
            << true << QStringList { "space", "minimized", "overdue", "minimized", "hidden" } << "minimized"
            << QStringList { "restored" } << "running";
        QTest::newRow("Wayland: the minimize button and its bounce")
            << false << QStringList { "minimized", "restored" } << "covered"
            << QStringList { "restored", "activated" } << "covered";
    }

    void minimizeInAnyOrder()
    {
        QFETCH(bool, confirmed);
        QFETCH(QStringList, going);
        QFETCH(QString, away);
        QFETCH(QStringList, coming);
        QFETCH(QString, back);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), confirmed);
        Bring(flow, clock, "running");
        clock.Now += 1000;
        for (const QString& event : going) {
            Send(flow, event);
            clock.Now += 60000;
        }
        QCOMPARE(StateOf(flow), away);
        QCOMPARE(flow.PlayedTime(), 3000u);
        bool started = false;
        for (const QString& event : coming)
            started = Send(flow, event).Has(A::StartTimer) || started;
        QCOMPARE(StateOf(flow), back);
        QCOMPARE(started, back == "running");
        QCOMPARE(flow.PlayedTime(), 3000u);
    }

    // The celebration: the clock stops at the last piece, the finished game
    // is written and waited for, then six exchanges 500 ms apart and the win
    // sound and the name at a preset level; a custom grid has no table and
    // is forgotten at once. The interval stays 1000 ms for later games.
    void celebration_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("basic") << 0;
        QTest::newRow("advance") << 2;
        QTest::newRow("custom") << 3;
    }

    void celebration()
    {
        QFETCH(int, level);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), true);
        QCOMPARE(flow.Interval(), 1500);
        flow.NewGame(level);
        clock.Now += 59000;
        flow.Tick();
        clock.Now += 1000; // half a tick late or a whole one: nothing of it counts
        QCOMPARE(Names(flow.LastPieceFixed()), QStringLiteral("time,saveWait,interval,start,repaint"));
        QVERIFY(flow.Completed());
        QCOMPARE(flow.Phase(), TFlowPhase::Won);
        QCOMPARE(flow.Elapsed(), 60000u);
        QCOMPARE(flow.PlayedTime(), 60000u);
        QCOMPARE(flow.Interval(), 500);
        QVERIFY(flow.LastPieceFixed().Actions.empty()); // once
        clock.Now += 1400;
        QCOMPARE(Names(flow.Tick()), QStringLiteral("blink"));
        QCOMPARE(flow.Elapsed(), 60000u);
        for (int blink = 4; blink >= 0; --blink) {
            clock.Now += 500;
            QCOMPARE(Names(flow.Tick()), QStringLiteral("blink"));
            QCOMPARE(flow.BlinkCount(), blink);
        }
        clock.Now += 500;
        const TFlowOutcome end = flow.Tick();
        QCOMPARE(flow.Interval(), 1000);
        QCOMPARE(flow.Elapsed(), 60000u);
        if (level == 3) {
            QCOMPARE(Names(end), QStringLiteral("interval,stop,winSound,discard"));
            QCOMPARE(flow.Phase(), TFlowPhase::Over);
            return;
        }
        QCOMPARE(Names(end), QStringLiteral("interval,stop,winSound,ask"));
        QVERIFY(flow.Keeps()); // until the answer
        QCOMPARE(Names(flow.HighScoreAnswered(false)), QStringLiteral("discard"));
        QVERIFY(!flow.Keeps());
        flow.NewGame(level);
        QCOMPARE(flow.Interval(), 1000);
    }

    // A finished time is entered once: closed right after the last piece,
    // or during the celebration, or while the name is asked for, the game
    // is kept with all pieces fixed and comes back to finish with the time
    // of its last piece, never a tick more.
    void finishedTimeSurvivesAClose_data()
    {
        QTest::addColumn<int>("ticks"); // ticks after the last piece before the close
        QTest::addColumn<uint>("saved");
        QTest::newRow("before a tick") << 0 << 45400u;
        QTest::newRow("during the blink") << 3 << 45400u;
        QTest::newRow("while the name is asked") << 7 << 45400u;
    }

    void finishedTimeSurvivesAClose()
    {
        QFETCH(int, ticks);
        QFETCH(uint, saved);
        TFakeClock clock;
        uint32_t written = 0;
        {
            TGameFlow flow(clock.Source(), true);
            flow.NewGame(1);
            clock.Now += 45000;
            flow.Tick();
            clock.Now += 400;
            QVERIFY(flow.LastPieceFixed().Has(A::SaveAndWait));
            QCOMPARE(flow.PlayedTime(), saved); // what that save wrote
            for (int tick = 0; tick < ticks; ++tick) {
                clock.Now += 100;
                flow.Tick();
            }
            clock.Now += 50;
            QVERIFY(flow.Close().Has(A::SaveAndWait));
            written = flow.PlayedTime();
        }
        QCOMPARE(written, saved);
        clock.Now += 3600000;
        TGameFlow next(clock.Source(), true);
        const TFlowOutcome resumed = next.Resumed(1, written, true);
        QCOMPARE(Names(resumed), QStringLiteral("time,interval,start,repaint"));
        QCOMPARE(next.Phase(), TFlowPhase::Won);
        QVERIFY(next.Completed());
        TFlowOutcome last;
        for (int tick = 0; tick < 7; ++tick) {
            clock.Now += 500;
            last = next.Tick();
        }
        QVERIFY(last.Has(A::AskHighScore));
        QCOMPARE(next.Elapsed(), saved);
        QCOMPARE(Names(next.HighScoreAnswered(true)), QStringLiteral("saveSettings,table"));
        QCOMPARE(Names(next.SettingsSaved(true)), QStringLiteral("discard"));
        QVERIFY(next.Close().Actions == std::vector<TFlowAction> { A::StopTimer });
    }

    // The last piece in every phase, a second after the state was reached:
    // the time stops at it wherever the clock stood, and the finished game
    // is written and waited for before the first blink. Nothing happens to a
    // game that is won already or gone.
    void lastPieceInEveryPhase_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<uint>("elapsed");
        const QString begins = QStringLiteral("time,saveWait,interval,start,repaint");
        QTest::newRow("running") << "running" << true << begins << 3000u;
        QTest::newRow("waiting") << "waiting" << true << begins << 2000u;
        QTest::newRow("covered") << "covered" << false << begins << 2000u;
        QTest::newRow("minimized") << "minimized" << true << begins << 2000u;
        QTest::newRow("celebrating") << "celebrating" << true << "" << 2000u;
        QTest::newRow("asking") << "asking" << true << "" << 2000u;
        QTest::newRow("over") << "over" << true << "" << 2000u;
        QTest::newRow("none") << "none" << true << "" << 0u;
    }

    void lastPieceInEveryPhase()
    {
        QFETCH(QString, state);
        QFETCH(bool, confirmed);
        QFETCH(QString, actions);
        QFETCH(uint, elapsed);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), confirmed);
        Bring(flow, clock, state);
        clock.Now += 1000;
        QCOMPARE(Names(flow.LastPieceFixed()), actions);
        QCOMPARE(flow.Elapsed(), elapsed);
        if (actions.isEmpty()) {
            QCOMPARE(StateOf(flow), state);
            return;
        }
        QCOMPARE(StateOf(flow), QStringLiteral("celebrating"));
        QCOMPARE(flow.Cover(), TFlowCover::None);
        QVERIFY(flow.Keeps());
        clock.Now += 1499; // a tick late
        QCOMPARE(Names(flow.Tick()), QStringLiteral("blink"));
        QCOMPARE(flow.Elapsed(), elapsed);
        QCOMPARE(flow.PlayedTime(), elapsed);
    }

    // A command that replaces the game (Replay, a level, a new picture)
    // during the blink ends it at once, the colours as they began, and asks
    // for the name before it goes on; a custom grid is forgotten instead.
    // While the name is asked for already, the command waits: a replay is
    // given back after the answer, whatever the answer.
    void commandDuringTheWin_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("blinks");    // exchanges before the command; -1 while asked
        QTest::addColumn<bool>("replay");   // the command is a replay
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("answer"); // the answer's actions (named)
        QTest::newRow("at the last piece") << 0 << 0 << true << "interval,stop,winSound,ask" << "saveSettings,table";
        QTest::newRow("after one exchange") << 1 << 1 << true << "blink,interval,stop,winSound,ask" << "saveSettings,table";
        QTest::newRow("after four") << 2 << 4 << false << "interval,stop,winSound,ask" << "saveSettings,table";
        QTest::newRow("after five") << 0 << 5 << true << "blink,interval,stop,winSound,ask" << "saveSettings,table";
        QTest::newRow("custom grid") << 3 << 3 << true << "blink,interval,stop,winSound,discard" << "";
        QTest::newRow("replay while asked") << 0 << -1 << true << "" << "saveSettings,table,replay";
        QTest::newRow("new picture while asked") << 0 << -1 << false << "" << "saveSettings,table";
    }

    void commandDuringTheWin()
    {
        QFETCH(int, level);
        QFETCH(int, blinks);
        QFETCH(bool, replay);
        QFETCH(QString, actions);
        QFETCH(QString, answer);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), true);
        flow.NewGame(level);
        clock.Now += 30000;
        flow.LastPieceFixed();
        const int ticks = blinks < 0 ? 7 : blinks;
        for (int tick = 0; tick < ticks; ++tick) {
            clock.Now += 500;
            flow.Tick();
        }
        QCOMPARE(flow.Phase(), TFlowPhase::Won);
        QCOMPARE(Names(flow.WinBeforeCommand(replay)), actions);
        QCOMPARE(flow.Elapsed(), 30000u);
        QCOMPARE(flow.ClockRuns(), false);
        if (level == 3) {
            QCOMPARE(flow.Phase(), TFlowPhase::Over);
            return;
        }
        QCOMPARE(flow.Phase(), TFlowPhase::Won); // the name is asked for now, or already
        clock.Now += 500;
        QVERIFY(flow.Tick().Actions.empty()); // no second end
        QCOMPARE(Names(flow.HighScoreAnswered(true)), answer);
        QCOMPARE(flow.Phase(), TFlowPhase::Over);
        QVERIFY(flow.WinBeforeCommand(true).Actions.empty());
        QCOMPARE(Names(flow.NewGame(level)), QStringLiteral("discard,start"));
    }

    // The game's file goes only once the name it took is on the disk: a
    // settings write that failed keeps it (a close writes it again and
    // tries the settings once more); a new game replaces it.
    void entryKeptUntilOnTheDisk_data()
    {
        QTest::addColumn<QList<bool>>("writes"); // SettingsSaved answers in turn
        QTest::addColumn<QString>("last");       // actions of the last answer
        QTest::addColumn<bool>("kept");
        QTest::newRow("written") << QList<bool> { true } << "discard" << false;
        QTest::newRow("refused") << QList<bool> { false } << "" << true;
        QTest::newRow("refused, then written") << QList<bool> { false, true } << "discard" << false;
        QTest::newRow("written, then again") << QList<bool> { true, true } << "" << false;
    }

    void entryKeptUntilOnTheDisk()
    {
        QFETCH(QList<bool>, writes);
        QFETCH(QString, last);
        QFETCH(bool, kept);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), true);
        Bring(flow, clock, QStringLiteral("asking"));
        QCOMPARE(Names(flow.HighScoreAnswered(true)), QStringLiteral("saveSettings,table"));
        QVERIFY(flow.Keeps());
        QVERIFY(flow.EntryUnsaved());
        TFlowOutcome answer;
        for (bool written : writes)
            answer = flow.SettingsSaved(written);
        QCOMPARE(Names(answer), last);
        QCOMPARE(flow.Keeps(), kept);
        QCOMPARE(flow.Phase(), TFlowPhase::Over);
        QCOMPARE(Names(flow.Close()), kept ? QStringLiteral("saveWait,stop") : QStringLiteral("stop"));
        QCOMPARE(flow.PlayedTime(), 2000u);
        // A time not fast enough has nothing to wait for.
        TGameFlow slow(clock.Source(), true);
        Bring(slow, clock, QStringLiteral("asking"));
        QCOMPARE(Names(slow.HighScoreAnswered(false)), QStringLiteral("discard"));
        QVERIFY(slow.SettingsSaved(false).Actions.empty());
        QVERIFY(!slow.Keeps());
        // A new game replaces the finished one that could not be entered.
        TGameFlow replaced(clock.Source(), true);
        Bring(replaced, clock, QStringLiteral("asking"));
        replaced.HighScoreAnswered(true);
        replaced.SettingsSaved(false);
        QCOMPARE(Names(replaced.NewGame(0)), QStringLiteral("discard,start"));
        QVERIFY(!replaced.EntryUnsaved());
        QVERIFY(replaced.SettingsSaved(true).Actions.empty());
    }

    // Every half minute of play the game is written, never while a piece is
    // in the air; the clock's wrap does no harm.
    void savedEveryHalfMinute()
    {
        TFakeClock clock;
        clock.Now = 0xFFFFA000u;
        TGameFlow flow(clock.Source(), true);
        flow.NewGame(0);
        clock.Now += 20000;
        QVERIFY(!flow.Tick().Has(A::Save));
        clock.Now += 8000; // wrapped
        QVERIFY(clock.Now < 0x10000u);
        QVERIFY(!flow.Tick(true).Has(A::Save));
        QCOMPARE(flow.Elapsed(), 28000u);
        clock.Now += 1500;
        QVERIFY(flow.Tick().Has(A::Save));
        clock.Now += 1500;
        QVERIFY(!flow.Tick().Has(A::Save));
    }

    // A new game asks first only when it would throw away play: a game
    // under way (counting, paused, waiting after a resume) with a piece out
    // of the drawer, loose or fixed; never a won game, never with the
    // question turned off, and once only for a game the player gave up.
    void askBeforeNewGame_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("pieces"); // the states of the pieces: d drawer, b loose, f fixed
        QTest::addColumn<bool>("askOn");
        QTest::addColumn<bool>("ask");
        const struct {
            const char* State;
            const char* Pieces;
            bool AskOn;
            bool Ask;
        } rows[] = {
            { "running", "ddd", true, false },
            { "running", "dbd", true, true },
            { "running", "dfd", true, true },
            { "running", "dbd", false, false },
            { "running", "", true, false },
            { "waiting", "ddd", true, false },
            { "waiting", "bfd", true, true },
            { "covered", "bdd", true, true },
            { "minimized", "fdd", true, true },
            { "celebrating", "fff", true, false },
            { "asking", "fff", true, false },
            { "over", "fff", true, false },
            { "none", "bbb", true, false },
        };
        for (const auto& row : rows)
            QTest::addRow("%s %s%s", row.State, *row.Pieces ? row.Pieces : "no pieces", row.AskOn ? "" : " asking off")
                << QString::fromLatin1(row.State) << QString::fromLatin1(row.Pieces) << row.AskOn << row.Ask;
    }

    void askBeforeNewGame()
    {
        QFETCH(QString, state);
        QFETCH(QString, pieces);
        QFETCH(bool, askOn);
        QFETCH(bool, ask);
        TFakeClock clock;
        TGameFlow flow(clock.Source(), true);
        Bring(flow, clock, state);
        QCOMPARE(StateOf(flow), state);
        TBoard board;
        for (const QChar c : pieces) {
            TPieceInfo piece;
            piece.State = c == 'b' ? psOnBoard : c == 'f' ? psFixed : psInDrawer;
            board.FPieces.push_back(piece);
        }
        QCOMPARE(flow.MustAskBeforeNewGame(board, askOn), ask);
        QCOMPARE(flow.HasPlayToLose(board), flow.MustAskBeforeNewGame(board, true));
        // Turned off, only the question goes: the play is there all the same.
        if (!askOn)
            QVERIFY(flow.HasPlayToLose(board));
        if (!ask)
            return;
        // Agreed to: the new game the command goes on to asks no more...
        flow.GiveUp();
        QVERIFY(!flow.MustAskBeforeNewGame(board, askOn));
        // ...but a press in the game is playing on, and asks again.
        flow.Press(true);
        QVERIFY(flow.MustAskBeforeNewGame(board, askOn));
        // Each new game, resumed game or none forgets the answer.
        for (int event = 0; event < 3; ++event) {
            flow.GiveUp();
            if (event == 0)
                flow.NewGame(0);
            else if (event == 1)
                flow.Resumed(0, 500, false);
            else
                flow.GameGone();
            QCOMPARE(flow.MustAskBeforeNewGame(board, askOn), event != 2);
        }
    }

    // The last piece fixed and not yet noticed by a tick: already won.
    void wonBeforeItsTickIsKept()
    {
        TFakeClock clock;
        TGameFlow flow(clock.Source(), true);
        flow.NewGame(0);
        TBoard board;
        board.FPieces.resize(2);
        for (TPieceInfo& piece : board.FPieces)
            piece.State = psFixed;
        QVERIFY(flow.MustAskBeforeNewGame(board, true));
        flow.LastPieceFixed();
        QVERIFY(!flow.MustAskBeforeNewGame(board, true));
    }

    // The picture of the next cut is kept for its geometry only and
    // forgotten with the source.
    void nextCutFollowsItsGeometry()
    {
        TFakeClock clock;
        TGameFlow flow(clock.Source(), true);
        TBoardGeometry large = ClassicGeometry();
        large.BoxWidth = 750;
        large.BoxHeight = 600;
        flow.SetSource(TPictureSource::FromResource(302));
        QVERIFY(!flow.NextCutFor(large));
        flow.SetNextCut(large, QImage(750, 564, QImage::Format_RGB32));
        QVERIFY(flow.NextCutFor(large));
        QVERIFY(!flow.NextCutFor(ClassicGeometry()));
        flow.SetSource(TPictureSource::FromResource(303));
        QVERIFY(!flow.NextCutFor(large));
        QCOMPARE(flow.Source().ResourceId, 303);
    }
};

QTEST_GUILESS_MAIN(TestGameFlow)
#include "test_game_flow.moc"
