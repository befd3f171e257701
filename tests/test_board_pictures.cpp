// Pictures on boards of every size: fitting into any box, the sample
// pictures drawn large enough for the largest board, and the player's own
// photos read straight at the size the board needs.

#include "pictures/fitting.h"
#include "pictures/own_picture.h"
#include "pictures/samples.h"
#include "pictures/sel_samp.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "puzzle/board_geometry.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>
#include <algorithm>
#include <climits>

namespace {

// The largest fixed board on a screen scaled 2x, in board pixels.
const QSize LargestBox = MakeBoardGeometry(bsHuge, {}, 2.0).BoardBox();

QByteArray Encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// Smooth shading with fine detail, as a photo has.
QImage PhotoLike(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int fine = ((x / 7) ^ (y / 5)) & 15;
            row[3 * x] = uchar((x * 255 / w + fine) & 255);
            row[3 * x + 1] = uchar((y * 255 / h + fine) & 255);
            row[3 * x + 2] = uchar(((x + y) * 127 / (w + h) + 64 + fine) & 255);
        }
    }
    return image;
}

double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// How sharp a picture is: the mean of the largest step to the right or down
// neighbour, over the pixels where the picture changes at all. An outline
// drawn at the screen's pixels steps in one pixel; one enlarged from a
// smaller drawing ramps over several, each step a fraction of the whole.
double MeanEdgeStep(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    auto luma = [](QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; };
    double sum = 0;
    int n = 0;
    for (int y = 0; y + 1 < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        const auto* below = reinterpret_cast<const QRgb*>(rgb.constScanLine(y + 1));
        for (int x = 0; x + 1 < rgb.width(); ++x) {
            const int step = std::max(std::abs(luma(row[x]) - luma(row[x + 1])), std::abs(luma(row[x]) - luma(below[x])));
            if (step >= 24) {
                sum += step;
                ++n;
            }
        }
    }
    return n ? sum / n : 0;
}

} // namespace

class TestBoardPictures : public QObject {
    Q_OBJECT

    TScratchFolder* Files = nullptr;

private slots:
    void initTestCase()
    {
        Files = new TScratchFolder;
        QVERIFY(Files->IsValid());
        QCOMPARE(LargestBox, QSize(2000, 1600));
    }
    void cleanupTestCase()
    {
        delete Files;
        Files = nullptr;
    }

