// Writes the desktop icons of the game into the resources folder given as
// the only argument: icons/quiltra-<size>.png at 48, 64, 128 and 256 pixels
// and icons/quiltra.svg. All are drawn from the shapes of the program's own
// 32 x 32 picture (platform/button_art.h), smoothed and in full colour.

#include "platform/button_art.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QString>

#include <cstdio>

namespace {

// Prints with two decimals, then strips trailing zeros and any point they leave bare: 12.50 gives
// 12.5, 8.00 gives 8, 100.00 gives 100.
QString Number(qreal v) { return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// Turns the path into SVG path data. Each move starts a new subpath and closes the one before it
// with Z. Each curve element is written together with the two data elements after it, its second
// control point and end point, as one cubic C command.
QString PathData(const QPainterPath& path)
{
    QString d;
    auto point = [](const QPainterPath::Element& e) { return Number(e.x) + QLatin1Char(',') + Number(e.y); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // The first move has nothing before it to close.
            if (!d.isEmpty())
                d += QStringLiteral("Z");
            d += QStringLiteral("M") + point(e);
        } else if (e.isLineTo()) {
            d += QStringLiteral("L") + point(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            d += QStringLiteral("C") + point(e) + QLatin1Char(' ') + point(path.elementAt(i + 1)) + QLatin1Char(' ')
                + point(path.elementAt(i + 2));
            // Skips the two data elements just written.
            i += 2;
        }
    }
    // Closes the last subpath. An empty path gives just Z.
    return d + QStringLiteral("Z");
}

QByteArray Svg()
{
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <title>Quiltra</title>\n");
    for (const TIconShape& shape : ProgramIconShapes(8))
        svg += QStringLiteral("  <path fill=\"%1\" stroke=\"#000000\" stroke-width=\"8\" d=\"%2\"/>\n")
                   .arg(shape.Fill.name(), PathData(shape.Outline));
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_icons <resources folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/icons/");
    QDir().mkpath(folder);
    bool ok = true;
    for (int size : { 48, 64, 128, 256 })
        ok = ProgramIconPicture(size).save(folder + QStringLiteral("quiltra-%1.png").arg(size), "PNG") && ok;
    QFile svg(folder + QStringLiteral("quiltra.svg"));
    ok = svg.open(QIODevice::WriteOnly | QIODevice::Truncate) && svg.write(Svg()) > 0 && ok;
    // Returns 1 if any PNG or the SVG failed, and 0 only if all five files were written.
    return ok ? 0 : 1;
}
