// The preferences dialog and the About box.

#include "audio/effects.h"
#include "audio/sound.h"
#include "dialogs/about.h"
#include "dialogs/setup.h"
#include "platform/controls.h"
#include "platform/quit_signals.h"
#include "platform/resources.h"
#include "audio/wave_file.h"
#include "shell/main_form.h"
#include "audio/mediaplayer.h"
#include "store/infobank.h"
#include "store/record_dlg.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Sends each key to whichever widget has the focus at that moment, reading it again per key, so a
// key that moves the focus sends the next key to the new widget. A failed check here returns from
// this helper only, after marking the test failed.
void PressKeys(std::initializer_list<Qt::Key> keys)
{
    for (Qt::Key key : keys) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, "nothing has the keyboard");
        QTest::keyClick(focus, key);
    }
}

// Counts the paint events a widget receives.
struct TPaintCounter : QObject {
    // Installs itself as an event filter on the widget; it has no parent, so the caller owns it
    // and it counts only while it lives.
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        // Returning false lets every event, paints included, reach the widget, so counting does
        // not change what is drawn.
        return false;
    }
    int Count = 0;
};

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    // Reads a value straight from the native settings store, past Infobank, so a test sees what
    // was written rather than what is in memory.
    static QVariant Stored(const QString& name)
    {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        return raw.value(name);
    }

