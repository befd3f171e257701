// Pictures: fitting into the board, the start picture, the sample chooser,
// pictures of the player's own and the finished-picture window.

#include "pictures/fitting.h"
#include "pictures/own_picture.h"
#include "pictures/picture_file.h"
#include "pictures/sel_samp.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "play/view_form.h"
#include "play/view_image.h"
#include "puzzle/board_geometry.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/saved_game.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QScreen>
#include <QDirIterator>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QDataStream>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <limits>

namespace {

class TStartForm : public TMainForm {
public:
    QString Start = ExeFolder() + "Sample.bmp";
    QString StartPictureFile() const override { return Start; }
};

// Clicks a button later, from the event loop: a dialog it opens then runs
// its own loop outside the modal driver's tick, which can go on answering.
void ClickLater(QAbstractButton* button)
{
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// Types a file name into the open dialog and confirms it, as a player would.
void TypeIntoFileDialog(QWidget* modal, const QString& fileName)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(fileName);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A picture with smooth shading and some fine detail, as a photo has: enough
// to show a wrong orientation, a lost row or a shifted scale.
QImage PhotoLike(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int fine = ((x / 7) ^ (y / 5)) & 15;
            image.setPixel(x, y, qRgb((x * 255 / w + fine) & 255, (y * 255 / h + fine) & 255, ((x + y) * 127 / (w + h) + 64 + fine) & 255));
        }
    return image;
}

// Left half red, right half blue: a quarter turn puts red on top or bottom.
QImage Halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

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

// The JPEG with an EXIF block giving its orientation (1 upright, 3 upside
// down, 6 and 8 a quarter turn clockwise and back).
QByteArray WithOrientation(QByteArray jpeg, quint16 orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += char(orientation & 0xFF);
    tiff += char(orientation >> 8);
    tiff += QByteArray(6, '\0'); // value padding and no next directory
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    const int length = exif.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    jpeg.insert(2, segment + exif);
    return jpeg;
}

// WebP and TIFF are read and written by Qt's image-format plugins, which
// may not be installed.
#define REQUIRE_IMAGE_PLUGIN(format)                                                              \
    do {                                                                                          \
        const QByteArray f(format);                                                               \
        if (!QImageReader::supportedImageFormats().contains(f) || !QImageWriter::supportedImageFormats().contains(f)) \
            QSKIP(qPrintable("Qt cannot read and write " + f + " here (Debian: qt6-image-formats-plugins)")); \
    } while (false)

// An uncompressed RGB TIFF as cameras write it: its directory first, then
// the pixels in one strip (Qt writes the directory last).
QByteArray TiffDirectoryFirst(int w, int h)
{
    QByteArray t("II*\0\x08\0\0\0", 8);
    auto u16 = [&t](quint32 v) { t += char(v & 0xFF); t += char((v >> 8) & 0xFF); };
    auto u32 = [&](quint32 v) { u16(v & 0xFFFF); u16(v >> 16); };
    const quint32 bits = 8 + 2 + 9 * 12 + 4;
    const quint32 data = bits + 6;
    auto entry = [&](quint32 tag, quint32 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    u16(9);
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 3, bits);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, data);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, h);
    entry(279, 4, 1, w * h * 3);
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    const QImage picture = PhotoLike(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = picture.pixel(x, y);
            t += char(qRed(p));
            t += char(qGreen(p));
            t += char(qBlue(p));
        }
    return t;
}

// The mean difference of two pictures of one size, over all channels.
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

// A 1 x 1 GIF, made by hand: Qt writes no GIFs.
const QByteArray TinyGif = QByteArray::fromHex(
    "47494638396101000100800000000000ffffff2c00000000010001000002024401003b");

