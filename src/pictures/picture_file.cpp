/*
 * Reads a picture file whole through Qt's image reader, with EXIF orientation applied, and raises
 * EInvalidGraphic naming the file whenever that fails.
 */
#include "pictures/picture_file.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

QImage LoadPictureFile(const QString& fileName)
{
    if (fileName.isEmpty())
        throw EInvalidGraphic(QStringLiteral("沒有指定圖片檔。"));
    // A missing path and a folder both fail this test, so both get the not-found message.
    if (!QFileInfo(fileName).isFile())
        throw EInvalidGraphic(QStringLiteral("無法開啟圖片「%1」：找不到檔案。").arg(QDir::toNativeSeparators(fileName)));
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("無法讀取圖片「%1」：%2。").arg(QDir::toNativeSeparators(fileName), reader.errorString()));
    return image;
}
