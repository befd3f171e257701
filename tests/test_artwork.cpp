// The built-in pictures and textures: sizes, 8-bit palettes, the start picture
// beside the executable, seamless tiles, and something to see in every piece
// of a 12 x 9 cut.

#include "platform/resources.h"

#include <QtTest>

#include <cmath>

namespace {

// Weighted brightness using 0.3, 0.59 and 0.11. The weights sum to 1, so white gives 255.
double Luma(QRgb c) { return 0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c); }

// The mean absolute channel difference, from 0 to 255. For example, black against pure red gives
// 255 / 3 = 85.
double ColourStep(QRgb a, QRgb b)
{
    return (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))) / 3.0;
}

// Mean colour difference between column x and column x + 1 (wrapping), or
// between rows when `rows` is set.
double MeanStep(const QImage& image, int i, bool rows)
{
    const int n = rows ? image.width() : image.height();
    const int next = (i + 1) % (rows ? image.height() : image.width());
    double sum = 0;
    for (int k = 0; k < n; ++k)
        sum += rows ? ColourStep(image.pixel(k, i), image.pixel(k, next)) : ColourStep(image.pixel(i, k), image.pixel(next, k));
    return sum / n;
}

// Standard deviation of the brightness in the cell.
double CellSpread(const QImage& image, const QRect& cell)
{
    // A single pass accumulates both the sum and the sum of squares. The variance is the mean of
    // the squares less the square of the mean.
    double sum = 0, sq = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const double l = Luma(image.pixel(x, y));
            sum += l;
            sq += l * l;
        }
    const double n = double(cell.width()) * cell.height();
    // std::max clamps the small negative values that rounding can produce, so the square root
    // always gets a valid argument.
    return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
}

QImage LoadPicture(const QString& name)
{
    // Sample.bmp is read from the executable's folder. Any other name is parsed as a resource
    // number.
    return name == QLatin1String("Sample.bmp") ? QImage(ExeFolder() + name, "BMP")
                                              : LoadBitmapResource(name.toInt());
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void bitmapsHaveTheirSizeAndPalette_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Sample.bmp") << QStringLiteral("Sample.bmp") << QSize(400, 301);
        for (int id : { 300, 301, 302, 304 })
            QTest::newRow(qPrintable(QString::number(id))) << QString::number(id) << QSize(400, 301);
        QTest::newRow("303") << QStringLiteral("303") << QSize(400, 284);
        for (int id = 200; id <= 205; ++id)
            QTest::newRow(qPrintable(QString::number(id))) << QString::number(id) << QSize(100, 100);
    }

    void bitmapsHaveTheirSizeAndPalette()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage image = LoadPicture(name);
        QVERIFY2(!image.isNull(), qPrintable(name + QStringLiteral(" did not load")));
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        // The test requires more than 16 and at most 256 palette entries, so a 1-bit or 4-bit
        // image fails.
        QVERIFY(image.colorCount() > 16 && image.colorCount() <= 256);
    }

    // A tile that does not wrap shows a line every 100 pixels across the play
    // area: the step across the wrap edge must look like any step inside.
    void texturesTileWithoutSeams_data()
    {
        QTest::addColumn<int>("id");
        for (int id = 200; id <= 205; ++id)
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }

    void texturesTileWithoutSeams()
    {
        QFETCH(int, id);
        const QImage tile = LoadBitmapResource(id).convertToFormat(QImage::Format_RGB32);
        for (bool rows : { false, true }) {
            double largestInside = 0, meanInside = 0;
            // Steps 0 to 98 are the 99 inner steps of a 100-pixel tile. The textures are 100 by
            // 100, as the size test checks.
            for (int i = 0; i < 99; ++i) {
                const double step = MeanStep(tile, i, rows);
                largestInside = std::max(largestInside, step);
                meanInside += step / 99;
            }
            // Step 99 runs from the last line back to the first, which is the seam seen when tiles
            // repeat.
            const double wrap = MeanStep(tile, 99, rows);
            QVERIFY2(wrap <= largestInside,
                qPrintable(QStringLiteral("%1 %2: wrap step %3, largest inside %4")
                               .arg(id)
                               .arg(rows ? "rows" : "columns")
                               .arg(wrap)
                               .arg(largestInside)));
            // The seam may be at most twice the mean inner step plus 1. For example, a mean of 4
            // allows a step of 9.
            QVERIFY2(wrap <= 2 * meanInside + 1,
                qPrintable(QStringLiteral("%1: wrap step %2, mean inside %3").arg(id).arg(wrap).arg(meanInside)));
        }
    }

    // Every piece of the finest preset cut must show something to place it by.
    void picturesHaveDetailInEveryPiece_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Sample.bmp") << QStringLiteral("Sample.bmp");
        for (int id = 300; id <= 304; ++id)
            QTest::newRow(qPrintable(QString::number(id))) << QString::number(id);
    }

    void picturesHaveDetailInEveryPiece()
    {
        QFETCH(QString, name);
        const QImage image = LoadPicture(name).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        const int cols = 12, rows = 9;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Integer division spreads the remainder across cells. For a width of 400, column
                // 0 covers pixels 0 to 32 and column 1 covers 33 to 65.
                const QRect cell(QPoint(c * image.width() / cols, r * image.height() / rows),
                    QPoint((c + 1) * image.width() / cols - 1, (r + 1) * image.height() / rows - 1));
                const double spread = CellSpread(image, cell);
                // The threshold is 12 in brightness units, the standard deviation from CellSpread.
                QVERIFY2(spread >= 12,
                    qPrintable(QStringLiteral("%1: cell (%2, %3) is plain, spread %4").arg(name).arg(c).arg(r).arg(spread)));
            }
    }

    // Sample pictures are different scenes, not one picture under six names.
    void picturesDiffer()
    {
        // Index 0 is Sample.bmp and indices 1 to 5 are resources 300 to 304. That gives 15 pairs.
        QList<QImage> pictures { LoadPicture(QStringLiteral("Sample.bmp")).convertToFormat(QImage::Format_RGB32) };
        for (int id = 300; id <= 304; ++id)
            pictures.append(LoadBitmapResource(id).convertToFormat(QImage::Format_RGB32));
        for (int a = 0; a < pictures.size(); ++a)
            for (int b = a + 1; b < pictures.size(); ++b) {
                double sum = 0;
                // Only the first 284 rows are compared, because resource 303 is 400 by 284, the
                // shortest picture.
                for (int y = 0; y < 284; ++y)
                    for (int x = 0; x < 400; ++x)
                        sum += ColourStep(pictures[a].pixel(x, y), pictures[b].pixel(x, y));
                // The mean per-pixel step must exceed 20, or the two pictures count as alike.
                QVERIFY2(sum / (400 * 284) > 20, qPrintable(QStringLiteral("pictures %1 and %2 look alike").arg(a).arg(b)));
            }
    }
};

QTEST_GUILESS_MAIN(TestArtwork)
#include "test_artwork.moc"
