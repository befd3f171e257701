/*
 * Draws the tool-button pictures and the program's icon with QPainter from vector shapes rather
 * than stored bitmaps. Every button picture is laid out on a 19 x 19 unit grid, and ButtonImage
 * scales that grid to the pixel size asked. ButtonPicture wraps a picture in an icon engine, so
 * each paint or pixmap request goes through Render, then ButtonImage, then Draw, at the size
 * actually shown. The program icon starts from ProgramIconShapes: ProgramIconImage paints those
 * shapes unsmoothed at 32 x 32 and reduces the result to sixteen colours, ProgramIconPicture
 * paints them smoothed at larger sizes, and ProgramIcon puts both kinds into one icon.
 */
#include "platform/button_art.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace {

// Side of the grid that all button drawing coordinates use; ButtonImage scales it to the pixel
// size asked.
constexpr int S = 19;

void Grid(QPainter& p, int n, const QColor& fill)
{
    // A little board cut into n x n pieces.
    const QRectF r(2.5, 3.5, 14, 12);
    // Coordinates ending in .5 place a one-unit pen on pixel centres, so at scale 1 the frame and
    // grid lines cover whole pixels.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(fill);
    p.drawRect(r);
    // Draws n - 1 lines each way at i/n of the board. For n = 3 the vertical lines fall at x = 2.5
    // + 14/3 ≈ 7.17 and x ≈ 11.83.
    for (int i = 1; i < n; ++i) {
        p.drawLine(QPointF(r.left() + r.width() * i / n, r.top()), QPointF(r.left() + r.width() * i / n, r.bottom()));
        p.drawLine(QPointF(r.left(), r.top() + r.height() * i / n), QPointF(r.right(), r.top() + r.height() * i / n));
    }
}

