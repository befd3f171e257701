#pragma once
// The built-in sample pictures at any board size.
//
// Each sample exists twice, drawn from the same strokes: the classic bitmap
// (ids 300..304, 400 x 301 or 400 x 284, 8 bits per pixel) that the chooser's
// thumbnails and the classic board use, and the same drawing five times as
// large, enough for the largest board on a screen scaled 2x. A board larger
// than the classic picture gets the large drawing brought down to its size,
// never the classic one blown up.

#include "pictures/own_picture.h"

#include <QImage>
#include <QSize>
#include <QString>

// How many times the classic size the large drawings are.
inline constexpr int LargeSampleScale = 5;

// The large drawing of sample id, 32 bits per pixel, or a null image when it
// is not built in.
QImage LargeSampleArt(int id);

// Sample id fitted into box (board pixels) exactly as FitPicture fits the
// classic bitmap: the same size, and in the classic box the same pixels. A
// larger fitted size is made from the large drawing; should that be missing,
// from the classic bitmap after all. Raises EInvalidGraphic for an id that is
// no sample or a box without pixels.
QImage SamplePicture(int id, QSize box);

// The start picture file read for a board of this box, as LoadOwnPicture
// reads it; but when the file is the game's own start picture (byte for byte
// the one it ships) and the box wants it larger than it is, the picture is
// made from the same drawing five times as large instead of enlarged. The
// classic box always gets the file as LoadOwnPicture gives it.
TOwnPicture LoadStartPicture(const QString& fileName, QSize box);
