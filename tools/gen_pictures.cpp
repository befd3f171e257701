// Writes the start picture data/Sample.bmp and the five samples
// bitmaps/300.bmp .. 304.bmp (8 bits per pixel) into the resources folder
// given as the only argument, and beside them the same pictures five times as
// large, samples/<id>.png (Sample.png for the start picture), for the large
// boards and screens scaled 2x: 2000 x 1505 covers the largest board,
// 1000 x 800 at 200 %.
//
// Each picture's strokes are drawn at the classic size and again, with the
// painter scaled, at the large one, so the two are the same drawing: the
// large one is no enlargement, its outlines are as fine as the screen. The
// classic size is drawn as it always was, pixel for pixel.
//
// Each picture is a cartoon scene drawn with bold outlines and flat, lightly
// shaded colours. A puzzle cut 12 x 9 gives pieces of about 33 x 33 source
// pixels, and every one of them needs something to place it by, so after the
// scene is drawn any cell that is still nearly plain gets a small object of the
// scene dropped into it.

#include "art_common.h"

#include <QPainter>
#include <QPainterPath>
#include <QImageWriter>

#include <functional>

namespace {

using art::Random;

// Shared ink for outlines and eyes. It is also the default colour of Ink, Line and Bird.
const QColor InkColour(44, 30, 52);

// A pen with round caps and joins, so thick strokes end and turn without sharp corners. Its width
// is in painter units, so on the large picture, whose painter is scaled five times, it is five
// times as wide.
QPen Ink(double width = 1.6, const QColor& colour = InkColour)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---------------------------------------------------------------------------
// Basic cartoon shapes: a flat colour, a little lighter at the top and darker
// at the bottom, and an ink outline.

void Shape(QPainter& p, const QPainterPath& path, const QColor& colour, double ink = 1.6)
{
    // The gradient runs from the top to the bottom of the path's own bounding box. Every shape is
    // therefore lighter at its top (lighter(120)) and darker at its foot (darker(112)), wherever
    // it stands.
    const QRectF r = path.boundingRect();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour.lighter(120));
    g.setColorAt(1, colour.darker(112));
    p.setBrush(g);
    // An ink of zero or less draws no outline. Callers use that when they clip stripes into a
    // shape and ink its outline afterwards.
    p.setPen(ink > 0 ? Ink(ink) : QPen(Qt::NoPen));
    // Brush and pen stay set after this call; the raw draw calls further on set their own first.
    p.drawPath(path);
}

// rx and ry are radii about the centre c, not a width and height.
void Ellipse(QPainter& p, QPointF c, double rx, double ry, const QColor& colour, double ink = 1.6)
{
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    Shape(p, path, colour, ink);
}

// A radius of 0 gives square corners. The radius is in the same units as the rectangle.
void Box(QPainter& p, const QRectF& r, const QColor& colour, double ink = 1.6, double radius = 0)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    Shape(p, path, colour, ink);
}

void Poly(QPainter& p, const QList<QPointF>& points, const QColor& colour, double ink = 1.6)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    // Closing the subpath makes the outline run back from the last point to the first.
    path.closeSubpath();
    Shape(p, path, colour, ink);
}

// Sets only the pen. The brush left by the last shape is not used by drawLine.
void Line(QPainter& p, QPointF a, QPointF b, double width = 1.6, const QColor& colour = InkColour)
{
    p.setPen(Ink(width, colour));
    p.drawLine(a, b);
}

// A white highlight with no outline; alpha is out of 255, 150 by default.
void Shine(QPainter& p, QPointF c, double rx, double ry, int alpha = 150)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, alpha));
    p.drawEllipse(c, rx, ry);
}

// A filled disc of radius r with no outline.
void Dot(QPainter& p, QPointF c, double r, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

// fillRect uses no pen, so the band gets no outline.
void Gradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// ---------------------------------------------------------------------------
// Scenery shared by several pictures.

void Cloud(QPainter& p, double cx, double cy, double w, Random& rnd)
{
    QPainterPath path;
    // Winding fill counts every overlapping part of the base and the puffs as inside. simplified
    // below then merges them into one outline, so no lines show where they overlap.
    path.setFillRule(Qt::WindingFill);
    // The base is 0.26 w tall with a corner radius of 0.13 w, half its height, so both ends are
    // fully round.
    path.addRoundedRect(QRectF(cx - w / 2, cy - w * 0.12, w, w * 0.26), w * 0.13, w * 0.13);
    // Wider clouds get more puffs: a width of 78 gives 3 + 1 = 4 puffs, 84 gives 5 and 46 gives 4.
    const int puffs = 3 + int(w / 40);
    for (int i = 0; i < puffs; ++i) {
        // t sits in the middle of each equal slot across the width: for four puffs it is 0.125,
        // 0.375, 0.625 and 0.875.
        const double t = (i + 0.5) / puffs;
        // The random radius is shrunk towards the ends by 1 − 0.5·|t − 0.5|, which is 0.8125 at t
        // = 0.125 and 0.9375 at t = 0.375.
        const double r = w * rnd.Range(0.16, 0.24) * (1 - 0.5 * std::abs(t - 0.5));
        // Each puff is lifted by 0.3 r, so bigger puffs stand higher above the base.
        path.addEllipse(QPointF(cx - w / 2 + w * t, cy - w * 0.08 - r * 0.3), r, r);
    }
    // Merges all subpaths into a single outline before drawing.
    path = path.simplified();
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(206, 222, 242));
    p.setBrush(g);
    // A blue-grey outline instead of the ink, softer against the sky.
    p.setPen(Ink(1.4, QColor(110, 135, 180)));
    p.drawPath(path);
}

void Bird(QPainter& p, double x, double y, double s, const QColor& colour = InkColour)
{
    // Two curves meeting at (x, y) form a gull shape s wide to each side, with its wing tips 0.2 s
    // above the middle.
    QPainterPath path;
    path.moveTo(x - s, y - s * 0.2);
    path.quadTo(x - s * 0.5, y - s * 0.7, x, y);
    path.quadTo(x + s * 0.5, y - s * 0.7, x + s, y - s * 0.2);
    // No brush, or the open curves would be filled shut.
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.7, colour));
    p.drawPath(path);
}

void Sun(QPainter& p, double cx, double cy, double r)
{
    QPainterPath rays;
    // Twelve rays, one every π/6 (30°). Each is a triangle whose base spans ±π/18 (10°) on a
    // circle of 1.05 r and whose tip reaches 1.6 r.
    for (int i = 0; i < 12; ++i) {
        const double a = i * art::Pi / 6, da = art::Pi / 18;
        rays.moveTo(cx + r * 1.05 * std::cos(a - da), cy + r * 1.05 * std::sin(a - da));
        rays.lineTo(cx + r * 1.6 * std::cos(a), cy + r * 1.6 * std::sin(a));
        rays.lineTo(cx + r * 1.05 * std::cos(a + da), cy + r * 1.05 * std::sin(a + da));
        // Each ray is its own closed triangle in one path, so Shape gives all twelve one gradient
        // and one outline.
        rays.closeSubpath();
    }
    // The rays go first, so the disc drawn next covers their inner ends.
    Shape(p, rays, QColor(255, 180, 40), 1.4);
    // The radial centre sits up and to the left of the disc, which puts the light spot there.
    QRadialGradient g(QPointF(cx - r * 0.3, cy - r * 0.3), r * 1.3);
    g.setColorAt(0, QColor(255, 248, 150));
    g.setColorAt(1, QColor(255, 196, 40));
    p.setBrush(g);
    p.setPen(Ink(1.8));
    p.drawEllipse(QPointF(cx, cy), r, r);
    // Eyes, then two pink cheeks a little lower and further out.
    Dot(p, QPointF(cx - r * 0.33, cy - r * 0.15), r * 0.1, InkColour);
    Dot(p, QPointF(cx + r * 0.33, cy - r * 0.15), r * 0.1, InkColour);
    Dot(p, QPointF(cx - r * 0.55, cy + r * 0.2), r * 0.14, QColor(255, 140, 110));
    Dot(p, QPointF(cx + r * 0.55, cy + r * 0.2), r * 0.14, QColor(255, 140, 110));
    p.setPen(Ink(1.6));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. So 200°
    // to 340° is the lower part of the ellipse, a smile.
    p.drawArc(QRectF(cx - r * 0.4, cy - r * 0.2, r * 0.8, r * 0.6), 200 * 16, 140 * 16);
}

void Tree(QPainter& p, double x, double ground, double s, const QColor& leaves)
{
    // The trunk is 0.9 s tall and drawn first, so the crown covers its top.
    Box(p, QRectF(x - s * 0.12, ground - s * 0.9, s * 0.24, s * 0.9), QColor(140, 90, 50), 1.4);
    QPainterPath crown;
    crown.setFillRule(Qt::WindingFill);
    crown.addEllipse(QPointF(x, ground - s * 1.25), s * 0.55, s * 0.5);
    crown.addEllipse(QPointF(x - s * 0.35, ground - s * 0.95), s * 0.38, s * 0.33);
    crown.addEllipse(QPointF(x + s * 0.35, ground - s * 0.95), s * 0.38, s * 0.33);
    // The three ellipses are merged, so only the crown's outer edge is inked.
    Shape(p, crown.simplified(), leaves, 1.5);
    // A faint highlight, alpha 110, at the top left of the crown.
    Shine(p, QPointF(x - s * 0.18, ground - s * 1.45), s * 0.18, s * 0.1, 110);
}

void PineTree(QPainter& p, double x, double ground, double s, const QColor& leaves)
{
    Box(p, QRectF(x - s * 0.08, ground - s * 0.3, s * 0.16, s * 0.3), QColor(130, 85, 50), 1.2);
    for (int i = 0; i < 3; ++i) {
        // Tiers from the top down have tops at 1.3 s, 1.0 s and 0.7 s, bottoms at 0.7 s, 0.5 s and
        // 0.3 s above the ground, and half-widths of 0.25 s, 0.33 s and 0.41 s. Each tier's top
        // lies above the previous tier's bottom, so the later, wider tier covers it.
        const double top = ground - s * (1.3 - i * 0.3), bottom = ground - s * (0.7 - i * 0.2);
        const double half = s * (0.25 + i * 0.08);
        Poly(p, { { x, top }, { x + half, bottom }, { x - half, bottom } }, leaves, 1.3);
    }
}

void Flower(QPainter& p, double x, double y, double r, const QColor& petals)
{
    // Petals are flat, without Shape's gradient, under a thin 1.0 outline.
    p.setPen(Ink(1.0));
    p.setBrush(petals);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * art::Pi / 5;
        // Five petals of radius 0.5 r stand 0.6 r from the centre, so they overlap. The yellow
        // middle of radius 0.38 r is drawn over their inner ends.
        p.drawEllipse(QPointF(x + r * 0.6 * std::cos(a), y + r * 0.6 * std::sin(a)), r * 0.5, r * 0.5);
    }
    p.setBrush(QColor(255, 220, 60));
    p.drawEllipse(QPointF(x, y), r * 0.38, r * 0.38);
}

void GrassTuft(QPainter& p, double x, double y, double s, const QColor& colour)
{
    p.setPen(Ink(1.3, colour));
    // Three blades from one root: left, middle (the tallest, at 1.2 s) and right.
    p.drawLine(QPointF(x, y), QPointF(x - s * 0.5, y - s));
    p.drawLine(QPointF(x, y), QPointF(x, y - s * 1.2));
    p.drawLine(QPointF(x, y), QPointF(x + s * 0.5, y - s));
}

void Star(QPainter& p, double cx, double cy, double r, const QColor& colour, double ink = 1.2, double turn = 0)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten points, starting straight up at −π/2 and turned by turn radians. The odd points lie
        // on the inner radius, 0.45 r.
        const double a = turn - art::Pi / 2 + i * art::Pi / 5;
        const double rr = (i % 2) ? r * 0.45 : r;
        star << QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(star);
    path.closeSubpath();
    Shape(p, path, colour, ink);
}

void Sparkle(QPainter& p, double cx, double cy, double r, const QColor& colour)
{
    QPainterPath path;
    path.moveTo(cx, cy - r);
    // Each quarter uses the centre as its control point, giving a four-pointed star with hollow
    // sides.
    path.quadTo(cx, cy, cx + r, cy);
    path.quadTo(cx, cy, cx, cy + r);
    path.quadTo(cx, cy, cx - r, cy);
    path.quadTo(cx, cy, cx, cy - r);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void House(QPainter& p, double x, double ground, double w, double h, const QColor& wall, const QColor& roof, Random& rnd)
{
    // With chance 0.5 the house gets a chimney. It is drawn before the wall and roof so they cover
    // its foot.
    if (rnd.Chance(0.5))
        Box(p, QRectF(x + w * 0.62, ground - h - w * 0.45, w * 0.14, w * 0.35), QColor(170, 90, 70), 1.3);
    Box(p, QRectF(x, ground - h, w, h), wall, 1.5);
    // The roof overhangs the wall by 0.1 w on both sides and peaks 0.5 w above the wall top.
    Poly(p, { { x - w * 0.1, ground - h }, { x + w * 0.5, ground - h - w * 0.5 }, { x + w * 1.1, ground - h } }, roof, 1.5);
    const double door = w * 0.22;
    // The door is centred, 0.22 w wide and 0.42 h tall, in a darker shade of the roof colour.
    Box(p, QRectF(x + w * 0.5 - door / 2, ground - h * 0.42, door, h * 0.42), roof.darker(130), 1.2, 2);
    // Window size follows the smaller side, so narrow or low houses still get square windows that
    // fit.
    const double win = std::min(w, h) * 0.2;
    for (double wx : { x + w * 0.22, x + w * 0.78 }) {
        const QRectF r(wx - win / 2, ground - h * 0.72, win, win);
        Box(p, r, QColor(255, 236, 140), 1.2);
        // Two glazing bars cross at each window's centre.
        Line(p, QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()), 1.0);
        Line(p, QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()), 1.0);
    }
}

