// The flow of a game: levels and grids, the clock, pausing, completion with
// its celebration and win sound, the custom level and the high scores.

#include "audio/effects.h"
#include "audio/sound.h"
#include "dialogs/setup.h"
#include "dialogs/user_def.h"
#include "platform/bitmap.h"
#include "platform/gauge.h"
#include "platform/spinedit.h"
#include "platform/tickcount.h"
#include "play/interaction.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/input_name.h"
#include "store/record_dlg.h"
#include "store/records.h"
#include "store/saved_game.h"
#include "pictures/fitting.h"
#include "pictures/samples.h"
#include "pictures/sel_samp.h"
#include "play/pause_cover.h"
#include "play/view_form.h"
#include "puzzle/board_geometry.h"
#include "testsupport.h"

#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

uint32_t Now = 1000;

} // namespace

class TestGame : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;
    QList<QPair<QString, unsigned>> Effects;

    void FixAll(TMainForm& form)
    {
        for (TPieceInfo& piece : form.Board.FPieces) {
            while (piece.Turns != 0)
                form.TurnPiece(piece);
            FixPiece(form.Board, piece);
        }
        form.UpdateProgress();
    }

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
        Now = 1000;
        SetTickSource([] { return Now; });
        Effects.clear();
        Audio::SetEffectListener([this](const QString& name, unsigned flags) {
            Effects.append({ QFileInfo(name).baseName(), flags });
        });
    }
    void cleanup()
    {
        Audio::SetEffectListener({});
        SetTickSource({});
        delete Env;
        Env = nullptr;
    }

    void levelGrids_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("grid");
        QTest::newRow("square basic") << QSize(400, 400) << 0 << QSize(4, 3);
        QTest::newRow("wide middle") << QSize(499, 376) << 1 << QSize(8, 6);
        QTest::newRow("wide advance") << QSize(499, 376) << 2 << QSize(12, 9);
        QTest::newRow("upright basic") << QSize(300, 400) << 0 << QSize(3, 4);
        QTest::newRow("upright middle") << QSize(300, 400) << 1 << QSize(6, 8);
        QTest::newRow("upright advance") << QSize(300, 400) << 2 << QSize(9, 12);
        QTest::newRow("upright user: never exchanged") << QSize(300, 400) << 3 << QSize(4, 3);
    }

    void levelGrids()
    {
        QFETCH(QSize, picture);
        QFETCH(int, level);
        QFETCH(QSize, grid);
        TMainForm form;
        Infobank::UserDefineH = 4;
        Infobank::UserDefineV = 3;
        form.SetBoxBitmap(QImage(picture, QImage::Format_RGB32));
        TMenuItem* items[] = { form.CmBasic, form.CmMiddle, form.CmAdvance, form.CmUser };
        items[level]->SetChecked(true);
        QCOMPARE(form.LevelGrid(), grid);
    }

    void replayStartsAGame()
    {
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 301, QImage::Format_RGB32)); // 499 x 376
        form.Flow().Resumed(0, 777, false); // a time of an earlier game
        form.CmResetClick();
        QCOMPARE(form.Board.FPieceWidth, 124);
        QCOMPARE(form.Board.FPieceHeight, 125);
        QCOMPARE(form.Board.FPieceCount, 12);
        for (const TPieceInfo& piece : form.Board.FPieces)
            QCOMPARE(piece.State, psInDrawer);
        QVERIFY(form.Flow().Running() && !form.Flow().Completed());
        QCOMPARE(form.Flow().Elapsed(), 0u);
        QCOMPARE(form.Flow().LastTick(), Now);
        QVERIFY(form.ClockTimer->isActive());
        QCOMPARE(form.PercentPie->MaxValue(), 12);
        QCOMPARE(form.PercentPie->Progress(), 0);
    }

    // A game with a piece placed is not thrown away by a slip: Replay, a
    // level, a custom grid, New picture and a dropped picture ask first,
    // once; keeping the game (the button, Enter, Escape) leaves it, its
    // level and the tool buttons exactly as they were.
    void newGameAsksFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        for (const char* command : { "replay", "level", "custom", "new picture", "drop" })
            for (const char* answer : { "keep", "enter", "escape", "new game" })
                QTest::addRow("%s, %s", command, answer) << QString::fromLatin1(command) << QString::fromLatin1(answer);
    }

    void newGameAsksFirst()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("dropped.png"));
        QVERIFY(QImage(300, 400, QImage::Format_RGB32).save(file));
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetBoxBitmap(QImage(400, 301, QImage::Format_RGB32));
        form.CmResetClick();
        TPieceInfo& placed = form.Board.FPieces[0];
        placed.State = psOnBoard;
        placed.X = 300;
        placed.Y = 200;
        const int home = placed.HomeIndex;
        QStringList questions;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                QCOMPARE(box->defaultButton()->text(), QStringLiteral("繼續玩(&C)"));
                QCOMPARE(box->escapeButton(), box->defaultButton());
                if (answer == "keep")
                    QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
                else if (answer == "enter")
                    QTest::keyClick(box, Qt::Key_Return);
                else if (answer == "escape")
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    for (QAbstractButton* button : box->buttons())
                        if (button->text() == QStringLiteral("開始新遊戲(&N)"))
                            QTest::mouseClick(button, Qt::LeftButton);
            } else if (auto* chooser = qobject_cast<TSelSampDlg*>(modal)) {
                QTest::mouseClick(chooser->BitBtn4, Qt::LeftButton);
            } else if (auto* grid = qobject_cast<TUserDefDlg*>(modal)) {
                grid->HSpinEdit->SetValue(3);
                grid->VSpinEdit->SetValue(2);
                QTest::mouseClick(grid->OKBtn, Qt::LeftButton);
            } else {
                QFAIL(qPrintable(QStringLiteral("unexpected dialog %1").arg(modal->windowTitle())));
            }
        });
        if (command == "replay") {
            form.ResetBtn->Click();
        } else if (command == "level") {
            form.MiddleBtn->Click();
        } else if (command == "custom") {
            form.UserBtn->Click();
        } else if (command == "new picture") {
            form.NewBtn->Click();
        } else {
            QMimeData data;
            data.setUrls({ QUrl::fromLocalFile(file) });
            const QPoint centre = form.rect().center();
            QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            QDropEvent dropped(centre, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &dropped);
            QTRY_COMPARE(questions.size(), 1);
        }
        if (answer != "new game") {
            // Whatever was posted has run by now.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            QCOMPARE(questions, QStringList { QStringLiteral("要放棄目前的遊戲，開始新的遊戲嗎？") });
            QCOMPARE(form.Board.FPieceCount, 12);
            QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 376));
            QCOMPARE(form.Board.FPieces[0].State, psOnBoard);
            QCOMPARE(form.Board.FPieces[0].HomeIndex, home);
            QCOMPARE(form.Board.FPieces[0].X, 300);
            QVERIFY(form.Flow().Running());
            QVERIFY(form.CmBasic->Checked() && form.BasicBtn->Down());
            for (TSpeedButton* other : { form.MiddleBtn, form.AdvanceBtn, form.UserBtn })
                QVERIFY(!other->Down());
            QCOMPARE(Infobank::UserDefineH, 2);
            return;
        }
        const int pieces = command == "level" ? 48 : command == "custom" ? 6 : 12;
        QTRY_COMPARE(form.Board.FPieceCount, pieces);
        QTRY_VERIFY(std::all_of(form.Board.FPieces.begin(), form.Board.FPieces.end(),
            [](const TPieceInfo& piece) { return piece.State == psInDrawer; }));
        QCOMPARE(questions.size(), 1); // the level's posted Replay asks no more
        if (command == "new picture")
            QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 354));
        if (command == "drop")
            QTRY_VERIFY(form.Board.FBoxBitmap.size() != QSize(499, 376));
        QVERIFY(form.Flow().Running());
        // The new game is played on: a slip now asks again.
        form.Flow().Press(true);
        form.Board.FPieces[0].State = psOnBoard;
        const int before = questions.size();
        answer = QStringLiteral("escape");
        form.ResetBtn->Click();
        QCOMPARE(questions.size(), before + 1);
        QCOMPARE(form.Board.FPieces[0].State, psOnBoard);
    }

    // No question where no play is lost, nor once the player turned it off.
    void newGameWithoutQuestion()
    {
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 301, QImage::Format_RGB32));
        int questions = 0;
        TModalDriver driver([&](QWidget* modal) {
            // A won game's name and table come first (its time is entered
            // before a new game); they are no question.
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Di");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
                return;
            }
            if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            ++questions;
            QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
        });
        auto place = [&] {
            form.Board.FPieces[0].State = psOnBoard;
            form.Board.FPieces[0].X = 300;
        };
        auto replayed = [&] { return form.Board.FPieces[0].State == psInDrawer; };

        // A fresh game: nothing to lose.
        form.CmResetClick();
        form.ResetBtn->Click();
        QCOMPARE(questions, 0);
        QVERIFY(form.Flow().Running());

        // A game brought back and waiting for its first move counts.
        place();
        form.Flow().Resumed(0, 777, false);
        form.CmReset->trigger();
        QCOMPARE(questions, 1);
        QVERIFY(!replayed());

        // A won game is kept whatever comes.
        FixAll(form);
        form.ResetBtn->Click();
        QCOMPARE(questions, 1);
        QVERIFY(replayed());

        // Turned off in 選項, kept in the settings, and a slip is a new game.
        QVERIFY(form.Option1->actions().contains(form.CmAskNewGame));
        QVERIFY(form.CmAskNewGame->Checked() && Infobank::AskBeforeNewGame);
        form.CmAskNewGame->trigger();
        QVERIFY(!form.CmAskNewGame->Checked() && !Infobank::AskBeforeNewGame);
        place();
        form.ResetBtn->Click();
        QCOMPARE(questions, 1);
        QVERIFY(replayed());
        QVERIFY(Infobank::SaveSettings());
        Infobank::LoadSettings();
        QVERIFY(!Infobank::AskBeforeNewGame);
        TMainForm again;
        QVERIFY(!again.CmAskNewGame->Checked());
        again.CmAskNewGame->trigger();
        QVERIFY(again.CmAskNewGame->Checked() && Infobank::AskBeforeNewGame);
    }

    void replayWithoutAPictureWaits()
    {
        TMainForm form;
        form.CmResetClick();
        QVERIFY(!form.Board.HasPieces());
        QVERIFY(!form.Flow().Running());
    }

    void clockCountsAndPausesWhileMinimized()
    {
        // The tick counter wraps during the first half minute, without harm.
        Now = 0xFFFFFFFFu - 10000u;
        TMainForm form;
        form.Flow().SetMinimizeConfirmed(true); // as on X11 and Windows
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 30000;
        form.ClockTimerTimer();
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:00:30"));
        // Ten minutes minimized add nothing.
        form.AppMinimize();
        QVERIFY(!form.ClockTimer->isActive());
        Now += 600000;
        form.AppRestore();
        QVERIFY(form.ClockTimer->isActive());
        Now += 29900;
        form.ClockTimerTimer();
        QCOMPARE(form.Flow().Elapsed(), 59900u);
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:00:59"));
    }

    void clockFormat_data()
    {
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0u << "00:00:00";
        QTest::newRow("75 s") << 75u << "00:01:15";
        QTest::newRow("placeholder") << 35999u << "09:59:59";
        QTest::newRow("100 hours") << 360000u << "100:00:00";
    }

    void clockFormat()
    {
        QFETCH(uint, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatTime(seconds), text);
    }

    void completionBlinksThenWinsAndEntersTheTable()
    {
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 125400;
        FixAll(form);
        QVERIFY(form.Flow().Completed());
        QCOMPARE(form.PercentPie->Progress(), 12);
        const QColor text = form.TimerText->palette().color(QPalette::WindowText);
        const QColor back = form.TimerText->palette().color(QPalette::Window);

        form.ClockTimerTimer(); // notices completion: the first exchange
        QVERIFY(!form.Flow().Running());
        QCOMPARE(form.ClockTimer->interval(), 500);
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:02:05"));
        QCOMPARE(form.TimerText->palette().color(QPalette::WindowText), back);
        for (int i = 0; i < 5; ++i)
            form.ClockTimerTimer();
        QCOMPARE(form.Flow().BlinkCount(), 0);
        QCOMPARE(form.TimerText->palette().color(QPalette::WindowText), text); // back as they began
        QVERIFY(Effects.isEmpty());

        TModalDriver driver([](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Ann");
                QTest::mouseClick(name->OkBtn, Qt::LeftButton);
            } else if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QCOMPARE(table->BasicText[0]->text(), QStringLiteral("Ann"));
                QCOMPARE(table->BasicTime[0]->text(), QStringLiteral("00:02:05"));
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
            }
        });
        form.ClockTimerTimer(); // the end: win sound, name, tables
        QCOMPARE(form.ClockTimer->interval(), 1000);
        QVERIFY(!form.ClockTimer->isActive());
        QCOMPARE(Effects.size(), 1);
        QCOMPARE(Effects[0].first, QStringLiteral("win"));
        QCOMPARE(Effects[0].second, SND_SYNC);
        QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Ann"));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 125);
        QCOMPARE(Infobank::BasicRecorder[1], QStringLiteral("???"));
        QCOMPARE(Infobank::BasicRecorderTimer[4], 35999);
    }

    void userLevelFinishHasNoTable()
    {
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        Infobank::UserDefineH = 2;
        Infobank::UserDefineV = 2;
        form.CmUser->SetChecked(true);
        form.CmSound->SetChecked(false);
        form.CmResetClick();
        QCOMPARE(form.Board.FPieceCount, 4);
        FixAll(form);
        TModalDriver driver([](QWidget* modal) { modal->close(); });
        for (int i = 0; i < 7; ++i)
            form.ClockTimerTimer();
        QVERIFY(!form.ClockTimer->isActive());
        QVERIFY(driver.Seen.isEmpty());
        QVERIFY(Effects.isEmpty()); // the sound switch is off
    }

    void finishEntersItsOwnLevelsTable_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("filled"); // a..e with 60, 70, 70, 80, 90 before
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("times");
        QTest::newRow("middle, first finish") << 1 << false << 300u
                                              << QStringList { "Bo", "???", "???", "???", "???" }
                                              << QList<int> { 300, 35999, 35999, 35999, 35999 };
        QTest::newRow("middle, just in") << 1 << true << 89u
                                         << QStringList { "a", "b", "c", "d", "Bo" }
                                         << QList<int> { 60, 70, 70, 80, 89 };
        QTest::newRow("advance, a tie goes below") << 2 << true << 70u
                                                   << QStringList { "a", "b", "c", "Bo", "d" }
                                                   << QList<int> { 60, 70, 70, 70, 80 };
        QTest::newRow("advance, best pushes all down") << 2 << true << 59u
                                                       << QStringList { "Bo", "a", "b", "c", "d" }
                                                       << QList<int> { 59, 60, 70, 70, 80 };
        QTest::newRow("basic, equal to the fifth: no dialog") << 0 << true << 90u
                                                              << QStringList { "a", "b", "c", "d", "e" }
                                                              << QList<int> { 60, 70, 70, 80, 90 };
        QTest::newRow("advance, slower than the fifth: no dialog") << 2 << true << 3600u
                                                                   << QStringList { "a", "b", "c", "d", "e" }
                                                                   << QList<int> { 60, 70, 70, 80, 90 };
    }

    // A whole game at a preset level, finished in the given time: the name
    // goes into that level's table only, the other tables keep their
    // placeholders, and the table dialog shows the new order.
    void finishEntersItsOwnLevelsTable()
    {
        QFETCH(int, level);
        QFETCH(bool, filled);
        QFETCH(uint, seconds);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, times);
        std::array<QString, 5>* tableNames[] = { &Infobank::BasicRecorder, &Infobank::MiddleRecorder, &Infobank::AdvanceRecorder };
        std::array<int, 5>* tableTimes[] = { &Infobank::BasicRecorderTimer, &Infobank::MiddleRecorderTimer, &Infobank::AdvanceRecorderTimer };
        const bool enters = names.contains(QStringLiteral("Bo"));

        TMainForm form; // loads the stored tables
        if (filled) {
            *tableNames[level] = { "a", "b", "c", "d", "e" };
            *tableTimes[level] = { 60, 70, 70, 80, 90 };
        }
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        TMenuItem* items[] = { form.CmBasic, form.CmMiddle, form.CmAdvance };
        items[level]->SetChecked(true);
        form.CmSound->SetChecked(false);
        form.CmResetClick();
        const int pieces[] = { 12, 48, 108 };
        QCOMPARE(form.Board.FPieceCount, pieces[level]);
        Now += seconds * 1000 + 999; // the milliseconds are dropped
        FixAll(form);

        QStringList shownNames, shownTimes;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Bo");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QLabel* const* texts[] = { table->BasicText, table->MiddleText, table->AdvanceText };
                QLabel* const* clocks[] = { table->BasicTime, table->MiddleTime, table->AdvanceTime };
                for (int n = 0; n < 5; ++n) {
                    shownNames << texts[level][n]->text();
                    shownTimes << clocks[level][n]->text();
                }
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
            }
        });
        for (int tick = 0; tick < 7; ++tick)
            form.ClockTimerTimer();
        QVERIFY(!form.ClockTimer->isActive());

        if (enters)
            QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
        else
            QVERIFY2(driver.Seen.isEmpty(), qPrintable(driver.Seen.join(", ")));
        for (int other = 0; other < 3; ++other) {
            const QStringList storedNames(tableNames[other]->begin(), tableNames[other]->end());
            const QList<int> storedTimes(tableTimes[other]->begin(), tableTimes[other]->end());
            QCOMPARE(storedNames, other == level ? names : QStringList(5, QStringLiteral("???")));
            QCOMPARE(storedTimes, other == level ? times : QList<int>(5, 35999));
        }
        if (enters) {
            QCOMPARE(shownNames, names);
            QStringList expectedTimes;
            for (int t : times)
                expectedTimes << FormatTime(uint32_t(t));
            QCOMPARE(shownTimes, expectedTimes);
        }
    }

    // The clock goes on inside the preferences' modal loop: a game finished
    // just before they opened asks for the name over them. Cancel takes back
    // the preferences' own Default and nothing else; the new entry is there
    // after saving and loading.
    void nameEnteredOverPreferencesSurvivesTheirCancel()
    {
        TMainForm form;
        Infobank::UserDefineH = 9;
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmSound->SetChecked(false);
        form.CmResetClick();
        Now += 42000;
        FixAll(form);
        for (int tick = 0; tick < 6; ++tick)
            form.ClockTimerTimer(); // the blink; the last tick is the timer's own
        QVERIFY(form.ClockTimer->isActive());

        int setupAnswers = 0;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* setup = qobject_cast<TSetupDialog*>(modal)) {
                if (++setupAnswers == 1) {
                    QTest::mouseClick(setup->DefaultBtn, Qt::LeftButton); // left open for the clock
                    QCOMPARE(Infobank::UserDefineH, 2);
                } else {
                    QTest::keyClick(setup, Qt::Key_Escape);
                }
            } else if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Cy");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QCOMPARE(table->BasicText[0]->text(), QStringLiteral("Cy"));
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
            }
        });
        form.CmSetupClick();
        QCOMPARE(driver.Seen, (QStringList { "偏好設定", "新的排行", "分數排行榜", "偏好設定" }));
        QCOMPARE(Infobank::UserDefineH, 9); // the dialog's own change is undone
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Cy"));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 42);

        form.close(); // saves
        Infobank::BasicRecorder[0].clear();
        Infobank::LoadSettings();
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Cy"));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 42);
        QCOMPARE(Infobank::UserDefineH, 9);
        QVERIFY(Env->Errors.isEmpty());
    }

    // Pause where the window system cannot be trusted with a minimize
    // (native Wayland), and where a minimize asked for never comes: the
    // window stays, the board is covered by 暫停, the clock stands whatever
    // the window system reports, and Space or a click goes on.
    void pauseKeepsTheWindow_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("click"); // goes on with a click, else Space
        QTest::newRow("Wayland, Space again") << false << false;
        QTest::newRow("Wayland, a click") << false << true;
        QTest::newRow("minimize never confirmed, Space again") << true << false;
    }

    void pauseKeepsTheWindow()
    {
        QFETCH(bool, confirmed);
        QFETCH(bool, click);
        TMainForm form;
        form.Flow().SetMinimizeConfirmed(confirmed);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 5000;
        form.ClockTimerTimer();
        Now += 500;
        QTest::keyClick(&form, Qt::Key_Space);
        // Not confirmed in its short while, the window takes its state back.
        QTRY_VERIFY(form.PauseCover() && form.PauseCover()->isVisible());
        QTRY_VERIFY(!form.isMinimized());
        QVERIFY(!form.ClockTimer->isActive());
        QVERIFY(form.PauseCover()->text().startsWith(QStringLiteral("暫停")));
        // Play area and drawer both lie under it.
        const QRect covered = form.PauseCover()->geometry();
        QVERIFY(covered.contains(QRect(form.PlayScrollBox->mapTo(form.centralWidget(), QPoint(0, 0)), form.PlayScrollBox->size())));
        QVERIFY(covered.contains(QRect(form.DrawerScrollBox->mapTo(form.centralWidget(), QPoint(0, 0)), form.DrawerScrollBox->size())));
        // What the window system says meanwhile changes nothing. (Where a
        // minimize is confirmed, one that comes after all is a pause like any
        // other, which its restore ends.)
        Now += 60000;
        if (!confirmed)
            form.AppMinimize();
        form.AppRestore();
        QVERIFY(!form.ClockTimer->isActive());
        QVERIFY(form.PauseCover()->isVisible());
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:00:05"));
        if (click)
            QTest::mouseClick(form.PauseCover(), Qt::LeftButton);
        else
            QTest::keyClick(&form, Qt::Key_Space);
        QVERIFY(form.ClockTimer->isActive());
        QVERIFY(!form.PauseCover()->isVisible());
        // The click only lifted the cover: nothing was picked up.
        QVERIFY(!form.FTracking);
        Now += 1000;
        form.ClockTimerTimer();
        QCOMPARE(form.Flow().Elapsed(), 6500u);
    }

    // On whatever window system the test runs (ctest runs it on X and on
    // Wayland too): Space pauses, the window is never lost, Space goes on,
    // and a normal close writes only the time played.
    void pauseNeverLosesTheWindow()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 5000;
        form.ClockTimerTimer();
        // Space (a headless compositor gives no window the keyboard).
        form.CmPause->trigger();
        QVERIFY(!form.ClockTimer->isActive());
        Now += 10000;
        // Minimized where the window system says so, else (or when it did
        // not do it) covered on the screen.
        QTRY_VERIFY((form.PauseCover() && form.PauseCover()->isVisible() && !form.isMinimized())
            || (form.Flow().Pause() == TPauseKind::Minimized && form.isMinimized()));
        QVERIFY(!form.ClockTimer->isActive());
        if (form.isMinimized()) {
            form.showNormal();
            QTRY_VERIFY(form.ClockTimer->isActive());
        } else {
            QVERIFY(form.windowHandle()->isExposed());
            form.CmPause->trigger();
            QVERIFY(form.ClockTimer->isActive());
        }
        Now += 2000;
        form.CmExitClick();
        const TLoadedGame saved = ParseSavedGame([&] {
            QFile file(form.SavedGameFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        QVERIFY2(saved.Ok, qPrintable(saved.Error));
        QCOMPARE(saved.Progress.Elapsed, 7000u);
    }

    // The window comes back from a pause exactly as it was: a second start
    // brings a minimized window up maximized if it was, and the game goes
    // on without counting the time away; the finished-picture window is off
    // the screen meanwhile and back after, its switch untouched. The
    // window's own minimize button (what its decoration asks of the window)
    // pauses too, also where the window system never says that the window
    // was minimized, nor that it came back.
    void pauseComesBackAsItWas_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("Space") << false;
        QTest::newRow("minimize button") << true;
    }
    void pauseComesBackAsItWas()
    {
        QFETCH(bool, button);
        const QString platform = QGuiApplication::platformName();
        const bool managed = !qEnvironmentVariableIsEmpty("QUILTRA_TEST_WM");
        if (button && platform == QLatin1String("xcb")
            && (!managed || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()))
            QSKIP("no window manager here to minimize the window, or no xdotool to ask it");
        TMainForm form;
        TViewForm view(&form);
        form.AttachViewForm(&view);
        form.CmSourcePic->SetChecked(true);
        // As the game starts it.
        form.setGeometry(form.screen()->availableGeometry());
        form.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (managed)
            QTRY_VERIFY(form.isMaximized());
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 5000;
        form.ClockTimerTimer();
        if (!button) {
            form.CmPause->trigger();
        } else if (platform == QLatin1String("xcb")) {
            // On X the button is the window manager's, which is asked as
            // any other program would ask it.
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                         { QStringLiteral("windowminimize"), QString::number(form.winId()) }),
                0);
        } else {
            // What the decoration drawn by Qt does.
            form.windowHandle()->setWindowState(Qt::WindowMinimized);
        }
        QTRY_COMPARE(form.Flow().Phase(), TFlowPhase::Paused);
        QVERIFY(!form.ClockTimer->isActive());
        // Minimized where the window system says so, else covered; either
        // way the guide is off the screen.
        QTRY_VERIFY(form.Flow().Pause() == TPauseKind::Minimized || form.Flow().Pause() == TPauseKind::Covered);
        // The guide is a window of its own, or on Wayland a panel in this
        // one: on the screen when it and its window are.
        auto guideSeen = [&view] {
            const QWindow* window = view.window()->windowHandle();
            return view.isVisible() && window && window->isExposed();
        };
        QTRY_VERIFY(!guideSeen());
        QVERIFY(form.CmSourcePic->Checked());
        Now += 60000;
        QVERIFY(form.BringToFront());
        QTRY_VERIFY2(!form.isMinimized() && form.windowHandle()->isExposed(),
            qPrintable(QStringLiteral("state %1, exposed %2").arg(int(form.windowState())).arg(form.windowHandle()->isExposed())));
        if (managed) {
            QTRY_VERIFY(form.isMaximized());
            // The window manager tells the state before it has placed the
            // frame: a title bar above the screen must not last.
            QTRY_VERIFY2(form.frameGeometry().top() >= form.screen()->geometry().top(),
                qPrintable(QStringLiteral("frame top %1").arg(form.frameGeometry().top())));
        }
        if (form.Flow().Pause() == TPauseKind::Covered) {
            QVERIFY(form.PauseCover() && form.PauseCover()->isVisible());
            QVERIFY(!guideSeen());
            form.CmPause->trigger();
        }
        QTRY_VERIFY(form.ClockTimer->isActive());
        QCOMPARE(form.Flow().PlayedTime(), 5000u);
        QTRY_VERIFY(guideSeen());
        QVERIFY(form.CmSourcePic->Checked());
    }

    // A level, a custom grid and Replay are judged on the board they will be
    // cut on: after a smaller board is chosen a grid too fine for it is
    // refused (no slivers), after a larger one a grid refused before plays.
    void gridJudgedOnTheNextBoard_data()
    {
        QTest::addColumn<int>("before"); // the board size of the first cut
        QTest::addColumn<int>("after");  // chosen in Preferences then
        QTest::newRow("smaller board: Middle refused") << int(bsLarge) << int(bsClassic);
        QTest::newRow("larger board: Middle plays") << int(bsClassic) << int(bsLarge);
    }

    void gridJudgedOnTheNextBoard()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        TScratchFolder folder;
        const QString name = folder.Path("band.png");
        QImage band(500, 50, QImage::Format_RGB32);
        band.fill(QColor(40, 120, 200));
        QVERIFY(band.save(name));
        // 500 x 50 gives cells 8 high at Middle on the classic board, 12 on the large one.
        TMainForm form;
        Infobank::BoardSize = before;
        form.CmMiddle->SetChecked(before == bsLarge);
        QVERIFY(form.OpenPictureFile(name));
        QCOMPARE(form.Board.FPieceCount, before == bsLarge ? 48 : 12);
        const TBoardGeometry cut = form.Board.FGeometry;
        Infobank::BoardSize = after;
        if (after == bsClassic) {
            form.CmResetClick();
            QCOMPARE(Env->Errors.size(), 1);
            QVERIFY(Env->Errors[0].contains(QStringLiteral("無法遊玩")));
            QVERIFY(form.Board.FGeometry == cut); // the game under way stays
            QCOMPARE(form.Board.FPieceCount, 48);
            form.CmMiddleClick();
            QCOMPARE(Env->Errors.size(), 2);
        } else {
            form.CmMiddleClick();
            QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
            QTRY_COMPARE(form.Board.FPieceCount, 48);
            QCOMPARE(form.Board.FGeometry.BoxWidth, 750);
            QCOMPARE(form.Board.FPieceHeight, 12);
        }
    }

    // A game brought back keeps where its picture came from: after a larger
    // board is chosen, Replay draws the sample anew instead of enlarging the
    // saved copy.
    void resumedGameKeepsItsPicturesSource()
    {
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.SetPictureSource(TPictureSource::FromResource(302));
            form.CmResetClick();
            form.close();
        }
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Flow().Waiting());
        QCOMPARE(form.Flow().Source().Kind, TPictureSource::Resource);
        QCOMPARE(form.Flow().Source().ResourceId, 302);
        Infobank::BoardSize = bsHuge;
        form.CmResetClick();
        const TBoardGeometry g = form.Board.FGeometry;
        QCOMPARE(g.BoxWidth, 1000);
        QVERIFY(form.Board.FBoxBitmap == SamplePicture(302, g.BoardBox()));
    }

    // A game closed during its celebration comes back at the next start to
    // finish: the name is asked for once, the time entered once, written to
    // the settings at once and the game forgotten; a third start finds
    // nothing.
    void closedDuringTheBlinkFinishesNextTime()
    {
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.CmSound->SetChecked(false);
            form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
            form.CmResetClick();
            Now += 42000;
            FixAll(form);
            form.ClockTimerTimer(); // noticed: the blink begins
            form.ClockTimerTimer();
            form.close();
        }
        Infobank::LoadSettings();
        {
            TMainForm form;
            int asked = 0;
            TModalDriver driver([&](QWidget* modal) {
                if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                    ++asked;
                    QTest::keyClicks(name->NameEdit, "Ed");
                    QTest::keyClick(name->NameEdit, Qt::Key_Return);
                } else {
                    modal->close();
                }
            });
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.Flow().Completed());
            for (int tick = 0; tick < 7; ++tick)
                form.ClockTimerTimer();
            QCOMPARE(asked, 1);
            QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Ed"));
            QCOMPARE(Infobank::BasicRecorderTimer[0], 42);
            QCOMPARE(Infobank::BasicRecorder[1], QStringLiteral("???"));
            // On the disk before any close: a kill now loses nothing.
            Infobank::BasicRecorder[0].clear();
            Infobank::LoadSettings();
            QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Ed"));
            QVERIFY(!QFile::exists(form.SavedGameFile()));
            form.close();
        }
        TMainForm third;
        TModalDriver none([](QWidget* modal) { modal->close(); });
        third.show();
        QVERIFY(QTest::qWaitForWindowExposed(&third));
        QCOMPARE(third.Flow().Phase(), TFlowPhase::NoGame);
        for (int tick = 0; tick < 7; ++tick)
            third.ClockTimerTimer();
        QVERIFY(none.Seen.isEmpty());
        QCOMPARE(Infobank::BasicRecorder[1], QStringLiteral("???"));
    }

    // Replay, a level command or a new picture during the blink: the blink
    // ends with the colours as they began, the win sound plays, the name is
    // asked for and entered in the won game's own table, and only then does
    // the command go on. A replay that comes while the name is asked for
    // already (posted before it) waits for the answer.
    void commandDuringTheBlinkEntersTheWinFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<int>("level"); // of the game that follows
        const QStringList entered = { "新的排行", "分數排行榜" };
        QTest::newRow("replay") << "replay" << entered << 0;
        QTest::newRow("level") << "level" << entered << 1;
        QTest::newRow("new picture") << "new picture" << (entered + QStringList { "選擇圖片" }) << 0;
        QTest::newRow("replay while the name is asked") << "replay while asked" << entered << 0;
    }

    void commandDuringTheBlinkEntersTheWinFirst()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, seen);
        QFETCH(int, level);
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 42000;
        const QColor text = form.TimerText->palette().color(QPalette::WindowText);
        FixAll(form);
        form.ClockTimerTimer(); // one exchange
        QVERIFY(form.TimerText->palette().color(QPalette::WindowText) != text);
        Now += 700;

        bool replayedUnderTheName = false;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                if (command == "replay while asked") {
                    form.CmResetClick(); // as if posted before the box came up
                    replayedUnderTheName = form.Flow().Phase() == TFlowPhase::Won;
                }
                QTest::keyClicks(name->NameEdit, "Di");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
            } else if (auto* chooser = qobject_cast<TSelSampDlg*>(modal)) {
                QTest::mouseClick(chooser->BitBtn2, Qt::LeftButton);
            } else {
                TModalDriver::Dismiss(modal);
            }
        });
        if (command == "replay") {
            form.CmResetClick();
        } else if (command == "level") {
            form.CmMiddleClick();
            QTRY_COMPARE_WITH_TIMEOUT(form.Flow().Phase(), TFlowPhase::Running, 30000);
        } else if (command == "new picture") {
            form.CmNewClick();
        } else {
            for (int tick = 0; tick < 6; ++tick)
                form.ClockTimerTimer(); // the rest of the blink and the name
            QVERIFY(replayedUnderTheName);
            QTRY_COMPARE_WITH_TIMEOUT(form.Flow().Phase(), TFlowPhase::Running, 30000);
        }
        QCOMPARE(driver.Seen, seen);
        QCOMPARE(form.Flow().Phase(), TFlowPhase::Running);
        QCOMPARE(form.Flow().Level(), level);
        QCOMPARE(form.TimerText->palette().color(QPalette::WindowText), text); // back as they began
        QCOMPARE(form.ClockTimer->interval(), 1000);
        QVERIFY(form.ClockTimer->isActive());
        QCOMPARE(form.PercentPie->Progress(), 0);
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Di"));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 42);
        QCOMPARE(Infobank::BasicRecorder[1], QStringLiteral("???"));
        QCOMPARE(Infobank::MiddleRecorder[0], QStringLiteral("???"));
        // On the disk with the table, before the new game was cut.
        Infobank::LoadSettings();
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Di"));
        QVERIFY(Env->Errors.isEmpty());
    }

    // The gauge counts the fixed pieces to the end: full, its needle drawn
    // to the right, from the last piece through the blink, the win, the name
    // and the tables, and again when the won game comes back at a start.
    void gaugeStaysFullThroughTheWin()
    {
        // Where the needle lies: dark halfway along the right of the dial's
        // foot when full, along the left when empty.
        const auto needle = [](TCGauge* gauge) {
            const QImage shown = gauge->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal ratio = shown.devicePixelRatio();
            const auto dark = [&](int x, int y) { return qGray(shown.pixel(int(x * ratio), int(y * ratio))) < 100; };
            const int y = gauge->height() - 3;
            const int left = gauge->width() / 2 - 10, right = gauge->width() / 2 + 10;
            if (dark(right, y) && !dark(left, y))
                return QStringLiteral("full");
            if (dark(left, y) && !dark(right, y))
                return QStringLiteral("empty");
            return QStringLiteral("between");
        };
        QStringList seen;
        {
            TMainForm form;
            form.CmSound->SetChecked(false);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
            form.CmResetClick();
            QCOMPARE(needle(form.PercentPie), QStringLiteral("empty"));
            Now += 42000;
            FixAll(form);
            seen << needle(form.PercentPie);
            TModalDriver driver([&](QWidget* modal) {
                seen << needle(form.PercentPie);
                if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                    QTest::keyClicks(name->NameEdit, "Kim");
                    QTest::keyClick(name->NameEdit, Qt::Key_Return);
                } else {
                    TModalDriver::Dismiss(modal);
                }
            });
            for (int tick = 0; tick < 7; ++tick) {
                form.ClockTimerTimer();
                QApplication::processEvents();
                seen << needle(form.PercentPie);
            }
            QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
            QCOMPARE(form.PercentPie->Progress(), 12);
            QCOMPARE(form.PercentPie->MaxValue(), 12);
            // Closed during the next game's first seconds, a won game is gone;
            // one closed during its blink comes back full.
            form.CmResetClick();
            Now += 5000;
            FixAll(form);
            form.ClockTimerTimer();
            form.close();
        }
        QCOMPARE(seen, QStringList(seen.size(), QStringLiteral("full")));
        Infobank::LoadSettings();
        TMainForm next;
        next.CmSound->SetChecked(false);
        TModalDriver driver([&](QWidget* modal) { TModalDriver::Dismiss(modal); });
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(next.Flow().Phase(), TFlowPhase::Won);
        QCOMPARE(next.PercentPie->Progress(), 12);
        QCOMPARE(needle(next.PercentPie), QStringLiteral("full"));
    }

    // The finished game is on the disk the moment its last piece is fixed,
    // with the time of that moment: a kill at any time after it brings the
    // win back, not the last save of the game with pieces loose. The clock
    // shows that time at once, and the ticks after it add nothing.
    void lastPieceWritesTheFinishedGame()
    {
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 30000;
        form.ClockTimerTimer();
        Now += 12345;
        FixAll(form);
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:00:42"));
        QCOMPARE(form.ClockTimer->interval(), 500);
        QCOMPARE(form.PercentPie->Progress(), 12);
        const TLoadedGame saved = ParseSavedGame([&] {
            QFile file(form.SavedGameFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        QVERIFY2(saved.Ok, qPrintable(saved.Error));
        QCOMPARE(saved.Progress.Elapsed, 42345u);
        QCOMPARE(FixedCount(saved.Board), 12);
        Now += 1499;
        form.ClockTimerTimer();
        QCOMPARE(form.Flow().Elapsed(), 42345u);
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:00:42"));
    }

    // Killed after the name and its table were written and before the
    // finished game's file was forgotten: the next start knows that game's
    // time is in and passes the file over; the name is in the table once.
    // A won game of the same picture whose time is another is still asked.
    void killAfterTheNameAsksNoMore_data()
    {
        QTest::addColumn<bool>("sameGame");
        QTest::newRow("the entered game") << true;
        QTest::newRow("another finish") << false;
    }

    void killAfterTheNameAsksNoMore()
    {
        QFETCH(bool, sameGame);
        QByteArray wonFile;
        QString file;
        {
            TMainForm form;
            form.CmSound->SetChecked(false);
            form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
            form.CmResetClick();
            Now += 42000;
            FixAll(form);
            file = form.SavedGameFile();
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            wonFile = written.readAll();
            TModalDriver driver([&](QWidget* modal) {
                if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                    QTest::keyClicks(name->NameEdit, "Flo");
                    QTest::keyClick(name->NameEdit, Qt::Key_Return);
                } else {
                    TModalDriver::Dismiss(modal);
                }
            });
            for (int tick = 0; tick < 7; ++tick)
                form.ClockTimerTimer();
            QCOMPARE(driver.Seen.value(0), QStringLiteral("新的排行"));
            QVERIFY(!QFile::exists(file));
        }
        // The kill came before the file was forgotten.
        if (!sameGame) {
            TLoadedGame other = ParseSavedGame(wonFile);
            QVERIFY(other.Ok);
            wonFile = SerializeGame(other.Board, TGameProgress { 0, 43000 });
        }
        {
            QFile back(file);
            QVERIFY(back.open(QIODevice::WriteOnly));
            QCOMPARE(back.write(wonFile), wonFile.size());
        }
        Infobank::LoadSettings();
        TMainForm next;
        next.CmSound->SetChecked(false);
        int asked = 0;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                ++asked;
                QTest::keyClicks(name->NameEdit, "Gus");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else {
                TModalDriver::Dismiss(modal);
            }
        });
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        for (int tick = 0; tick < 7; ++tick)
            next.ClockTimerTimer();
        QCOMPARE(asked, sameGame ? 0 : 1);
        QCOMPARE(next.Flow().Phase(), sameGame ? TFlowPhase::NoGame : TFlowPhase::Over);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Flo"));
        QCOMPARE(Infobank::BasicRecorder[1], sameGame ? QStringLiteral("???") : QStringLiteral("Gus"));
        QCOMPARE(Infobank::BasicRecorderTimer[1], sameGame ? 35999 : 43);
        QVERIFY(Env->Errors.isEmpty());
    }

    // The settings folder read-only when the name is entered: the finished
    // game is not forgotten. Closed while it stays so, the game comes back
    // and asks again once the folder can be written; made writable before
    // the close, the close writes the name and only then forgets the game.
    void finishedGameKeptUntilTheNameIsWritten_data()
    {
        QTest::addColumn<bool>("writableAtClose");
        QTest::newRow("read-only to the end") << false;
        QTest::newRow("writable again at the close") << true;
    }

    void finishedGameKeptUntilTheNameIsWritten()
    {
        QFETCH(bool, writableAtClose);
        Infobank::SaveSettings(); // the file and its folder are there
        QString file;
        {
            TMainForm form;
            form.CmSound->SetChecked(false);
            form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
            form.CmResetClick();
            Now += 42000;
            FixAll(form);
            file = form.SavedGameFile();
            auto readOnly = std::make_unique<TReadOnly>(QStringList { Env->SettingsFile(), QFileInfo(Env->SettingsFile()).absolutePath() });
            if (!readOnly->Works())
                QSKIP("files cannot be made read-only here");
            TModalDriver driver([&](QWidget* modal) {
                if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                    QTest::keyClicks(name->NameEdit, "Hal");
                    QTest::keyClick(name->NameEdit, Qt::Key_Return);
                } else {
                    TModalDriver::Dismiss(modal);
                }
            });
            for (int tick = 0; tick < 7; ++tick)
                form.ClockTimerTimer();
            QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
            QCOMPARE(Env->Errors.size(), 1); // the store could not be written
            QVERIFY(QFile::exists(file));
            QVERIFY(form.Flow().Keeps());
            if (writableAtClose)
                readOnly.reset();
            form.close();
            QCOMPARE(QFile::exists(file), !writableAtClose);
        }
        Infobank::LoadSettings();
        QCOMPARE(Infobank::BasicRecorder[0], writableAtClose ? QStringLiteral("Hal") : QStringLiteral("???"));
        TMainForm next;
        next.CmSound->SetChecked(false);
        QStringList names;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                names << name->windowTitle();
                QTest::keyClicks(name->NameEdit, "Hal");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else {
                TModalDriver::Dismiss(modal);
            }
        });
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        for (int tick = 0; tick < 7; ++tick)
            next.ClockTimerTimer();
        QCOMPARE(names.size(), writableAtClose ? 0 : 1);
        QVERIFY(!QFile::exists(file));
        Infobank::LoadSettings();
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Hal"));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 42);
        QCOMPARE(Infobank::BasicRecorder[1], QStringLiteral("???"));
    }

    // A game brought back says that it waits: 暫停 over the play area,
    // the pieces visible beside it, until the first move.
    void waitingGameSaysSo()
    {
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
            form.CmResetClick();
            form.close();
        }
        TMainForm form;
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.PauseCover() && form.PauseCover()->isVisible());
        QVERIFY(form.PauseCover()->text().startsWith(QStringLiteral("暫停")));
        QVERIFY(form.PauseCover()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(form.PauseCover()->height() < form.PlayScrollBox->height() / 4);
        QTest::keyClick(&form, Qt::Key_Space);
        QVERIFY(!form.PauseCover()->isVisible());
        QVERIFY(form.ClockTimer->isActive());
    }

    // After the name and the tables the keyboard is the main window's, and
    // the finished-picture window never takes it.
    void keyboardBackAfterTheDialogs()
    {
        TMainForm form;
        TViewForm view(&form);
        form.AttachViewForm(&view);
        QVERIFY(view.windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(view.testAttribute(Qt::WA_ShowWithoutActivating));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        form.CmSound->SetChecked(false);
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        form.CmResetClick();
        Now += 30000;
        FixAll(form);
        TModalDriver driver([](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Fay");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else {
                modal->close();
            }
        });
        for (int tick = 0; tick < 7; ++tick)
            form.ClockTimerTimer();
        QCOMPARE(driver.Seen.size(), 2);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&form));
    }

    void recordPlaces_data()
    {
        QTest::addColumn<uint>("time");
        QTest::addColumn<int>("place");
        QTest::newRow("equal goes below both") << 70u << 3;
        QTest::newRow("equal to the fifth: out") << 90u << 5;
        QTest::newRow("just in") << 89u << 4;
        QTest::newRow("best") << 10u << 0;
    }

    void recordPlaces()
    {
        QFETCH(uint, time);
        QFETCH(int, place);
        std::array<int, 5> times { 60, 70, 70, 80, 90 };
        QCOMPARE(RecordPlace(times, time), place);
        std::array<QString, 5> names { "a", "b", "c", "d", "e" };
        if (place < 5) {
            OpenRecordPlace(names, times, place);
            QCOMPARE(names[4], place == 4 ? QStringLiteral("e") : QStringLiteral("d"));
            QCOMPARE(times[4], place == 4 ? 90 : 80); // the time goes with its name
            if (place < 4) {
                QCOMPARE(names[size_t(place + 1)], names[size_t(place)]);
                QCOMPARE(times[size_t(place + 1)], times[size_t(place)]);
            }
        }
        // The placeholder table takes any finish below 9:59:59.
        QCOMPARE(RecordPlace({ 35999, 35999, 35999, 35999, 35999 }, 125), 0);
        QCOMPARE(RecordPlace({ 35999, 35999, 35999, 35999, 35999 }, 35999), 5);
    }

    void nameDialogNeedsAName()
    {
        TInputNameDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        dialog.close();
        QVERIFY(dialog.isVisible());
        QTest::keyClicks(dialog.NameEdit, " ");
        dialog.close(); // blanks count
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.NameEdit->text(), QStringLiteral(" "));
    }

    void customLevelDialog()
    {
        TMainForm form;
        int replays = 0;
        form.CmReset->OnClick = [&] { ++replays; };
        form.CmMiddle->SetChecked(true);
        form.MiddleBtn->SetDown(true);

        // Cancelled from the tool button: Middle stays, its button goes down again.
        {
            TModalDriver driver([](QWidget* modal) {
                auto* dialog = static_cast<TUserDefDlg*>(modal);
                QCOMPARE(dialog->HSpinEdit->value(), 2);
                QCOMPARE(dialog->VSpinEdit->value(), 2);
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            });
            form.UserBtn->Click();
            QVERIFY(form.CmMiddle->Checked() && form.MiddleBtn->Down() && !form.UserBtn->Down());
            QCoreApplication::processEvents();
            QCOMPARE(replays, 0);
        }
        // Typed values are brought within 2..40.
        {
            TModalDriver driver([](QWidget* modal) {
                auto* dialog = static_cast<TUserDefDlg*>(modal);
                dialog->HSpinEdit->findChild<QLineEdit*>()->setText("50");
                dialog->VSpinEdit->findChild<QLineEdit*>()->setText("x");
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            });
            form.CmUser->trigger();
            QCOMPARE(Infobank::UserDefineH, 40);
            QCOMPARE(Infobank::UserDefineV, 2);
            QVERIFY(form.CmUser->Checked() && form.UserBtn->Down() && !form.CmMiddle->Checked());
            QTRY_COMPARE(replays, 1);
        }
    }

    // A picture of the player's own that fits the board only as a sliver:
    // opened at each level, and each level chosen on it, the game either
    // plays with every piece visible and fixable or gives one error box and
    // keeps the picture, the level and the game under way.
    void narrowPicturesPlayOrAreRefused_data()
    {
        QTest::addColumn<QSize>("file");  // the picture file's size
        QTest::addColumn<int>("level");   // 0..2, 3 the 12 x 12 custom grid
        QTest::addColumn<bool>("plays");
        const struct {
            QSize File;
            bool Plays[4];
        } rows[] = {
            { { 3, 500 }, { false, false, false, false } },    // 2 x 400
            { { 500, 3 }, { false, false, false, false } },    // 500 x 2
            { { 60, 500 }, { true, false, false, false } },    // 48 x 400: 16, 8, 5, 4 wide
            { { 500, 60 }, { true, true, false, false } },     // 500 x 60: 20, 10, 6, 5 high
            { { 400, 301 }, { true, true, true, true } },      // 499 x 376
        };
        for (const auto& row : rows)
            for (int level = 0; level < 4; ++level)
                QTest::addRow("%d x %d, level %d", row.File.width(), row.File.height(), level)
                    << row.File << level << row.Plays[level];
    }

    void narrowPicturesPlayOrAreRefused()
    {
        QFETCH(QSize, file);
        QFETCH(int, level);
        QFETCH(bool, plays);
        TScratchFolder folder;
        const QString name = folder.Path("narrow.png");
        QImage picture(file, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        QVERIFY(picture.save(name));

        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A game won below is entered before the next command replaces it.
        TModalDriver winner([](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "N");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
            }
        });
        TMenuItem* items[] = { form.CmBasic, form.CmMiddle, form.CmAdvance, form.CmUser };
        // The custom grid is chosen in its dialog, as a player does.
        auto chooseLevel = [&](int which) {
            if (which < 3) {
                items[which]->trigger();
                return;
            }
            TModalDriver driver([](QWidget* modal) {
                auto* dialog = static_cast<TUserDefDlg*>(modal);
                dialog->HSpinEdit->SetValue(12);
                dialog->VSpinEdit->SetValue(12);
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            });
            form.CmUserClick();
        };
        // A game on a picture that plays at every level.
        auto startOnSample = [&] {
            form.SetBoxBitmap(QImage(400, 301, QImage::Format_RGB32));
            form.CmResetClick();
            QVERIFY(form.Flow().Running());
        };
        auto verifyPlays = [&] {
            QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
            QTRY_VERIFY(form.Flow().Running() && form.Board.FBoxBitmap.size() == FittedSize(file.width(), file.height())
                && form.Board.FPieceCount == form.LevelGrid().width() * form.LevelGrid().height());
            const int cell = form.Board.FPieceWidth * form.Board.FPieceHeight;
            for (TPieceInfo& piece : form.Board.FPieces) {
                int inside = 0;
                for (int y = 0; y < piece.Mask.height(); ++y)
                    for (int x = 0; x < piece.Mask.width(); ++x)
                        inside += piece.Mask.pixel(x, y) == clWhitePixel;
                QVERIFY2(inside >= cell / 2, qPrintable(QStringLiteral("piece %1 shows %2 pixels").arg(piece.HomeIndex).arg(inside)));
                while (piece.Turns != 0)
                    form.TurnPiece(piece);
                const QRect home = form.Board.HomeCell(piece.HomeIndex);
                piece.State = psOnBoard;
                piece.X = home.x() - piece.BodyX;
                piece.Y = home.y() - piece.BodyY;
                QVERIFY(FitsHome(form.Board, piece));
                FixPiece(form.Board, piece);
            }
            form.UpdateProgress();
            QVERIFY(form.Flow().Completed());
        };
        // Refused: one box, and the picture, the level and the game stay.
        TSpeedButton* buttons[] = { form.BasicBtn, form.MiddleBtn, form.AdvanceBtn, form.UserBtn };
        auto verifyRefused = [&](const QImage& before, int checked, int pieces) {
            QCoreApplication::processEvents(); // a posted Replay would come now
            QCOMPARE(Env->Errors.size(), 1);
            QVERIFY2(Env->Errors[0].contains(QStringLiteral("無法遊玩")), qPrintable(Env->Errors[0]));
            QCOMPARE(form.Board.FBoxBitmap, before);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(items[i]->Checked(), i == checked);
                QCOMPARE(buttons[i]->Down(), i == checked);
            }
            QVERIFY(form.Flow().Running());
            QCOMPARE(form.Board.FPieceCount, pieces);
            Env->Errors.clear();
        };

        // The level first, then the picture.
        startOnSample();
        chooseLevel(level);
        QTRY_VERIFY(items[level]->Checked() && form.Board.FPieceCount == form.LevelGrid().width() * form.LevelGrid().height());
        QVERIFY(Env->Errors.isEmpty());
        QImage before = form.Board.FBoxBitmap;
        const int levelPieces = form.Board.FPieceCount;
        if (plays) {
            QVERIFY(form.OpenPictureFile(name));
            verifyPlays();
        } else {
            QVERIFY(!form.OpenPictureFile(name));
            verifyRefused(before, level, levelPieces);
            QVERIFY(Env->Errors.isEmpty());
        }

        // The picture at Basic first, then the level; the narrowest are
        // refused at once, at Basic.
        chooseLevel(0);
        QCoreApplication::processEvents();
        startOnSample();
        before = form.Board.FBoxBitmap;
        const int samplePieces = form.Board.FPieceCount;
        if (!form.OpenPictureFile(name)) {
            QVERIFY(!plays);
            verifyRefused(before, 0, samplePieces);
            return;
        }
        QTRY_VERIFY(form.Board.FBoxBitmap.size() == FittedSize(file.width(), file.height()) && form.Flow().Running());
        before = form.Board.FBoxBitmap;
        const int basicPieces = form.Board.FPieceCount;
        chooseLevel(level);
        if (plays)
            verifyPlays();
        else
            verifyRefused(before, 0, basicPieces);
    }

    void spinEditBounds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("inside") << "7" << 7;
        QTest::newRow("too large") << "20" << 12;
        QTest::newRow("zero") << "0" << 2;
        QTest::newRow("negative") << "-5" << 2;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("decimal") << "3.7" << 3;
    }

    void spinEditBounds()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        TCSpinEdit edit;
        edit.SetMinValue(2);
        edit.SetMaxValue(12);
        edit.SetValue(5);
        edit.findChild<QLineEdit*>()->setText(typed);
        QCOMPARE(edit.Value(), value);
        edit.SetValue(40);
        QCOMPARE(edit.Value(), 12);
    }
};

QTEST_MAIN(TestGame)
#include "test_game.moc"