    void fittingIntoAnyBox_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("fitted");
        // The classic box keeps its one-pixel-short sizes.
        QTest::newRow("classic sample") << QSize(400, 301) << QSize(500, 400) << QSize(499, 376);
        QTest::newRow("classic low sample") << QSize(400, 284) << QSize(500, 400) << QSize(499, 354);
        // Every other box is filled exactly on the side that decides.
        QTest::newRow("sample, largest") << QSize(400, 301) << QSize(2000, 1600) << QSize(2000, 1505);
        QTest::newRow("low sample, largest") << QSize(400, 284) << QSize(2000, 1600) << QSize(2000, 1420);
        QTest::newRow("sample, classic at 1.25") << QSize(400, 301) << QSize(625, 500) << QSize(625, 470);
        QTest::newRow("sample, large") << QSize(400, 301) << QSize(750, 600) << QSize(750, 564);
        QTest::newRow("large art, largest") << QSize(2000, 1505) << QSize(2000, 1600) << QSize(2000, 1505);
        QTest::newRow("photo shrunk") << QSize(8000, 6000) << QSize(2000, 1600) << QSize(2000, 1500);
        QTest::newRow("height decides") << QSize(300, 400) << QSize(1000, 800) << QSize(600, 800);
        QTest::newRow("tiny enlarged") << QSize(1, 1) << QSize(750, 600) << QSize(600, 600);
        QTest::newRow("tie: the width") << QSize(5, 4) << QSize(1000, 800) << QSize(1000, 800);
        QTest::newRow("wide window") << QSize(400, 301) << QSize(1916, 796) << QSize(1057, 796);
        QTest::newRow("largest int") << QSize(INT_MAX, INT_MAX - 1) << QSize(16384, 16384) << QSize(16384, 16383);
        QTest::newRow("too narrow") << QSize(1, 100000) << QSize(1000, 800) << QSize(0, 800);
    }

    void fittingIntoAnyBox()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, fitted);
        QCOMPARE(FittedSize(picture.width(), picture.height(), box), fitted);
        if (fitted.isEmpty() || picture.width() > 10000)
            return;
        const QImage result = FitPicture(QImage(picture, QImage::Format_Indexed8), box);
        QCOMPARE(result.size(), fitted);
        QCOMPARE(result.format(), QImage::Format_RGB32);
    }

    void classicBoxKeepsItsSizesAndOthersAreExact()
    {
        // The classic box through the general form is the classic fitting.
        for (int pw = 1; pw <= 600; pw += 1)
            for (int ph = 1; ph <= 600; ph += 7)
                QCOMPARE(FittedSize(pw, ph, ClassicBox), FittedSize(pw, ph));
        // Any other box: inside it, one side touching it, the proportions
        // kept to within the truncated pixel, and fitting twice changes
        // nothing.
        quint32 r = 4711;
        auto next = [&r](int limit) {
            r = r * 1103515245u + 12345u;
            return 1 + int((r >> 8) % quint32(limit));
        };
        for (int i = 0; i < 20000; ++i) {
            const QSize box(next(4000) + 1, next(4000) + 1);
            if (box == ClassicBox)
                continue;
            const int pw = next(i % 2 ? 100000 : 3000);
            const int ph = next(i % 3 ? 100000 : 3000);
            const QSize f = FittedSize(pw, ph, box);
            const QString what = QStringLiteral("%1 x %2 in %3 x %4: %5 x %6")
                                     .arg(pw).arg(ph).arg(box.width()).arg(box.height()).arg(f.width()).arg(f.height());
            QVERIFY2(f.width() <= box.width() && f.height() <= box.height(), qPrintable(what));
            QVERIFY2(f.width() == box.width() || f.height() == box.height(), qPrintable(what));
            // f is the exact proportion truncated on the side that did not decide.
            if (f.width() == box.width()) {
                QVERIFY2(qint64(f.height()) * pw <= qint64(ph) * f.width(), qPrintable(what));
                QVERIFY2(qint64(f.height() + 1) * pw > qint64(ph) * f.width(), qPrintable(what));
            } else {
                QVERIFY2(qint64(f.width()) * ph <= qint64(pw) * f.height(), qPrintable(what));
                QVERIFY2(qint64(f.width() + 1) * ph > qint64(pw) * f.height(), qPrintable(what));
            }
            if (!f.isEmpty())
                QVERIFY2(FittedSize(f.width(), f.height(), box) == f, qPrintable(what));
        }
    }

    void boxOrPictureWithoutPixelsIsRefused_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::newRow("no box") << QSize(400, 301) << QSize(0, 0);
        QTest::newRow("flat box") << QSize(400, 301) << QSize(1000, 0);
        QTest::newRow("negative box") << QSize(400, 301) << QSize(-1000, 800);
        QTest::newRow("no picture") << QSize(0, 301) << QSize(1000, 800);
    }

    void boxOrPictureWithoutPixelsIsRefused()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, FittedSize(picture.width(), picture.height(), box));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, FitPicture(QImage(picture, QImage::Format_RGB32), box));
        // Too narrow to keep a pixel once fitted.
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, FitPicture(QImage(1, 5000, QImage::Format_RGB32), QSize(1000, 800)));
    }

    void samplesAtTheClassicSizeAreAsBefore_data()
    {
        QTest::addColumn<int>("id");
        for (int id = FirstSampleId; id < FirstSampleId + SampleCount; ++id)
            QTest::addRow("%d", id) << id;
    }

    void samplesAtTheClassicSizeAreAsBefore()
    {
        QFETCH(int, id);
        const QImage classic = LoadBitmapResource(id);
        QCOMPARE(SamplePicture(id, ClassicBox), FitPicture(classic));
        // Fitted again the classic size would grow a pixel: the classic box
        // must be fitted from the classic bitmap once, never from a fitted
        // or a large picture.
        QCOMPARE(FittedSize(499, 376), QSize(500, 376));
        QCOMPARE(FittedSize(classic.width() * LargeSampleScale, classic.height() * LargeSampleScale).width(), 500);
        // A box no larger than the bitmap needs is served by it too.
        QCOMPARE(SamplePicture(id, QSize(400, 320)), FitPicture(classic, QSize(400, 320)));
        QCOMPARE(SamplePicture(id, QSize(200, 200)), FitPicture(classic, QSize(200, 200)));
    }

    void samplesAreDrawnLargeEnoughForTheLargestBoard_data() { samplesAtTheClassicSizeAreAsBefore_data(); }

    void samplesAreDrawnLargeEnoughForTheLargestBoard()
    {
        QFETCH(int, id);
        const QImage classic = LoadBitmapResource(id);
        const QImage art = LargeSampleArt(id);
        // The same drawing, five times the size: brought down to the classic
        // size it is the classic picture but for the colours' dither.
        QCOMPARE(art.size(), classic.size() * LargeSampleScale);
        const QImage down = art.scaled(classic.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = MeanDifference(down, classic.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(difference < 8.0, qPrintable(QString::number(difference)));

        for (const QSize box : { LargestBox, QSize(750, 600), QSize(625, 500) }) {
            const QImage picture = SamplePicture(id, box);
            QCOMPARE(picture.size(), FittedSize(classic.width(), classic.height(), box));
            QCOMPARE(picture.format(), QImage::Format_RGB32);
            // Sharp, not the classic bitmap enlarged: its outlines step from
            // one pixel to the next several times as steeply.
            const double sharp = MeanEdgeStep(picture);
            const double blown = MeanEdgeStep(FitPicture(classic, box));
            // (Measured 2.5 x on the largest board, 1.5 x at 625 x 500.)
            const double factor = box == LargestBox ? 2.0 : 1.3;
            QVERIFY2(sharp > factor * blown, qPrintable(QStringLiteral("%1 x %2: %3 against %4 enlarged")
                                                          .arg(box.width()).arg(box.height()).arg(sharp).arg(blown)));
        }
    }

    void samplesThatAreNoneAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, SamplePicture(FirstSampleId - 1, LargestBox));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, SamplePicture(FirstSampleId + SampleCount, LargestBox));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, SamplePicture(100, ClassicBox)); // an edge mask
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, SamplePicture(FirstSampleId, QSize(0, 0)));
        QVERIFY(LargeSampleArt(100).isNull());
    }

    void theGamesOwnStartPictureIsDrawnLarge()
    {
        const QString shipped = ExeFolder() + "Sample.bmp";
        QVERIFY(QFile::exists(shipped));
        QFile file(shipped);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // An exact copy anywhere is still the game's own drawing; a file
        // with one pixel changed is the player's, and only read.
        QVERIFY(Files->Write("copy.bmp", bytes));
        bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 1);
        QVERIFY(Files->Write("changed.bmp", bytes));
        for (const QString& name : { shipped, Files->Path("copy.bmp") }) {
            // The classic box: exactly as any picture file.
            QCOMPARE(LoadStartPicture(name, ClassicBox).Picture, LoadOwnPicture(name).Picture);
            const TOwnPicture start = LoadStartPicture(name, LargestBox);
            const TOwnPicture plain = LoadOwnPicture(name, LargestBox);
            QVERIFY2(start.Ok(), qPrintable(start.Error));
            QCOMPARE(start.Picture.size(), QSize(2000, 1505));
            QCOMPARE(start.Picture.size(), plain.Picture.size());
            QCOMPARE(start.Picture.format(), QImage::Format_RGB32);
            QVERIFY(MeanEdgeStep(start.Picture) > 2.0 * MeanEdgeStep(plain.Picture));
            QVERIFY(MeanDifference(start.Picture, plain.Picture) < 12.0);
        }
        const QString changed = Files->Path("changed.bmp");
        QCOMPARE(LoadStartPicture(changed, LargestBox).Picture, LoadOwnPicture(changed, LargestBox).Picture);
        // Errors are the loader's own.
        const TOwnPicture missing = LoadStartPicture(Files->Path("none.bmp"), LargestBox);
        QVERIFY(!missing.Ok());
        QCOMPARE(missing.Error, LoadOwnPicture(Files->Path("none.bmp"), LargestBox).Error);
    }

    void thumbnailsAreMadeAtTheScreensPixels_data() { samplesAtTheClassicSizeAreAsBefore_data(); }

    void thumbnailsAreMadeAtTheScreensPixels()
    {
        QFETCH(int, id);
        const QImage classic = LoadBitmapResource(id);
        const QSize logical = ThumbnailSize(classic.width(), classic.height());
        QCOMPARE(MakeThumbnail(classic, 1.0), MakeThumbnail(classic));
        QCOMPARE(MakeThumbnail(classic, qQNaN()), MakeThumbnail(classic));
        for (const double ratio : { 1.25, 1.5, 2.0, 3.0 }) {
            const QImage thumbnail = MakeThumbnail(classic, ratio);
            QCOMPARE(thumbnail.devicePixelRatio(), ratio);
            QCOMPARE(thumbnail.size(), QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
            // Drawn at the screen's pixels: sharper than the 1x one enlarged.
            const QImage blown = MakeThumbnail(classic).scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(MeanEdgeStep(thumbnail) > 1.1 * MeanEdgeStep(blown));
        }
    }

    void ownPicturesAreReadAtTheBoardsSize_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("scaled");
        // 20 megapixels: 80 MB decoded whole, more than the loader lets a
        // reader take, so it opens only when read straight at the box's size.
        QTest::newRow("jpeg, largest") << "jpeg" << QSize(5000, 4000) << LargestBox << true;
        QTest::newRow("png, largest") << "png" << QSize(5000, 4000) << LargestBox << true;
        QTest::newRow("jpeg, fit window at 1.5") << "jpeg" << QSize(5000, 4000) << QSize(2871, 1494) << true;
        QTest::newRow("jpeg upright, large at 2") << "jpeg" << QSize(3000, 4000) << QSize(1500, 1200) << true;
        // Smaller than the board: read whole, then enlarged as any picture.
        QTest::newRow("png smaller") << "png" << QSize(1200, 900) << LargestBox << false;
        QTest::newRow("bmp smaller") << "bmp" << QSize(640, 480) << QSize(750, 600) << false;
    }

    void ownPicturesAreReadAtTheBoardsSize()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(QSize, box);
        QFETCH(bool, scaled);
        const QString file = Files->Path(QStringLiteral("photo %1x%2.%3").arg(size.width()).arg(size.height()).arg(format));
        if (!QFile::exists(file))
            QVERIFY(Files->Write(QFileInfo(file).fileName(), Encode(PhotoLike(size.width(), size.height()), qPrintable(format), 85)));
        const TOwnPicture own = LoadOwnPicture(file, box);
        QVERIFY2(own.Ok(), qPrintable(own.Error));
        const QSize fitted = FittedSize(size.width(), size.height(), box);
        QCOMPARE(own.Picture.size(), fitted);
        QCOMPARE(own.Picture.format(), QImage::Format_RGB32);
        // The reader was asked for the fitted size, never the whole photo.
        QCOMPARE(own.Decoded, scaled ? fitted : size);
        // Read at the box's size, it is the photo as a whole decode fitted.
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        const QImage whole = FitPicture(QImage(file), box);
        QImageReader::setAllocationLimit(limit);
        const double difference = MeanDifference(own.Picture, whole);
        QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));
        // The classic board still gets the classic size from the same file.
        QCOMPARE(LoadOwnPicture(file).Picture.size(), FittedSize(size.width(), size.height()));
    }
};

QTEST_MAIN(TestBoardPictures)
#include "test_board_pictures.moc"
