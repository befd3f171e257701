#include "pictures/picture_file.h"

#include "platform/errors.h"

#include <QFileInfo>
#include <QImageReader>

QImage LoadPictureFile(const QString& fileName)
{
    if (fileName.isEmpty())
        throw EInvalidGraphic(QStringLiteral("No picture file named"));
    if (!QFileInfo(fileName).isFile())
        throw EInvalidGraphic(QStringLiteral("Cannot open picture \"%1\": file not found").arg(fileName));
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Cannot read picture \"%1\": %2").arg(fileName, reader.errorString()));
    return image;
}
