#include "puzzle/edge_outlines.h"

#include <QtMath>

#include <cmath>
#include <vector>

namespace {

constexpr double Size = 100;

// A point of an outline with the direction in which the outline passes it
// (degrees, 0 to the right, 90 downwards) and how far that direction pulls.
struct TNode {
    double X, Y, Angle, Pull = 1.0;
};

// Everything below the side's line, reaching well past the square so that
// no edge of the square shows as an outline.
QPainterPath Below(double leftY, double rightY)
{
    QPainterPath path(QPointF(-10, leftY));
    path.lineTo(Size + 10, rightY);
    path.lineTo(Size + 10, Size + 10);
    path.lineTo(-10, Size + 10);
    path.closeSubpath();
    return path;
}

// A smooth outline through the nodes from the left end of the side to the
// right end; the piece lies below it.
QPainterPath Outline(const std::vector<TNode>& nodes)
{
    QPainterPath path(QPointF(nodes.front().X, nodes.front().Y));
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const TNode& a = nodes[i];
        const TNode& b = nodes[i + 1];
        const double chord = std::hypot(b.X - a.X, b.Y - a.Y) / 3.0;
        const double ra = qDegreesToRadians(a.Angle);
        const double rb = qDegreesToRadians(b.Angle);
        path.cubicTo(QPointF(a.X + std::cos(ra) * chord * a.Pull, a.Y + std::sin(ra) * chord * a.Pull),
            QPointF(b.X - std::cos(rb) * chord * b.Pull, b.Y - std::sin(rb) * chord * b.Pull),
            QPointF(b.X, b.Y));
    }
    path.lineTo(Size + 10, nodes.back().Y);
    path.lineTo(Size + 10, Size + 10);
    path.lineTo(-10, Size + 10);
    path.lineTo(-10, nodes.front().Y);
    path.closeSubpath();
    return path;
}

QPainterPath Straight() { return Below(50, 50); }

// The line from the left end to x0, whatever rises above it from x0 to x1
// (drawn by `rise`), and the line on to the right end; the body below.
// Built as one outline, never by uniting shapes, which would flatten the
// curves into corners that show at large sizes.
template <typename F>
QPainterPath Raised(double x0, double x1, F&& rise)
{
    QPainterPath path(QPointF(-10, 50));
    path.lineTo(x0, 50);
    rise(path);
    path.lineTo(x1, 50);
    path.lineTo(Size + 10, 50);
    path.lineTo(Size + 10, Size + 10);
    path.lineTo(-10, Size + 10);
    path.closeSubpath();
    return path;
}

// A round knob: a disc standing on the side, cut off by it. Its columns are
// x0..x1 and its top row `top`, counted in whole units as the masks are.
QPainterPath RoundKnob(int x0, int x1, int top)
{
    const double r = (x1 - x0 + 1) / 2.0;
    const double cx = x0 + r;
    const double cy = top + r; // above the line: every knob's disc crosses it
    const double half = std::sqrt(r * r - (50 - cy) * (50 - cy));
    const double below = qRadiansToDegrees(std::asin((50 - cy) / r));
    return Raised(cx - half, cx + half, [&](QPainterPath& path) {
        // From where the circle leaves the line on the left, over its top,
        // down to the line on the right.
        path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 180 + below, -(180 + 2 * below));
    });
}

// A rectangular tab over the columns x0..x1 from row `top` down to the line.
QPainterPath Tab(int x0, int x1, int top)
{
    return Raised(x0, x1 + 1, [&](QPainterPath& path) {
        path.lineTo(x0, top);
        path.lineTo(x1 + 1, top);
    });
}

QPainterPath Mirrored(const QPainterPath& path)
{
    QTransform mirror(-1, 0, 0, 1, Size, 0);
    return mirror.map(path);
}

// The wavy sides of set 0: a shoulder dipping into the body on each side of
// a knob on a narrow neck, and a low bulge towards one end.
QPainterPath Wavy100()
{
    return Outline({
        { 0, 50, 0 },
        { 11.3, 50, 0 },
        { 25, 58.9, 0, 1.2 },
        { 41.0, 50.6, -62 },
        { 44.6, 42.5, -95 },
        { 36.3, 27.5, -90, 1.15 },
        { 50, 17.2, 0, 1.3 },
        { 63.7, 27.5, 90, 1.15 },
        { 55.4, 42.5, 95 },
        { 62.4, 50.4, 35 },
        { 73, 55.9, 0, 1.2 },
        { 84.6, 50, 0 },
        { 92.5, 48.1, 0 },
        { 97.9, 50, 0 },
        { 100, 50, 0 },
    });
}

QPainterPath Wavy102()
{
    return Outline({
        { 0, 50, 0 },
        { 2.3, 50, 0 },
        { 22, 63.9, 0, 1.2 },
        { 44.3, 50.6, -70 },
        { 45.6, 42, -95 },
        { 38.3, 29, -90, 1.15 },
        { 49, 18.2, 0, 1.3 },
        { 59.7, 29, 90, 1.15 },
        { 51.6, 42, 95 },
        { 52.6, 50.6, 60 },
        { 62.5, 58.9, 0, 1.1 },
        { 74.5, 50, -35 },
        { 86.5, 43.1, 0, 1.2 },
        { 98.7, 50, 0 },
        { 100, 50, 0 },
    });
}

QPainterPath Wavy104()
{
    return Outline({
        { 0, 50, 0 },
        { 3.3, 50, 0 },
        { 18, 55.9, 0, 1.2 },
        { 33.6, 50.4, -55 },
        { 38.4, 43.5, -100 },
        { 31.3, 31, -90, 1.15 },
        { 47, 21.2, 0, 1.3 },
        { 62.7, 31, 90, 1.15 },
        { 47.6, 43.5, 100 },
        { 49.6, 50.6, 50 },
        { 60, 60.9, 0, 1.2 },
        { 71.6, 50.3, -30 },
        { 74.4, 49.4, -20 },
        { 86, 46.1, 0, 1.2 },
        { 100, 49.6, 10 },
    });
}

} // namespace

std::optional<QPainterPath> EdgeOutline(int id)
{
    switch (id) {
    case 100: return Wavy100();
    case 102: return Wavy102();
    case 104: return Wavy104();
    case 106: return Mirrored(Wavy104());
    case 108:
    case 110:
    case 112:
    case 114: return Straight();
    case 116: return RoundKnob(14, 35, 33);
    case 118: return RoundKnob(34, 65, 20);
    case 120: return RoundKnob(61, 85, 31);
    case 122: return RoundKnob(38, 62, 29);
    case 124: return Tab(38, 62, 31);
    case 126: return Tab(22, 39, 31);
    case 128: return Tab(30, 68, 37);
    case 130: return Tab(41, 59, 23);
    default: return std::nullopt;
    }
}