private slots:
    // Runs before each test: a fresh environment with cleared settings, then Infobank reloaded
    // from them, so every test starts from the same state.
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
    }
    void cleanup()
    {
        // The listener is cleared first because tests set listeners that capture their own local
        // variables, which no longer exist here.
        Audio::SetEffectListener({});
        delete Env;
        Env = nullptr;
    }

    void openingSavesAndFillsTheControls()
    {
        // Set before construction because the dialog reads Infobank and saves it while being
        // built.
        Infobank::MaskModal = 2;
        Infobank::BackgroundMode = 3;
        Infobank::DrawerMode = 6;
        Infobank::SoundFixed = "/sounds/click.wav";
        TSetupDialog dialog;
        // Checked straight after construction, before any button is pressed.
        QCOMPARE(Stored("Mask modal").toInt(), 2); // saved on opening
        QCOMPARE(dialog.FMaskModal, 2);
        QVERIFY(dialog.BackBtn[3]->isChecked() && !dialog.BackBtn[0]->isChecked());
        QVERIFY(dialog.DrawerBtn[6]->isChecked());
        QCOMPARE(dialog.FixedEdit->text(), QStringLiteral("/sounds/click.wav"));
        // The mask view is 178 pixels wide: in maskViewClicks_data x 177 is the last column inside
        // and 178 the first outside.
        QCOMPARE(dialog.MaskViewPaint->width(), 178);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("偏好設定"));
        QCOMPARE(dialog.size(), QSize(455, 410));
    }

    // Saving first makes the store agree with memory, so the values checked after Cancel can only
    // be the ones there when the dialog opened.
    void cancelUndoesEvenTheDefaults()
    {
        Infobank::UserDefineH = 9;
        Infobank::MaskModal = 3;
        Infobank::BoardSize = bsFitWindow;
        Infobank::SaveSettings();
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.BoardSizeBox->currentIndex(), int(bsFitWindow));
        QTest::mouseClick(dialog.DefaultBtn, Qt::LeftButton);
        // The default button writes into Infobank itself at once, not only into the controls:
        // UserDefineH is 2 and BoardSize bsClassic before any OK.
        QCOMPARE(Infobank::UserDefineH, 2);
        QCOMPARE(Infobank::BoardSize, int(bsClassic));
        QCOMPARE(dialog.FMaskModal, 0);
        QCOMPARE(dialog.BoardSizeBox->currentIndex(), int(bsClassic));
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Cancel puts back 9, 3 and bsFitWindow, the values from before the dialog opened.
        QCOMPARE(Infobank::UserDefineH, 9);
        QCOMPARE(Infobank::MaskModal, 3);
        QCOMPARE(Infobank::BoardSize, int(bsFitWindow));
    }

    // The faint picture's strength: shown, set by OK and saved, back to
    // its default by 回復預設值 and taken back by Cancel.
    void ghostStrengthIsKept()
    {
        Infobank::GhostStrength = 40;
        {
            TSetupDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.GhostStrengthBox->value(), 40);
            // The spin box's limits come from Infobank's GhostLeast and GhostMost.
            QCOMPARE(dialog.GhostStrengthBox->minimum(), Infobank::GhostLeast);
            QCOMPARE(dialog.GhostStrengthBox->maximum(), Infobank::GhostMost);
            QTest::mouseClick(dialog.DefaultBtn, Qt::LeftButton);
            QCOMPARE(dialog.GhostStrengthBox->value(), Infobank::GhostDefault);
            QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
            QCOMPARE(Infobank::GhostStrength, 40);
        }
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.GhostStrengthBox->setValue(15);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        QCOMPARE(Infobank::GhostStrength, 15);
        // Zeroing memory and reloading shows OK wrote 15 to the store, not only to Infobank.
        Infobank::GhostStrength = 0;
        Infobank::LoadSettings();
        QCOMPARE(Infobank::GhostStrength, 15);
    }

    void closeBoxActsLikeCancel()
    {
        Infobank::UserDefineV = 8;
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The handler is called directly, then the dialog is closed without any button; the close
        // must undo the defaults as Cancel does.
        dialog.DefaultBtnClick();
        dialog.close();
        QCOMPARE(Infobank::UserDefineV, 8);
    }

    // The end of the session with the dialog open after 回復預設值: the
    // dialog goes as Cancel would, and what is saved then is what was there
    // before it opened.
    void quitTakesBackTheDefaults()
    {
        Infobank::UserDefineH = 9;
        Infobank::BackgroundColor = 0x112233;
        Infobank::SaveSettings();
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Parented to the window so that closing the window for quit reaches the open dialog.
        TSetupDialog dialog(&window);
        bool finished = false;
        // A zero-delay timer fires once exec() has started its event loop, so the clicks and the
        // quit happen while the dialog is modal.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(dialog.DefaultBtn, Qt::LeftButton);
            QCOMPARE(Infobank::UserDefineH, 2);
            // The callback runs once the window has been closed for quit and saves as the window's
            // own close does, so the stored values show whether the dialog had already put back
            // the earlier ones.
            CloseForQuit(&window, [&finished] {
                Infobank::SaveSettings(); // as the window's close does
                finished = true;
            });
        });
        // Rejected shows that quitting took the Cancel path.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // The callback can run after exec() has returned, so this waits for it.
        QTRY_VERIFY(finished);
        QCOMPARE(Infobank::UserDefineH, 9);
        QCOMPARE(Infobank::BackgroundColor, 0x112233);
        QCOMPARE(Stored("User define array H").toInt(), 9);
        QCOMPARE(Stored("Background color").toInt(), 0x112233);
    }

    // Level, sound and records are not the dialog's values and must survive the default button,
    // while the dialog's own values are stored at their defaults, 2 and 0x408000.
    void defaultsThenOkStoreTheDefaults()
    {
        Infobank::Level = 2;
        Infobank::SoundOn = false;
        Infobank::BasicRecorder[0] = "Ann";
        Infobank::UserDefineH = 7;
        Infobank::BackgroundColor = 0x112233;
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.DefaultBtn, Qt::LeftButton);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Stored("User define array H").toInt(), 2);
        QCOMPARE(Stored("Background color").toInt(), 0x408000);
        QCOMPARE(Stored("Level").toInt(), 2);
        QCOMPARE(Stored("Sound").toInt(), 0);
        QCOMPARE(Stored("Basic recorder0").toString(), QStringLiteral("Ann"));
    }

    // Each row gives where a left release lands and the set expected: x 3 and 47 choose set 0, 52
    // set 1, 100 set 2 and 177 set 3.
    void maskViewClicks_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("set");
        QTest::newRow("left of the first tile") << 3 << 10 << 0;
        QTest::newRow("first tile") << 20 << 10 << 0;
        QTest::newRow("gap after the first tile") << 47 << 10 << 0;
        QTest::newRow("second tile") << 52 << 10 << 1;
        QTest::newRow("third tile") << 100 << 10 << 2;
        QTest::newRow("right end") << 177 << 10 << 3;
        // The view keeps the mouse after a press: releases far from it
        // choose nothing.
        QTest::newRow("released left of the view") << -40 << 10 << 1;
        // In these rows the expected 1 is the set chosen before the release, left unchanged.
        QTest::newRow("released just left of the view") << -1 << 10 << 1;
        QTest::newRow("released far left of the view") << -300 << 10 << 1;
        QTest::newRow("released right of the view") << 178 << 10 << 1;
        QTest::newRow("released far right") << 400 << 10 << 1;
        QTest::newRow("released below a tile") << 100 << 60 << 1;
        QTest::newRow("released above a tile") << 100 << -5 << 1;
    }

    // A right-button release must not choose; the left one does, and OK stores what it chose in
    // Infobank.
    void maskViewClicks()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, set);
        Infobank::MaskModal = 1;
        TSetupDialog dialog;
        // The release handler is called without any press, so only the release position decides.
        dialog.MaskViewPaintMouseUp(Qt::RightButton, x, y);
        QCOMPARE(dialog.FMaskModal, 1);
        dialog.MaskViewPaintMouseUp(Qt::LeftButton, x, y);
        QCOMPARE(dialog.FMaskModal, set);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        QCOMPARE(Infobank::MaskModal, set);
    }

    // Real press and release events: released off the view after a press on a tile, the set is
    // kept; released on the same tile, it is chosen.
    void maskViewKeepsTheMouseAfterAPress()
    {
        Infobank::MaskModal = 2;
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Pressed on the first tile, dragged off to the left and let go.
        QTest::mousePress(dialog.MaskViewPaint, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(dialog.MaskViewPaint, Qt::LeftButton, {}, QPoint(-40, 10));
        QCOMPARE(dialog.FMaskModal, 2);
        QTest::mousePress(dialog.MaskViewPaint, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(dialog.MaskViewPaint, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(dialog.FMaskModal, 0);
    }

    void cancelWithAnUnwritableStoreKeepsTheSession()
    {
        // A path through a plain file cannot be created, whoever runs this.
        QFile blocker(Env->ConfigFolder() + "/blocker");
        // A plain file here lets the next line point the store beneath it, where no folder can be
        // made, so every later write fails.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Settings objects made from here on look for the native store's files under that path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName() + "/config");

        Infobank::Level = 2;
        Infobank::BitmapFileName = "/pictures/own.bmp";
        Infobank::UserDefineH = 9;
        Infobank::UserDefineV = 4;
        Infobank::MaskModal = 3;
        Infobank::BasicRecorder[0] = "Ann"; // won in this session
        Infobank::BasicRecorderTimer[0] = 61;
        Infobank::AdvanceRecorder[4] = "Eve";
        Infobank::AdvanceRecorderTimer[4] = 4000;
        Infobank::SoundOn = false;
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The defaults go into Infobank although the store can be neither read nor written.
        QTest::mouseClick(dialog.DefaultBtn, Qt::LeftButton);
        QCOMPARE(Infobank::UserDefineH, 2);
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(Infobank::Level, 2);
        QCOMPARE(Infobank::BitmapFileName, QStringLiteral("/pictures/own.bmp"));
        QCOMPARE(Infobank::UserDefineH, 9);
        QCOMPARE(Infobank::UserDefineV, 4);
        QCOMPARE(Infobank::MaskModal, 3);
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Ann"));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 61);
        QCOMPARE(Infobank::AdvanceRecorder[4], QStringLiteral("Eve"));
        QCOMPARE(Infobank::AdvanceRecorderTimer[4], 4000);
        QCOMPARE(Infobank::SoundOn, false);
        // No error is reported although the store cannot be written.
        QVERIFY(Env->Errors.isEmpty());
    }

    void cancelPutsBackWhatWasInMemoryNotTheFile()
    {
        Infobank::Level = 3;
        Infobank::UserDefineH = 11;
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(Stored("Level").toInt(), 3); // saved on opening
        // The store is changed behind the dialog's back.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra").setValue("Level", "abc");
        QTest::mouseClick(dialog.DefaultBtn, Qt::LeftButton);
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        // The store now holds "abc" for Level, yet 3 comes back, so Cancel restores from memory,
        // not from the store.
        QCOMPARE(Infobank::Level, 3);
        QCOMPARE(Infobank::UserDefineH, 11);
        QVERIFY(Env->Errors.isEmpty()); // nothing read back, nothing to report
    }

    void typedNamesWithoutSuffixGetIt_data()
    {
        QTest::addColumn<int>("row"); // -1 the music, 0..5 the effects
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        // A bare name gets .wav for an effect and .mid for the music; a name already ending in
        // .wav gets no second suffix.
        QTest::newRow("effect") << 0 << "boom" << "boom.wav";
        QTest::newRow("last effect") << 5 << "cheer" << "cheer.wav";
        QTest::newRow("effect with its suffix") << 2 << "boom.wav" << "boom.wav";
        QTest::newRow("music") << -1 << "tune" << "tune.mid";
    }

    void typedNamesWithoutSuffixGetIt()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, file);
        TScratchFolder folder;
        QVERIFY(folder.IsValid());
        // Sound files are taken only when they can be played.
        QVERIFY(folder.Write("boom.wav", MakeWaveFile({ 0, 1000, 0, -1000 }, 8000)));
        QVERIFY(folder.Write("cheer.wav", MakeWaveFile({ 0, 1000, 0, -1000 }, 8000)));
        QVERIFY(folder.Write("tune.mid", "RIFF"));
        TSetupDialog dialog;
        // Row -1 picks the music edit; rows 0 to 5 index the effect edits in the same order as
        // ChangeBtn, so row 4 is RotateEdit.
        QLineEdit* edit = row < 0 ? dialog.BackMusicEdit : (QLineEdit* const[]) { dialog.PressEdit,
            dialog.ReleaseEdit, dialog.FixedEdit, dialog.ErrorEdit, dialog.RotateEdit, dialog.WinEdit }[row];
        // The edit names a file not yet made in the scratch folder, so the file dialog opens there
        // and the bare typed name resolves to it.
        edit->setText(folder.Path("nothing-yet"));
        bool answered = false;
        // The driver hands each modal window that appears to this callback, which types into the
        // file dialog's name field, found by its object name, and presses Return.
        TModalDriver driver([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            QVERIFY(files);
            answered = true;
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        if (row < 0)
            QTest::mouseClick(dialog.BackMusicBtn, Qt::LeftButton);
        else
            QTest::mouseClick(dialog.ChangeBtn[row], Qt::LeftButton);
        // Proves a file dialog did appear and was answered.
        QVERIFY(answered);
        // The edit shows the full path with native separators.
        QCOMPARE(edit->text(), QDir::toNativeSeparators(folder.Path(file)));
        QVERIFY(Env->Errors.isEmpty());
    }

    void tabGoesThroughEveryControlInReadingOrder()
    {
        Infobank::BackgroundMode = 5;
        Infobank::DrawerMode = 0;
        TSetupDialog dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Each swatch row appears once, as its checked button: BackBtn[5] and DrawerBtn[0] from
        // the modes set above. The list ends with MaskViewPaint again, so the last Tab checks the
        // wrap-around.
        QList<QWidget*> expected { dialog.MaskViewPaint, dialog.BoardSizeBox, dialog.BackMusicEdit, dialog.BackMusicBtn,
            dialog.BackBtn[5], dialog.DrawerBtn[0] };
        for (int row = 0; row < 6; ++row)
            expected << (QWidget* const[]) { dialog.PressEdit, dialog.ReleaseEdit, dialog.FixedEdit,
                dialog.ErrorEdit, dialog.RotateEdit, dialog.WinEdit }[row]
                     << dialog.PlayBtn[row] << dialog.ChangeBtn[row];
        expected << dialog.GhostStrengthBox << dialog.OKBtn << dialog.CancelBtn << dialog.DefaultBtn
                 << dialog.MaskViewPaint;
        QCOMPARE(QApplication::focusWidget(), expected[0]); // where the dialog opens
        QList<QWidget*> seen { QApplication::focusWidget() };
        // One Tab per entry after the first, expected.size() - 1 in all.
        for (int i = 1; i < expected.size(); ++i) {
            PressKeys({ Qt::Key_Tab });
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, expected);
        // From the wrapped-around MaskViewPaint, Backtab goes back to DefaultBtn.
        PressKeys({ Qt::Key_Backtab });
        QCOMPARE(QApplication::focusWidget(), dialog.DefaultBtn);

        // A row of swatches is one stop, wherever the arrows were left.
        dialog.BackBtn[5]->setFocus();
        // Two Lefts move the focus from BackBtn[5] to BackBtn[3] without checking it; Tab then
        // leaves the row, and Backtab comes back to the checked button, not to where the arrows
        // stopped.
        PressKeys({ Qt::Key_Left, Qt::Key_Left });
        QCOMPARE(QApplication::focusWidget(), dialog.BackBtn[3]);
        QVERIFY(dialog.BackBtn[5]->isChecked()); // moving does not choose
        PressKeys({ Qt::Key_Tab });
        QCOMPARE(QApplication::focusWidget(), dialog.DrawerBtn[0]);
        PressKeys({ Qt::Key_Backtab });
        QCOMPARE(QApplication::focusWidget(), dialog.BackBtn[5]);
    }

    void keysWorkTheControlsAsClicksWould()
    {
        QStringList heard;
        Audio::SetEffectListener([&](const QString& name, unsigned) { heard << name; });
        Infobank::MaskModal = 0;
        Infobank::BackgroundMode = 5;
        Infobank::DrawerMode = 2;
        TSetupDialog dialog;
        QList<int> asked;
        // Replaces the colour dialog: records the colour offered and answers 0x123456.
        dialog.ChooseColor = [&](int color) -> std::optional<int> {
            asked << color;
            return 0x123456;
        };
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.MaskViewPaint);

        // The mask view: arrows move, Space and Enter choose.
        PressKeys({ Qt::Key_Right, Qt::Key_Right });
        // The two Rights moved the keyboard's place to tile 2 without choosing it.
        QCOMPARE(dialog.FMaskModal, 0);
        // Space chooses the tile the keyboard is on.
        PressKeys({ Qt::Key_Space });
        QCOMPARE(dialog.FMaskModal, 2);
        // Home and End jump to tiles 0 and 3, so whatever the two Rights did, the two Lefts end on
        // tile 1, and Return then chooses it.
        PressKeys({ Qt::Key_Right, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Left });
        QCOMPARE(dialog.FMaskModal, 2);
        PressKeys({ Qt::Key_Return });
        QCOMPARE(dialog.FMaskModal, 1);
        QVERIFY(dialog.isVisible()); // Enter chose a tile; it did not confirm

        // The board size: the arrows choose, End the last one.
        PressKeys({ Qt::Key_Tab });
        QCOMPARE(QApplication::focusWidget(), dialog.BoardSizeBox);
        QVERIFY(!dialog.BoardSizeBox->accessibleName().isEmpty());
        // The arrows change the selection directly; two Downs land on index 2.
        PressKeys({ Qt::Key_Down, Qt::Key_Down });
        QCOMPARE(dialog.BoardSizeBox->currentIndex(), 2);

        // The play-area row: arrows go along it, Space chooses a texture,
        // Enter on the colour swatch runs the colour dialog.
        PressKeys({ Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab });
        // The three Tabs passed BackMusicEdit and BackMusicBtn to the checked swatch BackBtn[5].
        QCOMPARE(QApplication::focusWidget(), dialog.BackBtn[5]);
        PressKeys({ Qt::Key_Right, Qt::Key_Space });
        QVERIFY(dialog.BackBtn[6]->isChecked());
        // Home moves to BackBtn[0], the colour swatch, without choosing it.
        PressKeys({ Qt::Key_Home });
        QVERIFY(dialog.BackBtn[6]->isChecked() && asked.isEmpty()); // passing by opens nothing
        // Return on the colour swatch checks it and asks ChooseColor, offering the current colour,
        // the default 0x408000.
        PressKeys({ Qt::Key_Return });
        QVERIFY(dialog.BackBtn[0]->isChecked());
        QCOMPARE(asked, QList<int> { 0x408000 });
        QCOMPARE(dialog.FBackgroundColor, 0x123456);

        // The drawer row: the stop is the button that is down.
        PressKeys({ Qt::Key_Tab });
        // The stop is DrawerBtn[2], checked from DrawerMode 2; End then Space choose the last,
        // index 6.
        QCOMPARE(QApplication::focusWidget(), dialog.DrawerBtn[2]);
        PressKeys({ Qt::Key_End, Qt::Key_Space });
        QVERIFY(dialog.DrawerBtn[6]->isChecked());

        // A test button plays with Space and with Enter; a change button
        // takes Enter too.
        PressKeys({ Qt::Key_Tab, Qt::Key_Tab });
        // The two Tabs passed PressEdit; its text is set afterwards, and Space and Return then
        // each play it once.
        QCOMPARE(QApplication::focusWidget(), dialog.PlayBtn[0]);
        dialog.PressEdit->setText("/fx/one.wav");
        PressKeys({ Qt::Key_Space, Qt::Key_Return });
        QCOMPARE(heard, (QStringList { "/fx/one.wav", "/fx/one.wav" }));
        // Returns the game's own fixed.wav, which can be played, so the change button accepts it.
        dialog.OpenFile = [](const QString&, const QString&, const QString&) { return ExeFolder() + "fixed.wav"; };
        // Tab reaches ChangeBtn[0], the press row's; Return runs it and the dialog stays open.
        PressKeys({ Qt::Key_Tab, Qt::Key_Return });
        QCOMPARE(dialog.PressEdit->text(), QDir::toNativeSeparators(ExeFolder() + "fixed.wav"));
        QVERIFY(dialog.isVisible());

        // Enter in an edit box confirms.
        PressKeys({ Qt::Key_Tab });
        // Tab has reached ReleaseEdit, the next row's edit; Return there accepts the dialog, so
        // every keyboard choice above reaches Infobank.
        QCOMPARE(QApplication::focusWidget(), dialog.ReleaseEdit);
        PressKeys({ Qt::Key_Return });
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Infobank::MaskModal, 1);
        QCOMPARE(Infobank::BoardSize, 2);
        // BackgroundMode 0 is the colour swatch chosen with Return.
        QCOMPARE(Infobank::BackgroundMode, 0);
        QCOMPARE(Infobank::BackgroundColor, 0x123456);
        QCOMPARE(Infobank::DrawerMode, 6);
        QCOMPARE(Infobank::SoundPress, QDir::toNativeSeparators(ExeFolder() + "fixed.wav"));
    }

    // Unlike keysWorkTheControlsAsClicksWould, where Return chose the tile the arrows had reached,
    // Return after a mouse click has chosen a tile confirms the dialog.
    void enterAfterClickingATileConfirms()
    {
        Infobank::MaskModal = 0;
        TSetupDialog dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // x 100 lies on the third tile, set 2.
        QTest::mouseClick(dialog.MaskViewPaint, Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(QApplication::focusWidget(), dialog.MaskViewPaint);
        QCOMPARE(dialog.FMaskModal, 2);
        PressKeys({ Qt::Key_Return });
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Infobank::MaskModal, 2);
    }

    void theKeyboardsPlaceIsDrawn()
    {
        Infobank::MaskModal = 0;
        TSetupDialog dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // True when any pixel in column x is darker than middle grey.
        auto darkInColumn = [](const QImage& image, int x) {
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            return false;
        };
        // Left of the second tile, in the gap, while the keyboard is there.
        dialog.MaskViewPaint->setFocus();
        // Right moves the keyboard's place to tile 1, which starts at x 52: column 49, in the gap
        // before it, must hold the mark, and column 7, before tile 0, must not.
        PressKeys({ Qt::Key_Right });
        QVERIFY(darkInColumn(dialog.MaskViewPaint->grab().toImage(), 52 - 3));
        QVERIFY(!darkInColumn(dialog.MaskViewPaint->grab().toImage(), 10 - 3));
        // With the focus elsewhere the mark is gone.
        dialog.OKBtn->setFocus();
        QVERIFY(!darkInColumn(dialog.MaskViewPaint->grab().toImage(), 52 - 3));

        // The flat buttons, which the style leaves unmarked.
        for (QToolButton* button : { dialog.BackBtn[3], dialog.PlayBtn[2] }) {
            // A flat button must look different with the focus than without; the two images are
            // compared whole.
            const QImage plain = button->grab().toImage();
            button->setFocus();
            QCOMPARE(QApplication::focusWidget(), button);
            QVERIFY(button->grab().toImage() != plain);
        }
    }

    void maskViewShowsTheChosenSet()
    {
        Infobank::MaskModal = 1;
        TSetupDialog dialog;
        // grab() paints the widget into a pixmap although the dialog is never shown.
        const QImage view = dialog.MaskViewPaint->grab().toImage();
        // Set 1 is the straight side: upper half outside, lower half inside.
        // Chosen: navy above the line, white below; others black below.
        QCOMPARE(QColor(view.pixel(52 + 16, 5)), QColor(0, 0, 0x80));
        QCOMPARE(QColor(view.pixel(52 + 16, 27)), QColor(Qt::white));
        QCOMPARE(QColor(view.pixel(136 + 2, 28)), QColor(Qt::black)); // set 3, inside
        QCOMPARE(QColor(view.pixel(136 + 2, 3)), QColor(Qt::white));  // set 3, outside
    }

    void testButtonsPlayWhateverTheEditHolds()
    {
        QStringList heard;
        Audio::SetEffectListener([&](const QString& name, unsigned flags) {
            // Every test play is asynchronous.
            QCOMPARE(flags, SND_ASYNC);
            heard << name;
        });
        TSetupDialog dialog;
        // An empty edit is still played, as an empty name, and a missing file is played too;
        // neither reports an error.
        dialog.PressEdit->setText(QString());
        dialog.WinEdit->setText("/nowhere/win.wav");
        QTest::mouseClick(dialog.PlayBtn[0], Qt::LeftButton);
        QTest::mouseClick(dialog.PlayBtn[5], Qt::LeftButton);
        QCOMPARE(heard, (QStringList { QString(), "/nowhere/win.wav" }));
        QVERIFY(Env->Errors.isEmpty());
    }

    void coloursTexturesAndFiles()
    {
        Infobank::BackgroundMode = 9; // outside 0..6: the form as built stands
        TSetupDialog dialog;
        QVERIFY(dialog.BackBtn[0]->isChecked());
        // An empty optional means the colour dialog was cancelled.
        std::optional<int> answer = 0x123456;
        dialog.ChooseColor = [&](int) { return answer; };
        // Effects get the game's playable fixed.wav; the music filter gets a path that need not
        // exist.
        dialog.OpenFile = [](const QString& filter, const QString&, const QString&) {
            // A sound file is taken only when it can be played: one of the game's.
            return filter.contains("mid") ? QStringLiteral("/music/tune.mid") : ExeFolder() + "fixed.wav";
        };
        dialog.BackBtn0Click();
        QCOMPARE(dialog.FBackgroundColor, 0x123456);
        // The icon's 19 by 19 pixmap shows the stored 0x123456 as red 0x56, green 0x34, blue 0x12,
        // so the stored colour keeps red in its lowest byte.
        const QImage swatch = dialog.BackBtn[0]->icon().pixmap(19, 19).toImage();
        QCOMPARE(swatch.pixelColor(9, 9), QColor(0x56, 0x34, 0x12));
        QCOMPARE(swatch.pixelColor(0, 18).alpha(), 0); // transparent margin
        answer.reset(); // cancelled: nothing changes
        // Cancelled: FDrawerColor keeps 0xFFFF, the colour it already had.
        dialog.DrawerBtn0Click();
        QCOMPARE(dialog.FDrawerColor, 0xFFFF);
        dialog.BackBtn[4]->click();
        // Change button 4 is the rotate row, so SoundRotate gets the file.
        dialog.ChangeBtnClick(4);
        dialog.BackMusicBtnClick();
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        QCOMPARE(Infobank::BackgroundColor, 0x123456);
        QCOMPARE(Infobank::BackgroundMode, 4);
        QCOMPARE(Infobank::SoundRotate, QDir::toNativeSeparators(ExeFolder() + "fixed.wav"));
        QCOMPARE(Infobank::MusicBackground, QStringLiteral("/music/tune.mid"));
    }

    void confirmingReopensChangedMusicAndRepaints()
    {
        // The main window, with a paint counter on each of its two painted surfaces.
        TMainForm form;
        TPaintCounter play(form.PlayPaintBox);
        TPaintCounter drawer(form.DrawerPaintBox);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(play.Count > 0 && drawer.Count > 0); // the first showing
        const QString before = form.BackMusic->FileName;

        // Cancelled: nothing is reopened.
        {
            TModalDriver driver([](QWidget* modal) {
                auto* dialog = qobject_cast<TSetupDialog*>(modal);
                QVERIFY(dialog);
                dialog->BackMusicEdit->setText("/nowhere/else.mid");
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            });
            form.CmSetupClick();
            // Exactly one modal window appeared, the setup dialog, found by its title.
            QCOMPARE(driver.Seen, QStringList { "偏好設定" });
        }
        QCOMPARE(form.BackMusic->FileName, before);

        // Confirmed: both surfaces repaint with the new colours at once.
        {
            TModalDriver driver([](QWidget* modal) {
                auto* dialog = qobject_cast<TSetupDialog*>(modal);
                QVERIFY(dialog);
                dialog->BackMusicEdit->setText(ExeFolder() + "music.mid");
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            });
            // Reset just before confirming, so the paints counted next are the ones confirming
            // causes.
            play.Count = drawer.Count = 0;
            form.CmSetupClick();
            QCOMPARE(driver.Seen, QStringList { "偏好設定" });
        }
        QTRY_VERIFY(play.Count > 0 && drawer.Count > 0);
        QCOMPARE(form.BackMusic->FileName, ExeFolder() + "music.mid");
        // The music confirmed is the same file the form opened with by default.
        QCOMPARE(before, form.BackMusic->FileName); // the default is that file
        QVERIFY(Env->Errors.isEmpty());

        // Another file that cannot be opened: the error box names it.
        TModalDriver driver([](QWidget* modal) {
            auto* dialog = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(dialog);
            dialog->BackMusicEdit->setText("/nowhere/else.mid");
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        // Third pass: a file that cannot be opened gives exactly one error, naming it.
        form.CmSetupClick();
        QCOMPARE(Env->Errors.size(), 1);
        QVERIFY(Env->Errors[0].contains("else.mid"));
    }

    void scoreTableMedalsHonourFinishesWithoutOverlap_data()
    {
        // How many of each level's best places hold a finish.
        QTest::addColumn<int>("basic");
        QTest::addColumn<int>("middle");
        QTest::addColumn<int>("advance");
        QTest::newRow("placeholders only") << 0 << 0 << 0;
        QTest::newRow("some places") << 1 << 1 << 2;
        QTest::newRow("every table full") << 5 << 5 << 5;
    }

    void scoreTableMedalsHonourFinishesWithoutOverlap()
    {
        QFETCH(int, basic);
        QFETCH(int, middle);
        QFETCH(int, advance);
        const int finishes[3] = { basic, middle, advance };
        // Pointers to the three levels' name and time arrays, five places each, so one loop fills
        // all of them.
        std::array<QString, 5>* names[3] = { &Infobank::BasicRecorder, &Infobank::MiddleRecorder, &Infobank::AdvanceRecorder };
        std::array<int, 5>* times[3]
            = { &Infobank::BasicRecorderTimer, &Infobank::MiddleRecorderTimer, &Infobank::AdvanceRecorderTimer };
        // The first n places get names P0, P1 and so on and times 60, 61 and so on.
        for (int level = 0; level < 3; ++level)
            for (int n = 0; n < finishes[level]; ++n) {
                (*names[level])[size_t(n)] = QStringLiteral("P%1").arg(n);
                (*times[level])[size_t(n)] = 60 + n;
            }
        // A player may well call himself "???": the time makes the finish.
        if (basic > 0)
            Infobank::BasicRecorder[0] = QStringLiteral("???");

        // The record dialog reads the tables filled above.
        TRecordDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<QLabel*>* medals[3] = { &dialog.BasicMedals, &dialog.MiddleMedals, &dialog.AdvanceMedals };
        QLabel* const* rows[3] = { dialog.BasicText, dialog.MiddleText, dialog.AdvanceText };
        for (int level = 0; level < 3; ++level) {
            // Basic has one medal, middle two and advance three, one per best place; a medal shows
            // only when its place holds a finish.
            QCOMPARE(medals[level]->size(), level + 1);
            for (int m = 0; m < medals[level]->size(); ++m) {
                QLabel* medal = medals[level]->at(m);
                // For "some places", advance shows medals 0 and 1 of its three and middle medal 0
                // of its two.
                QCOMPARE(medal->isVisible(), m < finishes[level]);
                // Beside its own place, within the group, clear of the names
                // and of the other medals.
                const QRect at = medal->geometry();
                const QRect row = rows[level][m]->geometry();
                // The medal spans the row's vertical centre and ends left of its name label.
                QVERIFY(at.top() <= row.center().y() && row.center().y() <= at.bottom());
                QVERIFY(at.right() < row.left());
                QVERIFY(medal->parentWidget()->rect().contains(at));
                for (int other = m + 1; other < medals[level]->size(); ++other)
                    QVERIFY2(!at.intersects(medals[level]->at(other)->geometry()),
                        qPrintable(QStringLiteral("level %1, medals %2 and %3").arg(level).arg(m).arg(other)));
                // Drawn for the screen's own pixels.
                const QPixmap art = medal->pixmap();
                // The pixmap's logical size matches the label and its pixel ratio is the label's,
                // so it is drawn for the screen's resolution rather than scaled.
                QCOMPARE(art.deviceIndependentSize().toSize(), at.size());
                QCOMPARE(art.devicePixelRatio(), medal->devicePixelRatioF());
            }
        }
    }

    void aboutBox()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("關於Pelmora"));
        QCOMPARE(box.ProductName->text(), QStringLiteral("Pelmora"));
        QCOMPARE(box.Version->text(), QStringLiteral("Version:2.00"));
        QVERIFY(!box.ProgramIcon->pixmap().isNull());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Return closes the box.
        QTest::keyClick(&box, Qt::Key_Return);
        QVERIFY(!box.isVisible());
    }
};

// These tests show widgets, so a full application object is made.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