void Fish(QPainter& p, double x, double y, double s, const QColor& body, const QColor& stripe, bool left)
{
    p.save();
    // The fish is drawn about the origin facing right, with its eye at +x; for left the x axis is
    // mirrored. The outer save and restore undo both.
    p.translate(x, y);
    if (left)
        p.scale(-1, 1);
    // Tail and fin go before the body, so the body covers their roots.
    Poly(p, { { -s * 0.8, 0 }, { -s * 1.35, -s * 0.45 }, { -s * 1.35, s * 0.45 } }, stripe, 1.4);
    Poly(p, { { -s * 0.2, -s * 0.42 }, { s * 0.2, -s * 0.75 }, { s * 0.35, -s * 0.4 } }, stripe, 1.2);
    QPainterPath bodyPath;
    bodyPath.addEllipse(QPointF(0, 0), s, s * 0.55);
    Shape(p, bodyPath, body, 1.5);
    // A nested save, so the clip to the body is lifted again before the outline and eye.
    p.save();
    p.setClipPath(bodyPath);
    // Stripes 0.22 s wide reach past the body and are trimmed by the clip.
    p.setPen(Ink(s * 0.22, stripe));
    p.drawLine(QPointF(-s * 0.2, -s), QPointF(-s * 0.2, s));
    p.drawLine(QPointF(s * 0.25, -s), QPointF(s * 0.25, s));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.5));
    // The outline is drawn again over the stripes, which covered its inner half.
    p.drawEllipse(QPointF(0, 0), s, s * 0.55);
    // Eye white, then the pupil set a little forward.
    Dot(p, QPointF(s * 0.55, -s * 0.12), s * 0.17, Qt::white);
    Dot(p, QPointF(s * 0.6, -s * 0.12), s * 0.09, InkColour);
    p.restore();
}

void Bubble(QPainter& p, double x, double y, double r)
{
    // A mostly clear fill, alpha 90, with a pale outline and a white glint at the top left.
    p.setBrush(QColor(220, 245, 255, 90));
    p.setPen(Ink(1.1, QColor(235, 250, 255)));
    p.drawEllipse(QPointF(x, y), r, r);
    Dot(p, QPointF(x - r * 0.35, y - r * 0.35), r * 0.25, Qt::white);
}

void Sailboat(QPainter& p, double x, double water, double s, const QColor& hull, const QColor& sail, const QColor& sail2)
{
    // The mast rises from 0.2 s to 1.5 s above the water line.
    Line(p, QPointF(x, water - s * 0.2), QPointF(x, water - s * 1.5), 1.8);
    // The main sail sits right of the mast and a smaller one left, each 2 units away so the mast
    // shows between them. A red pennant follows at the top.
    Poly(p, { { x + 2, water - s * 1.45 }, { x + 2, water - s * 0.35 }, { x + s * 0.75, water - s * 0.35 } }, sail, 1.4);
    Poly(p, { { x - 2, water - s * 1.2 }, { x - 2, water - s * 0.35 }, { x - s * 0.5, water - s * 0.35 } }, sail2, 1.4);
    Poly(p, { { x + 1, water - s * 1.5 }, { x + s * 0.25, water - s * 1.43 }, { x + 1, water - s * 1.36 } },
        QColor(240, 60, 60), 1.0);
    QPainterPath h;
    // A trapezoid hull whose deck is 0.3 s above the water and whose keel is 0.05 s below it.
    h.moveTo(x - s * 0.8, water - s * 0.3);
    h.lineTo(x + s * 0.9, water - s * 0.3);
    h.lineTo(x + s * 0.6, water + s * 0.05);
    h.lineTo(x - s * 0.55, water + s * 0.05);
    h.closeSubpath();
    Shape(p, h, hull, 1.5);
    // A white line along the hull side.
    Line(p, QPointF(x - s * 0.7, water - s * 0.18), QPointF(x + s * 0.78, water - s * 0.18), 1.4, QColor(255, 255, 255));
}

void Waves(QPainter& p, const QRectF& r, double spacing, const QColor& colour, Random& rnd)
{
    p.setBrush(Qt::NoBrush);
    // Rows start 0.6 spacing below the top of r and repeat every spacing until its bottom.
    for (double y = r.top() + spacing * 0.6; y < r.bottom(); y += spacing) {
        // Arcs widen from 8 at the top of r to 16 at its bottom, so the waves look nearer lower
        // down. In the seaside sea (height 84, spacing 9) the first row's arcs are about 8.5 wide.
        const double w = 8 + (y - r.top()) / r.height() * 8;
        // Each row starts up to 20 left of the edge and steps by a random 1.6 to 3.2 arc widths,
        // so the rows do not line up.
        for (double x = r.left() - rnd.Range(0, 20); x < r.right(); x += rnd.Range(w * 1.6, w * 3.2)) {
            p.setPen(Ink(1.3, colour));
            // From 20° to 160°: the upper hump of each small ellipse.
            p.drawArc(QRectF(x, y, w, w * 0.5), 20 * 16, 140 * 16);
        }
    }
}

// ---------------------------------------------------------------------------
// Cells of a 12 x 9 cut that are still nearly plain get something small.

double CellSpread(const QImage& image, const QRect& cell)
{
    // Returns the standard deviation of the pixels' luma (weights 0.3, 0.59, 0.11) over the cell,
    // edges included. A flat colour gives 0; a busy cell gives much more.
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            const double l = 0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c);
            sum += l;
            sq += l * l;
            ++n;
        }
    const double mean = sum / n;
    // Rounding can leave sq/n − mean² a hair below zero on a flat cell, and the clamp keeps sqrt
    // from returning NaN. The cells FillPlainCells builds hold at least 33 × 31 pixels, so n is
    // never zero there.
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

QImage NewCanvas(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Starts white, so a cell that no stroke reaches counts as plain.
    image.fill(Qt::white);
    return image;
}

// How many times the classic size the large pictures are.
constexpr int LargeScale = 5;

// A picture at both sizes. The same strokes are drawn twice, the large
// ones with the painter scaled and the classic ones as they always were, the
// random numbers they use rewound in between.
struct Canvas {
    // Large is LargeScale times each side: 400 × 301 becomes 2000 × 1505.
    Canvas(int w, int h) : Small(NewCanvas(w, h)), Large(NewCanvas(w * LargeScale, h * LargeScale)) {}

    void Draw(Random& rnd, const std::function<void(QPainter&)>& strokes)
    {
        // A copy of the generator state, so both passes use the same random numbers.
        const Random start = rnd;
        {
            // The inner block ends this painter before the classic one starts.
            QPainter p(&Large);
            // Scaling the painter, rather than the finished image, redraws every stroke at the
            // large size. Draw sets no render hints, so each strokes function turns antialiasing
            // on itself.
            p.scale(LargeScale, LargeScale);
            strokes(p);
        }
        // Rewinding makes the classic pass take the same random choices as the large one. Both
        // passes consume the same numbers, so rnd ends where either left it, ready for
        // FillPlainCells.
        rnd = start;
        QPainter p(&Small);
        strokes(p);
    }

    // The picture at its classic size; cells are judged on this one.
    QImage Small;
    // The same drawing at LargeScale times the size.
    QImage Large;
};

// The two finished pictures, which main saves.
struct Pictures {
    QImage Small;
    QImage Large;
};

using Filler = std::function<void(QPainter&, double x, double y)>;

// The cells are judged on the classic picture, and every object dropped in
// is drawn on both.
Pictures FillPlainCells(Canvas& canvas, Random& rnd, const Filler& filler, double threshold = 16)
{
    // A reference, not a copy, so each pass judges the picture including the objects dropped in
    // earlier passes.
    const QImage& image = canvas.Small;
    const int cols = 12, rows = 9;
    // Up to four passes. An object may be too small to make its cell busy enough, or a filler may
    // draw nothing, so a plain cell gets another try at a new place. The loop stops early once no
    // cell is plain.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<QRect> plain;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Integer division tiles the picture without gaps or overlap. Across 400 pixels,
                // column 0 covers x 0..32, column 1 covers 33..65 and column 2 covers 66..99.
                const QRect cell(QPoint(c * image.width() / cols, r * image.height() / rows),
                    QPoint((c + 1) * image.width() / cols - 1, (r + 1) * image.height() / rows - 1));
                // A cell counts as plain when its luma spread is below threshold, 16 by default.
                if (CellSpread(image, cell) < threshold)
                    plain.push_back(cell);
            }
        if (plain.empty())
            break;
        // The large objects first: a filler may look at the classic picture
        // below its place, which must not hold the object yet.
        QPainter large(&canvas.Large);
        // Fresh painters are made for each pass and end when it closes, so the next pass's
        // CellSpread reads a finished classic picture. The large painter is scaled just as in
        // Canvas::Draw.
        large.setRenderHint(QPainter::Antialiasing);
        large.scale(LargeScale, LargeScale);
        QPainter p(&canvas.Small);
        p.setRenderHint(QPainter::Antialiasing);
        // Draws one object on both pictures from the same generator state. Rewinding between the
        // two calls gives both the same sizes and colours.
        auto drop = [&](double x, double y) {
            const Random start = rnd;
            filler(large, x, y);
            rnd = start;
            filler(p, x, y);
        };
        // The place is drawn as it always was, in one call.
        for (const QRect& cell : plain)
            drop(rnd.Range(cell.left() + cell.width() * 0.25, cell.right() - cell.width() * 0.25),
                rnd.Range(cell.top() + cell.height() * 0.25, cell.bottom() - cell.height() * 0.25));
    }
    // QImage copies share their pixels, so this hands back the canvas pictures without duplicating
    // them.
    return { canvas.Small, canvas.Large };
}

// Eight bright colours. Scenes index them with % 8, and fillers Pick from them.
const std::vector<QColor> Bright { QColor(235, 70, 70), QColor(255, 160, 40), QColor(250, 215, 60), QColor(90, 190, 80),
    QColor(60, 150, 230), QColor(150, 90, 210), QColor(240, 110, 170), QColor(40, 190, 180) };

// ---------------------------------------------------------------------------
// The start picture: a seaside with a lighthouse, boats and a beach.

void Lighthouse(QPainter& p, double x, double base, double top)
{
    // Beams first, so the tower stands in front of them.
    p.setPen(Qt::NoPen);
    // A translucent yellow, alpha 90, for two light beams: 150 long to the left and 90 to the
    // right.
    p.setBrush(QColor(255, 245, 150, 90));
    // The lamp's centre, 12 above the tower top, where both beams start.
    const double lampY = top - 12;
    p.drawPolygon(QPolygonF({ QPointF(x, lampY - 4), QPointF(x - 150, lampY - 38), QPointF(x - 150, lampY + 22),
        QPointF(x, lampY + 4) }));
    p.drawPolygon(QPolygonF({ QPointF(x, lampY - 4), QPointF(x + 90, lampY - 30), QPointF(x + 90, lampY + 16),
        QPointF(x, lampY + 4) }));

    QPainterPath body;
    // A trapezoid 44 wide at the base, narrowing to 26 at the top.
    body.moveTo(x - 22, base);
    body.lineTo(x - 13, top);
    body.lineTo(x + 13, top);
    body.lineTo(x + 22, base);
    body.closeSubpath();
    // Filled without an outline: the stripes are clipped in next and the outline is drawn over
    // them.
    Shape(p, body, QColor(250, 250, 245), 0);
    p.save();
    p.setClipPath(body);
    // Six bands of equal height. i = 0, 2 and 4 paint the first, third and fifth bands red,
    // leaving white ones between.
    const double band = (base - top) / 6;
    for (int i = 0; i < 6; i += 2) {
        // A horizontal gradient across the tower's full width makes it look round.
        QLinearGradient g(x - 22, 0, x + 22, 0);
        g.setColorAt(0, QColor(245, 80, 70));
        g.setColorAt(1, QColor(180, 40, 40));
        // The band is 60 wide, more than the tower; the clip trims it to the tower's sides.
        p.fillRect(QRectF(x - 30, top + band * i, 60, band), g);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.8));
    // The outline is drawn again, since the red bands covered its inner half.
    p.drawPath(body);
    Box(p, QRectF(x - 4, base - 18, 8, 18), QColor(110, 70, 50), 1.3, 3);
    // The windows sit 1.3 and 3.3 bands down, inside the white bands 1 and 3.
    Box(p, QRectF(x - 3, top + band * 1.3, 6, 8), QColor(120, 200, 240), 1.2, 3);
    Box(p, QRectF(x - 3, top + band * 3.3, 6, 8), QColor(120, 200, 240), 1.2, 3);
    // The gallery: a dark platform with seven railing posts every 5, from x − 17 to x + 13.
    Box(p, QRectF(x - 19, top - 6, 38, 6), QColor(60, 60, 80), 1.5);
    for (double rx = x - 17; rx <= x + 17; rx += 5)
        Line(p, QPointF(rx, top - 6), QPointF(rx, top - 12), 1.0);
    // The lantern room, 22 × 20, split by a mullion. Then comes the red dome, its control points
    // 16 above its base, and a gold ball on top.
    Box(p, QRectF(x - 11, top - 26, 22, 20), QColor(255, 235, 110), 1.5);
    Line(p, QPointF(x, top - 26), QPointF(x, top - 6), 1.2);
    QPainterPath dome;
    dome.moveTo(x - 14, top - 26);
    dome.cubicTo(x - 12, top - 42, x + 12, top - 42, x + 14, top - 26);
    dome.closeSubpath();
    Shape(p, dome, QColor(220, 50, 50), 1.5);
    Ellipse(p, QPointF(x, top - 39), 3, 3, QColor(230, 200, 60), 1.2);
}

void Umbrella(QPainter& p, double x, double y, double r, const QColor& a, const QColor& b)
{
    // The pole goes first, so the canopy covers its top.
    Line(p, QPointF(x, y), QPointF(x + 3, y + r * 1.5), 2.2, QColor(120, 80, 50));
    QPainterPath canopy;
    canopy.moveTo(x - r, y);
    canopy.cubicTo(x - r, y - r * 0.9, x + r, y - r * 0.9, x + r, y);
    canopy.closeSubpath();
    // The canopy is filled flat without an outline; stripes are clipped on next.
    Shape(p, canopy, a, 0);
    p.save();
    p.setClipPath(canopy);
    // The rim is cut into six slices, each r/3 wide. Slices 0, 2 and 4 get the second colour, each
    // a wedge from just under the apex to 2 below the rim, trimmed by the clip.
    for (int i = 0; i < 6; i += 2) {
        QPainterPath slice;
        slice.moveTo(x, y - r * 0.8);
        slice.lineTo(x - r + (i + 0.0) * r / 3, y + 2);
        slice.lineTo(x - r + (i + 1.0) * r / 3, y + 2);
        slice.closeSubpath();
        Shape(p, slice, b, 0);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.6));
    // Outline last, over the stripes.
    p.drawPath(canopy);
}

