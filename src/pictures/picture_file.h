#pragma once
// Reading a picture file through Qt's image readers.

#include <QImage>
#include <QString>

// Raises EInvalidGraphic naming the file when it cannot be read as a picture.
QImage LoadPictureFile(const QString& fileName);
