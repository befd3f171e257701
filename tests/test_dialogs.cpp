// The preferences dialog and the About box.

#include "audio/effects.h"
#include "audio/sound.h"
#include "dialogs/about.h"
#include "dialogs/setup.h"
#include "platform/controls.h"
#include "platform/resources.h"
#include "shell/main_form.h"
#include "audio/mediaplayer.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    static QVariant Stored(const QString& name)
    {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        return raw.value(name);
    }

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
    }
    void cleanup()
    {
        Audio::SetEffectListener({});
        delete Env;
        Env = nullptr;
    }

    void openingSavesAndFillsTheControls()
    {
        Infobank::MaskModal = 2;
        Infobank::BackgroundMode = 3;
        Infobank::DrawerMode = 6;
        Infobank::SoundFixed = "/sounds/click.wav";
        TSetupDialog dialog;
        QCOMPARE(Stored("Mask modal").toInt(), 2); // saved on opening
        QCOMPARE(dialog.FMaskModal, 2);
        QVERIFY(dialog.BackBtn[3]->isChecked() && !dialog.BackBtn[0]->isChecked());
        QVERIFY(dialog.DrawerBtn[6]->isChecked());
        QCOMPARE(dialog.FixedEdit->text(), QStringLiteral("/sounds/click.wav"));
        QCOMPARE(dialog.MaskViewPaint->width(), 178);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("偏好設定"));
        QCOMPARE(dialog.size(), QSize(455, 410));
    }

    void cancelUndoesEvenTheDefaults()
    {
        Infobank::UserDefineH = 9;
        Infobank::MaskModal = 3;
        Infobank::SaveSettings();
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.DefaultBtn, Qt::LeftButton);
        QCOMPARE(Infobank::UserDefineH, 2);
        QCOMPARE(dialog.FMaskModal, 0);
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(Infobank::UserDefineH, 9);
        QCOMPARE(Infobank::MaskModal, 3);
    }

    void closeBoxActsLikeCancel()
    {
        Infobank::UserDefineV = 8;
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.DefaultBtnClick();
        dialog.close();
        QCOMPARE(Infobank::UserDefineV, 8);
    }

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

    void maskViewClicks_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("set");
        QTest::newRow("left of the first tile") << 3 << 0;
        QTest::newRow("first tile") << 20 << 0;
        QTest::newRow("gap after the first tile") << 47 << 0;
        QTest::newRow("second tile") << 52 << 1;
        QTest::newRow("third tile") << 100 << 2;
        QTest::newRow("right end") << 177 << 3;
    }

    void maskViewClicks()
    {
        QFETCH(int, x);
        QFETCH(int, set);
        Infobank::MaskModal = 1;
        TSetupDialog dialog;
        dialog.MaskViewPaintMouseUp(Qt::RightButton, x, 10);
        QCOMPARE(dialog.FMaskModal, 1);
        dialog.MaskViewPaintMouseUp(Qt::LeftButton, x, 10);
        QCOMPARE(dialog.FMaskModal, set);
    }

    void maskViewShowsTheChosenSet()
    {
        Infobank::MaskModal = 1;
        TSetupDialog dialog;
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
            QCOMPARE(flags, SND_ASYNC);
            heard << name;
        });
        TSetupDialog dialog;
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
        std::optional<int> answer = 0x123456;
        dialog.ChooseColor = [&](int) { return answer; };
        dialog.OpenFile = [](const QString& filter, const QString&) {
            return filter.contains("mid") ? QStringLiteral("/music/tune.mid") : QStringLiteral("/fx/turn.wav");
        };
        dialog.BackBtn0Click();
        QCOMPARE(dialog.FBackgroundColor, 0x123456);
        const QImage swatch = dialog.BackBtn[0]->icon().pixmap(19, 19).toImage();
        QCOMPARE(swatch.pixelColor(9, 9), QColor(0x56, 0x34, 0x12));
        QCOMPARE(swatch.pixelColor(0, 18).alpha(), 0); // transparent margin
        answer.reset(); // cancelled: nothing changes
        dialog.DrawerBtn0Click();
        QCOMPARE(dialog.FDrawerColor, 0xFFFF);
        dialog.BackBtn[4]->click();
        dialog.ChangeBtnClick(4);
        dialog.BackMusicBtnClick();
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        QCOMPARE(Infobank::BackgroundColor, 0x123456);
        QCOMPARE(Infobank::BackgroundMode, 4);
        QCOMPARE(Infobank::SoundRotate, QStringLiteral("/fx/turn.wav"));
        QCOMPARE(Infobank::MusicBackground, QStringLiteral("/music/tune.mid"));
    }

    void confirmingReopensChangedMusicAndRepaints()
    {
        TMainForm form;
        const QString before = form.BackMusic->FileName;
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TSetupDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->BackMusicEdit->setText(ExeFolder() + "music.mid");
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        form.CmSetupClick();
        QCOMPARE(form.BackMusic->FileName, ExeFolder() + "music.mid");
        QCOMPARE(before, form.BackMusic->FileName); // the default is that file
        QVERIFY(Env->Errors.isEmpty());

        // Another file that cannot be opened: the error box names it.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TSetupDialog*>(QApplication::activeModalWidget());
            dialog->BackMusicEdit->setText("/nowhere/else.mid");
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        form.CmSetupClick();
        QCOMPARE(Env->Errors.size(), 1);
        QVERIFY(Env->Errors[0].contains("else.mid"));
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
        QTest::keyClick(&box, Qt::Key_Return);
        QVERIFY(!box.isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
