// SIGTERM, SIGHUP and SIGINT reach the event loop, and a quit closes the
// window through its own close only after the open dialogs have been taken
// away as Escape would and the commands that opened them have returned. A
// close begun so tells its errors on the standard error output, and a second
// signal while something holds it up ends the game with what it kept.

#include "platform/application.h"
#include "platform/quit_signals.h"
#include "testsupport.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

QList<int> Received;
std::function<void()> OnReceived;

// The main window as far as closing goes: it notes how it was closed.
class TWindow : public QWidget {
public:
    int Closes = 0;
    bool DialogOpenAtClose = false;
    bool CommandRunningAtClose = false;
    bool CommandRunning = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++Closes;
        DialogOpenAtClose = QApplication::activeModalWidget() != nullptr;
        CommandRunningAtClose = CommandRunning;
        QWidget::closeEvent(event);
    }
};

// A dialog that, like the preferences, takes back in reject() what it
// changed while open.
class TUndoingDialog : public QDialog {
public:
    using QDialog::QDialog;
    bool Undone = false;
    void reject() override
    {
        Undone = true;
        QDialog::reject();
    }
};

// What is written to the standard error output while it lives.
class TStandardErrorCapture {
public:
    TStandardErrorCapture()
    {
        std::fflush(stderr);
        FSaved = ::dup(2);
        FFile = std::tmpfile();
        ::dup2(::fileno(FFile), 2);
    }
    ~TStandardErrorCapture() { Restore(); }
    QByteArray Text()
    {
        Restore();
        std::rewind(FFile);
        QByteArray text;
        char buffer[512];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, FFile))
            text.append(buffer, qsizetype(n));
        return text;
    }

private:
    void Restore()
    {
        if (FSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(FSaved, 2);
        ::close(FSaved);
        FSaved = -1;
    }
    int FSaved = -1;
    FILE* FFile = nullptr;
};

// A window whose close runs what a test gives it.
class THeldWindow : public QWidget {
public:
    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (OnClose)
            OnClose();
        QWidget::closeEvent(event);
    }
};

} // namespace

