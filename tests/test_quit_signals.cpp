// SIGTERM, SIGHUP and SIGINT reach the event loop, and a quit closes the
// window through its own close only after the open dialogs have been taken
// away and the commands that opened them have returned.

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
};

QTEST_MAIN(TestQuitSignals)
#include "test_quit_signals.moc"
