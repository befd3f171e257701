// The main window: its controls, start-up from the settings, closing, the
// simple commands.

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/gauge.h"
#include "platform/grip_splitter.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QtTest>

// Tests the main window as a whole: its menus, buttons, fonts and timers as built, how stored
// settings become checked items and pressed buttons, what closing writes back, and how the simple
// commands behave. Each test starts from cleared settings in a fresh test environment, whose
// Errors list collects the messages the window shows. Store and Stored reach the native settings
// store directly, so a test can plant values before a form reads them and check what a closed form
// wrote. Forms are built per test, so each construction reads the settings as they stand at that
// moment.
class TestMainForm : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    // Writes each pair as given, with no conversion, into the same user-scope native store the
    // window reads; a value of the wrong type reaches the form as it is.
    void Store(const QVariantMap& values)
    {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        for (auto it = values.begin(); it != values.end(); ++it)
            raw.setValue(it.key(), it.value());
    }

    // Reads one raw value back; used after a form has closed, since closing is what writes the
    // settings.
    QVariant Stored(const QString& name)
    {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        return raw.value(name);
    }

    // A separator becomes "-", so a menu's whole layout, separators included, compares as one
    // string list.
    static QStringList Captions(QMenu* menu)
    {
        QStringList captions;
        for (QAction* a : menu->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }

private slots:
    // Runs once before all tests, so the font family checks below see the substituted families.
    void initTestCase() { InstallFontSubstitutions(); }
    // A fresh environment per test with cleared settings makes each form start as on a first run
    // unless the test stores values first.
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
    }
    // Deleting the environment after each test keeps errors and settings from leaking into the
    // next one.
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    // Checks construction only: no show, no game, just the layout and the state the constructor
    // leaves.
    void componentsAreInPlace()
    {
        TMainForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Pelmora"));
        QCOMPARE(form.MainMenu1->actions().size(), 3);
        QCOMPARE(form.GameMenu->title(), QStringLiteral("遊戲(&G)"));
        QCOMPARE(form.Option1->title(), QStringLiteral("選項(&O)"));
        QCOMPARE(form.N1->title(), QStringLiteral("說明(&H)"));
        QCOMPARE(Captions(form.GameMenu),
            (QStringList { "再玩一次(&R)", "新的圖片(&N)...", "暫停(&P)", "-", "最高記錄(&H)...", "-", "離開(&X)" }));
        QCOMPARE(Captions(form.Option1),
            (QStringList { "初學者(&1)", "中級者(&2)", "進階者(&3)", "自訂(&U)...", "-", "音樂(&M)", "音效(&O)",
                "顯示原圖(&P)", "邊緣圖片排前面(&E)", "存放區依顏色排列(&C)", "存放區只放邊緣圖片(&D)",
                "存放區圖片大小(&Z)", "拼圖板上顯示淡淡的原圖(&G)", "點一下拿起圖片(&L)", "開新遊戲前先詢問(&A)", "-", "偏好設定(&S)..." }));
        QCOMPARE(Captions(form.N1), (QStringList { "關於(&A)..." }));
        QCOMPARE(form.CmPause->shortcut(), QKeySequence(Qt::Key_Space));

        // Buttons all sit 4 pixels down in the 33-pixel panel at 25 x 25, so only their x
        // positions differ.
        QCOMPARE(form.MainPanel->height(), 33);
        struct { TSpeedButton* button; int x; const char* hint; } buttons[] = {
            { form.ResetBtn, 8, "再玩一次" }, { form.NewBtn, 34, "新的圖片" }, { form.BasicBtn, 140, "初學者" },
            { form.MiddleBtn, 166, "中級者" }, { form.AdvanceBtn, 192, "進階者" }, { form.UserBtn, 218, "自訂" },
            { form.MusicBtn, 264, "音樂" }, { form.SoundBtn, 292, "音效" }, { form.SourcePicBtn, 320, "顯示原圖" },
            { form.HighRecordBtn, 356, "最高紀錄" }, { form.SetupBtn, 384, "偏好設定" },
        };
        for (const auto& b : buttons) {
            QCOMPARE(b.button->geometry(), QRect(b.x, 4, 25, 25));
            QCOMPARE(b.button->toolTip(), QString::fromUtf8(b.hint));
            QVERIFY(!b.button->icon().isNull());
        }
        QCOMPARE(form.PercentPie->geometry(), QRect(424, 4, 50, 25));
        QCOMPARE(form.PercentPie->BackColor(), QColor(Qt::yellow));
        QCOMPARE(form.TimerText->geometry(), QRect(492, 4, 93, 25));
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:00:00"));
        QCOMPARE(form.TimerText->palette().color(QPalette::Window), QColor(0, 0, 0x80));
        QCOMPARE(form.TimerText->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));
        QCOMPARE(form.TimerText->font().pixelSize(), 19);
        QVERIFY(form.TimerText->font().bold());
        // Family names come from the substitutions installed in initTestCase, not from the fonts
        // of the host.
        QCOMPARE(QFontInfo(form.TimerText->font()).family(), QStringLiteral("Liberation Serif"));
        QVERIFY(QFontInfo(form.font()).family().startsWith(QStringLiteral("AR PL UMing")));

        QCOMPARE(form.ClientSplitter->handleWidth(), SplitterGripWidth);
        QCOMPARE(form.PlayScrollBox->widget(), form.PlayPaintBox);
        QCOMPARE(form.DrawerScrollBox->widget(), form.DrawerPaintBox);
        QCOMPARE(form.PlayScrollBox->frameWidth(), 2);
        // The clock ticks every 1.5 seconds and is already running straight after construction.
        QCOMPARE(form.ClockTimer->interval(), 1500);
        QVERIFY(form.ClockTimer->isActive());
        QCOMPARE(Application->HintPause(), 100);
        QCOMPARE(Application->HintHidePause(), 10000);

        // Construction leaves the board and the drag state empty.
        QVERIFY(form.Board.FBoxBitmap.isNull());
        QVERIFY(!form.Board.HasPieces());
        QVERIFY(!form.FSavedBitmap);
        QCOMPARE(form.FDragIndex, -1);
        QVERIFY(!form.FTracking && !form.Flow().Running() && !form.Flow().Completed());
    }

    // Growing the window from 1000 to 1300 must give all 300 extra pixels to the play area; QTRY
    // waits for the splitter to lay out again.
    void drawerKeepsItsWidthWhenTheWindowGrows()
    {
        TMainForm form;
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.DrawerScrollBox->width(), 120);
        form.resize(1300, 700);
        QTRY_COMPARE(form.PlayScrollBox->width() + SplitterGripWidth + 120, form.ClientSplitter->width());
        QCOMPARE(form.DrawerScrollBox->width(), 120);
    }

    // The inner scope ends the form before the raw store is read, so everything it wrote on close
    // is there.
    void firstRunChecksDefaultsAndClosingSavesEverything()
    {
        {
            TMainForm form;
            QVERIFY(form.CmBasic->Checked() && form.BasicBtn->Down());
            QVERIFY(form.CmSound->Checked() && form.SoundBtn->Down());
            QVERIFY(form.CmMusic->Checked() && form.MusicBtn->Down());
            QVERIFY(form.CmSourcePic->Checked() && form.SourcePicBtn->Down());
            form.CmSoundClick();
            QVERIFY(!form.CmSound->Checked() && !form.SoundBtn->Down());
            form.CmAdvance->SetChecked(true);
            form.close();
        }
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        // Closing writes one more key than Infobank::ValueCount; a form that has only been built
        // and closed writes all of them.
        QCOMPARE(raw.allKeys().size(), Infobank::ValueCount + 1);
        QCOMPARE(raw.value(Infobank::GameFolderValue).toString(), ExeFolder());
        // Level is stored as the index of the checked level, 0 for basic to 3 for user; advance
        // gives 2.
        QCOMPARE(raw.value("Level").toInt(), 2);
        // Sound was switched off by CmSoundClick while Music kept its default of on.
        QCOMPARE(raw.value("Sound").toInt(), 0);
        QCOMPARE(raw.value("Music").toInt(), 1);
    }

    // Out-of-range levels fall back to basic (0), and that fallback, not the stored 7 or -1, is
    // what closing saves.
    void storedSwitchesAndLevelAreMirrored_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("checked");
        QTest::newRow("basic") << 0 << 0;
        QTest::newRow("middle") << 1 << 1;
        QTest::newRow("advance") << 2 << 2;
        QTest::newRow("user") << 3 << 3;
        QTest::newRow("out of range high") << 7 << 0;
        QTest::newRow("out of range negative") << -1 << 0;
    }

    void storedSwitchesAndLevelAreMirrored()
    {
        QFETCH(int, level);
        QFETCH(int, checked);
        // All three switches stored as 0, so each must come up unchecked whatever the level.
        Store({ { "Level", level }, { "Sound", 0 }, { "Music", 0 }, { "Source picture", 0 } });
        {
            TMainForm form;
            QCOMPARE(form.CheckedLevel(), checked);
            TSpeedButton* levelButtons[] = { form.BasicBtn, form.MiddleBtn, form.AdvanceBtn, form.UserBtn };
            TMenuItem* levelItems[] = { form.CmBasic, form.CmMiddle, form.CmAdvance, form.CmUser };
            // Exactly one level button and one level item are down, both at the checked index.
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(levelButtons[i]->Down(), i == checked);
                QCOMPARE(levelItems[i]->Checked(), i == checked);
            }
            QVERIFY(!form.CmSound->Checked() && !form.SoundBtn->Down());
            QVERIFY(!form.CmMusic->Checked() && !form.MusicBtn->Down());
            QVERIFY(!form.CmSourcePic->Checked() && !form.SourcePicBtn->Down());
            form.close();
        }
        QCOMPARE(Stored("Level").toInt(), checked);
    }

    // "loud" cannot be read as a number for Sound, so exactly one error naming Sound is expected.
    void badValueShowsErrorAndStartUpGoesOn()
    {
        Store({ { "Level", 1 }, { "Sound", "loud" }, { "Music", 0 } });
        TMainForm form;
        QCOMPARE(Env->Errors.size(), 1);
        QVERIFY2(Env->Errors[0].contains("Sound"), qPrintable(Env->Errors[0]));
        // The bad value alone takes its default; the values before and
        // after it are read.
        QCOMPARE(form.CheckedLevel(), 1);
        QVERIFY(!form.CmMusic->Checked());
        // Sound keeps its default of on because its stored value was rejected.
        QVERIFY(form.CmSound->Checked());
    }

    // The menu item and the speed button share one state: either one flips both the mark and the
    // button.
    void switchCommandsFlipMarkAndButton()
    {
        TMainForm form;
        // Choosing a menu item runs its handler; the handler flips the mark.
        form.CmSound->trigger();
        QVERIFY(!form.CmSound->Checked() && !form.SoundBtn->Down());
        form.SoundBtn->Click();
        QVERIFY(form.CmSound->Checked() && form.SoundBtn->Down());
        form.CmSourcePic->trigger();
        QVERIFY(!form.CmSourcePic->Checked() && !form.SourcePicBtn->Down());
        form.SourcePicBtn->Click();
        QVERIFY(form.CmSourcePic->Checked() && form.SourcePicBtn->Down());
    }

    // Replacing CmReset's OnClick counts the replays without cutting a game.
    void levelCommandPostsReplayToTheQueue()
    {
        TMainForm form;
        int replays = 0;
        form.CmReset->OnClick = [&] { ++replays; };
        form.MiddleBtn->Click();
        QVERIFY(form.CmMiddle->Checked() && form.MiddleBtn->Down());
        QVERIFY(!form.CmBasic->Checked() && !form.BasicBtn->Down());
        QCOMPARE(replays, 0); // not before the handler has returned
        // QTRY lets the event loop run, and the posted replay arrives only then.
        QTRY_COMPARE(replays, 1);
        // The checked level again: a new game all the same.
        form.CmMiddle->trigger();
        QTRY_COMPARE(replays, 2);
        QVERIFY(form.CmMiddle->Checked());
    }

    // The play area shows scroll bars only while what lies on it does not
    // fit: a window made small and then large again (as a resumed game's
    // window is while the desktop lays it out) loses them again, and a board
    // wider than the play area but not higher shows only the bar across.
    void scrollBarsOnlyWhileThePlayAreaDoesNotFit()
    {
        // Shown and exposed first, so the scroll area's real sizes are in place before bars are
        // counted.
        TMainForm form;
        form.resize(1000, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QImage picture(500, 375, QImage::Format_RGB32);
        picture.fill(0xFF40A0E0u);
        form.SetBoxBitmap(picture);
        QScrollArea* box = form.PlayScrollBox;
        const auto bars = [box] {
            return QPair<bool, bool>(box->horizontalScrollBar()->isVisible(), box->verticalScrollBar()->isVisible());
        };
        // Taken while the window is large, before the resizes below change what the viewport
        // shows.
        const QSize extent = form.PlayExtent();
        QTRY_COMPARE(bars(), qMakePair(false, false));

        form.resize(300, 250);
        QTRY_COMPARE(bars(), qMakePair(true, true));
        form.resize(1000, 760);
        QTRY_COMPARE(bars(), qMakePair(false, false));
        // With no bars the paint box fills the whole viewport, not a size left over from the small
        // window.
        QCOMPARE(form.PlayPaintBox->size(), box->maximumViewportSize());

        // Narrower than the board by a little, but high enough for it and for
        // the bar across.
        const int frame = box->width() - box->maximumViewportSize().width();
        const int drawer = form.width() - box->width();
        form.resize(drawer + frame + extent.width() - 20, 760);
        QTRY_COMPARE(bars(), qMakePair(true, false));
        // With only the bar across, the paint box is as high as the viewport that remains.
        QCOMPARE(form.PlayPaintBox->height(), box->viewport()->height());
    }

    void spaceMinimizesAndErrorsOfHandlersAreShown()
    {
        TMainForm form;
        // Confirming the minimize lets the window report isMinimized as the platforms named do.
        form.Flow().SetMinimizeConfirmed(true); // as on X11 and Windows
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int minimized = 0;
        Application->OnMinimize = [&] { ++minimized; };
        // A Space press on the shown form ends with the window minimized and OnMinimize called
        // exactly once.
        QTest::keyClick(&form, Qt::Key_Space);
        QTRY_VERIFY(form.isMinimized());
        QCOMPARE(minimized, 1);

        // An exception thrown by a menu handler is caught inside trigger, and its message is shown
        // as one error instead of escaping the test.
        form.CmAbout->OnClick = [] { throw EAssertionFailed("broken"); };
        form.CmAbout->trigger();
        QCOMPARE(Env->Errors, QStringList { "broken" });
    }
};

// A full application rather than a GUI-less one, because these tests show windows and wait for
// them to be exposed.
QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