// The picture as the game always fitted a file: decoded whole, then fitted.
QImage FittedWhole(const QString& file)
{
    const int saved = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage whole = reader.read();
    QImageReader::setAllocationLimit(saved);
    return FitPicture(whole);
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;
    TScratchFolder* Files = nullptr;
    // A 20-megapixel photo, larger decoded whole than the loader lets any
    // reader allocate: it opens only if decoded straight at the board's size.
    QString LargeJpeg;
    QString LargePng;

    // A form showing a picture of its own, with a game under way on it.
    void StartGame(TMainForm& form)
    {
        form.SetBoxBitmap(Halves(640, 480));
        form.CmResetClick();
        QVERIFY(form.Flow().Running());
        QVERIFY(form.Board.HasPieces());
    }

    // Nothing changed: the picture, the game on it, the stored names.
    void VerifyUntouched(const TMainForm& form, const QImage& picture, const QString& file)
    {
        QCOMPARE(form.Board.FBoxBitmap, picture);
        QVERIFY(form.Flow().Running());
        QCOMPARE(form.Board.FCols, 4);
        QCOMPARE(Infobank::BitmapFileName, QString());
        QCOMPARE(Infobank::BitmapPath, QString());
        QCOMPARE(Env->Errors.size(), 1);
        QVERIFY2(Env->Errors[0].contains(QDir::toNativeSeparators(file)), qPrintable(Env->Errors[0]));
    }

private slots:
    void initTestCase()
    {
        Files = new TScratchFolder;
        QVERIFY(Files->IsValid());
        const QImage photo = PhotoLike(5000, 4000, QImage::Format_RGB888);
        LargeJpeg = Files->Path("large photo.jpg");
        LargePng = Files->Path("large photo.png");
        QVERIFY(Files->Write("large photo.jpg", Encode(photo, "jpeg", 90)));
        QVERIFY(Files->Write("large photo.png", Encode(photo, "png", 80)));
    }
    void cleanupTestCase()
    {
        delete Files;
        Files = nullptr;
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
        form.Flow().Resumed(0, 12345, false);
        form.Board.FCols = 8;
        form.Board.FRows = 6;
        form.SetBoxBitmap(QImage(1000, 800, QImage::Format_RGB32));
        QCOMPARE(form.Board.FBoardLeft, 2);
        QCOMPARE(form.Board.FBoardTop, 2);
        QCOMPARE(form.Board.FCols, 1);
        QCOMPARE(form.Board.FRows, 1);
        QCOMPARE(form.Board.FPieceWidth, 500);
        QCOMPARE(form.Board.FPieceHeight, 400);
        QCOMPARE(form.Flow().Elapsed(), 0u);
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
        TModalDriver driver([&](QWidget* modal) {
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
        {
            TModalDriver driver([](QWidget* modal) { QTest::mouseClick(static_cast<TSelSampDlg*>(modal)->BitBtn4, Qt::LeftButton); });
            form.CmNewClick();
            QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 354)); // sample 303 is 400 x 284
        }
        // Leaving it with Esc changes nothing.
        TModalDriver driver([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        form.CmNewClick();
        QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 354));
    }

    void ownPictureIsFittedAsTheWholePictureWouldBe_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("jpeg 4:3 larger") << "jpeg" << QSize(2000, 1500) << true;
        QTest::newRow("png 3:2 larger") << "png" << QSize(1800, 1200) << true;
        QTest::newRow("bmp larger, no scaled decoding") << "bmp" << QSize(1003, 701) << true;
        QTest::newRow("png tall") << "png" << QSize(900, 2400) << true;
        QTest::newRow("png sample size, enlarged") << "png" << QSize(400, 301) << false;
        QTest::newRow("bmp sample size") << "bmp" << QSize(400, 284) << false;
        QTest::newRow("jpeg small, enlarged") << "jpeg" << QSize(250, 200) << false;
        QTest::newRow("png exactly the board") << "png" << QSize(500, 400) << false;
        QTest::newRow("png height decides") << "png" << QSize(300, 400) << false;
    }

    void ownPictureIsFittedAsTheWholePictureWouldBe()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(bool, scaled);
        const QString file = Files->Path(QStringLiteral("fit %1x%2.%3").arg(size.width()).arg(size.height()).arg(format));
        QVERIFY(Files->Write(QFileInfo(file).fileName(), Encode(PhotoLike(size.width(), size.height()), qPrintable(format), 95)));
        const TOwnPicture own = LoadOwnPicture(file);
        QVERIFY2(own.Ok(), qPrintable(own.Error));
        QCOMPARE(own.Picture.format(), QImage::Format_RGB32);
        const QImage whole = FittedWhole(file);
        QCOMPARE(own.Picture.size(), FittedSize(size.width(), size.height()));
        QCOMPARE(own.Picture.size(), whole.size());
        if (scaled)
            QVERIFY2(MeanDifference(own.Picture, whole) < 4.0, qPrintable(QString::number(MeanDifference(own.Picture, whole))));
        else // what the game did with every picture file before
            QCOMPARE(own.Picture, FitPicture(LoadPictureFile(file)));
    }

    void largePhotosAreDecodedAtTheBoardsSize_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("jpeg") << "jpeg";
        QTest::newRow("png") << "png";
    }

    void largePhotosAreDecodedAtTheBoardsSize()
    {
        QFETCH(QString, which);
        const QString file = which == "jpeg" ? LargeJpeg : LargePng;
        const int saved = QImageReader::allocationLimit();
        const TOwnPicture own = LoadOwnPicture(file);
        QVERIFY2(own.Ok(), qPrintable(own.Error));
        QCOMPARE(own.Picture.size(), QSize(500, 400));
        // The reader's limit, which the loader narrows, is as it was.
        QCOMPARE(QImageReader::allocationLimit(), saved);
        const double difference = MeanDifference(own.Picture, FittedWhole(file));
        QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));
    }

    void exifOrientationIsHonoured_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("fitted");
        QTest::addColumn<QPoint>("red"); // a point that must be red, the rest blue
        // Red is the left half of the stored picture.
        QTest::newRow("upright, larger") << QSize(1600, 1200) << 1 << FittedSize(1600, 1200) << QPoint(100, 187);
        QTest::newRow("upside down, larger") << QSize(1600, 1200) << 3 << FittedSize(1600, 1200) << QPoint(400, 187);
        QTest::newRow("turned clockwise, larger") << QSize(1600, 1200) << 6 << QSize(300, 400) << QPoint(150, 100);
        QTest::newRow("turned back, larger") << QSize(1600, 1200) << 8 << QSize(300, 400) << QPoint(150, 300);
        QTest::newRow("turned clockwise, small") << QSize(400, 300) << 6 << QSize(300, 400) << QPoint(150, 100);
        QTest::newRow("turned back, small") << QSize(400, 300) << 8 << QSize(300, 400) << QPoint(150, 300);
    }

    void exifOrientationIsHonoured()
    {
        QFETCH(QSize, size);
        QFETCH(int, orientation);
        QFETCH(QSize, fitted);
        QFETCH(QPoint, red);
        const QString name = QStringLiteral("turned %1 %2.jpg").arg(orientation).arg(size.width());
        QVERIFY(Files->Write(name, WithOrientation(Encode(Halves(size.width(), size.height()), "jpeg", 95), quint16(orientation))));
        const TOwnPicture own = LoadOwnPicture(Files->Path(name));
        QVERIFY2(own.Ok(), qPrintable(own.Error));
        QCOMPARE(own.Picture.size(), fitted);
        const QPoint blue(fitted.width() - 1 - red.x(), fitted.height() - 1 - red.y());
        QVERIFY(qRed(own.Picture.pixel(red)) > 200 && qBlue(own.Picture.pixel(red)) < 60);
        QVERIFY(qBlue(own.Picture.pixel(blue)) > 200 && qRed(own.Picture.pixel(blue)) < 60);
    }

    // A picture with transparency is cut as a viewer shows it over white:
    // the colours a file keeps under transparent pixels never show, and a
    // fading edge blends into white. Read at its own size and read scaled
    // (larger than the board), as PNG and, with the plugin, as WebP.
    void transparentPicturesAreSeenOverWhite_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png") << QByteArray("png") << QSize(400, 300);
        QTest::newRow("png read scaled") << QByteArray("png") << QSize(1600, 1200);
        QTest::newRow("webp") << QByteArray("webp") << QSize(400, 300);
        QTest::newRow("png with a palette") << QByteArray("png8") << QSize(400, 300);
    }
    void transparentPicturesAreSeenOverWhite()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        if (format == "webp")
            REQUIRE_IMAGE_PLUGIN("webp");
        // Left half: a transparent background hiding magenta, with an opaque
        // blue square in it. Right half: black fading from opaque at the
        // middle to transparent at the right edge.
        const int w = size.width(), h = size.height();
        QImage art(size, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                QRgb c = qRgba(255, 0, 255, 0);
                if (x < w / 2 && x >= w / 8 && x < w * 3 / 8 && y >= h / 4 && y < h * 3 / 4)
                    c = qRgba(0, 0, 255, 255);
                else if (x >= w / 2)
                    c = qRgba(0, 0, 0, 255 - 255 * (x - w / 2) / (w - w / 2));
                art.setPixel(x, y, c);
            }
        QImage written = art;
        const bool palette = format == "png8";
        if (palette) {
            // One transparent colour in a palette: the fade cannot be kept.
            format = "png";
            written = art.convertToFormat(QImage::Format_Indexed8,
                { qRgba(255, 0, 255, 0), qRgba(0, 0, 255, 255), qRgba(0, 0, 0, 255) }, Qt::ThresholdDither);
        }
        const QString name = QStringLiteral("transparent-%1x%2%3.%4").arg(w).arg(h).arg(palette ? "-palette" : "").arg(QString::fromLatin1(format));
        QVERIFY(Files->Write(name, Encode(written, format, 100)));
        const TOwnPicture own = LoadOwnPicture(Files->Path(name));
        QVERIFY2(own.Ok(), qPrintable(own.Error));
        const QImage& cut = own.Picture;
        QCOMPARE(cut.format(), QImage::Format_RGB32);
        const qreal k = qreal(cut.width()) / w;
        auto at = [&](qreal x, qreal y) { return cut.pixel(qMin(int(x * k), cut.width() - 1), qMin(int(y * k), cut.height() - 1)); };
        auto near = [](QRgb a, QRgb b, int tolerance) {
            return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
                && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
        };
        const int lossy = format == "webp" ? 12 : 2;
        // The background and the corner: white, no magenta, no black.
        for (const QPointF p : { QPointF(2, 2), QPointF(w / 16.0, h / 2.0), QPointF(2, h - 3.0) })
            QVERIFY2(near(at(p.x(), p.y()), qRgb(255, 255, 255), lossy),
                qPrintable(QStringLiteral("(%1, %2) is #%3").arg(p.x()).arg(p.y()).arg(at(p.x(), p.y()), 6, 16)));
        QVERIFY(near(at(w / 4.0, h / 2.0), qRgb(0, 0, 255), lossy));
        if (palette)
            return;
        // The fade: black at the middle, grey half way, white at the edge.
        QVERIFY(near(at(w / 2.0 + 2, h / 2.0), qRgb(0, 0, 0), lossy + 4));
        const QRgb half = at(w * 3 / 4.0, h / 2.0);
        QVERIFY2(near(half, qRgb(128, 128, 128), lossy + 6), qPrintable(QString::number(half, 16)));
        QVERIFY(near(at(w - 1.0, h / 2.0), qRgb(255, 255, 255), lossy + 4));
        // The same picture given as an image fits to the same colours.
        if (format == "png" && size == QSize(400, 300))
            QCOMPARE(FitPicture(art), cut);
    }

    void unreadableFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // written unless null
        QTest::addColumn<QString>("why");
        const QByteArray jpeg = Encode(PhotoLike(640, 480), "jpeg", 90);
        const QByteArray png = Encode(PhotoLike(640, 480), "png");
        const QByteArray bmp = Encode(PhotoLike(640, 480), "bmp");
        // A JPEG whose frame header claims 65000 x 65000: even an eighth of
        // it is far more than any reader may allocate.
        QByteArray huge = Encode(PhotoLike(64, 48), "jpeg");
        const int sof = huge.indexOf("\xFF\xC0");
        QVERIFY(sof > 0);
        huge[sof + 5] = huge[sof + 7] = char(0xFD);
        huge[sof + 6] = huge[sof + 8] = char(0xE8);
        QTest::newRow("missing") << "missing.png" << QByteArray() << "找不到檔案";
        QTest::newRow("folder") << "folder.png" << QByteArray() << "資料夾";
        QTest::newRow("empty") << "empty.png" << QByteArray("") << "不是遊戲能讀取的圖片格式";
        QTest::newRow("text") << "notes.jpg" << QByteArray("These are no pixels.\n") << "不是遊戲能讀取的圖片格式";
        QTest::newRow("jpeg cut short") << "short.jpg" << jpeg.left(jpeg.size() * 2 / 3) << "不完整";
        QTest::newRow("jpeg without its end") << "noend.jpg" << jpeg.left(jpeg.size() - 2) << "不完整";
        QTest::newRow("png cut short") << "short.png" << png.left(png.size() * 2 / 3) << "short.png";
        QTest::newRow("bmp cut short") << "short.bmp" << bmp.left(bmp.size() - 100) << "不完整";
        QTest::newRow("gif cut short") << "short.gif" << TinyGif.left(TinyGif.size() - 4) << "不完整";
        QTest::newRow("too large even scaled") << "huge.jpg" << huge << "太大";
        // Made only where the plugins are; the rows skip elsewhere.
        const QByteArray webp = QImageWriter::supportedImageFormats().contains("webp")
            ? Encode(PhotoLike(640, 480), "webp", 80) : QByteArray();
        const QByteArray tiff = QImageWriter::supportedImageFormats().contains("tiff")
            ? Encode(PhotoLike(640, 480), "tiff") : QByteArray();
        QTest::newRow("webp cut short") << "short.webp" << webp.left(webp.size() * 2 / 3) << "short.webp";
        QTest::newRow("tiff cut short") << "short.tif" << tiff.left(tiff.size() * 2 / 3) << "short.tif";
    }

    void unreadableFilesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        if (name.endsWith(".webp"))
            REQUIRE_IMAGE_PLUGIN("webp");
        if (name.endsWith(".tif"))
            REQUIRE_IMAGE_PLUGIN("tiff");
        const QString file = Files->Path(name);
        if (name.startsWith("folder"))
            QVERIFY(QDir(Files->Folder()).mkpath(name));
        else if (!bytes.isNull())
            QVERIFY(Files->Write(name, bytes));
        const TOwnPicture own = LoadOwnPicture(file);
        QVERIFY(!own.Ok());
        QVERIFY(own.Picture.isNull());
        QVERIFY2(own.Error.contains(QDir::toNativeSeparators(file)), qPrintable(own.Error));
        QVERIFY2(own.Error.contains(why), qPrintable(own.Error));

        // Opened in the game: the error box, and everything stays.
        TMainForm form;
        StartGame(form);
        const QImage before = form.Board.FBoxBitmap;
        QVERIFY(!form.OpenPictureFile(file));
        VerifyUntouched(form, before, file);
    }

    void everyCutOfAFileIsNoticed_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("judged"); // shorter files are left to the reader
        QTest::addColumn<int>("optionalTail"); // bytes a whole file may lack
        QImage indexed = PhotoLike(37, 23).convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("jpeg") << QByteArray("jpeg") << Encode(PhotoLike(64, 48), "jpeg", 90) << 4 << 0;
        QTest::newRow("jpeg with orientation") << QByteArray("jpeg") << WithOrientation(Encode(PhotoLike(40, 30), "jpeg"), 6) << 4 << 0;
        QTest::newRow("bmp 32 bits") << QByteArray("bmp") << Encode(PhotoLike(37, 23), "bmp") << 26 << 0;
        QTest::newRow("bmp 8 bits") << QByteArray("bmp") << Encode(indexed, "bmp") << 26 << 0;
        // Many programs leave out the trailer after the last image.
        QTest::newRow("gif") << QByteArray("gif") << TinyGif << 13 << 1;
    }

    void everyCutOfAFileIsNoticed()
    {
        // Cut anywhere, the file is reported short; whole, it is not. The
        // walkers read nothing beyond the end while at it.
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, bytes);
        QFETCH(int, judged);
        QFETCH(int, optionalTail);
        for (int n = bytes.size() - optionalTail; n <= bytes.size(); ++n) {
            const QByteArray whole = bytes.left(n);
            QVERIFY(PictureDataComplete(format, reinterpret_cast<const uchar*>(whole.constData()), n));
        }
        for (int n = judged; n < bytes.size() - optionalTail; ++n) {
            const QByteArray cut = bytes.left(n); // its own buffer, exactly n long
            QVERIFY2(!PictureDataComplete(format, reinterpret_cast<const uchar*>(cut.constData()), n),
                qPrintable(QStringLiteral("cut at %1 of %2").arg(n).arg(bytes.size())));
        }
    }

    // Pictures made by an image editor (ImageMagick) and then damaged as
    // files are in the wild: stray bytes between JPEG segments and GIFs
    // without their trailer, or with padding or a later frame cut short
    // after the first image, all decode whole and open as the intact file
    // does; cut anywhere before the last byte the picture needs, each is
    // refused.
    void editorFilesOpenWholeAndEveryCutIsRefused()
    {
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        auto make = [&](const QString& name, const QStringList& args) {
            QProcess process;
            process.start(convert, args + QStringList { Files->Path(name) });
            QVERIFY2(process.waitForFinished(60000) && process.exitCode() == 0, qPrintable(process.readAllStandardError()));
        };
        auto bytesOf = [&](const QString& name) {
            QFile file(Files->Path(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        make("editor.jpg", { "rose:", "-resize", "300%", "-quality", "90" });
        make("editor progressive.jpg", { "rose:", "-resize", "300%", "-interlace", "Plane" });
        make("editor.gif", { "rose:", "-resize", "300%" });
        make("editor anim.gif", { "rose:", "(", "rose:", "-flip", ")", "-delay", "20" });
        const QByteArray jpeg = bytesOf("editor.jpg");
        const QByteArray progressive = bytesOf("editor progressive.jpg");
        const QByteArray gif = bytesOf("editor.gif");
        const QByteArray anim = bytesOf("editor anim.gif");
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF\xE0") && progressive.startsWith("\xFF\xD8"));
        QVERIFY(gif.endsWith(';') && anim.endsWith(';'));

        // One stray 0x00 after APP0, three more before the first scan.
        QByteArray stray = jpeg;
        const int app0End = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
        stray.insert(app0End, '\0');
        stray.insert(stray.indexOf("\xFF\xDA"), QByteArray("\x00\x12\x34", 3));
        QByteArray strayProgressive = progressive;
        strayProgressive.insert(strayProgressive.lastIndexOf("\xFF\xDA"), '\0');
        // Where the first frame's image data ends, walked block by block.
        auto firstImageEnd = [](const QByteArray& g) {
            auto at = [&](int i) { return i < g.size() ? uchar(g[i]) : 0; };
            int pos = 13 + ((at(10) & 0x80) ? 3 * (2 << (at(10) & 7)) : 0);
            auto skipBlocks = [&] {
                while (pos < g.size() && at(pos))
                    pos += at(pos) + 1;
                ++pos;
            };
            while (pos < g.size()) {
                const uchar block = at(pos++);
                if (block == 0x21) {
                    ++pos;
                    skipBlocks();
                } else if (block == 0x2C) {
                    const uchar flags = at(pos + 8);
                    pos += 10 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
                    skipBlocks();
                    return pos;
                } else {
                    break;
                }
            }
            return -1;
        };
        const int secondFrame = firstImageEnd(anim);
        QVERIFY(secondFrame > 0 && secondFrame < anim.size() - 100);
        QCOMPARE(firstImageEnd(gif), int(gif.size()) - 1);

        const struct {
            const char* Name;
            QByteArray Bytes;
            QString SameAs; // decodes to the picture of this intact file
        } whole[] = {
            { "stray.jpg", stray, "editor.jpg" },
            { "stray progressive.jpg", strayProgressive, "editor progressive.jpg" },
            { "no trailer.gif", gif.left(gif.size() - 1), "editor.gif" },
            { "padded.gif", gif.left(gif.size() - 1) + QByteArray(16, '\0'), "editor.gif" },
            { "second frame cut.gif", anim.left(secondFrame + (anim.size() - secondFrame) / 2), "editor anim.gif" },
        };
        for (const auto& file : whole) {
            QVERIFY(Files->Write(file.Name, file.Bytes));
            const TOwnPicture own = LoadOwnPicture(Files->Path(file.Name));
            QVERIFY2(own.Ok(), qPrintable(own.Error));
            const TOwnPicture intact = LoadOwnPicture(Files->Path(file.SameAs));
            QVERIFY2(intact.Ok(), qPrintable(intact.Error));
            QVERIFY2(own.Picture == intact.Picture, file.Name);
        }

        // Cut short: refused at every length; a GIF needs all but its trailer.
        const struct {
            const char* Format;
            QByteArray Bytes;
            int Needed; // the shortest whole length
        } cut[] = {
            { "jpeg", jpeg, int(jpeg.size()) },
            { "jpeg", progressive, int(progressive.size()) },
            { "jpeg", stray, int(stray.size()) },
            { "gif", gif, int(gif.size()) - 1 },
            { "gif", anim, secondFrame },
        };
        for (const auto& file : cut) {
            for (int n = file.Format == QByteArray("gif") ? 13 : 4; n < file.Needed; ++n) {
                const QByteArray bytes = file.Bytes.left(n);
                QVERIFY2(!PictureDataComplete(file.Format, reinterpret_cast<const uchar*>(bytes.constData()), n),
                    qPrintable(QStringLiteral("%1 cut at %2 of %3").arg(file.Format).arg(n).arg(file.Bytes.size())));
            }
            QVERIFY2(PictureDataComplete(file.Format, reinterpret_cast<const uchar*>(file.Bytes.constData()), file.Needed),
                qPrintable(QStringLiteral("%1 of %2 bytes").arg(file.Needed).arg(file.Bytes.size())));
        }
    }

    // A header announcing 2^31 x 2^31 pixels of 32 bits: the size check's
    // arithmetic stays within its integers and finds the file short.
    void hostileBmpHeadersAreShort_data()
    {
        QTest::addColumn<qint32>("width");
        QTest::addColumn<qint32>("height");
        QTest::addColumn<quint16>("bits");
        QTest::newRow("largest") << qint32(INT_MAX) << qint32(INT_MAX) << quint16(32);
        QTest::newRow("largest, top down") << qint32(INT_MAX) << qint32(INT_MIN) << quint16(32);
        QTest::newRow("most bits") << qint32(INT_MAX) << qint32(INT_MAX) << quint16(65535);
        QTest::newRow("one column") << qint32(1) << qint32(INT_MAX) << quint16(32);
    }

    void hostileBmpHeadersAreShort()
    {
        QFETCH(qint32, width);
        QFETCH(qint32, height);
        QFETCH(quint16, bits);
        QByteArray bmp(54 + 64, '\x7F');
        QDataStream out(&bmp, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("BM", 2);
        out << quint32(bmp.size()) << quint32(0) << quint32(54) << quint32(40) << width << height << quint16(1)
            << bits << quint32(0) << quint32(0) << quint32(2835) << quint32(2835) << quint32(0) << quint32(0);
        QVERIFY(!PictureDataComplete("bmp", reinterpret_cast<const uchar*>(bmp.constData()), bmp.size()));
        QVERIFY(Files->Write("hostile.bmp", bmp));
        const TOwnPicture own = LoadOwnPicture(Files->Path("hostile.bmp"));
        QVERIFY2(own.Error.contains(QStringLiteral("不完整")), qPrintable(own.Error));
    }

    // Only a regular file is opened as a picture: a FIFO or a device named
    // by the settings leaves the sample at start without a word, chosen or
    // dropped it is refused with the error box; nothing waits on it.
    void onlyRegularFilesAreOpened()
    {
        const QString fifo = Files->Path("picture.fifo");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // Should anything open the FIFO for reading, a writer coming by later
        // lets it go again, and says so.
        std::atomic<bool> done { false };
        std::atomic<bool> waited { false };
        std::thread rescuer([&] {
            const auto start = std::chrono::steady_clock::now();
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
                    continue;
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    waited = true;
                    ::close(fd);
                }
            }
        });
        // A failed check returns early; the rescuer must not outlive it.
        const auto stopRescuer = qScopeGuard([&] {
            done = true;
            if (rescuer.joinable())
                rescuer.join();
        });
        for (const QString& name : { fifo, QStringLiteral("/dev/zero") }) {
            // The game the last round left unfinished would come back instead.
            QFile::remove(DefaultSavedGameFile());
            Infobank::BitmapFileName = name;
            Infobank::SaveSettings();
            TStartForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(Env->Errors.isEmpty());
            QCOMPARE(form.Board.FBoxBitmap.size(), QSize(499, 376));
            const TOwnPicture own = LoadOwnPicture(name);
            QVERIFY2(own.Error.contains(QStringLiteral("不是一般檔案")), qPrintable(own.Error));
            StartGame(form);
            const QImage before = form.Board.FBoxBitmap;
            Infobank::BitmapFileName.clear();
            Infobank::BitmapPath.clear();
            QVERIFY(!form.OpenPictureFile(name));
            VerifyUntouched(form, before, name);
            Env->Errors.clear();
            form.close();
        }
        done = true;
        rescuer.join();
        QVERIFY2(!waited, "the game waited on the FIFO until a writer came");
    }

    void wholeSmallFilesOfEveryKindOpen()
    {
        QVERIFY(Files->Write("tiny.gif", TinyGif));
        const TOwnPicture own = LoadOwnPicture(Files->Path("tiny.gif"));
        QVERIFY2(own.Ok(), qPrintable(own.Error));
        QCOMPARE(own.Picture.size(), FittedSize(1, 1));
        QCOMPARE(own.Picture, FitPicture(LoadPictureFile(Files->Path("tiny.gif"))));
    }

    void nameFiltersOfferEveryReadableFormat()
    {
        const QStringList filters = PictureNameFilters();
        QCOMPARE(filters.size(), 2);
        for (const char* pattern : { "*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif" })
            QVERIFY2(filters[0].contains(pattern), qPrintable(filters[0]));
        QCOMPARE(filters[1], QStringLiteral("所有檔案 (*)"));
    }

    void chooserOpensAPictureFileAndStartsAGame()
    {
        Infobank::LoadSettings();
        TMainForm form;
        StartGame(form);
        Infobank::BitmapPath = QDir::toNativeSeparators(Files->Folder());

        // First the file dialog is cancelled: the chooser stays up, and Esc
        // then leaves everything as it was.
        QString startFolder;
        QStringList filters;
        {
            bool filesSeen = false;
            TModalDriver driver([&](QWidget* modal) {
                if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
                    filesSeen = true;
                    startFolder = fileDialog->directory().absolutePath();
                    filters = fileDialog->nameFilters();
                    fileDialog->reject();
                    return;
                }
                auto* dialog = qobject_cast<TSelSampDlg*>(modal);
                QVERIFY(dialog);
                if (filesSeen) {
                    QTest::keyClick(dialog, Qt::Key_Escape);
                    return;
                }
                QCOMPARE(dialog->OpenBtn->text(), QStringLiteral("開啟圖片檔(&O)..."));
                QCOMPARE(dialog->OpenBtn->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
                ClickLater(dialog->OpenBtn);
            });
            const QImage before = form.Board.FBoxBitmap;
            form.CmNewClick();
            QVERIFY(filesSeen);
            QCOMPARE(driver.Seen.size(), 3); // the chooser, the files, the chooser again
            QCOMPARE(form.Board.FBoxBitmap, before);
        }
        QCOMPARE(startFolder, QDir(Files->Folder()).absolutePath());
        QCOMPARE(filters, PictureNameFilters());
        QCOMPARE(Infobank::BitmapFileName, QString());

        // Then a file is typed in and confirmed.
        QVERIFY(QDir(Files->Folder()).mkpath("elsewhere"));
        QVERIFY(QFile::copy(LargeJpeg, Files->Path("elsewhere/mine.jpg")));
        {
            TModalDriver driver([&](QWidget* modal) {
                if (qobject_cast<QFileDialog*>(modal)) {
                    TypeIntoFileDialog(modal, Files->Path("elsewhere/mine.jpg"));
                    return;
                }
                auto* chooser = qobject_cast<TSelSampDlg*>(modal);
                QVERIFY(chooser);
                ClickLater(chooser->OpenBtn);
            });
            form.CmNewClick();
        }
        QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
        QCOMPARE(form.Board.FBoxBitmap, LoadOwnPicture(LargeJpeg).Picture);
        QCOMPARE(Infobank::BitmapFileName, QDir::toNativeSeparators(Files->Path("elsewhere/mine.jpg")));
        QCOMPARE(Infobank::BitmapPath, QDir::toNativeSeparators(Files->Path("elsewhere")));
        // A new game on it, at the checked level (Basic: 4 x 3).
        QVERIFY(form.Flow().Running());
        QCOMPARE(form.Board.FCols, 4);
        QCOMPARE(form.Board.FRows, 3);
        QCOMPARE(int(form.Board.FPieces.size()), 12);
        QCOMPARE(form.Flow().Elapsed(), 0u);

        // Closing stores the name; the next start shows the picture, and
        // the game left unfinished on it comes back, waiting for a move.
        form.close();
        Infobank::LoadSettings();
        QCOMPARE(Infobank::BitmapFileName, QDir::toNativeSeparators(Files->Path("elsewhere/mine.jpg")));
        TStartForm next;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(next.Board.FBoxBitmap, LoadOwnPicture(LargeJpeg).Picture);
        QCOMPARE(next.Board.FPieceCount, 12);
        QVERIFY(next.Flow().Waiting());
    }

    void webpAndTiffOpenThroughTheChooser_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // A desktop wallpaper and an upright camera picture, both larger
        // than the board; and one smaller, enlarged pixel for pixel.
        QTest::newRow("webp wallpaper") << QByteArray("webp") << "wallpaper.webp" << QSize(1920, 1080);
        QTest::newRow("tiff from a camera") << QByteArray("tiff") << "camera.tif" << QSize(1200, 1600);
        QTest::newRow("webp small") << QByteArray("webp") << "small.webp" << QSize(320, 240);
        QTest::newRow("tiff small") << QByteArray("tiff") << "small.tiff" << QSize(300, 200);
    }

    void webpAndTiffOpenThroughTheChooser()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        REQUIRE_IMAGE_PLUGIN(format);
        // The chooser's filter offers the file's suffix.
        QVERIFY2(PictureNameFilters().constFirst().contains("*." + QFileInfo(name).suffix()), qPrintable(PictureNameFilters().constFirst()));
        const QImage source = PhotoLike(size.width(), size.height());
        QVERIFY(Files->Write(name, Encode(source, format, 100))); // lossless
        const QString file = Files->Path(name);

        Infobank::LoadSettings();
        TMainForm form;
        StartGame(form);
        TModalDriver driver([&](QWidget* modal) {
            if (qobject_cast<QFileDialog*>(modal)) {
                TypeIntoFileDialog(modal, file);
                return;
            }
            auto* chooser = qobject_cast<TSelSampDlg*>(modal);
            QVERIFY(chooser);
            ClickLater(chooser->OpenBtn);
        });
        form.CmNewClick();
        QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
        QCOMPARE(driver.Seen.size(), 2); // the chooser, the files
        QCOMPARE(form.Board.FBoxBitmap.size(), FittedSize(size.width(), size.height()));
        const double difference = MeanDifference(form.Board.FBoxBitmap, FitPicture(source));
        QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));
        QCOMPARE(Infobank::BitmapFileName, QDir::toNativeSeparators(file));
        QVERIFY(form.Flow().Running());
        QCOMPARE(int(form.Board.FPieces.size()), 12);
    }

    void cameraTiffOpensWholeAndNotCut()
    {
        // Its pixels come after the directory: a cut leaves the directory
        // whole and the picture short, which must not pass as a picture.
        REQUIRE_IMAGE_PLUGIN("tiff");
        const QByteArray camera = TiffDirectoryFirst(64, 48);
        QVERIFY(Files->Write("camera whole.tif", camera));
        const TOwnPicture whole = LoadOwnPicture(Files->Path("camera whole.tif"));
        QVERIFY2(whole.Ok(), qPrintable(whole.Error));
        QCOMPARE(whole.Picture, FitPicture(PhotoLike(64, 48)));
        for (const int eighths : { 1, 4, 7 }) {
            const QString name = QStringLiteral("camera cut %1.tif").arg(eighths);
            const int length = 130 + (camera.size() - 130) * eighths / 8; // past the directory
            QVERIFY(Files->Write(name, camera.left(length)));
            const TOwnPicture cut = LoadOwnPicture(Files->Path(name));
            QVERIFY2(!cut.Ok(), qPrintable(name));
            QVERIFY2(cut.Error.contains(QDir::toNativeSeparators(Files->Path(name))), qPrintable(cut.Error));
        }
    }

    void openDialogStartsInAFolderThatExists()
    {
        // The remembered folder is gone: the dialog opens somewhere real
        // instead of offering the missing path as a file name.
        Infobank::BitmapPath = Files->Path("gone");
        TSelSampDlg chooser;
        QString startFolder;
        QString typed;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
                startFolder = fileDialog->directory().absolutePath();
                auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                typed = name->text();
                fileDialog->reject();
                return;
            }
            QCOMPARE(modal, &chooser);
            if (startFolder.isEmpty())
                ClickLater(chooser.OpenBtn);
            else
                chooser.reject();
        });
        chooser.exec();
        QVERIFY2(QFileInfo(startFolder).isDir(), qPrintable(startFolder));
        QCOMPARE(typed, QString());
        QCOMPARE(chooser.FSampleID, -1);
        QCOMPARE(chooser.FFileName, QString());
    }

    void chooserTabOrderEndsWithItsTwoButtons()
    {
        TSelSampDlg dialog;
        QWidget* w = dialog.BitBtn1;
        QList<QWidget*> order;
        for (int i = 0; i < 12 && order.size() < 7; ++i, w = w->nextInFocusChain())
            if (qobject_cast<QPushButton*>(w))
                order << w;
        const QList<QWidget*> expected
            = { dialog.BitBtn1, dialog.BitBtn2, dialog.BitBtn3, dialog.BitBtn4, dialog.BitBtn5, dialog.OpenBtn, dialog.ExitBtn };
        QCOMPARE(order, expected);
        QVERIFY(dialog.OpenBtn->geometry().bottom() < dialog.height());
        QVERIFY(!dialog.OpenBtn->geometry().intersects(dialog.ExitBtn->geometry()));
    }

    void storedLargePictureShowsAtStart_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("jpeg") << "jpeg";
        QTest::newRow("png") << "png";
    }

    void storedLargePictureShowsAtStart()
    {
        QFETCH(QString, which);
        const QString file = which == "jpeg" ? LargeJpeg : LargePng;
        Infobank::LoadSettings();
        Infobank::BitmapFileName = QDir::toNativeSeparators(file);
        Infobank::SaveSettings();
        TStartForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(Env->Errors.isEmpty());
        QCOMPARE(form.Board.FBoxBitmap, LoadOwnPicture(file).Picture);
        QCOMPARE(form.Board.FBoxBitmap.size(), QSize(500, 400));
    }

    void droppingAFileOpensIt()
    {
        Infobank::LoadSettings();
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        StartGame(form);
        Env->Errors.clear();
        const QPoint centre = form.rect().center();
        auto drop = [&](QMimeData* data) {
            QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(centre, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &dropped);
            return dropped.isAccepted();
        };
        const QImage before = form.Board.FBoxBitmap;

        // Text is no file: refused at the door.
        QMimeData text;
        text.setText(LargePng);
        QVERIFY(!drop(&text));

        // A broken file: the error box, nothing else.
        QVERIFY(Files->Write("dropped broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8)));
        QMimeData broken;
        broken.setUrls({ QUrl::fromLocalFile(Files->Path("dropped broken.png")) });
        QVERIFY(drop(&broken));
        QTRY_COMPARE(Env->Errors.size(), 1);
        VerifyUntouched(form, before, Files->Path("dropped broken.png"));

        // A picture: it becomes the picture, a game starts, it is stored.
        QMimeData good;
        good.setUrls({ QUrl::fromLocalFile(LargePng) });
        QVERIFY(drop(&good));
        QTRY_COMPARE(form.Board.FBoxBitmap.size(), QSize(500, 400));
        QCOMPARE(Env->Errors.size(), 1);
        QCOMPARE(form.Board.FBoxBitmap, LoadOwnPicture(LargePng).Picture);
        QCOMPARE(Infobank::BitmapFileName, QDir::toNativeSeparators(LargePng));
        QCOMPARE(Infobank::BitmapPath, QDir::toNativeSeparators(Files->Folder()));
        QVERIFY(form.Flow().Running());
        QCOMPARE(int(form.Board.FPieces.size()), 12);
    }

    void bmpSuiteThroughTheGame()
    {
        // Every file of the suite opened as the player's own picture: each
        // either becomes the picture and is stored, or is refused with an
        // error box naming it while the picture, the game and the settings
        // stay. The good ones all open; the broken and cut-short ones never.
        REQUIRE_TESTDATA("bmpsuite");
        const QStringList mustFail = { "shortfile.bmp", "badbitcount.bmp", "badheadersize.bmp", "badplanes.bmp",
            "badwidth.bmp", "reallybig.bmp", "badpalettesize.bmp" };
        TMainForm form;
        QDirIterator files(QStringLiteral(QUILTRA_TESTDATA "/bmpsuite"), { "*.bmp" }, QDir::Files,
            QDirIterator::Subdirectories);
        int opened = 0;
        while (files.hasNext()) {
            const QString file = files.next();
            StartGame(form);
            Infobank::BitmapFileName.clear();
            Infobank::BitmapPath.clear();
            Env->Errors.clear();
            const QImage before = form.Board.FBoxBitmap;
            if (form.OpenPictureFile(file)) {
                QVERIFY2(!mustFail.contains(QFileInfo(file).fileName()), qPrintable(file));
                QVERIFY2(Env->Errors.isEmpty(), qPrintable(file));
                const QImage whole(file);
                QCOMPARE(form.Board.FBoxBitmap.size(), FittedSize(whole.width(), whole.height()));
                QCOMPARE(Infobank::BitmapFileName, QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
                ++opened;
            } else {
                QVERIFY2(!file.contains("/g/"), qPrintable(file + ": " + Env->Errors.join("; ")));
                VerifyUntouched(form, before, file);
            }
        }
        QVERIFY(opened >= 20);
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
        Infobank::SaveSettings(); // the form loads the stored settings
        TStartForm form;
        QCOMPARE(Infobank::BackgroundMode, 4);
        // Narrow enough to scroll sideways, high enough to show the play
        // area below the picture.
        form.resize(420, 600);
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
        QVERIFY2(y < before.height(), "the play area must reach below the picture");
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

    // The board's visible rectangle on the desktop.
    static QRect BoardOnScreen(const TMainForm& form)
    {
        const TBoard& b = form.Board;
        const QRect logical = LogicalRectCovering(b.FGeometry, QRect(QPoint(b.FBoardLeft, b.FBoardTop), b.FBoxBitmap.size()));
        const QWidget* viewport = form.PlayScrollBox->viewport();
        return QRect(form.PlayPaintBox->mapToGlobal(logical.topLeft()), logical.size())
            .intersected(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
    }

    void guideKeepsItsSizeAndPlaceAcrossAStart()
    {
        Infobank::LoadSettings();
        Infobank::ShowSourcePicture = true;
        Infobank::GuideLeft = Infobank::GuideTop = Infobank::GuideWidth = Infobank::GuideHeight = 0;
        Infobank::SaveSettings();
        QRect left; // where the player left it
        {
            TStartForm form;
            TViewForm view(&form);
            form.AttachViewForm(&view);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTRY_VERIFY(view.isVisible());
            // At a first start: its classic size, beside the board.
            QCOMPARE(view.size(), QSize(157, 122));
            const QRect board = BoardOnScreen(form);
            QVERIFY(!board.isEmpty());
            QVERIFY2(!view.frameGeometry().intersects(board),
                qPrintable(QStringLiteral("guide %1,%2 board %3,%4 %5x%6").arg(view.x()).arg(view.y())
                        .arg(board.x()).arg(board.y()).arg(board.width()).arg(board.height())));
            QVERIFY(view.screen()->availableGeometry().contains(view.frameGeometry()));
            // The player sizes it by its border and moves it: the picture
            // fills the new size, made anew at the screen's pixels.
            view.resize(300, 230);
            view.move(50, 60);
            QTRY_COMPARE(view.ViewImage->size(), QSize(283, 213));
            QCOMPARE(view.Picture().deviceIndependentSize().toSize(), QSize(283, 213));
            QCOMPARE(view.Picture().pixel(282, 100), qRgb(255, 255, 255)); // 499 x 376: limited by the height
            QVERIFY(view.Picture().pixel(270, 100) != qRgb(255, 255, 255));
            // Never so narrow that its caption is cut.
            view.resize(10, 10);
            QVERIFY(view.width() >= QFontMetrics(view.font()).horizontalAdvance(view.windowTitle()) + 3 * 24);
            QVERIFY(view.minimumWidth() <= 157);
            view.resize(300, 230);
            left = view.geometry();
            QCOMPARE(left.size(), QSize(300, 230));
            QVERIFY(qAbs(left.left() - 50) < 30 && qAbs(left.top() - 60) < 50);
            form.close();
        }
        Infobank::LoadSettings();
        QCOMPARE(QRect(Infobank::GuideLeft, Infobank::GuideTop, Infobank::GuideWidth, Infobank::GuideHeight), left);
        {
            // The next start: where the player left it, as large.
            TStartForm next;
            TViewForm view(&next);
            next.AttachViewForm(&view);
            next.show();
            QVERIFY(QTest::qWaitForWindowExposed(&next));
            QTRY_VERIFY(view.isVisible());
            QCOMPARE(view.geometry(), left);
            QTRY_COMPARE(view.ViewImage->size(), QSize(283, 213));
            next.close();
        }
        // A place off every screen (a screen since unplugged) is not used:
        // the guide keeps its size and opens beside the board again.
        Infobank::LoadSettings();
        Infobank::GuideLeft = -5000;
        Infobank::SaveSettings();
        {
            TStartForm next;
            TViewForm view(&next);
            next.AttachViewForm(&view);
            next.show();
            QVERIFY(QTest::qWaitForWindowExposed(&next));
            QTRY_VERIFY(view.isVisible());
            QCOMPARE(view.size(), QSize(300, 230));
            QVERIFY(view.screen()->availableGeometry().contains(view.frameGeometry()));
            QVERIFY(!view.frameGeometry().intersects(BoardOnScreen(next)));
        }
    }

    // The board's visible rectangle in the main window's coordinates.
    static QRect BoardInWindow(const TMainForm& form)
    {
        const TBoard& b = form.Board;
        const QRect logical = LogicalRectCovering(b.FGeometry, QRect(QPoint(b.FBoardLeft, b.FBoardTop), b.FBoxBitmap.size()));
        const QWidget* viewport = form.PlayScrollBox->viewport();
        return QRect(form.PlayPaintBox->mapTo(&form, logical.topLeft()), logical.size())
            .intersected(QRect(viewport->mapTo(&form, QPoint(0, 0)), viewport->size()));
    }

    // Where the window system places no window of the game's (Wayland), the
    // guide is a panel over the play area: beside the board, moved and
    // sized by the player, kept across a start, never with the keyboard.
    void embeddedGuideBesideTheBoardKeptAndKeyless()
    {
        TViewForm::ForceEmbedded = true;
        const auto restore = qScopeGuard([] { TViewForm::ForceEmbedded = false; });
        Infobank::LoadSettings();
        Infobank::ShowSourcePicture = true;
        Infobank::GuideLeft = Infobank::GuideTop = Infobank::GuideWidth = Infobank::GuideHeight = 0;
        Infobank::SaveSettings();
        QRect left; // where the player left it, in the main window
        {
            TStartForm form;
            TViewForm view(&form);
            form.AttachViewForm(&view);
            QVERIFY(view.Embedded());
            QCOMPARE(view.parentWidget(), form.PlayScrollBox->viewport());
            form.resize(1000, 700);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTRY_VERIFY(view.isVisible());
            QVERIFY(!view.isWindow());
            QCOMPARE(view.accessibleName(), QStringLiteral("完成圖"));
            // The classic picture under its own caption strip, which holds
            // the whole caption and the close box.
            QCOMPARE(view.ViewImage->size(), QSize(140, 105));
            QFont caption = view.font();
            caption.setPixelSize(12);
            caption.setBold(true);
            QVERIFY(view.CaptionRect().width() - view.CloseBox()->width()
                >= QFontMetrics(caption).horizontalAdvance(view.windowTitle()) + 6);
            QVERIFY(view.CaptionRect().contains(view.CloseBox()->geometry()));
            // Beside the board, within the play area.
            const QRect board = BoardInWindow(form);
            QVERIFY(!board.isEmpty());
            const QRect placed(view.mapTo(&form, QPoint(0, 0)), view.size());
            QVERIFY2(!placed.intersects(board), qPrintable(QStringLiteral("guide %1,%2 board %3,%4 %5x%6")
                                                              .arg(placed.x()).arg(placed.y()).arg(board.x())
                                                              .arg(board.y()).arg(board.width()).arg(board.height())));
            QVERIFY(view.parentWidget()->rect().contains(view.geometry()));
            QCOMPARE(view.Picture().deviceIndependentSize().toSize(), QSize(140, 105));
            // The play area made too narrow for it there (the window or the
            // drawer resized): beside the board again, not pushed over it.
            const QWidget* area = view.parentWidget();
            const int narrower = area->mapTo(&form, QPoint(area->width(), 0)).x() - (board.right() + 60);
            QVERIFY(narrower > 0);
            form.resize(form.width() - narrower, 900);
            QTRY_VERIFY(area->width() < area->mapFrom(&form, placed.bottomRight()).x());
            QTRY_VERIFY(area->rect().contains(view.geometry()));
            const QRect replaced(view.mapTo(&form, QPoint(0, 0)), view.size());
            QVERIFY2(!replaced.intersects(BoardInWindow(form)),
                qPrintable(QStringLiteral("guide %1,%2").arg(replaced.x()).arg(replaced.y())));
            QCOMPARE(view.size(), placed.size());
            form.resize(1000, 700);

            // The keyboard stays with the game: a click on the panel takes
            // none, Tab never stops on it, and Enter lifts a drawer piece.
            StartGame(form);
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            form.PlayPaintBox->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), form.PlayPaintBox);
            QTest::mouseClick(view.ViewImage, Qt::LeftButton, {}, QPoint(30, 30));
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 8));
            QCOMPARE(QApplication::focusWidget(), form.PlayPaintBox);
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QVERIFY(QApplication::focusWidget() && !view.isAncestorOf(QApplication::focusWidget()));
                if (QApplication::focusWidget() == form.DrawerPaintBox)
                    break;
            }
            QCOMPARE(QApplication::focusWidget(), form.DrawerPaintBox);
            QTest::keyClick(form.DrawerPaintBox, Qt::Key_Return);
            QVERIFY(std::any_of(form.Board.FPieces.begin(), form.Board.FPieces.end(),
                [](const TPieceInfo& p) { return p.State == psDragging; }));
            QTest::keyClick(form.DrawerPaintBox, Qt::Key_Escape);
            QVERIFY(std::none_of(form.Board.FPieces.begin(), form.Board.FPieces.end(),
                [](const TPieceInfo& p) { return p.State == psDragging; }));

            // Dragged by its strip, kept within the play area.
            const QPoint before = view.pos();
            QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 8));
            QTest::mouseMove(&view, QPoint(20 - 40, 8 + 30));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(20, 8));
            QCOMPARE(view.pos(), before + QPoint(-40, 30));
            QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 8));
            QTest::mouseMove(&view, QPoint(20 - 5000, 8 - 5000));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(20, 8));
            QCOMPARE(view.pos(), QPoint(0, 0));
            QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 8));
            QTest::mouseMove(&view, QPoint(20 + 60, 8 + 40));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(20, 8));
            // Sized by its corner: the picture keeps its proportions and is
            // made anew at its new size.
            const QPoint grip = view.GripRect().center();
            QTest::mousePress(&view, Qt::LeftButton, {}, grip);
            QTest::mouseMove(&view, grip + QPoint(60, 10));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, grip + QPoint(60, 10));
            QCOMPARE(view.ViewImage->size(), QSize(200, 150));
            QCOMPARE(view.Picture().deviceIndependentSize().toSize(), QSize(200, 150));
            // Its close box clears the switch; the command brings it back
            // where it was.
            left = QRect(view.mapTo(&form, QPoint(0, 0)), view.size());
            QTest::mouseClick(view.CloseBox(), Qt::LeftButton);
            QVERIFY(!view.isVisible());
            QVERIFY(!form.CmSourcePic->Checked() && !form.SourcePicBtn->Down());
            form.CmSourcePicClick();
            QVERIFY(view.isVisible());
            QCOMPARE(QRect(view.mapTo(&form, QPoint(0, 0)), view.size()), left);
            // The pause takes it away and gives it back, the switch kept.
            form.CmPause->trigger();
            QTRY_VERIFY(!view.isVisible());
            QVERIFY(form.CmSourcePic->Checked());
            form.CmPause->trigger();
            QTRY_VERIFY(view.isVisible());
            // A new picture reaches it.
            QImage red(500, 200, QImage::Format_RGB32);
            red.fill(Qt::red);
            form.SetBoxBitmap(red);
            QCOMPARE(QColor(view.Picture().pixel(100, 75)), QColor(Qt::red));
            form.close();
        }
        Infobank::LoadSettings();
        QVERIFY(Infobank::ShowSourcePicture);
        QCOMPARE(QRect(Infobank::GuideLeft, Infobank::GuideTop, Infobank::GuideWidth, Infobank::GuideHeight), left);
        {
            // The next start: where the player left it in the main window.
            TStartForm next;
            TViewForm view(&next);
            next.AttachViewForm(&view);
            next.resize(1000, 700);
            next.show();
            QVERIFY(QTest::qWaitForWindowExposed(&next));
            QTRY_VERIFY(view.isVisible());
            QCOMPARE(QRect(view.mapTo(&next, QPoint(0, 0)), view.size()), left);
            QCOMPARE(view.ViewImage->size(), QSize(200, 150));
        }
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