void Sandcastle(QPainter& p, double x, double ground)
{
    const QColor sand(230, 190, 110);
    // A 56 × 26 keep with towers at x − 26 and x + 12. Each tower is 14 wide and 42 tall, with
    // three crenels 4 wide every 5.
    Box(p, QRectF(x - 28, ground - 26, 56, 26), sand, 1.5);
    for (double tx : { x - 26.0, x + 12.0 }) {
        Box(p, QRectF(tx, ground - 42, 14, 42), sand, 1.5);
        for (int k = 0; k < 3; ++k)
            Box(p, QRectF(tx + k * 5, ground - 46, 4, 5), sand, 1.1);
    }
    Box(p, QRectF(x - 6, ground - 14, 12, 14), QColor(150, 110, 60), 1.3, 5);
    // The flag pole stands in the middle of the right tower, at x + 19, its red pennant pointing
    // right.
    Line(p, QPointF(x + 19, ground - 46), QPointF(x + 19, ground - 60), 1.4);
    Poly(p, { { x + 19, ground - 60 }, { x + 30, ground - 56 }, { x + 19, ground - 52 } }, QColor(240, 70, 70), 1.1);
}

void Crab(QPainter& p, double x, double y, double s)
{
    // For each side, three legs fanning down and out, then a claw raised above them. The body
    // drawn after covers the leg roots.
    for (int side : { -1, 1 }) {
        for (int k = 0; k < 3; ++k)
            Line(p, QPointF(x + side * s * 0.5, y + k * s * 0.15), QPointF(x + side * s * 1.05, y + s * 0.3 + k * s * 0.15), 1.4,
                QColor(200, 50, 40));
        Ellipse(p, QPointF(x + side * s * 0.95, y - s * 0.55), s * 0.3, s * 0.22, QColor(235, 75, 60), 1.3);
    }
    Ellipse(p, QPointF(x, y), s * 0.7, s * 0.45, QColor(235, 75, 60), 1.5);
    Dot(p, QPointF(x - s * 0.2, y - s * 0.15), s * 0.1, InkColour);
    Dot(p, QPointF(x + s * 0.2, y - s * 0.15), s * 0.1, InkColour);
}

void Shell(QPainter& p, double x, double y, double s, const QColor& colour)
{
    QPainterPath fan;
    fan.moveTo(x, y + s * 0.5);
    fan.lineTo(x - s * 0.7, y - s * 0.1);
    fan.quadTo(x, y - s * 0.9, x + s * 0.7, y - s * 0.1);
    fan.closeSubpath();
    Shape(p, fan, colour, 1.2);
    // Three ridges, at k = −0.4, 0 and 0.4. The bound 0.41 keeps the last ridge should the summed
    // k land a hair above 0.4.
    for (double k = -0.4; k <= 0.41; k += 0.4)
        Line(p, QPointF(x, y + s * 0.45), QPointF(x + k * s, y - s * 0.45), 0.9);
}

Pictures Seaside()
{
    // Each scene starts its own generator from its own seed, so drawing one never shifts the
    // random numbers of another.
    Random rnd(1001);
    Canvas canvas(400, 301);
    // The sky ends at horizon and the sea at shore. The filler below uses both to choose what to
    // drop.
    constexpr double horizon = 132, shore = 222;
    // Drawn back to front: sky, hills, sea, headland, boats, beach, then the things on the sand.
    canvas.Draw(rnd, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);

        Gradient(p, QRectF(0, 0, 400, horizon), QColor(100, 170, 240), QColor(195, 228, 252));
        Sun(p, 46, 42, 22);
        // Each cloud takes random numbers for its puffs, so moving or removing one changes every
        // random shape drawn after it.
        Cloud(p, 150, 34, 78, rnd);
        Cloud(p, 262, 22, 60, rnd);
        Cloud(p, 110, 92, 52, rnd);
        Cloud(p, 220, 82, 66, rnd);
        Cloud(p, 378, 30, 46, rnd);
        // A kite over the beach.
        p.setPen(Ink(1.0, QColor(90, 90, 110)));
        // No brush, so the curved kite string is not filled.
        p.setBrush(Qt::NoBrush);
        QPainterPath string;
        string.moveTo(190, 70);
        string.cubicTo(170, 140, 150, 190, 120, 250);
        p.drawPath(string);
        // A diamond kite with two coloured quarters laid over it, then four bows down its tail in
        // the first four Bright colours.
        Poly(p, { { 190, 50 }, { 204, 68 }, { 190, 92 }, { 176, 68 } }, QColor(250, 200, 50), 1.5);
        Poly(p, { { 190, 50 }, { 204, 68 }, { 190, 68 } }, QColor(240, 80, 120), 1.2);
        Poly(p, { { 176, 68 }, { 190, 68 }, { 190, 92 } }, QColor(80, 160, 240), 1.2);
        for (int i = 0; i < 4; ++i)
            Poly(p, { { 186.0 - i * 3, 100.0 + i * 10 }, { 194.0 - i * 3, 104.0 + i * 10 }, { 186.0 - i * 3, 108.0 + i * 10 } },
                Bright[i], 1.0);
        // The first tuple fixes the element type as three doubles, so the integer entries after it
        // convert.
        for (auto [bx, by, bs] : { std::tuple { 100.0, 20.0, 6.0 }, { 300, 60, 7 }, { 330, 95, 5 }, { 60, 110, 5 },
                 { 240, 46, 5 }, { 20, 80, 6 }, { 150, 120, 4 }, { 270, 112, 5 } })
            Bird(p, bx, by, bs);

        // Distant hills with a village.
        QPainterPath hills;
        // Two humps of hill that fall back to horizon + 4 at x = 240, leaving the right of the
        // horizon open.
        hills.moveTo(0, horizon + 4);
        hills.cubicTo(40, horizon - 30, 90, horizon - 28, 130, horizon - 6);
        hills.cubicTo(160, horizon - 22, 200, horizon - 20, 240, horizon + 4);
        hills.lineTo(0, horizon + 4);
        Shape(p, hills, QColor(120, 195, 110), 1.5);
        // Six houses 36 apart, each moved by up to 4. The second and third stand 8 higher, on the
        // first hump.
        for (int i = 0; i < 6; ++i)
            House(p, 14 + i * 36 + rnd.Range(-4, 4), horizon + 2 - (i == 1 || i == 2 ? 12 : 4), 16, 12, Bright[(i + 2) % 8].lighter(140),
                Bright[i % 8], rnd);
        // Trees between the houses.
        for (double tx : { 8.0, 62.0, 122.0, 176.0, 226.0 })
            Tree(p, tx, horizon + 2, 12, QColor(60, 150, 70));

        // Sea.
        QLinearGradient sea(0, horizon, 0, shore);
        // The sea darkens from horizon down to shore.
        sea.setColorAt(0, QColor(70, 160, 220));
        sea.setColorAt(1, QColor(30, 110, 190));
        // The sea starts at horizon + 4, covering the hills' flat bottom edge, and reaches 4 below
        // shore, under where the beach is drawn.
        p.fillRect(QRectF(0, horizon + 4, 400, shore - horizon), sea);
        // A fresh horizon line, since the sea covered the hills' base outline.
        Line(p, QPointF(0, horizon + 4), QPointF(400, horizon + 4), 1.5);
        // Waves begin 6 below the horizon, just under that line.
        Waves(p, QRectF(0, horizon + 6, 400, shore - horizon - 6), 9, QColor(210, 240, 255), rnd);

        // Headland with the lighthouse.
        QPainterPath rock;
        // The headland runs from x 255 to the right edge and down to shore + 8, so the beach drawn
        // later covers its foot.
        rock.moveTo(255, shore + 8);
        rock.cubicTo(265, 190, 285, 175, 300, 172);
        rock.lineTo(360, 166);
        rock.cubicTo(380, 164, 395, 170, 400, 172);
        rock.lineTo(400, shore + 8);
        rock.closeSubpath();
        Shape(p, rock, QColor(150, 130, 120), 1.8);
        for (int i = 0; i < 14; ++i) {
            // Fourteen stones inside the rock, each of random size and darkened by a random factor
            // between 95 and 125; below 100, darker gives a slightly lighter shade.
            const double sx = rnd.Range(272, 392), sy = rnd.Range(180, shore);
            Ellipse(p, QPointF(sx, sy), rnd.Range(5, 10), rnd.Range(3, 6), QColor(170, 150, 140).darker(rnd.Int(95, 125)), 1.2);
        }
        QPainterPath grass;
        // A grass cap across the top of the rock, where the lighthouse stands.
        grass.moveTo(290, 176);
        grass.cubicTo(320, 160, 370, 160, 400, 168);
        grass.lineTo(400, 178);
        grass.cubicTo(360, 172, 320, 176, 290, 176);
        Shape(p, grass, QColor(110, 190, 90), 1.4);
        // Base at 172 on the grass, top at 62.
        Lighthouse(p, 336, 172, 62);

        // Four boats, the bigger ones lower down and so nearer.
        Sailboat(p, 70, 180, 34, QColor(230, 80, 70), QColor(255, 255, 250), QColor(250, 210, 70));
        Sailboat(p, 168, 158, 22, QColor(60, 120, 220), QColor(250, 150, 60), QColor(255, 255, 250));
        Sailboat(p, 220, 205, 38, QColor(250, 200, 50), QColor(120, 210, 240), QColor(240, 100, 160));
        Sailboat(p, 122, 214, 18, QColor(140, 90, 200), QColor(255, 255, 250), QColor(110, 210, 120));
        // A buoy and a leaping fish.
        Box(p, QRectF(16, 192, 12, 14), QColor(240, 70, 60), 1.4, 4);
        // The buoy's mast.
        Line(p, QPointF(22, 192), QPointF(22, 180), 1.4);
        // A small fish facing left, leaping from the sea near the headland.
        Fish(p, 270, 150, 8, QColor(250, 170, 60), QColor(240, 100, 60), true);

        // Beach.
        QPainterPath sand;
        sand.moveTo(0, shore);
        // Nine curves, each 50 wide. Their middles rise 8 or 2 above shore in turn, and their ends
        // drop 0, 2 or 4 below it, so the edge is uneven. The last curve ends at x = 450, past the
        // picture, which only trims it.
        for (int i = 0; i <= 8; ++i)
            sand.quadTo(i * 50 + 25, shore - 8 + (i % 2) * 6, i * 50 + 50, shore + (i % 3) * 2);
        sand.lineTo(400, 301);
        sand.lineTo(0, 301);
        sand.closeSubpath();
        QLinearGradient sandG(0, shore, 0, 301);
        sandG.setColorAt(0, QColor(250, 228, 170));
        sandG.setColorAt(1, QColor(236, 196, 128));
        p.setBrush(sandG);
        // A white edge along the sand, like foam.
        p.setPen(Ink(1.8, QColor(255, 255, 255)));
        p.drawPath(sand);
        // 260 random sand grains.
        for (int i = 0; i < 260; ++i)
            Dot(p, QPointF(rnd.Range(0, 400), rnd.Range(shore + 4, 301)), rnd.Range(0.6, 1.3), QColor(200, 160, 100));

        // A striped towel.
        p.save();
        // The towel is turned 8° about its centre. Its five stripes take Bright colours 3 to 7.
        p.translate(150, 270);
        p.rotate(-8);
        Box(p, QRectF(-28, -12, 56, 24), QColor(255, 255, 255), 1.4, 2);
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRectF(-26 + i * 11, -11, 5, 22), Bright[(i + 3) % 8]);
        p.restore();
        // Umbrellas are drawn after the towel and the sand grains, so they stand on top.
        Umbrella(p, 62, 238, 30, QColor(240, 70, 70), QColor(255, 255, 255));
        Umbrella(p, 208, 246, 26, QColor(60, 140, 230), QColor(255, 220, 70));
        Sandcastle(p, 288, 282);
        // Beach ball.
        Ellipse(p, QPointF(112, 282), 12, 12, QColor(255, 255, 255), 1.5);
        p.save();
        QPainterPath ball;
        ball.addEllipse(QPointF(112, 282), 12, 12);
        p.setClipPath(ball);
        p.fillRect(QRectF(100, 270, 8, 24), QColor(240, 70, 70));
        p.fillRect(QRectF(116, 270, 8, 24), QColor(60, 140, 230));
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(Ink(1.5));
        p.drawEllipse(QPointF(112, 282), 12, 12);
        // Bucket and spade.
        Poly(p, { { 340, 262 }, { 358, 262 }, { 354, 284 }, { 344, 284 } }, QColor(250, 200, 40), 1.5);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(340, 254, 18, 16), 0, 180 * 16);
        // The spade's handle leans by the bucket, and its green blade lies beside it.
        Line(p, QPointF(364, 254), QPointF(372, 282), 2.0, QColor(120, 80, 50));
        Poly(p, { { 368, 280 }, { 378, 278 }, { 380, 292 }, { 372, 294 } }, QColor(60, 180, 90), 1.3);
        Crab(p, 380, 248, 10);
        Star(p, 30, 282, 11, QColor(250, 130, 80), 1.4, 0.2);
        Star(p, 240, 290, 8, QColor(240, 110, 150), 1.3, -0.3);
        Shell(p, 252, 238, 8, QColor(250, 200, 210));
        Shell(p, 16, 250, 7, QColor(255, 230, 180));
        Shell(p, 320, 296, 6, QColor(230, 190, 250));
    });

    // Chooses by height: birds in the sky, sparkles on the sea, shells on the beach. It takes rnd
    // by reference, the same generator FillPlainCells rewinds between the two sizes.
    return FillPlainCells(canvas, rnd, [&rnd](QPainter& q, double x, double y) {
        if (y < horizon)
            Bird(q, x, y, rnd.Range(4, 7));
        else if (y < shore)
            Sparkle(q, x, y, 4, QColor(255, 255, 255));
        else
            Shell(q, x, y, rnd.Range(5, 7), rnd.Pick(Bright).lighter(150));
    });
}

// ---------------------------------------------------------------------------
// 300: a farmyard.

