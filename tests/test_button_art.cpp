// The tool-bar pictures drawn at the screen's pixel ratio, and the desktop
// icons drawn from the program's own picture.

#include "platform/button_art.h"

#include <QFile>
#include <QPainter>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const TButtonPicture AllPictures[] = { TButtonPicture::Reset, TButtonPicture::New, TButtonPicture::Basic,
    TButtonPicture::Middle, TButtonPicture::Advance, TButtonPicture::User, TButtonPicture::Music,
    TButtonPicture::Sound, TButtonPicture::SourcePic, TButtonPicture::HighRecord, TButtonPicture::Setup };

// The pixels alone, whatever their format and pixel ratio.
QImage Plain(const QImage& image)
{
    QImage plain = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    plain.setDevicePixelRatio(1);
    return plain;
}

// Points inside each of the four pieces of the 32 x 32 picture.
const QPointF PieceCentres[] = { { 8, 8 }, { 22, 8 }, { 8, 22 }, { 24, 24 } };

} // namespace

class TestButtonArt : public QObject {
    Q_OBJECT

private slots:
    void pictureIsDrawnAtThePixelRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1x") << 1.0 << 19;
        QTest::newRow("1.5x") << 1.5 << 29;
        QTest::newRow("2x") << 2.0 << 38;
        QTest::newRow("3x") << 3.0 << 57;
    }

    void pictureIsDrawnAtThePixelRatio()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, pixels);
        for (TButtonPicture picture : AllPictures) {
            const QPixmap pixmap = ButtonPicture(picture).pixmap(QSize(19, 19), ratio);
            QCOMPARE(pixmap.size(), QSize(pixels, pixels));
            QCOMPARE(pixmap.devicePixelRatio(), ratio);
            // Drawn afresh at that size, not a 19 x 19 bitmap blown up.
            QCOMPARE(Plain(pixmap.toImage()), Plain(ButtonImage(picture, pixels / 19.0)));
        }
    }

    // What a button shows: painted through its icon into a 2x surface.
    void buttonPaintsItsPictureSharpOnA2xSurface()
    {
        QImage surface(38, 38, QImage::Format_ARGB32_Premultiplied);
        surface.setDevicePixelRatio(2);
        surface.fill(Qt::transparent);
        {
            QPainter p(&surface);
            ButtonPicture(TButtonPicture::Setup).paint(&p, QRect(0, 0, 19, 19));
        }
        surface.setDevicePixelRatio(1);
        QCOMPARE(Plain(surface), Plain(ButtonImage(TButtonPicture::Setup, 2)));
    }

    void disabledPictureKeepsItsSize()
    {
        const QPixmap pixmap = ButtonPicture(TButtonPicture::Music).pixmap(QSize(19, 19), 2.0, QIcon::Disabled);
        QCOMPARE(pixmap.size(), QSize(38, 38));
        QVERIFY(Plain(pixmap.toImage()) != Plain(ButtonImage(TButtonPicture::Music, 2)));
    }

    // The desktop icons written by tools/gen_icons are the program's picture:
    // every piece has the colour it has in the 32 x 32 original.
    void desktopIconsShowTheProgramPicture_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 48, 64, 128, 256 })
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void desktopIconsShowTheProgramPicture()
    {
        QFETCH(int, size);
        const QImage original = ProgramIconImage();
        const QImage icon(QStringLiteral(QUILTRA_SOURCE_DIR "/resources/icons/quiltra-%1.png").arg(size));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(size - 1, 0)), 0); // clear around the pieces
        for (const QPointF& c : PieceCentres) {
            const QPoint at((c * size / 32).toPoint());
            QCOMPARE(QColor(icon.pixel(at)).name(), QColor(original.pixel(c.toPoint())).name());
        }
    }

    // The window icon keeps the 32 x 32 picture and has smooth larger ones,
    // so that a scaled task bar shows no blown-up bitmap.
    void windowIconHasTheLargerPictures()
    {
        const QIcon icon = ProgramIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize> { { 32, 32 }, { 48, 48 }, { 64, 64 }, { 128, 128 }, { 256, 256 } }));
        QCOMPARE(Plain(icon.pixmap(32, 32).toImage()), Plain(ProgramIconImage()));
        QCOMPARE(Plain(icon.pixmap(128, 128).toImage()), Plain(ProgramIconPicture(128)));
    }

    void scalableIconHasThePiecesOfTheProgramPicture()
    {
        QFile file(QStringLiteral(QUILTRA_SOURCE_DIR "/resources/icons/quiltra.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList fills;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("path"))
                fills << xml.attributes().value("fill").toString();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QStringList expected;
        for (const TIconShape& shape : ProgramIconShapes())
            expected << shape.Fill.name();
        QCOMPARE(fills, expected);
    }
};

QTEST_MAIN(TestButtonArt)
#include "test_button_art.moc"