void Draw(QPainter& p, TButtonPicture picture)
{
    // Set once here so that every picture below is smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case TButtonPicture::Reset: {
        // A circular arrow.
        p.setPen(QPen(QColor(0, 110, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree. The arc starts at 60° and sweeps 280°
        // anticlockwise, leaving an 80° gap at the upper right where the arrow head sits.
        p.drawArc(QRectF(3.5, 3.5, 12, 12), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(12.5, 1.5);
        head.lineTo(17.0, 5.0);
        head.lineTo(11.5, 7.5);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 110, 0));
        p.drawPath(head);
        break;
    }
    case TButtonPicture::New: {
        // A framed landscape.
        p.setPen(QPen(QColor(120, 70, 20), 1.5));
        p.setBrush(QColor(150, 210, 255));
        p.drawRect(QRectF(2.5, 3.5, 14, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 40));
        QPainterPath hill;
        hill.moveTo(3.3, 14.7);
        hill.quadTo(8, 7, 11, 11);
        hill.quadTo(13, 8.5, 15.7, 11);
        hill.lineTo(15.7, 14.7);
        hill.closeSubpath();
        p.drawPath(hill);
        p.setBrush(QColor(255, 210, 0));
        p.drawEllipse(QPointF(13, 7), 1.8, 1.8);
        break;
    }
    case TButtonPicture::Basic: Grid(p, 2, QColor(255, 230, 140)); break;
    case TButtonPicture::Middle: Grid(p, 3, QColor(255, 190, 110)); break;
    case TButtonPicture::Advance: Grid(p, 4, QColor(250, 140, 100)); break;
    case TButtonPicture::User: {
        Grid(p, 2, QColor(200, 220, 255));
        p.setPen(QPen(QColor(180, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 16), QPointF(17, 10));
        p.drawLine(QPointF(16.5, 16.5), QPointF(10.5, 16.5));
        break;
    }
    case TButtonPicture::Music: {
        // Two beamed eighth notes.
        p.setPen(QPen(QColor(20, 20, 120), 1.6));
        p.drawLine(QPointF(7, 14), QPointF(7, 4));
        p.drawLine(QPointF(15, 12), QPointF(15, 2.5));
        p.setPen(QPen(QColor(20, 20, 120), 2.6));
        p.drawLine(QPointF(7, 4.5), QPointF(15, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 120));
        p.drawEllipse(QPointF(5, 14.5), 2.6, 2.0);
        p.drawEllipse(QPointF(13, 12.5), 2.6, 2.0);
        break;
    }
    case TButtonPicture::Sound: {
        // A loudspeaker with sound waves.
        QPainterPath cone;
        cone.moveTo(2.5, 7);
        cone.lineTo(5.5, 7);
        cone.lineTo(9.5, 3.5);
        cone.lineTo(9.5, 15.5);
        cone.lineTo(5.5, 12);
        cone.lineTo(2.5, 12);
        cone.closeSubpath();
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(90, 90, 90));
        p.drawPath(cone);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 90, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
        // Both waves are centred on 0° (pointing right), so they open away from the cone; the
        // outer wave spans 110° against the inner one's 100°.
        p.drawArc(QRectF(8, 6, 6, 7), -50 * 16, 100 * 16);
        p.drawArc(QRectF(7, 3.5, 10, 12), -55 * 16, 110 * 16);
        break;
    }
    case TButtonPicture::SourcePic: {
        // An eye over a small picture.
        p.setPen(QPen(QColor(120, 70, 20), 1));
        p.setBrush(QColor(255, 250, 220));
        p.drawRect(QRectF(1.5, 2.5, 16, 14));
        QPainterPath eye;
        eye.moveTo(3, 9.5);
        eye.quadTo(9.5, 2.5, 16, 9.5);
        eye.quadTo(9.5, 16.5, 3, 9.5);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPath(eye);
        p.setBrush(QColor(30, 120, 200));
        p.drawEllipse(QPointF(9.5, 9.5), 2.8, 2.8);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(9.5, 9.5), 1.1, 1.1);
        break;
    }
    case TButtonPicture::HighRecord: {
        // A cup.
        p.setPen(QPen(QColor(130, 90, 0), 1));
        p.setBrush(QColor(255, 200, 20));
        QPainterPath cup;
        cup.moveTo(4.5, 2.5);
        cup.lineTo(14.5, 2.5);
        cup.quadTo(14.5, 10.5, 9.5, 11.5);
        cup.quadTo(4.5, 10.5, 4.5, 2.5);
        p.drawPath(cup);
        p.setBrush(Qt::NoBrush);
        // The left handle is the left half of its circle (90° to 270°), and the right handle at
        // 221 is the right half (−90° to 90°).
        p.drawArc(QRectF(1.5, 3.5, 5, 5), 90 * 16, 180 * 16);
        p.drawArc(QRectF(12.5, 3.5, 5, 5), -90 * 16, 180 * 16);
        p.setBrush(QColor(255, 200, 20));
        p.drawRect(QRectF(8.5, 11.5, 2, 3));
        p.drawRect(QRectF(5.5, 14.5, 8, 2.5));
        break;
    }
    case TButtonPicture::Setup: {
        // A gear wheel.
        p.setPen(QPen(QColor(50, 50, 60), 1));
        p.setBrush(QColor(150, 150, 165));
        QPainterPath gear;
        const QPointF c(9.5, 9.5);
        // Sixteen steps of π/8 alternate between radius 8.2 (teeth) and 6.0 (gaps), giving eight
        // teeth. Each step adds two points ±π/16 either side of its angle, so tooth tips and gap
        // bottoms are flat.
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8;
            const double r = (i % 2 == 0) ? 8.2 : 6.0;
            const QPointF pt(c.x() + r * std::cos(a - M_PI / 16), c.y() + r * std::sin(a - M_PI / 16));
            const QPointF pt2(c.x() + r * std::cos(a + M_PI / 16), c.y() + r * std::sin(a + M_PI / 16));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
            gear.lineTo(pt2);
        }
        gear.closeSubpath();
        // The odd-even rule makes this inner circle a hole in the gear instead of filling it.
        gear.addEllipse(c, 2.5, 2.5);
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
        break;
    }
    }
}

} // namespace