void Cow(QPainter& p, double x, double y, double s)
{
    const QColor white(250, 250, 245), spot(50, 45, 55);
    for (double lx : { -0.55, -0.3, 0.35, 0.6 })
        Box(p, QRectF(x + lx * s - s * 0.07, y + s * 0.1, s * 0.14, s * 0.42), white, 1.4, 2);
    QPainterPath body;
    body.addRoundedRect(QRectF(x - s * 0.75, y - s * 0.35, s * 1.5, s * 0.6), s * 0.25, s * 0.25);
    Shape(p, body, white, 1.6);
    p.save();
    p.setClipPath(body);
    Ellipse(p, QPointF(x - s * 0.3, y - s * 0.15), s * 0.22, s * 0.16, spot, 0);
    Ellipse(p, QPointF(x + s * 0.35, y + s * 0.05), s * 0.18, s * 0.2, spot, 0);
    Ellipse(p, QPointF(x + s * 0.05, y - s * 0.35), s * 0.12, s * 0.1, spot, 0);
    p.restore();
    Ellipse(p, QPointF(x - s * 0.1, y + s * 0.28), s * 0.12, s * 0.07, QColor(250, 170, 180), 1.2);
    Line(p, QPointF(x + s * 0.75, y - s * 0.2), QPointF(x + s * 0.9, y + s * 0.15), 1.6);
    // Head.
    const double hx = x - s * 0.85, hy = y - s * 0.35;
    Poly(p, { { hx - s * 0.15, hy - s * 0.2 }, { hx - s * 0.22, hy - s * 0.38 }, { hx - s * 0.05, hy - s * 0.25 } },
        QColor(240, 225, 180), 1.2);
    Poly(p, { { hx + s * 0.15, hy - s * 0.2 }, { hx + s * 0.22, hy - s * 0.38 }, { hx + s * 0.05, hy - s * 0.25 } },
        QColor(240, 225, 180), 1.2);
    Ellipse(p, QPointF(hx - s * 0.25, hy - s * 0.12), s * 0.12, s * 0.06, white, 1.3);
    Ellipse(p, QPointF(hx + s * 0.25, hy - s * 0.12), s * 0.12, s * 0.06, white, 1.3);
    Ellipse(p, QPointF(hx, hy), s * 0.22, s * 0.26, white, 1.5);
    Ellipse(p, QPointF(hx, hy + s * 0.17), s * 0.2, s * 0.13, QColor(250, 175, 185), 1.4);
    Dot(p, QPointF(hx - s * 0.07, hy + s * 0.17), s * 0.03, InkColour);
    Dot(p, QPointF(hx + s * 0.07, hy + s * 0.17), s * 0.03, InkColour);
    Dot(p, QPointF(hx - s * 0.09, hy - s * 0.06), s * 0.04, InkColour);
    Dot(p, QPointF(hx + s * 0.09, hy - s * 0.06), s * 0.04, InkColour);
}

void Pig(QPainter& p, double x, double y, double s)
{
    const QColor pink(250, 170, 180);
    for (double lx : { -0.4, -0.15, 0.2, 0.45 })
        Box(p, QRectF(x + lx * s - s * 0.07, y + s * 0.15, s * 0.14, s * 0.25), pink, 1.3, 2);
    Ellipse(p, QPointF(x, y), s * 0.65, s * 0.4, pink, 1.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.4));
    p.drawArc(QRectF(x + s * 0.58, y - s * 0.2, s * 0.18, s * 0.18), 90 * 16, 270 * 16);
    const double hx = x - s * 0.6, hy = y - s * 0.1;
    Poly(p, { { hx - s * 0.2, hy - s * 0.15 }, { hx - s * 0.25, hy - s * 0.42 }, { hx - s * 0.02, hy - s * 0.25 } }, pink, 1.2);
    Poly(p, { { hx + s * 0.2, hy - s * 0.15 }, { hx + s * 0.25, hy - s * 0.42 }, { hx + s * 0.02, hy - s * 0.25 } }, pink, 1.2);
    Ellipse(p, QPointF(hx, hy), s * 0.28, s * 0.26, pink, 1.5);
    Ellipse(p, QPointF(hx - s * 0.05, hy + s * 0.08), s * 0.13, s * 0.09, QColor(240, 130, 150), 1.3);
    Dot(p, QPointF(hx - s * 0.09, hy + s * 0.08), s * 0.025, InkColour);
    Dot(p, QPointF(hx, hy + s * 0.08), s * 0.025, InkColour);
    Dot(p, QPointF(hx - s * 0.12, hy - s * 0.1), s * 0.035, InkColour);
    Dot(p, QPointF(hx + s * 0.1, hy - s * 0.1), s * 0.035, InkColour);
}

void Sheep(QPainter& p, double x, double y, double s)
{
    for (double lx : { -0.35, -0.1, 0.2, 0.4 })
        Box(p, QRectF(x + lx * s - s * 0.05, y + s * 0.1, s * 0.1, s * 0.3), QColor(60, 55, 65), 1.2);
    QPainterPath wool;
    wool.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2 * art::Pi / 9;
        wool.addEllipse(QPointF(x + s * 0.42 * std::cos(a), y + s * 0.22 * std::sin(a)), s * 0.2, s * 0.2);
    }
    wool.addEllipse(QPointF(x, y), s * 0.45, s * 0.25);
    Shape(p, wool.simplified(), QColor(250, 250, 250), 1.5);
    Ellipse(p, QPointF(x - s * 0.58, y - s * 0.12), s * 0.17, s * 0.21, QColor(70, 60, 70), 1.4);
    Dot(p, QPointF(x - s * 0.63, y - s * 0.15), s * 0.035, Qt::white);
    Ellipse(p, QPointF(x - s * 0.47, y - s * 0.25), s * 0.1, s * 0.05, QColor(70, 60, 70), 1.2);
}

void Chicken(QPainter& p, double x, double y, double s, const QColor& colour)
{
    Line(p, QPointF(x - s * 0.1, y + s * 0.3), QPointF(x - s * 0.15, y + s * 0.6), 1.4, QColor(230, 150, 40));
    Line(p, QPointF(x + s * 0.1, y + s * 0.3), QPointF(x + s * 0.12, y + s * 0.6), 1.4, QColor(230, 150, 40));
    Poly(p, { { x + s * 0.3, y - s * 0.1 }, { x + s * 0.65, y - s * 0.4 }, { x + s * 0.55, y + s * 0.1 } }, colour.darker(110), 1.2);
    Ellipse(p, QPointF(x, y), s * 0.45, s * 0.35, colour, 1.5);
    Ellipse(p, QPointF(x - s * 0.35, y - s * 0.35), s * 0.2, s * 0.2, colour, 1.4);
    Poly(p, { { x - s * 0.45, y - s * 0.55 }, { x - s * 0.35, y - s * 0.7 }, { x - s * 0.25, y - s * 0.53 } }, QColor(230, 50, 50), 1.0);
    Poly(p, { { x - s * 0.55, y - s * 0.38 }, { x - s * 0.72, y - s * 0.32 }, { x - s * 0.55, y - s * 0.27 } }, QColor(250, 170, 30), 1.0);
    Dot(p, QPointF(x - s * 0.4, y - s * 0.4), s * 0.05, InkColour);
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.1));
    p.drawArc(QRectF(x - s * 0.1, y - s * 0.15, s * 0.35, s * 0.3), 180 * 16, 180 * 16);
}

void Windmill(QPainter& p, double x, double ground, double s)
{
    Poly(p, { { x - s * 0.25, ground }, { x - s * 0.15, ground - s }, { x + s * 0.15, ground - s }, { x + s * 0.25, ground } },
        QColor(240, 230, 210), 1.5);
    Box(p, QRectF(x - s * 0.06, ground - s * 0.25, s * 0.12, s * 0.25), QColor(140, 90, 60), 1.2);
    Poly(p, { { x - s * 0.2, ground - s }, { x, ground - s * 1.2 }, { x + s * 0.2, ground - s } }, QColor(200, 80, 60), 1.4);
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(x, ground - s * 1.0);
        p.rotate(20 + i * 90);
        Box(p, QRectF(s * 0.08, -s * 0.09, s * 0.7, s * 0.18), QColor(250, 250, 245), 1.3);
        for (int k = 1; k < 4; ++k)
            Line(p, QPointF(s * (0.08 + k * 0.17), -s * 0.09), QPointF(s * (0.08 + k * 0.17), s * 0.09), 0.9);
        p.restore();
    }
    Ellipse(p, QPointF(x, ground - s), s * 0.07, s * 0.07, QColor(120, 80, 60), 1.2);
}

Pictures Farmyard()
{
    // Its own generator and seed, as in every scene.
    Random rnd(1300);
    Canvas canvas(400, 301);
    // The classic picture, which the filler below reads to see what lies under each drop point.
    const QImage& image = canvas.Small;
    canvas.Draw(rnd, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);

        Gradient(p, QRectF(0, 0, 400, 130), QColor(110, 180, 245), QColor(205, 235, 252));
        Sun(p, 352, 38, 22);
        Cloud(p, 60, 28, 70, rnd);
        Cloud(p, 190, 40, 84, rnd);
        Cloud(p, 280, 18, 50, rnd);
        Cloud(p, 250, 78, 44, rnd);
        for (auto [bx, by] : { std::pair { 120.0, 16.0 }, { 140, 30 }, { 300, 60 }, { 20, 70 }, { 230, 8 }, { 390, 84 } })
            Bird(p, bx, by, 5);

        // Far hill with a patchwork of fields.
        QPainterPath far;
        // A far hill whose shape drops to 200, where the ground drawn later covers its lower part.
        far.moveTo(0, 100);
        far.cubicTo(80, 70, 170, 74, 230, 92);
        far.cubicTo(290, 72, 360, 70, 400, 86);
        far.lineTo(400, 200);
        far.lineTo(0, 200);
        far.closeSubpath();
        Shape(p, far, QColor(140, 205, 100), 1.6);
        p.save();
        // Clipped to the hill, ten slanted strips make the fields.
        p.setClipPath(far);
        const std::vector<QColor> fields { QColor(230, 210, 100), QColor(120, 190, 80), QColor(200, 160, 90), QColor(170, 215, 110) };
        for (int i = 0; i < 10; ++i) {
            QPainterPath strip;
            // Each strip is 48 wide and leans 70 to the right between y 200 and 60. x0 runs from
            // −40 to 392, so the strips cover the whole hill.
            const double x0 = -40 + i * 48;
            strip.moveTo(x0, 200);
            strip.lineTo(x0 + 70, 60);
            strip.lineTo(x0 + 118, 60);
            strip.lineTo(x0 + 48, 200);
            strip.closeSubpath();
            // The fields cycle through four colours.
            Shape(p, strip, fields[i % 4], 1.0);
            p.setPen(Ink(0.8, fields[i % 4].darker(125)));
            // Four furrows, at 0.2, 0.4, 0.6 and 0.8 of the strip; the fifth step of k reaches 1
            // and stops.
            for (double k = 0.2; k < 1; k += 0.2)
                p.drawLine(QPointF(x0 + 48 * k, 200), QPointF(x0 + 70 + 48 * k, 60));
        }
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(Ink(1.6));
        // The hill's outline is drawn again over the clipped strips.
        p.drawPath(far);
        Windmill(p, 300, 104, 40);
        // Trees; the two right of 300 stand 20 higher, on the hill's right hump.
        for (double tx : { 200.0, 226.0, 370.0, 390.0 })
            Tree(p, tx, 108 + (tx > 300 ? -20 : 0), 18, QColor(70, 160, 70));
        // Three haystacks, each a little lower the further right it stands: y 128, 129.5 and
        // 132.5.
        for (double hx : { 250.0, 280.0, 340.0 })
            Ellipse(p, QPointF(hx, 128 + (hx - 250) * 0.05), 8, 6, QColor(240, 200, 90), 1.2);

        // Barn and silo.
        Box(p, QRectF(150, 62, 30, 120), QColor(150, 180, 200), 1.6);
        for (double sy = 76; sy < 180; sy += 12)
            Line(p, QPointF(150, sy), QPointF(180, sy), 0.9);
        QPainterPath siloTop;
        siloTop.moveTo(150, 62);
        siloTop.cubicTo(150, 44, 180, 44, 180, 62);
        siloTop.closeSubpath();
        Shape(p, siloTop, QColor(200, 80, 70), 1.5);
        // The barn roof, five points with a break at the shoulders. It is drawn before the walls,
        // whose top edge at 108 covers its lower edge.
        Poly(p, { { 28, 110 }, { 44, 72 }, { 90, 56 }, { 136, 72 }, { 152, 110 } }, QColor(150, 45, 45), 1.8);
        Box(p, QRectF(34, 108, 112, 80), QColor(215, 60, 55), 1.8);
        // Boards every 8 across the wall.
        for (double bx = 42; bx < 146; bx += 8)
            Line(p, QPointF(bx, 110), QPointF(bx, 186), 0.8, QColor(170, 40, 40));
        // Doors: a white frame and a red panel, a white X brace across it, then the split between
        // the two leaves.
        Box(p, QRectF(66, 130, 48, 58), QColor(250, 245, 235), 1.6);
        Box(p, QRectF(70, 134, 40, 54), QColor(200, 55, 50), 1.2);
        Line(p, QPointF(70, 134), QPointF(110, 188), 3, QColor(250, 245, 235));
        Line(p, QPointF(110, 134), QPointF(70, 188), 3, QColor(250, 245, 235));
        Line(p, QPointF(90, 134), QPointF(90, 188), 1.4);
        // A hay loft window with straw lines.
        Box(p, QRectF(78, 80, 24, 20), QColor(250, 245, 235), 1.5);
        Box(p, QRectF(82, 84, 16, 16), QColor(240, 200, 90), 1.0);
        for (double hx = 83; hx < 98; hx += 3)
            Line(p, QPointF(hx, 86), QPointF(hx + 1, 99), 0.8, QColor(200, 150, 50));
        // A flag on a pole above the roof's peak at (90, 56).
        Line(p, QPointF(90, 56), QPointF(90, 34), 1.4);
        Poly(p, { { 90, 34 }, { 102, 38 }, { 90, 42 } }, QColor(250, 200, 60), 1.2);

        // Grass and a path.
        QPainterPath ground;
        ground.moveTo(0, 178);
        ground.cubicTo(120, 170, 260, 176, 400, 170);
        ground.lineTo(400, 301);
        ground.lineTo(0, 301);
        ground.closeSubpath();
        QLinearGradient grassG(0, 170, 0, 301);
        grassG.setColorAt(0, QColor(120, 200, 80));
        grassG.setColorAt(1, QColor(80, 165, 60));
        p.setBrush(grassG);
        p.setPen(Ink(1.6));
        p.drawPath(ground);
        QPainterPath path;
        // The path leaves the barn doors, 74 to 106 wide at y 188, and widens to 170–215 at the
        // bottom edge.
        path.moveTo(74, 188);
        path.cubicTo(70, 230, 150, 240, 170, 301);
        path.lineTo(215, 301);
        path.cubicTo(190, 230, 110, 224, 106, 188);
        path.closeSubpath();
        Shape(p, path, QColor(225, 195, 140), 1.4);
        for (int i = 0; i < 30; ++i) {
            // Pebbles follow the path: t moves them down and to the right together, plus a
            // sideways jitter of up to 8.
            const double t = rnd.Real();
            Ellipse(p, QPointF(90 + t * 100 + rnd.Range(-8, 8), 196 + t * 100), rnd.Range(1.5, 3), rnd.Range(1, 2),
                QColor(200, 170, 120), 0.8);
        }
        // Seventy grass tufts over the lower ground.
        for (int i = 0; i < 70; ++i) {
            const double gx = rnd.Range(0, 400), gy = rnd.Range(196, 300);
            GrassTuft(p, gx, gy, rnd.Range(3, 5), QColor(50, 130, 45));
        }

        // Fence.
        const QColor wood(200, 150, 90);
        // Posts every 26 from x 182 to the right edge, with two rails across them.
        for (double fx = 182; fx < 400; fx += 26)
            Box(p, QRectF(fx, 168, 7, 36), wood, 1.4, 1);
        Box(p, QRectF(180, 176, 220, 6), wood.lighter(110), 1.3);
        Box(p, QRectF(180, 190, 220, 6), wood.lighter(110), 1.3);

        // Duck pond.
        Ellipse(p, QPointF(340, 236), 52, 18, QColor(90, 170, 230), 1.6);
        p.setPen(Ink(1.0, QColor(210, 240, 255)));
        p.setBrush(Qt::NoBrush);
        for (auto [wx, wy] : { std::pair { 305.0, 232.0 }, { 360, 244 }, { 340, 226 }, { 372, 234 } })
            p.drawArc(QRectF(wx, wy, 10, 5), 20 * 16, 140 * 16);
        for (double dx : { 320.0, 356.0 }) {
            Ellipse(p, QPointF(dx, 234), 9, 5, QColor(255, 255, 250), 1.3);
            Ellipse(p, QPointF(dx - 7, 227), 4, 4, QColor(255, 255, 250), 1.2);
            Poly(p, { { dx - 11, 227 }, { dx - 15, 228 }, { dx - 11, 229 } }, QColor(250, 170, 30), 0.9);
        }
        // Six reeds, alternate ones 4 shorter.
        for (int i = 0; i < 6; ++i)
            Line(p, QPointF(386 + i * 2.5, 232), QPointF(384 + i * 3.0, 214 - (i % 2) * 4), 1.4, QColor(70, 140, 60));

        // Flowers go down before the animals, so the animals cover any that fall under them.
        for (int i = 0; i < 26; ++i)
            Flower(p, rnd.Range(4, 396), rnd.Range(205, 298), rnd.Range(2.5, 3.8), rnd.Pick(Bright).lighter(120));
        Cow(p, 248, 224, 62);
        Pig(p, 70, 258, 44);
        Sheep(p, 330, 282, 42);
        Sheep(p, 22, 216, 30);
        Chicken(p, 136, 206, 20, QColor(255, 255, 250));
        Chicken(p, 164, 226, 18, QColor(230, 150, 80));
        Chicken(p, 126, 284, 22, QColor(255, 255, 250));
        Chicken(p, 260, 286, 18, QColor(200, 110, 60));
        // Little chicks.
        for (auto [cx, cy] : { std::pair { 200.0, 270.0 }, { 214, 276 }, { 388, 290 } }) {
            Ellipse(p, QPointF(cx, cy), 5, 4, QColor(255, 230, 80), 1.2);
            Dot(p, QPointF(cx - 2, cy - 1), 0.8, InkColour);
        }
    });

    // Birds go in the sky above 120. Below it, a flower goes only where the classic picture is
    // clearly green, its green above both red and blue by more than 30. Grass at (120, 200, 80)
    // passes; a white cow at (250, 250, 245) does not and gets nothing, so that cell may get
    // another try in the next pass.
    return FillPlainCells(canvas, rnd, [&rnd, &image](QPainter& q, double x, double y) {
        // Flowers only on the grass, never on an animal.
        const QColor under = image.pixelColor(int(x), int(y));
        if (y < 120)
            Bird(q, x, y, rnd.Range(4, 6));
        else if (under.green() > under.red() + 30 && under.green() > under.blue() + 30)
            Flower(q, x, y, rnd.Range(2.5, 3.5), rnd.Pick(Bright).lighter(120));
    });
}

