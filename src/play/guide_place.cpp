/*
 * Finds where a window of a wanted size can open so that it clears a board rectangle (by an
 * 8-pixel margin) and a list of loose rectangles. It tries a fixed list of candidate spots, then
 * searches a 16-pixel grid, and shrinks the size by quarters down to a smallest size. If nothing
 * is free, it picks the candidate that covers least. Separate pure functions check whether a
 * stored place can still be grabbed on some screen, and compute a dragged move or a corner resize
 * for a panel kept within an area.
 */
#include "play/guide_place.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The room left between the guide and what it keeps clear of.
constexpr int Gap = 8;

// Computed in long long so large rectangles cannot overflow int; an empty rectangle counts as
// zero.
long long Area(const QRect& r) { return r.isEmpty() ? 0 : 1LL * r.width() * r.height(); }

// The board is kept clear with Gap on every side, while loose rectangles only must not be touched.
// An empty board is skipped, so with no loose rectangles every place is free.
bool Free(const QRect& place, const QRect& board, const QList<QRect>& loose)
{
    if (!board.isEmpty() && place.intersects(board.adjusted(-Gap, -Gap, Gap, Gap)))
        return false;
    return std::none_of(loose.begin(), loose.end(), [&](const QRect& r) { return place.intersects(r); });
}

// Shifts without shrinking: on a screen whose right edge is 1919, a 400-wide place at left 1700
// moves to left 1520.
QRect Within(QRect place, const QRect& screen)
{
    place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() - place.width() + 1));
    place.moveTop(std::clamp(place.top(), screen.top(), screen.bottom() - place.height() + 1));
    return place;
}

// Only shrinks, never grows. For example, 1200x800 into 1000x1000 gives 1000x666, because Qt's
// scaling truncates.
QSize Fitted(QSize wanted, QSize room)
{
    if (wanted.width() <= room.width() && wanted.height() <= room.height())
        return wanted;
    return wanted.scaled(room, Qt::KeepAspectRatio);
}

// The preferred places of a w x h window, each within the screen.
QList<QRect> Preferred(const QRect& screen, const QRect& board, QSize size)
{
    // GuidePlace relies on the first entry being right of the board whenever a board exists.
    const int w = size.width(), h = size.height();
    QList<QRect> places;
    if (!board.isEmpty()) {
        places << QRect(board.right() + 1 + Gap, board.top(), w, h);
    }
    places << QRect(screen.right() + 1 - w, screen.top(), w, h)
           << QRect(screen.right() + 1 - w, screen.bottom() + 1 - h, w, h);
    if (!board.isEmpty()) {
        // Below and above are right-aligned with the board's right edge.
        places << QRect(board.left() - Gap - w, board.top(), w, h)
               << QRect(board.right() + 1 - w, board.bottom() + 1 + Gap, w, h)
               << QRect(board.right() + 1 - w, board.top() - Gap - h, w, h);
    }
    // After clamping, a candidate may overlap the board; Free decides whether it can be used.
    for (QRect& p : places)
        p = Within(p, screen);
    return places;
}

// Any free place on the screen, nearest the board's top right corner (the
// screen's top right without a board).
QRect Anywhere(const QRect& screen, const QRect& board, const QList<QRect>& loose, QSize size)
{
    const QPoint aim = board.isEmpty() ? QPoint(screen.right() + 1 - size.width(), screen.top())
                                       : QPoint(board.right() + 1 + Gap, board.top());
    constexpr int Step = 16;
    QRect best;
    long long bestDistance = std::numeric_limits<long long>::max();
    // Free is tested only for points nearer than the best so far. Ties keep the first point
    // scanned, top to bottom and left to right.
    auto consider = [&](int x, int y) {
        const QRect place(x, y, size.width(), size.height());
        const long long dx = x - aim.x(), dy = y - aim.y();
        const long long distance = dx * dx + dy * dy;
        if (distance < bestDistance && Free(place, board, loose)) {
            best = place;
            bestDistance = distance;
        }
    };
    // The std::min in each step lands the last column and row exactly on right and bottom, so with
    // left 0 and right 100 the columns are 0, 16, …, 96, 100.
    const int right = screen.right() + 1 - size.width();
    const int bottom = screen.bottom() + 1 - size.height();
    for (int y = screen.top();; y = std::min(y + Step, bottom)) {
        for (int x = screen.left();; x = std::min(x + Step, right)) {
            consider(x, y);
            if (x >= right)
                break;
        }
        if (y >= bottom)
            break;
    }
    // Stays a null QRect when no grid point is free, which callers test with isNull.
    return best;
}

} // namespace

