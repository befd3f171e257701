#pragma once
// Fitting a picture into the 500 x 400 board, proportions kept.

#include <QImage>
#include <QSize>

// The fitted size of a pw x ph picture, as it has always been computed in
// x87 extended precision and the same on every compiler: a width that decides
// the scale can end one pixel short of 500 (400 x 301 gives 499 x 376).
// Raises EInvalidGraphic for a picture without pixels.
QSize FittedSize(int pw, int ph);

// The picture stretched to its fitted size, 32 bits per pixel.
QImage FitPicture(const QImage& picture);
