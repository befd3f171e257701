#include "puzzle/board_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ClassicWidth = 500;
constexpr int ClassicHeight = 400;
constexpr int MaxBoardSide = 16384;

// Rounds a * b / c to nearest for non-negative values, in 64 bits so that
// no board size can overflow it.
int MulDivRound(long long a, long long b, long long c)
{
    return int((a * b + c / 2) / c);
}

} // namespace

int TBoardGeometry::ToBoard(int logical) const
{
    if (logical < 0)
        return -MulDivRound(-(long long)logical, ScalePercent, 100);
    return MulDivRound(logical, ScalePercent, 100);
}

int TBoardGeometry::ToLogical(int board) const
{
    if (board < 0)
        return -MulDivRound(-(long long)board, 100, ScalePercent);
    return MulDivRound(board, 100, ScalePercent);
}

int TBoardGeometry::BoardLength(int classicPixels) const
{
    if (classicPixels <= 0)
        return classicPixels;
    // The box grows by the smaller of its two factors, so that a length
    // keeps its share of the narrower side.
    const long long byW = (long long)BoxWidth * ClassicHeight;
    const long long byH = (long long)BoxHeight * ClassicWidth;
    const int n = MulDivRound(classicPixels, std::min(byW, byH), (long long)ClassicWidth * ClassicHeight);
    return std::max(1, ToBoard(n));
}

int TBoardGeometry::ScreenLength(int classicPixels) const
{
    if (classicPixels <= 0)
        return classicPixels;
    return std::max(1, ToBoard(classicPixels));
}

bool TBoardGeometry::IsValid() const
{
    if (Size < 0 || Size >= BoardSizeCount)
        return false;
    if (ScalePercent < 100 || ScalePercent > 400)
        return false;
    if (BoxWidth < 2 || BoxHeight < 2)
        return false;
    if ((long long)BoxWidth * ScalePercent > MaxBoardSide * 100LL
        || (long long)BoxHeight * ScalePercent > MaxBoardSide * 100LL)
        return false;
    const QSize box = BoardBox();
    return (long long)box.width() * box.height() <= MaxBoardPixels;
}

TBoardGeometry MakeBoardGeometry(int size, QSize visiblePlayArea, double devicePixelRatio)
{
    TBoardGeometry g;
    g.Size = (size >= 0 && size < BoardSizeCount) ? size : bsClassic;
    double dpr = std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    g.ScalePercent = std::clamp(int(std::lround(dpr * 100.0)), 100, 400);
    switch (g.Size) {
    case bsLarge:
        g.BoxWidth = 750;
        g.BoxHeight = 600;
        break;
    case bsHuge:
        g.BoxWidth = 1000;
        g.BoxHeight = 800;
        break;
    case bsFitWindow:
        // The play area keeps a 2-pixel border around the board on every side;
        // a window smaller than the classic board still gets the classic one.
        g.BoxWidth = std::max(ClassicWidth, visiblePlayArea.width() - 4);
        g.BoxHeight = std::max(ClassicHeight, visiblePlayArea.height() - 4);
        break;
    default:
        break;
    }
    const int maxLogical = MaxBoardSide * 100 / g.ScalePercent;
    g.BoxWidth = std::min(g.BoxWidth, maxLogical);
    g.BoxHeight = std::min(g.BoxHeight, maxLogical);
    // A window larger than the huge board at the largest scale gets a box of
    // that many pixels, of its own shape: every piece of a cut and every
    // saved game is bounded by it.
    const QSize box = g.BoardBox();
    const double pixels = double(box.width()) * box.height();
    if (pixels > double(MaxBoardPixels)) {
        const double shrink = std::sqrt(double(MaxBoardPixels) / pixels);
        g.BoxWidth = std::max(2, int(g.BoxWidth * shrink));
        g.BoxHeight = std::max(2, int(g.BoxHeight * shrink));
        while ((long long)g.BoardBox().width() * g.BoardBox().height() > MaxBoardPixels)
            --(g.BoxWidth >= g.BoxHeight ? g.BoxWidth : g.BoxHeight);
    }
    return g;
}

namespace {

// floor(a * p / 100) and ceil(a * p / 100) for any sign of a.
long long FloorScaled(long long a, long long num, long long den)
{
    const long long n = a * num;
    return n >= 0 ? n / den : -((-n + den - 1) / den);
}

long long CeilScaled(long long a, long long num, long long den) { return -FloorScaled(-a, num, den); }

} // namespace

QRect BoardRectCovering(const TBoardGeometry& g, const QRect& logical)
{
    // At 1x a board pixel is a logical one: the rectangle as it is.
    if (g.ScalePercent == 100 || logical.isEmpty())
        return logical;
    const long long p = std::max(g.ScalePercent, 1);
    const long long l = FloorScaled(logical.left(), p, 100);
    const long long t = FloorScaled(logical.top(), p, 100);
    const long long r = CeilScaled((long long)logical.left() + logical.width(), p, 100);
    const long long b = CeilScaled((long long)logical.top() + logical.height(), p, 100);
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

QRect LogicalRectCovering(const TBoardGeometry& g, const QRect& board)
{
    if (g.ScalePercent == 100 || board.isEmpty())
        return board;
    const long long p = std::max(g.ScalePercent, 1);
    const long long l = FloorScaled(board.left(), 100, p);
    const long long t = FloorScaled(board.top(), 100, p);
    const long long r = CeilScaled((long long)board.left() + board.width(), 100, p);
    const long long b = CeilScaled((long long)board.top() + board.height(), 100, p);
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

QPoint BoardPointAt(const TBoardGeometry& g, QPointF logical)
{
    // A hair above the product: a device pixel divided into a logical point
    // and multiplied back must not come out a pixel short.
    const double r = g.Ratio();
    return QPoint(int(std::floor(logical.x() * r + 1e-6)), int(std::floor(logical.y() * r + 1e-6)));
}
