#pragma once
// Where the finished-picture window opens: beside the board, never over it
// nor over the pieces lying loose on the play area, while there is room.
//
// Widget-free: the window feeds it the screen's free area, the board's
// visible rectangle and the loose pieces' rectangles, all on the desktop in
// logical pixels, and the size it wants; it answers with a place.

#include <QList>
#include <QRect>
#include <QSize>

// The place for a window of the wanted size (cut to the screen, proportions
// kept, never below smallest). Looked for in this order: right of the board,
// at its top; anywhere on the play area's free part (playArea, empty for
// none) nearest there; the screen's right edge, top then bottom; left of the
// board; below and above it; then anywhere on the screen nearest the board's
// right side; then the same at smaller sizes down to smallest. With no free
// place at all, the one that covers least of the board, then of the pieces.
QRect GuidePlace(const QRect& screen, const QRect& playArea, const QRect& board, const QList<QRect>& loose,
    QSize wanted, QSize smallest);

// Whether a stored place can be used: enough of it (its caption's band)
// lies on one of the screens to be taken hold of and moved.
bool GuidePlaceOnScreens(const QRect& place, const QList<QRect>& screens);

// The guide panel inside the main window (where the window system places
// no window of the program's), dragged by its caption strip: from moved by
// delta, kept within area so far as it fits, its top left first.
QRect GuideMoved(const QRect& from, QPoint delta, const QRect& area);

// The same panel sized by its lower right corner dragged by delta: its
// picture (the panel less frame, the non-picture width and height around
// it) keeps its proportions, the panel never below smallest nor, where it
// can be helped, past area's right and bottom edges. The top left stays.
QRect GuideSized(const QRect& from, QPoint delta, QSize frame, QSize smallest, const QRect& area);