// ---------------------------------------------------------------------------
// 301: hot-air balloons over a town.

void Balloon(QPainter& p, double cx, double cy, double r, const QColor& a, const QColor& b, const QColor& band)
{
    QPainterPath env;
    // The envelope: a teardrop from its mouth, 1.05 r below the centre, bulging to the sides and
    // rising to 1.1 r above it.
    env.moveTo(cx - r * 0.35, cy + r * 1.05);
    env.cubicTo(cx - r * 1.35, cy + r * 0.3, cx - r * 1.15, cy - r * 1.1, cx, cy - r * 1.1);
    env.cubicTo(cx + r * 1.15, cy - r * 1.1, cx + r * 1.35, cy + r * 0.3, cx + r * 0.35, cy + r * 1.05);
    env.closeSubpath();
    // Ropes run from the mouth's corners at ±0.33 r in to ±0.2 r at the basket top, 1.45 r below
    // the centre.
    const double basketTop = cy + r * 1.45;
    Line(p, QPointF(cx - r * 0.33, cy + r * 1.05), QPointF(cx - r * 0.2, basketTop), 1.1);
    Line(p, QPointF(cx + r * 0.33, cy + r * 1.05), QPointF(cx + r * 0.2, basketTop), 1.1);
    // A wicker basket 0.48 r wide with one weave line.
    Box(p, QRectF(cx - r * 0.24, basketTop, r * 0.48, r * 0.32), QColor(180, 120, 60), 1.3, 1.5);
    Line(p, QPointF(cx - r * 0.24, basketTop + r * 0.12), QPointF(cx + r * 0.24, basketTop + r * 0.12), 0.8);
    // A flat fill without outline; the gores, a band and a shine are clipped in next.
    Shape(p, env, a, 0);
    p.save();
    p.setClipPath(env);
    // Three lens-shaped gores in the second colour, bowing towards −0.6 r, 0 and +0.6 r, leaving
    // the first colour between them.
    for (int i = -2; i <= 2; i += 2) {
        QPainterPath gore;
        gore.moveTo(cx, cy - r * 1.2);
        gore.cubicTo(cx + i * r * 0.3 - r * 0.2, cy - r * 0.6, cx + i * r * 0.35 - r * 0.22, cy + r * 0.4, cx, cy + r * 1.1);
        gore.cubicTo(cx + i * r * 0.35 + r * 0.22, cy + r * 0.4, cx + i * r * 0.3 + r * 0.2, cy - r * 0.6, cx, cy - r * 1.2);
        Shape(p, gore, b, 0);
    }
    // A band 0.22 r tall just below the middle, wider than the envelope and trimmed by the clip.
    p.fillRect(QRectF(cx - r * 1.5, cy + r * 0.15, r * 3, r * 0.22), band);
    Shine(p, QPointF(cx - r * 0.45, cy - r * 0.45), r * 0.18, r * 0.32, 120);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.6));
    // Outline last, over everything clipped in.
    p.drawPath(env);
}

void Church(QPainter& p, double x, double ground)
{
    const QColor wall(245, 235, 215);
    // A tower 22 × 56 with a blue spire up to 96 above the ground and a cross on top.
    Box(p, QRectF(x, ground - 56, 22, 56), wall, 1.5);
    Poly(p, { { x - 2, ground - 56 }, { x + 11, ground - 96 }, { x + 24, ground - 56 } }, QColor(80, 110, 170), 1.5);
    Line(p, QPointF(x + 11, ground - 96), QPointF(x + 11, ground - 106), 1.4);
    Line(p, QPointF(x + 7, ground - 102), QPointF(x + 15, ground - 102), 1.4);
    // A clock face with two hands, 44 above the ground.
    Ellipse(p, QPointF(x + 11, ground - 44), 5, 5, QColor(255, 255, 255), 1.3);
    Line(p, QPointF(x + 11, ground - 44), QPointF(x + 11, ground - 47.5), 1.0);
    Line(p, QPointF(x + 11, ground - 44), QPointF(x + 13.5, ground - 44), 1.0);
    // The nave, 34 wide, stands against the tower's right side. Its roof slopes from 52 down to 36
    // above the ground, and it has two round-topped windows; the door is in the tower.
    Box(p, QRectF(x + 22, ground - 36, 34, 36), wall, 1.5);
    Poly(p, { { x + 22, ground - 36 }, { x + 22, ground - 52 }, { x + 58, ground - 36 } }, QColor(80, 110, 170), 1.4);
    for (double wx : { x + 28.0, x + 42.0 })
        Box(p, QRectF(wx, ground - 28, 7, 12), QColor(120, 200, 240), 1.1, 3.5);
    Box(p, QRectF(x + 6, ground - 20, 10, 20), QColor(150, 90, 60), 1.2, 5);
}

Pictures BalloonSky()
{
    // Its own generator and seed.
    Random rnd(1301);
    Canvas canvas(400, 301);
    canvas.Draw(rnd, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);

        // Three stops, from blue to pale at 0.6 and peach at 240. Below 240 the fill keeps the
        // last colour.
        QLinearGradient sky(0, 0, 0, 240);
        sky.setColorAt(0, QColor(80, 150, 235));
        sky.setColorAt(0.6, QColor(170, 205, 245));
        sky.setColorAt(1, QColor(255, 215, 175));
        p.fillRect(QRectF(0, 0, 400, 301), sky);
        Cloud(p, 40, 100, 60, rnd);
        Cloud(p, 180, 90, 70, rnd);
        Cloud(p, 330, 130, 80, rnd);
        Cloud(p, 260, 20, 54, rnd);
        Cloud(p, 110, 180, 54, rnd);
        Cloud(p, 370, 40, 44, rnd);
        Cloud(p, 230, 190, 46, rnd);
        for (auto [bx, by] : { std::pair { 30.0, 20.0 }, { 46, 30 }, { 150, 20 }, { 290, 80 }, { 300, 90 }, { 380, 190 },
                 { 20, 150 }, { 170, 150 } })
            Bird(p, bx, by, 5);

        // A balloon's place and radius, and three indices into Bright for its envelope, gores and
        // band.
        struct B {
            double x, y, r;
            int a, b, band;
        };
        // Nine balloons, each with band colour Bright[band].lighter(110).
        for (const B& b : { B { 98, 32, 11, 4, 2, 0 }, B { 350, 96, 12, 6, 7, 2 }, B { 30, 58, 14, 5, 2, 3 },
                 B { 220, 132, 16, 7, 2, 0 }, B { 270, 60, 22, 3, 5, 2 }, B { 80, 122, 24, 0, 2, 4 }, B { 170, 44, 26, 1, 5, 2 },
                 B { 340, 176, 20, 5, 6, 3 }, B { 140, 200, 14, 3, 0, 2 } })
            Balloon(p, b.x, b.y, b.r, Bright[b.a], Bright[b.b], Bright[b.band].lighter(110));
        // Sun setting behind the hills.
        p.setPen(Ink(1.6));
        // A setting sun, partly hidden by the hill drawn after it.
        QRadialGradient glow(QPointF(60, 220), 30);
        glow.setColorAt(0, QColor(255, 250, 170));
        glow.setColorAt(1, QColor(255, 180, 80));
        p.setBrush(glow);
        p.drawEllipse(QPointF(60, 222), 24, 24);

        QPainterPath hill;
        hill.moveTo(0, 232);
        hill.cubicTo(80, 206, 150, 212, 210, 226);
        hill.cubicTo(270, 206, 340, 204, 400, 222);
        hill.lineTo(400, 301);
        hill.lineTo(0, 301);
        hill.closeSubpath();
        Shape(p, hill, QColor(110, 190, 100), 1.6);
        // Pines every 16 to 30 along the hill's crest, their feet following 238 − 10·sin(x/60).
        for (double tx = 6; tx < 400; tx += rnd.Range(16, 30))
            PineTree(p, tx, 238 - 10 * std::sin(tx / 60), rnd.Range(14, 20), QColor(60, 140, 80));

        // The church spans x 196 to 254, and the loop below skips that stretch.
        Church(p, 196, 268);
        double x = -6;
        // Houses go left to right on the street line at 270 until past the right edge.
        while (x < 400) {
            // Width and height are drawn before the skip test, so a skipped step still takes two
            // random numbers.
            const double w = rnd.Range(26, 38), h = rnd.Range(24, 34);
            // A house starting between 186 and 254 would overlap the church, so the next one
            // starts at 256 instead.
            if (x > 186 && x < 254) {
                x = 256;
                continue;
            }
            House(p, x, 270, w, h, Bright[rnd.Int(0, 7)].lighter(150), Bright[rnd.Int(0, 7)], rnd);
            // A gap of 6 to 12 between houses.
            x += w + rnd.Range(6, 12);
        }
        // Street with cobbles.
        Box(p, QRectF(-2, 268, 404, 36), QColor(200, 190, 175), 1.6);
        // Rows every 7. fmod(cy, 14) shifts alternate rows by half a cobble pitch: cy 272 starts
        // at x 2, 279 at 9 and 286 at 2 again.
        for (double cy = 272; cy < 301; cy += 7)
            for (double cx = -4 + std::fmod(cy, 14); cx < 400; cx += 14)
                Box(p, QRectF(cx, cy, 11, 5), QColor(175, 165, 150).lighter(rnd.Int(95, 112)), 0.8, 2);
        // Bunting across the street.
        p.setBrush(Qt::NoBrush);
        p.setPen(Ink(1.0));
        // A rope across the left half of the street, sagging to about 248 at its middle.
        QPainterPath rope;
        rope.moveTo(0, 232);
        rope.quadTo(100, 262, 190, 236);
        p.drawPath(rope);
        // Eleven flags at twelfths of the rope; the two ends get none.
        for (int i = 1; i < 12; ++i) {
            // pointAtPercent measures along the path's length, so the flags are evenly spaced.
            const QPointF a = rope.pointAtPercent(i / 12.0);
            Poly(p, { a + QPointF(-4, 0), a + QPointF(4, 0), a + QPointF(0, 8) }, Bright[i % 8], 1.0);
        }
    });

    // Half the drops are a small balloon, raised 4 so its basket falls near the chosen spot; the
    // rest are birds.
    return FillPlainCells(canvas, rnd, [&rnd](QPainter& q, double x, double y) {
        if (rnd.Chance(0.5))
            Balloon(q, x, y - 4, rnd.Range(5, 7), rnd.Pick(Bright), rnd.Pick(Bright), QColor(255, 255, 255));
        else
            Bird(q, x, y, rnd.Range(4, 6));
    });
}

