#pragma once
// The guide picture of the finished-picture window: the current picture
// reduced into 140 x 105, proportions kept, centred between white bars.

#include <QImage>
#include <QRect>

inline constexpr int ViewImageWidth = 140;
inline constexpr int ViewImageHeight = 105;

// Where a pw x ph picture is drawn inside the 140 x 105 guide, or inside a
// guide of another size (the same guide in a screen's own pixels).
QRect ViewImageRect(int pw, int ph);
QRect ViewImageRect(int pw, int ph, QSize guide);

// The guide bitmap for a picture; plain white for an empty one. On a screen
// with ratio device pixels to a logical one it is made at the screen's own
// pixels, 140 x 105 logical (or the size the player gave the window), so
// that the reduced picture stays sharp: always reduced from the picture
// itself, never from a smaller guide.
QImage MakeViewImage(const QImage& picture, qreal ratio = 1.0, QSize logical = QSize(ViewImageWidth, ViewImageHeight));
