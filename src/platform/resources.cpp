/*
 * Maps numeric bitmap ids to the program's Qt resource files and finds the running executable's
 * folder.
 */
#include "platform/resources.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
// Id 100 becomes ":/bitmaps/100.bmp".
QString ResourcePath(int id) { return QStringLiteral(":/bitmaps/%1.bmp").arg(id); }
} // namespace

bool HasBitmapResource(int id) { return QFile::exists(ResourcePath(id)); }

QImage LoadBitmapResource(int id)
{
    QImage image;
    // A failed load throws instead of returning a null image.
    if (!image.load(ResourcePath(id), "BMP"))
        throw EInvalidGraphic(QStringLiteral("Resource %1 not found").arg(id));
    return image;
}

QString ExeFolder()
{
    QString dir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // The separator is added only when missing, so callers can append a file name directly.
    if (!dir.isEmpty() && !dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}
