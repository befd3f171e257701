#pragma once
// The program's built-in bitmaps, looked up by their numeric id: edge masks
// 100..131, textures 200..205, sample pictures 300..304.

#include <QImage>
#include <QString>

// Loads bitmap resource id as stored (1-bit masks stay 1-bit, 8-bit pictures
// keep their palette). Raises EInvalidGraphic when there is no such bitmap.
QImage LoadBitmapResource(int id);

// True when a bitmap with that id is built in.
bool HasBitmapResource(int id);

// The folder of the running executable, with a trailing separator. The
// game's own files are looked for there first (platform/datafiles.h).
QString ExeFolder();
