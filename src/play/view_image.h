#pragma once
// The guide picture of the finished-picture window: the current picture
// reduced into 140 x 105, proportions kept, centred between white bars.

#include <QImage>
#include <QRect>

inline constexpr int ViewImageWidth = 140;
inline constexpr int ViewImageHeight = 105;

// Where a pw x ph picture is drawn inside the 140 x 105 guide.
QRect ViewImageRect(int pw, int ph);

// The guide bitmap for a picture; plain white for an empty one.
QImage MakeViewImage(const QImage& picture);