QRect GuidePlace(const QRect& screen, const QRect& playArea, const QRect& board, const QList<QRect>& loose,
    QSize wanted, QSize smallest)
{
    const QRect area = playArea.intersected(screen);
    // With no screen, nothing else is tried.
    if (screen.isEmpty())
        return QRect(QPoint(0, 0), wanted);
    // Keeping smallest at least 1x1 stops the shrinking below from reaching 0x0.
    smallest = smallest.boundedTo(screen.size()).expandedTo(QSize(1, 1));
    const QSize first = Fitted(wanted, screen.size()).expandedTo(smallest);

    // Smaller and smaller, while there is no free place at the size before.
    for (QSize size = first;;) {
        const QList<QRect> preferred = Preferred(screen, board, size);
        // With a board, its right side wins outright. Without a board, the play-area search comes
        // before the screen corners.
        if (!board.isEmpty() && Free(preferred.front(), board, loose))
            return preferred.front();
        // Over the play area's free part rather than over the window's
        // other parts.
        if (area.width() >= size.width() && area.height() >= size.height()) {
            const QRect there = Anywhere(area, board, loose, size);
            if (!there.isNull())
                return there;
        }
        for (const QRect& p : preferred)
            if (Free(p, board, loose))
                return p;
        const QRect any = Anywhere(screen, board, loose, size);
        if (!any.isNull())
            return any;
        if (size == smallest || (size.width() <= smallest.width() && size.height() <= smallest.height()))
            break;
        // Each round takes three quarters: 800x600 becomes 600x450, then 450x337, never below
        // smallest.
        size = QSize(size.width() * 3 / 4, size.height() * 3 / 4).expandedTo(smallest);
    }

    // No room at all: the place that covers least of the board, then of the
    // pieces.
    QRect best;
    // The board's overlap is compared first, and the loose overlap only breaks ties. Loose
    // rectangles that overlap each other are counted once each.
    long long bestBoard = std::numeric_limits<long long>::max();
    long long bestLoose = std::numeric_limits<long long>::max();
    for (const QRect& p : Preferred(screen, board, smallest)) {
        const long long onBoard = Area(p.intersected(board));
        long long onLoose = 0;
        for (const QRect& r : loose)
            onLoose += Area(p.intersected(r));
        if (onBoard < bestBoard || (onBoard == bestBoard && onLoose < bestLoose)) {
            best = p;
            bestBoard = onBoard;
            bestLoose = onLoose;
        }
    }
    // Always set, since Preferred returns at least two places and the first beats the maximum.
    return best;
}

bool GuidePlaceOnScreens(const QRect& place, const QList<QRect>& screens)
{
    if (place.isEmpty())
        return false;
    // The caption's band: without it on a screen the window cannot be moved.
    const QRect band(place.left(), place.top(), place.width(), std::min(place.height(), 24));
    // The band must show at least 40 by 8 pixels on a single screen, or all of its width or height
    // when smaller. A 30-wide place needs its whole width visible.
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) {
        const QRect seen = s.intersected(band);
        return seen.width() >= std::min(band.width(), 40) && seen.height() >= std::min(band.height(), 8);
    });
}

QRect GuideMoved(const QRect& from, QPoint delta, const QRect& area)
{
    QRect to = from.translated(delta);
    // Too large for the area, its caption (top left) stays in sight.
    to.moveLeft(std::max(area.left(), std::min(to.left(), area.right() + 1 - to.width())));
    to.moveTop(std::max(area.top(), std::min(to.top(), area.bottom() + 1 - to.height())));
    return to;
}

QRect GuideSized(const QRect& from, QPoint delta, QSize frame, QSize smallest, const QRect& area)
{
    // Clamped to at least 1 so the divisions below never divide by zero.
    const double pw = std::max(1, from.width() - frame.width());
    const double ph = std::max(1, from.height() - frame.height());
    // The pointer's larger pull sets the scale, as a corner handle does.
    double k = std::max((pw + delta.x()) / pw, (ph + delta.y()) / ph);
    // The scale at which the panel just reaches smallest on its tighter side.
    const double least = std::max((smallest.width() - frame.width()) / pw, (smallest.height() - frame.height()) / ph);
    // The scale that reaches area's right or bottom edge from the fixed top left.
    const double most = std::min((area.right() + 1 - from.left() - frame.width()) / pw,
        (area.bottom() + 1 - from.top() - frame.height()) / ph);
    k = std::min(k, most);
    // least is applied after most, so smallest wins when the two conflict.
    k = std::max(k, least);
    // The max guards against rounding taking the panel below smallest.
    const int w = std::max(smallest.width(), frame.width() + int(std::lround(pw * k)));
    const int h = std::max(smallest.height(), frame.height() + int(std::lround(ph * k)));
    return QRect(from.topLeft(), QSize(w, h));
}