class TestQuitSignals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(RouteQuitSignals([](int signal) {
            Received.append(signal);
            if (OnReceived)
                OnReceived();
        }));
    }

    void signalsReachTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalsReachTheEventLoop()
    {
        QFETCH(int, number);
        Received.clear();
        // Still alive after it: the signal no longer ends the process.
        QCOMPARE(std::raise(number), 0);
        QTRY_COMPARE(Received, QList<int>({ number }));
    }

    void quitTakesDialogsAwayThenCloses_data()
    {
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("menu");
        QTest::newRow("no dialog") << 0 << false;
        QTest::newRow("one dialog") << 1 << false;
        QTest::newRow("a dialog whose command opens another") << 2 << false;
        QTest::newRow("a menu over a dialog") << 1 << true;
    }
    void quitTakesDialogsAwayThenCloses()
    {
        QFETCH(int, dialogs);
        QFETCH(bool, menu);
        TWindow window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QEventLoop main; // the application's own loop
        bool finished = false;
        int closesAtFinish = -1;
        QList<int> results;
        OnReceived = [&] {
            CloseForQuit(&window, [&] {
                finished = true;
                closesAtFinish = window.Closes;
                main.quit();
            });
        };
        // The signal comes while the first dialog (or a menu over it) is
        // open; its command then opens the next one.
        auto signalWhenUp = [menu](QWidget* parent) {
            QTimer::singleShot(0, parent, [menu, parent] {
                if (!menu) {
                    std::raise(SIGTERM);
                    return;
                }
                auto* popup = new QMenu(parent);
                popup->addAction(QStringLiteral("項目"));
                QTimer::singleShot(0, popup, [] { std::raise(SIGTERM); });
                popup->exec(parent->mapToGlobal(QPoint(10, 10)));
            });
        };
        // A command: opens its dialogs one after another, as a name box
        // followed by the high-score table would.
        QTimer::singleShot(0, &window, [&] {
            if (dialogs == 0) {
                std::raise(SIGTERM);
                return;
            }
            window.CommandRunning = true;
            for (int i = 0; i < dialogs; ++i) {
                QDialog dialog(&window);
                if (i == 0)
                    signalWhenUp(&dialog);
                results.append(dialog.exec());
                if (i < dialogs - 1 && finished)
                    QFAIL("the window closed while the command was still running");
            }
            window.CommandRunning = false;
        });
        QTimer guard; // a safety net against a hang, not a measure
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &main, &QEventLoop::quit);
        guard.start(60000);
        main.exec();
        OnReceived = nullptr;

        QVERIFY(finished);
        QCOMPARE(window.Closes, 1);
        QCOMPARE(closesAtFinish, 1);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.DialogOpenAtClose);
        QVERIFY(!window.CommandRunningAtClose);
        QCOMPARE(results, QList<int>(dialogs, int(QDialog::Rejected)));
    }

    // Dialogs go as Escape takes them: through reject(), where a dialog
    // takes back what it changed.
    void dialogsAreDismissedAsEscapeWould()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TUndoingDialog dialog(&window);
        bool finished = false;
        QTimer::singleShot(0, &dialog, [&] { CloseForQuit(&window, [&] { finished = true; }); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialog.Undone);
        QTRY_VERIFY(finished);
    }

    // The close a signal begins may fail to save: nobody may be there to
    // answer a box, so the error goes to the standard error output, and the
    // close comes to its end.
    void quitTellsErrorsOnStandardError()
    {
        THeldWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool boxShown = false;
        window.OnClose = [&boxShown] {
            // Were a box to open, this takes it away again so that the test
            // ends; it must not be needed.
            QTimer::singleShot(0, qApp, [&boxShown] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    boxShown = true;
                    box->close();
                }
            });
            Application->ShowException(QStringLiteral("設定無法儲存"));
        };
        bool finished = false;
        TQuitSequence quit;
        quit.Window = [&window]() -> QWidget* { return &window; };
        quit.Finish = [&finished] { finished = true; };
        quit.End = [](int) { QFAIL("one signal does not end the process"); };
        TStandardErrorCapture capture;
        quit.Quit(SIGTERM);
        QTRY_VERIFY(finished);
        const QByteArray told = capture.Text();
        Application->SetUnattended(false);
        QVERIFY(!boxShown);
        QVERIFY2(told.contains("設定無法儲存"), told.constData());
    }

    // Something holds the close up (here a dialog of the window's own
    // close): a second signal keeps what can be kept and ends the process;
    // the session manager's word again does not.
    void secondSignalEndsAHeldUpClose()
    {
        THeldWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QString> steps;
        QPointer<QDialog> holdUp;
        TQuitSequence quit;
        quit.Window = [&window]() -> QWidget* { return &window; };
        quit.Finish = [&steps] { steps << "finished"; };
        quit.KeepNow = [&steps] { steps << "kept"; };
        quit.End = [&steps, &holdUp](int signal) {
            steps << QStringLiteral("ended by %1").arg(signal);
            // The process would end here; the test lets the close unwind.
            if (holdUp)
                holdUp->done(QDialog::Accepted);
        };
        OnReceived = [&quit] { quit.Quit(Received.last()); };
        window.OnClose = [&] {
            QDialog dialog(&window);
            holdUp = &dialog;
            QTimer::singleShot(0, &dialog, [&steps, &quit] {
                quit.Quit(0);
                steps << "session end ignored";
                std::raise(SIGINT);
            });
            dialog.exec();
        };
        QTimer guard; // a safety net against a hang, not a measure
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&holdUp] {
            if (holdUp)
                holdUp->done(QDialog::Rejected);
        });
        guard.start(60000);
        TStandardErrorCapture capture;
        Received.clear();
        std::raise(SIGTERM);
        QTRY_VERIFY(steps.contains("finished"));
        OnReceived = nullptr;
        capture.Text();
        Application->SetUnattended(false);
        QCOMPARE(steps, QList<QString>({ "session end ignored", "kept", QStringLiteral("ended by %1").arg(SIGINT), "finished" }));
    }
};

QTEST_MAIN(TestQuitSignals)
#include "test_quit_signals.moc"