QImage ButtonImage(TButtonPicture picture, qreal scale)
{
    // Rounded, so a fractional scale still gives a whole image. With scale 1.5, 19 × 1.5 = 28.5
    // rounds to 29.
    const int side = qRound(S * scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Scales by side / S rather than by scale, so the picture fills exactly the rounded side; in
    // the example above that is 29/19 ≈ 1.526.
    p.scale(qreal(side) / S, qreal(side) / S);
    Draw(p, picture);
    return image;
}

namespace {

// Paints the button picture for the size and pixel ratio asked; the style
// derives the disabled and pressed looks from these pixmaps as it would
// from a bitmap.
class TButtonIconEngine : public QIconEngine {
public:
    explicit TButtonIconEngine(TButtonPicture picture) : FPicture(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The painter's device decides the ratio; with no device the picture is drawn at logical
        // size.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pixmap = Render(rect.size() * ratio, mode);
        // The pixmap is rendered in device pixels but drawn over the logical rect, so on a scaled
        // screen it stays sharp and does not spill beyond rect.
        pixmap.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), pixmap);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override { return Render(size, mode); }

    // QIcon asks with the size already in device pixels and sets the ratio
    // on the result itself.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override
    {
        return Render(size, mode);
    }

    // Always square and fitted to the smaller side, as Render draws it.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    // Reports only the design size; the engine draws every other size itself.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return { QSize(S, S) }; }

    QIconEngine* clone() const override { return new TButtonIconEngine(FPicture); }

private:
    QPixmap Render(const QSize& pixels, QIcon::Mode mode) const
    {
        // Never below 1 pixel. Scaling by side / S makes ButtonImage's rounded side come back as
        // exactly side.
        const int side = qMax(1, qMin(pixels.width(), pixels.height()));
        QPixmap pixmap = QPixmap::fromImage(ButtonImage(FPicture, side / qreal(S)));
        // Only the disabled look is derived here, through the style with the application's
        // palette; every other mode returns the picture unchanged.
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    TButtonPicture FPicture;
};

} // namespace

// QIcon takes ownership of the engine and clones it when a copy of the icon detaches.
QIcon ButtonPicture(TButtonPicture picture) { return QIcon(new TButtonIconEngine(picture)); }

std::vector<TIconShape> ProgramIconShapes(qreal scale)
{
    // Four pieces of a little picture, one lifted out of its place.
    // Colours of the sixteen-colour palette below, so that the 32 x 32
    // picture and the large desktop icons show the same pieces.
    const QColor fills[4] = { QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 128, 128), QColor(0, 255, 0) };
    // The fourth piece sits 2 units past the others' 14-unit spacing, so it stands out of its
    // place.
    const QPointF origin[4] = { { 2, 2 }, { 16, 2 }, { 2, 16 }, { 18, 18 } };
    std::vector<TIconShape> shapes;
    for (int i = 0; i < 4; ++i) {
        QPainterPath piece;
        const QPointF o = origin[i] * scale;
        // On the 32 grid each piece is a 13-unit square. A knob centred 14 units in with radius
        // 2.6 runs from 11.4 to 16.6, overlapping the square's edge at 13.
        const qreal side = 13 * scale, knob = 2.6 * scale;
        piece.addRect(QRectF(o, QSizeF(side, side)));
        // A knob on the right of the left pieces, on the bottom of the top ones.
        if (i % 2 == 0)
            piece.addEllipse(QPointF(o.x() + 14 * scale, o.y() + 6.5 * scale), knob, knob);
        // The first two pieces get a bottom knob, the even-numbered ones a right knob, and the
        // lifted fourth piece gets none.
        if (i < 2)
            piece.addEllipse(QPointF(o.x() + 6.5 * scale, o.y() + 14 * scale), knob, knob);
        // With the winding rule the overlapping square and knob merge into one outline, so the
        // black pen draws no seam between them.
        piece.setFillRule(Qt::WindingFill);
        // Merged at the size drawn: the merge turns the knobs' curves into
        // short lines, too coarse if the outline were merged small and
        // blown up.
        shapes.push_back({ piece.simplified(), fills[i] });
    }
    return shapes;
}

QImage ProgramIconImage()
{
    // Painted without antialiasing, so the fills stay the flat colours chosen from the palette
    // below.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (const TIconShape& shape : ProgramIconShapes()) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(shape.Fill);
        p.drawPath(shape.Outline);
    }
    // Painting ends before the image is converted; until then the painter is still active on it.
    p.end();
    // Sixteen colours, as the classic icon palette has them.
    QList<QRgb> palette;
    for (QRgb c : { 0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u, 0xFF008080u,
             0xFFC0C0C0u, 0xFF808080u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu,
             0x00FFFFFFu })
        palette.append(c);
    // AvoidDither keeps each flat fill as one palette entry instead of a dithered mix.
    return image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither);
}

QImage ProgramIconPicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the 32 grid at this size. For 64 the scale is 2, giving 26-pixel squares and a 2-pixel
    // outline.
    const qreal scale = size / 32.0;
    for (const TIconShape& shape : ProgramIconShapes(scale)) {
        // Square caps and mitred joins keep the pieces' corners sharp, as at 32 pixels.
        p.setPen(QPen(Qt::black, scale, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(shape.Fill);
        p.drawPath(shape.Outline);
    }
    return image;
}

QIcon ProgramIcon()
{
    // The 32 x 32 sixteen-colour image comes first; QIcon picks among all the pixmaps by the size
    // asked.
    QIcon icon(QPixmap::fromImage(ProgramIconImage()));
    for (int size : { 48, 64, 128, 256 })
        icon.addPixmap(QPixmap::fromImage(ProgramIconPicture(size)));
    return icon;
}
