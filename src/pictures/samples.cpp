#include "pictures/samples.h"

#include "pictures/fitting.h"
#include "pictures/sel_samp.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

namespace {

// Whether the file holds exactly the start picture the game ships.
bool IsOwnStartPicture(const QString& fileName)
{
#ifdef QUILTRA_START_PICTURE_SHA256
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return hash.result().toHex() == QByteArray(QUILTRA_START_PICTURE_SHA256);
#else
    Q_UNUSED(fileName);
    return false;
#endif
}

QImage LargeArt(const QString& name)
{
    QImageReader reader(QStringLiteral(":/samples/%1.png").arg(name), "png");
    QImage art = reader.read();
    if (art.isNull())
        return {};
    return art.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage LargeSampleArt(int id) { return LargeArt(QString::number(id)); }

QImage SamplePicture(int id, QSize box)
{
    if (id < FirstSampleId || id >= FirstSampleId + SampleCount)
        throw EInvalidGraphic(QStringLiteral("沒有編號 %1 的範例圖片。").arg(id));
    const QImage classic = LoadBitmapResource(id);
    const QSize fitted = FittedSize(classic.width(), classic.height(), box);
    // The classic box keeps the look it always had, whatever the bitmaps.
    if (box == ClassicBox || (fitted.width() <= classic.width() && fitted.height() <= classic.height()))
        return FitPicture(classic, box);
    const QImage large = LargeSampleArt(id);
    if (large.isNull())
        return FitPicture(classic, box);
    if (large.size() == fitted)
        return large;
    // The large drawing has the classic one's proportions exactly, so it fits
    // to the same size; it is stretched to that size all the same.
    return large.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TOwnPicture LoadStartPicture(const QString& fileName, QSize box)
{
    TOwnPicture own = LoadOwnPicture(fileName, box);
    if (!own.Ok() || box == ClassicBox)
        return own;
    const QSize shown = own.Picture.size();
    const bool enlarged = shown.width() > own.Decoded.width() || shown.height() > own.Decoded.height();
    if (!enlarged || !IsOwnStartPicture(fileName))
        return own;
    const QImage large = LargeArt(QStringLiteral("Sample"));
    // The drawing must be the file's, proportions and all.
    if (large.isNull() || large.size() != own.Decoded * LargeSampleScale)
        return own;
    own.Picture = large.size() == shown ? large : large.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return own;
}