// ---------------------------------------------------------------------------
// 302: an underwater reef.

void Seaweed(QPainter& p, double x, double ground, double h, const QColor& colour, Random& rnd)
{
    QPainterPath stem;
    // A stem of four curves, each a quarter of h tall, bending out alternately right and left by a
    // random sway.
    stem.moveTo(x, ground);
    const double sway = rnd.Range(6, 12);
    for (int k = 1; k <= 4; ++k)
        stem.quadTo(x + (k % 2 ? sway : -sway), ground - h * (k - 0.5) / 4, x, ground - h * k / 4);
    p.setBrush(Qt::NoBrush);
    // Drawn twice: a 6.5-wide ink stroke, then a 4-wide coloured one over it, leaving an ink edge
    // 1.25 wide on each side.
    p.setPen(QPen(InkColour, 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(stem);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(stem);
}

void BranchCoral(QPainter& p, QPointF from, double angle, double length, int depth, const QColor& colour, Random& rnd)
{
    const QPointF to = from + QPointF(std::cos(angle), std::sin(angle)) * length;
    // Ink under colour, both thicker at higher depth: at depth 3 they are 7.3 and 5.6 wide.
    p.setPen(QPen(InkColour, 2.5 + depth * 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.setPen(QPen(colour, 0.8 + depth * 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // Depth d gives 2^(d+1) − 1 segments: depth 3 gives 15, and in the first coral their lengths
    // are 20, 15, 11.25 and about 8.4. The left branch and all its sub-branches take their random
    // angles before the right one.
    if (depth > 0) {
        BranchCoral(p, to, angle - rnd.Range(0.3, 0.6), length * 0.75, depth - 1, colour, rnd);
        BranchCoral(p, to, angle + rnd.Range(0.3, 0.6), length * 0.75, depth - 1, colour, rnd);
    }
}

void FanCoral(QPainter& p, double x, double ground, double r, const QColor& colour)
{
    // A fan from its foot at (x, ground) up to about 1.4 r, with ribs radiating and rings around
    // the foot, all clipped to it.
    QPainterPath fan;
    fan.moveTo(x, ground);
    fan.cubicTo(x - r * 1.3, ground - r * 0.6, x - r * 0.8, ground - r * 1.4, x, ground - r * 1.2);
    fan.cubicTo(x + r * 0.8, ground - r * 1.4, x + r * 1.3, ground - r * 0.6, x, ground);
    Shape(p, fan, colour, 1.5);
    p.save();
    p.setClipPath(fan);
    p.setPen(Ink(0.9, colour.darker(140)));
    // Eleven ribs from the foot, fanning from −1.25 r to +1.25 r at the top.
    for (int i = -5; i <= 5; ++i)
        p.drawLine(QPointF(x, ground), QPointF(x + i * r * 0.25, ground - r * 1.4));
    // Rings at 0.3, 0.6, 0.9 and 1.2 r; the next, 1.5, passes the bound of 1.4.
    for (double k = 0.3; k < 1.4; k += 0.3)
        p.drawEllipse(QPointF(x, ground), r * k, r * k);
    p.restore();
}

void BrainCoral(QPainter& p, double x, double ground, double r, const QColor& colour)
{
    // A dome 2 r wide whose top is about 0.8 r high.
    QPainterPath dome;
    dome.moveTo(x - r, ground);
    dome.cubicTo(x - r, ground - r * 1.1, x + r, ground - r * 1.1, x + r, ground);
    dome.closeSubpath();
    Shape(p, dome, colour, 1.6);
    p.save();
    p.setClipPath(dome);
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.0, colour.darker(150)));
    // Four wavy rows, at k 0.25, 0.47, 0.69 and 0.91 of 0.8 r. Each row is a chain of 6-wide
    // curves bending up or down by 3.
    for (double k = 0.25; k < 1; k += 0.22) {
        QPainterPath wiggle;
        wiggle.moveTo(x - r, ground - r * k * 0.8);
        for (double t = -r; t < r; t += 6)
            wiggle.quadTo(x + t + 3, ground - r * k * 0.8 - 3 * ((int(t / 6) % 2) ? 1 : -1), x + t + 6, ground - r * k * 0.8);
        p.drawPath(wiggle);
    }
    p.restore();
}

void Jellyfish(QPainter& p, double x, double y, double s, const QColor& colour)
{
    // Five tentacles go first, so the bell drawn after covers their tops.
    p.setBrush(Qt::NoBrush);
    for (int i = -2; i <= 2; ++i) {
        QPainterPath t;
        t.moveTo(x + i * s * 0.22, y);
        t.cubicTo(x + i * s * 0.22 + s * 0.2, y + s * 0.5, x + i * s * 0.22 - s * 0.2, y + s * 0.8, x + i * s * 0.25, y + s * 1.3);
        p.setPen(Ink(1.4, colour.darker(130)));
        p.drawPath(t);
    }
    QPainterPath bell;
    bell.moveTo(x - s * 0.6, y);
    bell.cubicTo(x - s * 0.6, y - s * 0.8, x + s * 0.6, y - s * 0.8, x + s * 0.6, y);
    // The bell's lower edge sags 0.075 s below its ends.
    bell.quadTo(x, y + s * 0.15, x - s * 0.6, y);
    Shape(p, bell, colour, 1.5);
    Shine(p, QPointF(x - s * 0.22, y - s * 0.35), s * 0.12, s * 0.08);
    Dot(p, QPointF(x - s * 0.15, y - s * 0.15), s * 0.05, InkColour);
    Dot(p, QPointF(x + s * 0.15, y - s * 0.15), s * 0.05, InkColour);
}

void Turtle(QPainter& p, double x, double y, double s)
{
    const QColor skin(150, 200, 110), shell(120, 160, 70);
    // Four flippers and the head go first; the shell drawn after covers their roots.
    Ellipse(p, QPointF(x - s * 0.55, y - s * 0.35), s * 0.35, s * 0.13, skin, 1.4);
    Ellipse(p, QPointF(x + s * 0.45, y - s * 0.4), s * 0.3, s * 0.12, skin, 1.4);
    Ellipse(p, QPointF(x - s * 0.55, y + s * 0.35), s * 0.28, s * 0.11, skin, 1.4);
    Ellipse(p, QPointF(x + s * 0.45, y + s * 0.35), s * 0.24, s * 0.1, skin, 1.4);
    Ellipse(p, QPointF(x + s * 0.9, y - s * 0.05), s * 0.22, s * 0.17, skin, 1.5);
    Dot(p, QPointF(x + s * 0.98, y - s * 0.1), s * 0.04, InkColour);
    QPainterPath back;
    back.addEllipse(QPointF(x, y), s * 0.72, s * 0.45);
    Shape(p, back, shell, 1.7);
    p.save();
    p.setClipPath(back);
    p.setPen(Ink(1.1, shell.darker(150)));
    p.setBrush(shell.lighter(120));
    // Nine hexagonal plates in three rows, clipped to the shell. Rows j = −1 and 1 are shifted
    // 0.21 s right, since j % 2 is −1 for j = −1 and so still nonzero.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            QPolygonF hex;
            for (int k = 0; k < 6; ++k)
                hex << QPointF(x + i * s * 0.42 + (j % 2 ? s * 0.21 : 0) + s * 0.16 * std::cos(k * art::Pi / 3),
                    y + j * s * 0.3 + s * 0.16 * std::sin(k * art::Pi / 3));
            p.drawPolygon(hex);
        }
    p.restore();
}

void Chest(QPainter& p, double x, double ground)
{
    // The chest box, a domed lid, two gold straps over both, a lock, and five coins on the lid.
    Box(p, QRectF(x, ground - 22, 40, 22), QColor(160, 100, 50), 1.6);
    QPainterPath lid;
    lid.moveTo(x - 2, ground - 22);
    lid.cubicTo(x, ground - 38, x + 40, ground - 38, x + 42, ground - 22);
    lid.closeSubpath();
    Shape(p, lid, QColor(180, 115, 60), 1.6);
    for (double sx : { x + 6.0, x + 32.0 })
        Box(p, QRectF(sx - 2, ground - 33, 4, 33), QColor(240, 200, 60), 1.1);
    Box(p, QRectF(x + 16, ground - 25, 8, 9), QColor(250, 210, 60), 1.2, 1);
    for (int i = 0; i < 5; ++i)
        Ellipse(p, QPointF(x + 10 + i * 5, ground - 33), 2.5, 2.5, QColor(255, 220, 60), 0.9);
}

Pictures Reef()
{
    // Its own generator and seed.
    Random rnd(1302);
    Canvas canvas(400, 301);
    canvas.Draw(rnd, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);

        // Light water at the top, deep blue at the bottom.
        Gradient(p, QRectF(0, 0, 400, 301), QColor(110, 215, 235), QColor(30, 95, 175));
        // Light shafts from the surface.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            // Six shafts, about one every 70, each a translucent quad (alpha 36) slanting down to
            // the left.
            const double x0 = 20 + i * 70 + rnd.Range(-10, 10);
            p.setBrush(QColor(255, 255, 255, 36));
            p.drawPolygon(QPolygonF({ QPointF(x0, 0), QPointF(x0 + 26, 0), QPointF(x0 - 30, 260), QPointF(x0 - 70, 260) }));
        }
        // Rippling surface.
        QPainterPath surface;
        surface.moveTo(0, 0);
        surface.lineTo(0, 10);
        // Twenty curves of 20 make the ripple line, each dipping to 16.
        for (int i = 0; i < 20; ++i)
            surface.quadTo(i * 20 + 10, 16, i * 20 + 20, 10);
        surface.lineTo(400, 0);
        surface.closeSubpath();
        Shape(p, surface, QColor(200, 245, 255), 1.4);

        // Sand floor.
        QPainterPath sand;
        // The sand floor, from about 240 down.
        sand.moveTo(0, 252);
        sand.cubicTo(100, 236, 180, 258, 260, 246);
        sand.cubicTo(320, 238, 370, 244, 400, 240);
        sand.lineTo(400, 301);
        sand.lineTo(0, 301);
        sand.closeSubpath();
        Shape(p, sand, QColor(240, 215, 150), 1.6);
        p.setBrush(Qt::NoBrush);
        // Forty small ripple arcs in the sand, each 12 × 5.
        for (int i = 0; i < 40; ++i) {
            const double sx = rnd.Range(0, 400), sy = rnd.Range(262, 300);
            p.setPen(Ink(1.0, QColor(205, 170, 110)));
            p.drawArc(QRectF(sx, sy, 12, 5), 20 * 16, 140 * 16);
        }

        // Rocks and coral.
        QPainterPath rocks;
        // Four overlapping ellipses merged into two rock heaps, one at each side.
        rocks.setFillRule(Qt::WindingFill);
        rocks.addEllipse(QPointF(40, 250), 52, 30);
        rocks.addEllipse(QPointF(96, 258), 36, 22);
        rocks.addEllipse(QPointF(340, 246), 50, 28);
        rocks.addEllipse(QPointF(392, 232), 30, 32);
        Shape(p, rocks.simplified(), QColor(150, 120, 160), 1.7);
        for (int i = 0; i < 12; ++i)
            Dot(p, QPointF(rnd.Chance(0.5) ? rnd.Range(10, 120) : rnd.Range(300, 395), rnd.Range(232, 262)), rnd.Range(1.5, 3),
                QColor(120, 90, 130));
        // Seaweed entries give x, height and a flag choosing between two greens; all are rooted at
        // 260.
        for (auto [sx, h, c] : { std::tuple { 130.0, 110.0, 0 }, { 142, 80, 1 }, { 272, 120, 0 }, { 284, 90, 1 }, { 8, 150, 1 },
                 { 20, 116, 0 }, { 380, 150, 0 }, { 230, 70, 1 } })
            Seaweed(p, sx, 260, h, c ? QColor(90, 190, 90) : QColor(60, 160, 110), rnd);
        // Two upright branch corals, and a smaller one tilted 0.2 to the right.
        BranchCoral(p, QPointF(60, 236), -art::Pi / 2, 20, 3, QColor(250, 120, 110), rnd);
        BranchCoral(p, QPointF(330, 232), -art::Pi / 2, 18, 3, QColor(255, 170, 70), rnd);
        BranchCoral(p, QPointF(200, 262), -art::Pi / 2 + 0.2, 14, 2, QColor(240, 110, 180), rnd);
        FanCoral(p, 110, 246, 28, QColor(180, 100, 220));
        FanCoral(p, 372, 222, 22, QColor(250, 90, 120));
        BrainCoral(p, 170, 268, 24, QColor(250, 200, 90));
        BrainCoral(p, 20, 236, 16, QColor(120, 210, 170));
        BrainCoral(p, 300, 262, 16, QColor(240, 140, 180));
        Chest(p, 232, 284);
        Star(p, 150, 284, 10, QColor(250, 120, 70), 1.4, 0.3);
        Star(p, 360, 284, 9, QColor(250, 200, 60), 1.4, -0.2);
        Star(p, 52, 288, 8, QColor(240, 90, 150), 1.3, 0.1);
        Shell(p, 290, 292, 8, QColor(255, 220, 230));
        Shell(p, 100, 294, 7, QColor(250, 240, 200));

        // Swimmers over the reef, drawn after all the floor so they stand in front.
        Turtle(p, 300, 150, 44);
        Jellyfish(p, 56, 60, 28, QColor(240, 170, 230));
        Jellyfish(p, 220, 40, 20, QColor(200, 180, 255));
        // A fish's place and size, Bright indices for its body and stripe (the stripe made
        // lighter), and whether it faces left.
        struct F {
            double x, y, s;
            int body, stripe;
            bool left;
        };
        for (const F& f : { F { 150, 80, 22, 1, 2, false }, F { 320, 58, 16, 2, 0, true }, F { 100, 140, 16, 7, 2, true },
                 F { 200, 170, 20, 0, 2, false }, F { 370, 110, 12, 6, 5, true }, F { 40, 190, 14, 3, 2, false },
                 F { 260, 100, 11, 4, 2, true }, F { 130, 205, 11, 5, 2, false }, F { 230, 218, 12, 2, 4, true },
                 F { 380, 194, 12, 1, 6, true }, F { 30, 118, 10, 6, 2, false } })
            Fish(p, f.x, f.y, f.s, Bright[f.body], Bright[f.stripe].lighter(130), f.left);
        // Four streams of five bubbles, each bubble 10 to 18 above the one before.
        for (int stream = 0; stream < 4; ++stream) {
            double bx = rnd.Range(20, 380), by = rnd.Range(120, 240);
            for (int k = 0; k < 5; ++k) {
                Bubble(p, bx + rnd.Range(-3, 3), by, rnd.Range(2, 4.5));
                by -= rnd.Range(10, 18);
            }
        }
    });

    // Six drops in ten are a pair of bubbles, one 9 above the other. The rest are a small fish of
    // random colour facing either way.
    return FillPlainCells(canvas, rnd, [&rnd](QPainter& q, double x, double y) {
        if (rnd.Chance(0.6)) {
            Bubble(q, x, y, rnd.Range(2.5, 4));
            Bubble(q, x + rnd.Range(-4, 4), y - 9, rnd.Range(1.5, 3));
        } else {
            Fish(q, x, y, rnd.Range(6, 8), rnd.Pick(Bright), QColor(255, 255, 255), rnd.Chance(0.5));
        }
    });
}

