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
// pixels, 140 x 105 logical, so that the reduced picture stays sharp.
QImage MakeViewImage(const QImage& picture, qreal ratio = 1.0);
