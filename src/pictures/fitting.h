#pragma once
// Fitting a picture into the 500 x 400 board, proportions kept.

#include <QImage>
#include <QSize>

// The fitted size of a pw x ph picture. The arithmetic runs in extended
// precision so that pictures come out exactly as they always have: a width
// that decides the scale can end one pixel short of 500 (400 x 301 gives
// 499 x 376). Raises EInvalidGraphic for a picture without pixels.
QSize FittedSize(int pw, int ph);

// The picture stretched to its fitted size, 32 bits per pixel.
QImage FitPicture(const QImage& picture);