// ---------------------------------------------------------------------------
// 303: a fruit-and-flower market (400 x 284).

void FruitPile(QPainter& p, const QRectF& crate, int kind, Random& rnd)
{
    // The crate, with a slat across its middle.
    Box(p, crate, QColor(205, 160, 100), 1.5);
    Line(p, QPointF(crate.left(), crate.center().y()), QPointF(crate.right(), crate.center().y()), 1.0);
    const QColor colours[] = { QColor(230, 50, 50), QColor(255, 150, 30), QColor(250, 225, 60), QColor(130, 200, 60),
        QColor(140, 70, 170), QColor(240, 100, 130) };
    // kind picks the colour, wrapping every six. Kind 4 is small fruit (radius 3.2, the rest 5.2),
    // kind 2 is squashed to 0.8 of its height, and kinds 0 and 5 get stalks.
    const QColor c = colours[kind % 6];
    const double r = kind == 4 ? 3.2 : 5.2;
    // Three rows piled upward from the crate top, each 1.5 r higher, with odd rows shifted by r
    // and fruit 1.9 r apart. In a 26-wide crate with r 5.2 the rows hold 2, 2 and 1, because the
    // top row keeps only fruit in the crate's middle half.
    for (int row = 0; row < 3; ++row)
        for (double fx = crate.left() + r + (row % 2) * r; fx < crate.right() - r * 0.5; fx += r * 1.9) {
            const double fy = crate.top() - row * r * 1.5 + r * 0.4;
            if (row == 2 && (fx < crate.left() + crate.width() * 0.25 || fx > crate.right() - crate.width() * 0.25))
                continue;
            // Each fruit takes one random sideways jitter of up to 1.
            Ellipse(p, QPointF(fx + rnd.Range(-1, 1), fy), r, r * (kind == 2 ? 0.8 : 1.0), c, 1.2);
            Shine(p, QPointF(fx - r * 0.35, fy - r * 0.35), r * 0.25, r * 0.2, 140);
            if (kind == 0 || kind == 5)
                Line(p, QPointF(fx, fy - r), QPointF(fx + 1, fy - r - 2.5), 1.0);
        }
}

void Bouquet(QPainter& p, double x, double ground, const QColor& bucket, Random& rnd)
{
    for (int i = 0; i < 7; ++i) {
        // Seven stems run from near the bucket up to heads 30 to 52 above the ground; about three
        // in ten get a leaf.
        const double fx = x + rnd.Range(-14, 14), fy = ground - 30 - rnd.Range(0, 22);
        Line(p, QPointF(x + rnd.Range(-5, 5), ground - 20), QPointF(fx, fy), 1.4, QColor(60, 140, 60));
        if (rnd.Chance(0.3))
            Ellipse(p, QPointF(fx + 4, fy + 8), 4, 2, QColor(90, 180, 80), 1.0);
        Flower(p, fx, fy, rnd.Range(4, 6), rnd.Pick(Bright).lighter(115));
    }
    // The bucket goes last, covering the stems' lower ends.
    Poly(p, { { x - 13, ground - 24 }, { x + 13, ground - 24 }, { x + 10, ground }, { x - 10, ground } }, bucket, 1.5);
    Line(p, QPointF(x - 12, ground - 18), QPointF(x + 12, ground - 18), 1.0);
}

Pictures Market()
{
    // Its own generator and seed. This picture is 400 × 284, so its large twin is 2000 × 1420.
    Random rnd(1303);
    Canvas canvas(400, 284);
    canvas.Draw(rnd, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);

        Gradient(p, QRectF(0, 0, 400, 80), QColor(100, 175, 240), QColor(190, 225, 250));
        Cloud(p, 60, 16, 56, rnd);
        Cloud(p, 300, 12, 60, rnd);
        // Town houses behind the stalls.
        double x = -4;
        int n = 0;
        // Town houses side by side, 44 to 60 wide, until past the right edge; n cycles their wall
        // and roof colours.
        while (x < 400) {
            const double w = rnd.Range(44, 60), top = rnd.Range(18, 34);
            const QColor wall = Bright[(n * 3) % 8].lighter(155);
            Box(p, QRectF(x, top, w, 120 - top), wall, 1.6);
            Poly(p, { { x - 3, top }, { x + w / 2, top - 14 }, { x + w + 3, top } }, Bright[(n * 5 + 1) % 8].darker(110), 1.5);
            // Windows in rows every 20 from top + 8 while above 70, in columns every 16 from x +
            // 8, leaving at least 12 on the right. Each window gets a white sill.
            for (double wy = top + 8; wy < 70; wy += 20)
                for (double wx = x + 8; wx < x + w - 12; wx += 16) {
                    Box(p, QRectF(wx, wy, 9, 12), QColor(130, 200, 240), 1.2, 1);
                    Line(p, QPointF(wx - 2, wy + 12), QPointF(wx + 11, wy + 12), 2.0, QColor(240, 240, 235));
                }
            x += w;
            ++n;
        }
        // Bunting.
        for (int s = 0; s < 2; ++s) {
            QPainterPath rope;
            // Two ropes; the second hangs a little differently and its flags sit half a step along
            // from the first's.
            rope.moveTo(0, 30 + s * 8);
            rope.quadTo(100, 58 + s * 4, 200, 34 + s * 6);
            rope.quadTo(300, 60 + s * 2, 400, 32 + s * 6);
            p.setBrush(Qt::NoBrush);
            p.setPen(Ink(1.0));
            p.drawPath(rope);
            for (int i = 0; i < 22; ++i) {
                // 22 flags at (i + 0.5)/23 of the rope's length, shifted by a further half of a
                // twenty-third on the second rope.
                const QPointF a = rope.pointAtPercent((i + 0.5 + s * 0.5) / 23.0);
                Poly(p, { a + QPointF(-4.5, 0), a + QPointF(4.5, 0), a + QPointF(0, 10) }, Bright[(i + s * 3) % 8], 1.0);
            }
        }

        // Three stalls with striped awnings.
        const std::array<std::pair<QColor, QColor>, 3> awnings { std::pair { QColor(230, 60, 60), QColor(255, 250, 240) },
            { QColor(60, 170, 90), QColor(255, 250, 240) }, { QColor(60, 130, 220), QColor(255, 230, 90) } };
        for (int s = 0; s < 3; ++s) {
            // Stalls are 130 wide and 131 apart: 4–134, 135–265 and 266–396.
            const double left = 4 + s * 131, right = left + 130;
            Box(p, QRectF(left + 2, 88, 126, 98), QColor(120, 80, 60), 1.5);
            Box(p, QRectF(left + 6, 94, 118, 34), QColor(150, 100, 70), 1.2);
            // Upper shelf crates are kinds s·2 + k and lower ones s + 2k + 1, so neighbouring
            // stalls show different fruit.
            for (int k = 0; k < 4; ++k)
                FruitPile(p, QRectF(left + 8 + k * 29, 120, 26, 10), s * 2 + k, rnd);
            Box(p, QRectF(left + 4, 132, 122, 5), QColor(200, 150, 90), 1.2);
            for (int k = 0; k < 4; ++k)
                FruitPile(p, QRectF(left + 8 + k * 29, 162, 26, 14), s + k * 2 + 1, rnd);
            // Price tags.
            for (int k = 0; k < 4; ++k) {
                // A price tag under each upper crate, its mark in a Bright colour.
                Box(p, QRectF(left + 14 + k * 29, 140, 14, 9), QColor(255, 255, 245), 1.0, 1);
                Line(p, QPointF(left + 17 + k * 29, 144.5), QPointF(left + 25 + k * 29, 144.5), 1.2, Bright[(k + s) % 8].darker(120));
            }
            // The counter front with boards every 14, then the two awning posts.
            Box(p, QRectF(left - 1, 176, 132, 16), QColor(190, 140, 80), 1.6);
            for (double bx = left + 6; bx < right; bx += 14)
                Line(p, QPointF(bx, 178), QPointF(bx, 190), 0.8, QColor(150, 100, 60));
            Box(p, QRectF(left - 2, 60, 5, 132), QColor(140, 100, 70), 1.3);
            Box(p, QRectF(right - 3, 60, 5, 132), QColor(140, 100, 70), 1.3);
            QPainterPath awning;
            // The awning: a trapezoid top from y 60 down to 90, then a scalloped lower edge.
            awning.moveTo(left - 4, 90);
            awning.lineTo(left + 6, 60);
            awning.lineTo(right - 6, 60);
            awning.lineTo(right + 4, 90);
            // The path stands at the right end, so the eight scallops run right to left. Each goes
            // from x0 to x1 one scallop further left, is (130 + 8)/8 = 17.25 wide and dips to 100.
            for (int k = 8; k > 0; --k) {
                const double x1 = left - 4 + (k - 1) * (right - left + 8) / 8, x0 = left - 4 + k * (right - left + 8) / 8;
                awning.quadTo((x0 + x1) / 2, 100, x1, 90);
            }
            awning.closeSubpath();
            // Filled in the first colour without an outline; the stripes and outline follow.
            Shape(p, awning, awnings[s].first, 0);
            p.save();
            p.setClipPath(awning);
            // Every other strip (k = 0, 2, 4, 6) gets the second colour. Each strip is 60 tall,
            // covering the whole awning before the clip trims it.
            for (int k = 0; k < 8; k += 2) {
                const double x0 = left - 4 + k * (right - left + 8) / 8, w = (right - left + 8) / 8;
                p.fillRect(QRectF(x0, 50, w, 60), awnings[s].second);
            }
            p.restore();
            p.setBrush(Qt::NoBrush);
            p.setPen(Ink(1.6));
            // Outline last, over the stripes.
            p.drawPath(awning);
        }

        // Cobbled ground with flower buckets and baskets.
        Box(p, QRectF(-2, 192, 404, 94), QColor(205, 190, 170), 1.6);
        // Cobble rows every 8. fmod(cy, 16) staggers them by half a pitch: cy 196 starts at x −2
        // and 204 at 6.
        for (double cy = 196; cy < 284; cy += 8)
            for (double cx = -6 + std::fmod(cy, 16); cx < 400; cx += 16)
                Box(p, QRectF(cx, cy, 13, 6), QColor(185, 170, 150).lighter(rnd.Int(95, 112)), 0.8, 2.5);
        const std::vector<QColor> buckets { QColor(120, 170, 210), QColor(200, 200, 210), QColor(230, 120, 100), QColor(150, 200, 150) };
        // Nine bouquets about 44 apart, standing alternately at 250 and 258, their buckets cycling
        // through four colours.
        for (int i = 0; i < 9; ++i)
            Bouquet(p, 22 + i * 44 + rnd.Range(-4, 4), 250 + (i % 2) * 8, buckets[i % 4], rnd);
        // Five fruit baskets along the bottom. The fruit goes first, so the basket front covers
        // its lower half.
        for (int i = 0; i < 5; ++i) {
            const double bx = 44 + i * 80 + rnd.Range(-6, 6), by = 278;
            QPainterPath basket;
            basket.moveTo(bx - 18, by - 14);
            basket.lineTo(bx + 18, by - 14);
            basket.lineTo(bx + 14, by);
            basket.lineTo(bx - 14, by);
            basket.closeSubpath();
            for (int k = 0; k < 5; ++k)
                Ellipse(p, QPointF(bx - 12 + k * 6, by - 15 - (k % 2) * 3), 4.2, 4.2, Bright[(i + k) % 3 == 0 ? 0 : (i + k) % 3 + 1], 1.1);
            Shape(p, basket, QColor(210, 160, 90), 1.5);
            p.setPen(Ink(0.8, QColor(150, 100, 50)));
            // Two weave lines across the basket front.
            for (int k = 1; k < 3; ++k)
                p.drawLine(QPointF(bx - 18 + k * 1.3, by - 14 + k * 4.6), QPointF(bx + 18 - k * 1.3, by - 14 + k * 4.6));
        }
    });

    // Birds above 60, flowers below.
    return FillPlainCells(canvas, rnd, [&rnd](QPainter& q, double x, double y) {
        if (y < 60)
            Bird(q, x, y, rnd.Range(4, 6));
        else
            Flower(q, x, y, rnd.Range(3, 4.5), rnd.Pick(Bright).lighter(115));
    });
}

// ---------------------------------------------------------------------------
// 304: planets and a rocket in space.

