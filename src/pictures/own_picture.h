#pragma once
// A picture file of the player's own, read straight at the size the board
// shows it: a 48-megapixel photo never exists at full size in memory.

#include <QImage>
#include <QSize>
#include <QString>

struct TOwnPicture {
    QImage Picture;  // fitted, 32 bits per pixel; null when Error is set
    QString Error;   // names the file and says why it cannot be used
    QSize Decoded;   // the size the reader decoded at: the fitted size when
                     // the picture is larger, else its whole stored size
    bool Ok() const { return Error.isEmpty(); }
};

// Reads fileName, EXIF orientation honoured, fitted into the board's box
// (board pixels; the classic box when none is given) exactly as FitPicture
// sizes the whole decoded picture. A picture larger than its
// fitted size is decoded by the image reader at that size; one that is not
// comes out pixel for pixel as FitPicture makes it. Never raises: a missing
// file, a folder, a file that is no picture or is cut short, and a picture
// too large to decode even scaled all give an Error.
TOwnPicture LoadOwnPicture(const QString& fileName);
TOwnPicture LoadOwnPicture(const QString& fileName, QSize box);

// The open dialog's name filters: every format the image reader knows, then
// all files.
QStringList PictureNameFilters();

// Whether the bytes of a file of this format hold the whole picture, as far
// as its headers tell: the image readers of some formats fill what is missing
// of a truncated file with black and call it a success.
bool PictureDataComplete(const QByteArray& format, const uchar* data, qint64 size);
