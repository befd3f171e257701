#pragma once
// Quarter turns, always clockwise: of a bitmap and of a whole piece.
//
// A turn of a W x H bitmap gives an H x W one in which source pixel (x, y)
// lands at (H - 1 - y, x): the top row becomes the right-hand column, the
// left-hand column becomes the top row read from right to left.

#include "puzzle/piece.h"

#include <QImage>
#include <QtGlobal>
#include <exception>
#include <functional>

// How the model reports an error that it survives (the shell shows it in the
// standard error box).
using TErrorReport = std::function<void(const std::exception&)>;

// A row-addressable pixel buffer that someone else owns. Packed rows (1 and 4
// bits per pixel) hold their first pixel in the most significant bits of the
// first byte, unless LsbFirst says the bits of a byte run the other way.
struct TPixelRows {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;     // 1, 4, 8, 16, 24 or 32
    qsizetype BytesPerLine = 0;
    uchar* Bits = nullptr;    // row 0, the top row; row y at Bits + y * BytesPerLine
    bool LsbFirst = false;    // only for 1 bit per pixel

    uchar* Row(int y) const { return Bits + qsizetype(y) * BytesPerLine; }
};

// The bytes a packed row of that many pixels needs, rounded up to whole
// 32-bit words.
qsizetype PaddedRowBytes(int bitsPerPixel, int width);

// Turns src into dst, which must already be src.Height wide and src.Width
// high with the same pixel layout. Packed rows of dst are cleared first, so
// their padding ends up zero. Raises EInvalidGraphic for sizes that do not
// match or an unsupported number of bits per pixel.
void TurnPixels(const TPixelRows& src, const TPixelRows& dst);

// The buffer description of a QImage. Raises EInvalidGraphic for a format
// whose pixels are not 1, 8, 16, 24 or 32 bits wide.
TPixelRows PixelRowsOf(QImage& image);

// Returns src turned a quarter turn clockwise, with its format and palette.
// An empty bitmap comes back as it is. When the turn fails the error goes to
// report and src comes back unturned.
QImage TurnBitmap(QImage src, const TErrorReport& report);

// Turns a piece a quarter turn clockwise about its body's top-left corner:
// both bitmaps, Turns, the body offsets and the position. pieceWidth and
// pieceHeight are the grid cell's size (the upright body).
void TurnPiece(TPieceInfo& piece, int pieceWidth, int pieceHeight, const TErrorReport& report);

// The same as `times` quarter turns one after the other, with the pixels
// moved once.
QImage TurnBitmapBy(QImage src, int times, const TErrorReport& report);
void TurnPieceBy(TPieceInfo& piece, int times, int pieceWidth, int pieceHeight, const TErrorReport& report);

// The pixels of src turned `times` quarter turns clockwise into dst, which
// the caller made of the turned size and src's format (8, 16, 24 or 32 bits
// a pixel); every pixel of dst is written.
void TurnBitmapInto(const QImage& src, QImage& dst, int times);

// What one quarter turn does to Turns, the body offsets and the position,
// given the width of the image after that turn.
void MoveTurnedBody(TPieceInfo& piece, int imageWidth, int pieceWidth, int pieceHeight);