void Planet(QPainter& p, double cx, double cy, double r, const QColor& colour, const QColor& band, bool bands)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(cx, cy), r, r);
    // A radial gradient centred up and left: light there, dark towards the lower right.
    QRadialGradient g(QPointF(cx - r * 0.4, cy - r * 0.4), r * 1.6);
    g.setColorAt(0, colour.lighter(140));
    g.setColorAt(1, colour.darker(140));
    p.setBrush(g);
    p.setPen(Ink(1.8));
    p.drawPath(disc);
    p.save();
    // Bands or spots are clipped to the disc, and the outline is drawn again over them.
    p.setClipPath(disc);
    if (bands) {
        p.setPen(QPen(band, r * 0.13));
        // Five curved bands from −0.6 r to +0.6 r, each 0.13 r thick. The bound 0.61 keeps the
        // last band despite rounding in the summed k.
        for (double k = -0.6; k <= 0.61; k += 0.3) {
            QPainterPath b;
            b.moveTo(cx - r, cy + k * r);
            b.quadTo(cx, cy + k * r + r * 0.12, cx + r, cy + k * r);
            p.setBrush(Qt::NoBrush);
            p.drawPath(b);
        }
    } else {
        // Otherwise four spots at fixed fractions of r, in the second colour.
        for (auto [dx, dy, rr] : { std::tuple { -0.3, -0.2, 0.22 }, { 0.35, 0.25, 0.16 }, { -0.1, 0.5, 0.12 }, { 0.4, -0.4, 0.1 } })
            Ellipse(p, QPointF(cx + dx * r, cy + dy * r), rr * r, rr * r * 0.85, band, 1.1);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.8));
    p.drawPath(disc);
}

void Rocket(QPainter& p, double x, double y, double s, double angle)
{
    p.save();
    // Drawn about the origin and turned by angle degrees; the restore at the end undoes both.
    p.translate(x, y);
    p.rotate(angle);
    QPainterPath flame;
    // Flame, inner flame and fins go first, so the body covers their roots.
    flame.moveTo(-s * 0.22, s * 0.9);
    flame.quadTo(0, s * 1.9, s * 0.22, s * 0.9);
    flame.closeSubpath();
    Shape(p, flame, QColor(255, 160, 40), 1.3);
    QPainterPath inner;
    inner.moveTo(-s * 0.12, s * 0.9);
    inner.quadTo(0, s * 1.45, s * 0.12, s * 0.9);
    Shape(p, inner, QColor(255, 240, 120), 0);
    Poly(p, { { -s * 0.3, s * 0.3 }, { -s * 0.6, s * 0.95 }, { -s * 0.3, s * 0.8 } }, QColor(230, 60, 60), 1.4);
    Poly(p, { { s * 0.3, s * 0.3 }, { s * 0.6, s * 0.95 }, { s * 0.3, s * 0.8 } }, QColor(230, 60, 60), 1.4);
    QPainterPath body;
    body.moveTo(0, -s);
    body.cubicTo(s * 0.45, -s * 0.6, s * 0.35, s * 0.6, s * 0.3, s * 0.9);
    body.lineTo(-s * 0.3, s * 0.9);
    body.cubicTo(-s * 0.35, s * 0.6, -s * 0.45, -s * 0.6, 0, -s);
    Shape(p, body, QColor(235, 235, 245), 1.7);
    p.save();
    p.setClipPath(body);
    // The red nose is the top 0.42 s of the body, clipped to it; the outline then goes over it
    // again.
    p.fillRect(QRectF(-s, -s, 2 * s, s * 0.42), QColor(230, 60, 60));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(Ink(1.7));
    p.drawPath(body);
    // A porthole with a glint.
    Ellipse(p, QPointF(0, -s * 0.1), s * 0.17, s * 0.17, QColor(120, 200, 250), 1.6);
    Shine(p, QPointF(-s * 0.05, -s * 0.15), s * 0.06, s * 0.05, 200);
    p.restore();
}

void Ufo(QPainter& p, double x, double y, double s)
{
    p.setPen(Qt::NoPen);
    // A translucent green beam, alpha 70, widening downward from under the saucer.
    p.setBrush(QColor(200, 255, 180, 70));
    p.drawPolygon(QPolygonF({ QPointF(x - s * 0.3, y + s * 0.2), QPointF(x + s * 0.3, y + s * 0.2), QPointF(x + s * 0.7, y + s * 1.3),
        QPointF(x - s * 0.7, y + s * 1.3) }));
    QPainterPath dome;
    dome.moveTo(x - s * 0.4, y);
    dome.cubicTo(x - s * 0.4, y - s * 0.6, x + s * 0.4, y - s * 0.6, x + s * 0.4, y);
    dome.closeSubpath();
    Shape(p, dome, QColor(150, 230, 250), 1.5);
    Ellipse(p, QPointF(x, y - s * 0.18), s * 0.12, s * 0.14, QColor(120, 220, 100), 1.2);
    // The saucer is drawn over the dome's base. Five lights run along it in Bright 0, 2, 4, 6 and
    // 0 again.
    Ellipse(p, QPointF(x, y + s * 0.05), s, s * 0.25, QColor(170, 170, 190), 1.7);
    for (int i = -2; i <= 2; ++i)
        Ellipse(p, QPointF(x + i * s * 0.35, y + s * 0.08), s * 0.07, s * 0.07, Bright[(i + 2) * 2 % 8], 1.0);
}

void Asteroid(QPainter& p, double x, double y, double r, Random& rnd)
{
    QPolygonF rock;
    for (int k = 0; k < 9; ++k) {
        // Nine corners at random radii from 0.75 to 1.1 r make a lumpy rock.
        const double a = k * 2 * art::Pi / 9, rr = r * rnd.Range(0.75, 1.1);
        rock << QPointF(x + rr * std::cos(a), y + rr * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(rock);
    path.closeSubpath();
    Shape(p, path, QColor(150, 130, 120), 1.4);
    Ellipse(p, QPointF(x - r * 0.25, y - r * 0.1), r * 0.22, r * 0.2, QColor(120, 100, 95), 0.9);
    Ellipse(p, QPointF(x + r * 0.3, y + r * 0.3), r * 0.15, r * 0.13, QColor(120, 100, 95), 0.9);
}

Pictures Space()
{
    // Its own generator and seed.
    Random rnd(1304);
    Canvas canvas(400, 301);
    canvas.Draw(rnd, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);

        Gradient(p, QRectF(0, 0, 400, 301), QColor(20, 20, 70), QColor(70, 30, 100));
        // Nebulae.
        for (auto [nx, ny, nr, c] : { std::tuple { 90.0, 70.0, 110.0, QColor(200, 80, 200, 90) }, { 330, 220, 120, QColor(60, 180, 220, 80) },
                 { 220, 140, 90, QColor(250, 120, 150, 60) }, { 40, 260, 90, QColor(100, 120, 250, 80) } }) {
            // Each nebula fades from its colour at the centre to the same colour, fully
            // transparent, at radius nr.
            QRadialGradient g(QPointF(nx, ny), nr);
            g.setColorAt(0, c);
            g.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QPointF(nx, ny), nr, nr);
        }
        // 520 dots, seven in ten white and the rest light Bright colours.
        for (int i = 0; i < 520; ++i) {
            const QColor c = rnd.Chance(0.7) ? QColor(255, 255, 255) : rnd.Pick(Bright).lighter(150);
            Dot(p, QPointF(rnd.Range(0, 400), rnd.Range(0, 301)), rnd.Range(0.5, 1.4), c);
        }
        for (int i = 0; i < 40; ++i)
            Sparkle(p, rnd.Range(0, 400), rnd.Range(0, 301), rnd.Range(3, 6), QColor(255, 250, 210));
        // Comet.
        QLinearGradient tail(250, 30, 160, 0);
        // The comet's tail fades from near-white at the head to clear at its far end, along the
        // line from (250, 30) to (160, 0).
        tail.setColorAt(0, QColor(255, 255, 220, 220));
        tail.setColorAt(1, QColor(150, 220, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(tail);
        p.drawPolygon(QPolygonF({ QPointF(246, 26), QPointF(160, -4), QPointF(150, 14), QPointF(246, 36) }));
        Ellipse(p, QPointF(250, 31), 6, 6, QColor(255, 250, 200), 1.4);

        // Saturn-like planet with its ring in front and behind.
        const double sx = 300, sy = 96, sr = 46;
        // The whole ring goes first, behind the planet, in a frame turned 16° about the planet's
        // centre. An 11-wide ink stroke, an 8-wide gold one and a thin brown line leave 1.5 of ink
        // showing at each edge.
        p.save();
        p.translate(sx, sy);
        p.rotate(-16);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(InkColour, 11));
        p.drawEllipse(QPointF(0, 0), sr * 1.75, sr * 0.45);
        p.setPen(QPen(QColor(240, 210, 140), 8));
        p.drawEllipse(QPointF(0, 0), sr * 1.75, sr * 0.45);
        p.setPen(QPen(QColor(200, 150, 90), 1.5));
        p.drawEllipse(QPointF(0, 0), sr * 1.75, sr * 0.45);
        p.restore();
        // The planet covers the middle of the ring.
        Planet(p, sx, sy, sr, QColor(240, 160, 80), QColor(220, 110, 60, 200), true);
        p.save();
        p.translate(sx, sy);
        p.rotate(-16);
        // The ring is drawn again, clipped to y ≥ 0 in the turned frame, so its lower half passes
        // in front of the planet.
        p.setClipRect(QRectF(-sr * 2, 0, sr * 4, sr));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(InkColour, 11));
        p.drawEllipse(QPointF(0, 0), sr * 1.75, sr * 0.45);
        p.setPen(QPen(QColor(240, 210, 140), 8));
        p.drawEllipse(QPointF(0, 0), sr * 1.75, sr * 0.45);
        p.setPen(QPen(QColor(200, 150, 90), 1.5));
        p.drawEllipse(QPointF(0, 0), sr * 1.75, sr * 0.45);
        p.restore();

        // A blue and green world, a cratered moon, a small red planet.
        Planet(p, 70, 232, 46, QColor(70, 140, 230), QColor(90, 190, 90), false);
        Planet(p, 150, 62, 24, QColor(200, 200, 210), QColor(160, 160, 175), false);
        Planet(p, 368, 246, 20, QColor(230, 90, 70), QColor(190, 60, 50), true);
        Planet(p, 30, 40, 12, QColor(120, 220, 200), QColor(60, 170, 160), true);
        // The rocket, centred at (206, 196) and turned 35°.
        Rocket(p, 206, 196, 34, 35);
        Ufo(p, 100, 132, 26);
        // Satellite.
        p.save();
        // The satellite, turned 20° anticlockwise: two solar panels spanning −44 to −12 and 12 to
        // 44 with grid lines every 8, a gold body between them, and an antenna with a red tip.
        p.translate(282, 254);
        p.rotate(-20);
        for (int side : { -1, 1 }) {
            const QRectF panel(side < 0 ? -44 : 12, -8, 32, 16);
            Box(p, panel, QColor(60, 90, 200), 1.4);
            for (double gx = panel.left() + 8; gx < panel.right(); gx += 8)
                Line(p, QPointF(gx, panel.top()), QPointF(gx, panel.bottom()), 0.8, QColor(160, 190, 250));
            Line(p, QPointF(panel.left(), 0), QPointF(panel.right(), 0), 0.8, QColor(160, 190, 250));
        }
        Box(p, QRectF(-12, -11, 24, 22), QColor(230, 200, 80), 1.5, 3);
        Line(p, QPointF(0, -11), QPointF(0, -22), 1.3);
        Ellipse(p, QPointF(0, -23), 3, 3, QColor(240, 70, 70), 1.0);
        p.restore();
        // Four asteroids, then three stars.
        Asteroid(p, 170, 262, 10, rnd);
        Asteroid(p, 190, 284, 6, rnd);
        Asteroid(p, 380, 160, 9, rnd);
        Asteroid(p, 232, 92, 7, rnd);
        Star(p, 40, 150, 9, QColor(255, 230, 90), 1.3);
        Star(p, 350, 20, 8, QColor(255, 230, 90), 1.3, 0.3);
        Star(p, 240, 284, 7, QColor(255, 200, 220), 1.2);
    });

    // Half the drops are stars of random colour and turn, half are sparkles.
    return FillPlainCells(canvas, rnd, [&rnd](QPainter& q, double x, double y) {
        if (rnd.Chance(0.5))
            Star(q, x, y, rnd.Range(4, 7), rnd.Pick(Bright).lighter(130), 1.1, rnd.Range(0, 1));
        else
            Sparkle(q, x, y, rnd.Range(4, 7), QColor(255, 250, 210));
    });
}

// The large picture as a PNG of 256 colours, like its classic twin; read
// back to make sure that is what landed on disk.
bool SaveLargePng(const QImage& picture, const QString& path)
{
    // Creates the samples folder and any parents first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QImage indexed = art::Quantise(picture);
    QImageWriter writer(path, "png");
    writer.setQuality(0); // the smallest file: PNG loses nothing either way
    if (!writer.write(indexed)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    // Reads the file back and compares its size with the picture's. An unreadable file gives a
    // null image of size 0 × 0 and fails the check.
    const QImage back(path, "png");
    if (back.size() != picture.size()) {
        std::fprintf(stderr, "%s did not come back as a %dx%d picture\n", qPrintable(path), picture.width(),
            picture.height());
        return false;
    }
    // QFileInfo::size is a qint64, printed with %lld.
    std::printf("%s: %dx%d, %lld bytes\n", qPrintable(path), back.width(), back.height(), QFileInfo(path).size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument: the resources folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_pictures <resources folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // Each save runs before && ok, so every file is still attempted after a failure, and the exit
    // code is 1 if any failed.
    auto save = [&](const Pictures& pictures, const QString& classic, const QString& large) {
        ok = art::SaveIndexedBmp(pictures.Small, root + classic) && ok;
        ok = SaveLargePng(pictures.Large, root + large) && ok;
    };
    // Each scene is drawn in full here, then its classic picture is saved with art::SaveIndexedBmp
    // and its large one as a PNG under samples/.
    save(Seaside(), QStringLiteral("/data/Sample.bmp"), QStringLiteral("/samples/Sample.png"));
    save(Farmyard(), QStringLiteral("/bitmaps/300.bmp"), QStringLiteral("/samples/300.png"));
    save(BalloonSky(), QStringLiteral("/bitmaps/301.bmp"), QStringLiteral("/samples/301.png"));
    save(Reef(), QStringLiteral("/bitmaps/302.bmp"), QStringLiteral("/samples/302.png"));
    save(Market(), QStringLiteral("/bitmaps/303.bmp"), QStringLiteral("/samples/303.png"));
    save(Space(), QStringLiteral("/bitmaps/304.bmp"), QStringLiteral("/samples/304.png"));
    return ok ? 0 : 1;
}
