#include "pictures/fitting.h"

#include "platform/errors.h"

QSize FittedSize(int pw, int ph)
{
    if (pw <= 0 || ph <= 0)
        throw EInvalidGraphic(QStringLiteral("The picture has no pixels (%1 x %2)").arg(pw).arg(ph));
    // Each product is formed in extended precision and kept as a double.
    const double byWidth = static_cast<double>(static_cast<long double>(pw) * 0.002L);
    const double byHeight = static_cast<double>(static_cast<long double>(ph) * 0.0025L);
    const double scale = byWidth >= byHeight ? byWidth : byHeight;
    const long double s = scale;
    const auto width = static_cast<int>(static_cast<long double>(pw) / s);
    const auto height = static_cast<int>(static_cast<long double>(ph) / s);
    return QSize(width, height);
}

QImage FitPicture(const QImage& picture)
{
    const QSize size = FittedSize(picture.width(), picture.height());
    if (size.width() <= 0 || size.height() <= 0)
        throw EInvalidGraphic(QStringLiteral("The picture is too narrow to be used (%1 x %2)")
                                  .arg(picture.width())
                                  .arg(picture.height()));
    QImage source = picture.convertToFormat(QImage::Format_RGB32);
    if (source.size() == size)
        return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
