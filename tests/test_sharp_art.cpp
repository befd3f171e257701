// The small art of the game's windows is drawn at the screen's own pixels on
// a screen scaled by 2: the finished-picture window's guide, the About box's
// picture, the piece-shape tiles and the texture swatches of Preferences show
// detail finer than a logical pixel, not each logical pixel blown up into a
// 2 x 2 block.

#include "dialogs/about.h"
#include "dialogs/setup.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "play/view_form.h"
#include "play/view_image.h"
#include "platform/resources.h"
#include "platform/button_art.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

// The share of the 2 x 2 blocks of device pixels, aligned on the logical
// grid, inside rect (device pixels), whose four pixels are not all alike.
// A picture blown up from logical pixels has none.
double FineShare(const QImage& image, const QRect& rect)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int blocks = 0;
    int fine = 0;
    for (int y = rect.top() & ~1; y + 1 <= rect.bottom(); y += 2)
        for (int x = rect.left() & ~1; x + 1 <= rect.right(); x += 2) {
            const QRgb a = rgb.pixel(x, y);
            ++blocks;
            if (rgb.pixel(x + 1, y) != a || rgb.pixel(x, y + 1) != a || rgb.pixel(x + 1, y + 1) != a)
                ++fine;
        }
    return blocks ? double(fine) / blocks : 0.0;
}

// A picture with detail everywhere: gradients crossing and fine stripes.
QImage Detailed(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, ((x / 3 + y / 3) % 2) * 200));
    return picture;
}

} // namespace

class TestSharpArt : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

private slots:
    void initTestCase()
    {
        InstallFontSubstitutions();
        QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), 2.0), "the screen must be scaled by 2");
    }
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
    }
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    void guideIsMadeAtTheScreensPixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
        QTest::newRow("3") << 3.0;
    }
    void guideIsMadeAtTheScreensPixels()
    {
        QFETCH(qreal, ratio);
        const QImage guide = MakeViewImage(Detailed(1000, 750), ratio);
        QCOMPARE(guide.size(), QSize(qRound(140 * ratio), qRound(105 * ratio)));
        QCOMPARE(guide.devicePixelRatio(), ratio);
        QVERIFY(qAbs(guide.deviceIndependentSize().width() - 140) < 1);
        QVERIFY(qAbs(guide.deviceIndependentSize().height() - 105) < 1);
        // The 1x guide blown up: what a scaled screen showed before.
        const QImage blown = MakeViewImage(Detailed(1000, 750)).scaled(guide.size());
        if (ratio == 2.0) {
            QVERIFY(FineShare(blown, blown.rect()) < 0.01);
            QVERIFY2(FineShare(guide, guide.rect()) > 0.5, qPrintable(QString::number(FineShare(guide, guide.rect()))));
        }
        // Placed as the 1x guide is, in proportion.
        const QRect small = ViewImageRect(1000, 750);
        const QRect large = ViewImageRect(1000, 750, guide.size());
        QVERIFY(qAbs(large.width() - small.width() * ratio) <= ratio);
        QVERIFY(qAbs(large.left() - small.left() * ratio) <= ratio);
    }

    void finishedPictureWindowIsSharp()
    {
        TViewForm view;
        view.SetPicture(Detailed(1000, 800));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.Picture().devicePixelRatio(), 2.0);
        const QImage shown = view.ViewImage->grab().toImage();
        QCOMPARE(shown.size(), QSize(280, 210));
        QVERIFY2(FineShare(shown, shown.rect().adjusted(4, 30, -4, -30)) > 0.5,
            qPrintable(QString::number(FineShare(shown, shown.rect()))));
        // Sized by the player: made anew from the picture at the new size,
        // as sharp, never the small guide blown up.
        view.resize(314, 227);
        QTRY_COMPARE(view.ViewImage->size(), QSize(297, 210));
        QCOMPARE(view.Picture().size(), QSize(594, 420));
        const QImage large = view.ViewImage->grab().toImage();
        QCOMPARE(large.size(), QSize(594, 420));
        QVERIFY2(FineShare(large, large.rect().adjusted(40, 4, -40, -4)) > 0.5,
            qPrintable(QString::number(FineShare(large, large.rect()))));
    }

    void aboutPictureIsSharp()
    {
        TAboutBox box;
        const QImage shown = box.ProgramIcon->grab().toImage();
        QCOMPARE(shown.size(), QSize(130, 114));
        // The picture's outlines cross the blocks of the logical grid.
        QVERIFY2(FineShare(shown, shown.rect()) > 0.05, qPrintable(QString::number(FineShare(shown, shown.rect()))));
    }

    void pieceShapeTilesAreSharp()
    {
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage shown = dialog.MaskViewPaint->grab().toImage();
        const int h = dialog.MaskViewPaint->height();
        // Set 1 has straight sides only, which fall on whole logical pixels.
        for (int i : { 0, 2, 3 }) {
            // The tile without its one-pixel rim, in device pixels.
            const QRect tile(2 * (10 + i * (h + 10) + 1), 2, 2 * (h - 2), 2 * (h - 2));
            // A tile blown up from logical pixels has not one such block.
            QVERIFY2(FineShare(shown, tile) > 0.0, qPrintable(QStringLiteral("tile %1: %2").arg(i).arg(FineShare(shown, tile))));
        }
        dialog.reject();
    }

    void textureSwatchesAreMadeAtTheScreensPixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void textureSwatchesAreMadeAtTheScreensPixels()
    {
        QFETCH(qreal, ratio);
        TSetupDialog dialog;
        for (int m = 1; m <= 6; ++m) {
            for (QToolButton* button : { dialog.BackBtn[m], dialog.DrawerBtn[m] }) {
                const QByteArray which = QByteArray("texture ") + QByteArray::number(m);
                const QSize logical = button->iconSize();
                QCOMPARE(logical, QSize(22, 22));
                const QPixmap face = button->icon().pixmap(logical, ratio);
                QVERIFY2(face.size() == logical * ratio, which);
                QVERIFY2(face.devicePixelRatio() == ratio, which);
                // Each pixel the texture itself made small, not a small copy
                // blown up.
                const QImage texture = LoadBitmapResource(199 + m).convertToFormat(QImage::Format_RGB32);
                const QImage expected = texture.scaled(face.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QVERIFY2(face.toImage().convertToFormat(QImage::Format_RGB32) == expected, which);
            }
        }
    }

    void textureSwatchesAreSharp()
    {
        TSetupDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int m = 1; m <= 6; ++m) {
            QToolButton* button = dialog.BackBtn[m];
            const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.devicePixelRatio(), 2.0);
            // Somewhere in the button, the texture made small at the
            // screen's pixels, pixel for pixel.
            const QImage texture = LoadBitmapResource(199 + m).convertToFormat(QImage::Format_RGB32);
            const QImage face = texture.scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            bool found = false;
            for (int y = 0; !found && y + 44 <= shown.height(); ++y)
                for (int x = 0; !found && x + 44 <= shown.width(); ++x)
                    found = shown.copy(x, y, 44, 44) == face;
            QVERIFY2(found, qPrintable(QStringLiteral("texture %1 not shown at the screen's pixels").arg(m)));
        }
        dialog.reject();
    }
};

int main(int argc, char** argv)
{
    // Every window of this test is on a screen scaled by 2.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestSharpArt test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sharp_art.moc"
