#pragma once
// Fitting a picture into the board's box, proportions kept: the classic
// 500 x 400 box or any other, counted in board pixels.

#include <QImage>
#include <QSize>

// The fitted size of a pw x ph picture, as it has always been computed in
// x87 extended precision and the same on every compiler: a width that decides
// the scale can end one pixel short of 500 (400 x 301 gives 499 x 376).
// Raises EInvalidGraphic for a picture without pixels.
QSize FittedSize(int pw, int ph);

// The classic box, in which the sizes above hold.
inline constexpr QSize ClassicBox(500, 400);

// The fitted size of a pw x ph picture in any box. The classic box gives
// exactly FittedSize(pw, ph); every other box is filled exactly along the
// side that decides (on a tie the width), and the other side is the exact
// proportion truncated: 400 x 301 in 2000 x 1600 gives 2000 x 1505. Integer
// arithmetic throughout. Raises EInvalidGraphic for a picture or a box
// without pixels.
QSize FittedSize(int pw, int ph, QSize box);

// The picture as an image viewer shows it over white, 32 bits per pixel
// without alpha: a transparent background or a fading edge comes out white
// or blended with white, never in the colours the file hides under it.
QImage OverWhite(const QImage& picture);

// The picture stretched to its fitted size, 32 bits per pixel; in the
// classic box, or in the given one. In any other box than the classic one a
// fitted picture fits to its own size again; the classic sizes do not (499 x
// 376 fitted again is 500 x 376), so a fitted picture is never fitted twice.
QImage FitPicture(const QImage& picture);
QImage FitPicture(const QImage& picture, QSize box);
