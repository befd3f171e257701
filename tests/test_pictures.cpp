// Pictures: fitting into the board, the start picture, the sample chooser
// and the finished-picture window.

#include "pictures/fitting.h"
#include "pictures/sel_samp.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "play/view_form.h"
#include "play/view_image.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <climits>
#include <limits>

namespace {

class TStartForm : public TMainForm {
public:
    QString Start = ExeFolder() + "Sample.bmp";
    QString StartPictureFile() const override { return Start; }
};

// Runs f as soon as a modal dialog is up.
void WhenModal(std::function<void(QWidget*)> f)
{
    QTimer::singleShot(0, [f] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        f(QApplication::activeModalWidget());
    });
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
    }
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    void fittedSizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("exact") << QSize(500, 400) << QSize(500, 400);
        QTest::newRow("half") << QSize(250, 200) << QSize(500, 400);
        QTest::newRow("double") << QSize(1000, 800) << QSize(500, 400);
        QTest::newRow("height decides") << QSize(300, 400) << QSize(300, 400);
        QTest::newRow("small square") << QSize(100, 100) << QSize(400, 400);
        QTest::newRow("sample") << QSize(400, 301) << QSize(499, 376);
        QTest::newRow("low sample") << QSize(400, 284) << QSize(499, 354);
        QTest::newRow("huge") << QSize(8000, 6000) << QSize(500, 375);
    }

    void fittedSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, fitted);
        QCOMPARE(FittedSize(picture.width(), picture.height()), fitted);
        const QImage result = FitPicture(QImage(picture, QImage::Format_Indexed8));
        QCOMPARE(result.size(), fitted);
        QCOMPARE(result.format(), QImage::Format_RGB32);
    }

    void fittingNeedsNoExtendedPrecision()
    {
        // The sizes equal those of the formula in x87 extended precision,
        // which only this kind of machine can still compute; with long double
        // a plain double (MSVC, ARM) the same formula goes wrong, as the
        // plain-double variant below shows on this machine too.
        if constexpr (std::numeric_limits<long double>::digits != 64)
            QSKIP("long double is not the x87 extended format here");
        auto extended = [](int pw, int ph) {
            const double byWidth = static_cast<double>(static_cast<long double>(pw) * 0.002L);
            const double byHeight = static_cast<double>(static_cast<long double>(ph) * 0.0025L);
            const long double s = byWidth >= byHeight ? byWidth : byHeight;
            return QSize(int(static_cast<long double>(pw) / s), int(static_cast<long double>(ph) / s));
        };
        auto plain = [](int pw, int ph) {
            const double s = std::max(pw * 0.002, ph * 0.0025);
            return QSize(int(pw / s), int(ph / s));
        };
        QCOMPARE(plain(400, 301), QSize(500, 376));
        int checked = 0, plainWrong = 0;
        QString failure;
        auto check = [&](int pw, int ph) {
            const QSize expected = extended(pw, ph);
            const QSize got = FittedSize(pw, ph);
            if (got != expected && failure.isEmpty())
                failure = QStringLiteral("%1 x %2: %3 x %4, expected %5 x %6")
                              .arg(pw).arg(ph).arg(got.width()).arg(got.height())
                              .arg(expected.width()).arg(expected.height());
            plainWrong += plain(pw, ph) != expected;
            ++checked;
        };
        // Every picture up to 1000 x 1000, then sizes up to the largest int.
        for (int pw = 1; pw <= 1000; ++pw)
            for (int ph = 1; ph <= 1000; ++ph)
                check(pw, ph);
        quint32 r = 12345;
        auto next = [&r](int bits) {
            r = r * 1103515245u + 12345u;
            const quint32 v = (r >> 1) & ((quint32(1) << bits) - 1);
            return int(std::max<quint32>(v, 1));
        };
        for (int i = 0; i < 200000; ++i) {
            const int bits = 1 + i % 31;
            check(next(bits), next(1 + (i / 31) % 31));
        }
        // Around the powers of two, where the roundings change step.
        auto around = [](int bits, int d) { return int(std::clamp<qint64>((qint64(1) << bits) + d, 1, INT_MAX)); };
        for (int a = 0; a <= 31; ++a)
            for (int b = 0; b <= 31; ++b)
                for (int d = -1; d <= 1; ++d)
                    check(around(a, d), around(b, -d));
        check(INT_MAX, INT_MAX);
        check(INT_MAX, 1);
        check(1, INT_MAX);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(checked > 1000000);
        QVERIFY(plainWrong > 0);
    }

    void pictureWithoutPixelsIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, FittedSize(0, 300));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, FittedSize(300, 0));
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 301, QImage::Format_RGB32));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, form.SetBoxBitmap(QImage()));
        QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 376));
    }

    void setBoxBitmapMakesOneCell()
    {
        TMainForm form;
        form.FElapsed = 12345;
        form.Board.FCols = 8;
        form.Board.FRows = 6;
        form.SetBoxBitmap(QImage(1000, 800, QImage::Format_RGB32));
        QCOMPARE(form.Board.FBoardLeft, 2);
        QCOMPARE(form.Board.FBoardTop, 2);
        QCOMPARE(form.Board.FCols, 1);
        QCOMPARE(form.Board.FRows, 1);
        QCOMPARE(form.Board.FPieceWidth, 500);
        QCOMPARE(form.Board.FPieceHeight, 400);
        QCOMPARE(form.FElapsed, 0u);
    }

    void viewImagePlacement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("wide: bars above and below") << QSize(500, 200) << QRect(0, 24, 140, 56);
        QTest::newRow("narrow: bars left and right") << QSize(100, 400) << QRect(57, 0, 26, 105);
        QTest::newRow("fitted sample") << QSize(499, 376) << QRect(0, 0, 139, 105);
        QTest::newRow("4:3") << QSize(500, 375) << QRect(0, 0, 140, 105);
        QTest::newRow("tiny: enlarged") << QSize(14, 7) << QRect(0, 17, 140, 70);
    }

    void viewImagePlacement()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        QCOMPARE(ViewImageRect(picture.width(), picture.height()), drawn);
        QImage red(picture, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QImage view = MakeViewImage(red);
        QCOMPARE(view.size(), QSize(140, 105));
        QCOMPARE(QColor(view.pixel(drawn.center())), QColor(Qt::red));
        if (drawn.right() < 139)
            QCOMPARE(view.pixel(139, drawn.center().y()), qRgb(255, 255, 255));
        if (drawn.top() > 0)
            QCOMPARE(view.pixel(drawn.center().x(), 0), qRgb(255, 255, 255));
    }

    void thumbnailsFitTheButtons()
    {
        QCOMPARE(ThumbnailSize(400, 301), QSize(113, 85));
        QCOMPARE(ThumbnailSize(400, 284), QSize(113, 80));
        QCOMPARE(ThumbnailSize(100, 400), QSize(23, 93));
    }

    void chooserGivesTheIdOfTheButton_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("id");
        for (int i = 0; i < 5; ++i)
            QTest::addRow("BitBtn%d", i + 1) << i << 300 + i;
        QTest::newRow("Esc") << -1 << -1;
        QTest::newRow("exit button") << -2 << -1;
    }

    void chooserGivesTheIdOfTheButton()
    {
        QFETCH(int, button);
        QFETCH(int, id);
        TSelSampDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("選擇圖片"));
        QCOMPARE(dialog.ExitBtn->text(), QStringLiteral("離開"));
        QPushButton* buttons[] = { dialog.BitBtn1, dialog.BitBtn2, dialog.BitBtn3, dialog.BitBtn4, dialog.BitBtn5 };
        WhenModal([&](QWidget* modal) {
            QCOMPARE(modal, &dialog);
            // Thumbnails are on the buttons once shown.
            for (QPushButton* b : buttons)
                QVERIFY(!b->icon().isNull());
            if (button >= 0)
                QTest::mouseClick(buttons[button], Qt::LeftButton);
            else if (button == -1)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.ExitBtn, Qt::LeftButton);
        });
        dialog.exec();
        QCOMPARE(dialog.FSampleID, id);
        QVERIFY(Env->Errors.isEmpty());
    }

    void newPictureFromTheChooser()
    {
        TMainForm form;
        form.SetBoxBitmap(QImage(100, 100, QImage::Format_RGB32));
        WhenModal([](QWidget* modal) { QTest::mouseClick(static_cast<TSelSampDlg*>(modal)->BitBtn4, Qt::LeftButton); });
        form.CmNewClick();
        QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 354)); // sample 303 is 400 x 284
        // Leaving it with Esc changes nothing.
        WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        form.CmNewClick();
        QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 354));
    }

    void startShowsTheSamplePicture()
    {
        TStartForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(Env->Errors.isEmpty());
        QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 376));
        QCOMPARE(form.Board.FCols, 1);
        QVERIFY(!form.Board.HasPieces());
        // The play area covers at least the picture at (2, 2).
        QVERIFY(form.PlayPaintBox->width() >= 501);
        QVERIFY(form.PlayPaintBox->height() >= 378);
    }

    void missingStartPictureIsReportedAndTheGameWaits()
    {
        TStartForm form;
        form.Start = Env->ConfigFolder() + "/missing.bmp";
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Env->Errors.size(), 1);
        QVERIFY(Env->Errors[0].contains("missing.bmp"));
        QVERIFY(form.Board.FBoxBitmap.isNull());
    }

    void playersPictureFileAtStart()
    {
        // Every file of the suite as the player's picture: good ones replace
        // the sample, bad ones leave it or are used as far as they decode;
        // nothing is ever reported and nothing crashes.
        REQUIRE_TESTDATA("bmpsuite");
        QDirIterator files(QStringLiteral(QUILTRA_TESTDATA "/bmpsuite"), { "*.bmp" }, QDir::Files,
            QDirIterator::Subdirectories);
        int good = 0;
        while (files.hasNext()) {
            const QString file = files.next();
            const bool isGood = file.contains("/g/");
            Infobank::BitmapFileName = file;
            Infobank::SaveSettings();
            TStartForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY2(Env->Errors.isEmpty(), qPrintable(file + ": " + Env->Errors.join("; ")));
            const QImage picture(file);
            if (isGood) {
                QVERIFY2(!picture.isNull(), qPrintable(file));
                QCOMPARE(form.Board.FBoxBitmap.size(), FittedSize(picture.width(), picture.height()));
                ++good;
            } else if (picture.isNull()) {
                QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 376));
            }
            form.close();
        }
        QVERIFY(good >= 20);
        for (const QString& bad : { QString("/nonexistent/x.bmp"), QString(QUILTRA_TESTDATA "/midi/README.txt") }) {
            Infobank::BitmapFileName = bad;
            Infobank::SaveSettings();
            TStartForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(Env->Errors.isEmpty());
            QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 376));
        }
    }

    void scrollingMovesTheTextureWithThePicture()
    {
        Infobank::LoadSettings();
        Infobank::BackgroundMode = 4;
        TStartForm form;
        form.resize(420, 330);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QScrollBar* bar = form.PlayScrollBox->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 40);
        QWidget* view = form.PlayScrollBox->viewport();
        const QImage before = view->grab().toImage();
        bar->setValue(37);
        QCoreApplication::processEvents();
        const QImage after = view->grab().toImage();
        // Everything moved 37 pixels to the left: texture, frame and picture.
        const int w = before.width() - 37;
        QCOMPARE(after.copy(0, 0, w, before.height()), before.copy(37, 0, w, before.height()));
        // Below the picture the texture shows, and it is not one colour.
        const int y = 2 + 376 + 5;
        if (y < before.height())
            QVERIFY(before.pixel(10, y) != before.pixel(60, y) || before.pixel(10, y) != before.pixel(35, y));
        Infobank::BackgroundMode = 0;
    }

    void finishedPictureWindowFollowsTheSwitch()
    {
        Infobank::LoadSettings();
        Infobank::ShowSourcePicture = true;
        Infobank::SaveSettings();
        TStartForm form;
        TViewForm view(&form);
        form.AttachViewForm(&view);
        QCOMPARE(view.windowTitle(), QStringLiteral("完成圖"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(view.isVisible());
        QCOMPARE(view.size(), QSize(157, 122));
        QCOMPARE(view.ViewImage->geometry(), QRect(8, 8, 140, 105));
        // The guide shows the sample: drawn 139 wide, white last column.
        QCOMPARE(view.Picture().pixel(139, 50), qRgb(255, 255, 255));
        QVERIFY(view.Picture().pixel(70, 50) != qRgb(255, 255, 255));

        // Its close box clears the switch.
        view.close();
        QVERIFY(!view.isVisible());
        QVERIFY(!form.CmSourcePic->Checked());
        QVERIFY(!form.SourcePicBtn->Down());
        // The command shows it again where it was.
        view.move(40, 50);
        const QPoint place = view.pos();
        form.CmSourcePicClick();
        QVERIFY(view.isVisible());
        QVERIFY(form.CmSourcePic->Checked() && form.SourcePicBtn->Down());
        QCOMPARE(view.pos(), place);
        // A new picture reaches the window while it is hidden too.
        form.CmSourcePicClick();
        QVERIFY(!view.isVisible() && !form.CmSourcePic->Checked());
        QImage red(500, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        form.SetBoxBitmap(red);
        QCOMPARE(QColor(view.Picture().pixel(70, 52)), QColor(Qt::red));
        QCOMPARE(view.Picture().pixel(70, 2), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
