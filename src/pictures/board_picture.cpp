#include "pictures/board_picture.h"

#include "pictures/fitting.h"
#include "pictures/own_picture.h"
#include "pictures/picture_file.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <algorithm>

namespace {

bool IsClassicBox(QSize box) { return box == QSize(500, 400); }

} // namespace

QImage FitPictureToBox(const QImage& picture, QSize box)
{
    if (IsClassicBox(box))
        return FitPicture(picture);
    if (picture.width() <= 0 || picture.height() <= 0)
        throw EInvalidGraphic(QStringLiteral("The picture has no pixels (%1 x %2)").arg(picture.width()).arg(picture.height()));
    // The larger boards scale by the tighter of the two sides, as the classic
    // fitting does; the classic board keeps its own historical rounding.
    const qint64 pw = picture.width(), ph = picture.height();
    QSize size;
    if (pw * box.height() >= ph * box.width())
        size = QSize(box.width(), int(std::max<qint64>(1, ph * box.width() / pw)));
    else
        size = QSize(int(std::max<qint64>(1, pw * box.height() / ph)), box.height());
    QImage source = picture.convertToFormat(QImage::Format_RGB32);
    if (source.size() == size)
        return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureForBox(const TPictureSource& source, QSize box)
{
    switch (source.Kind) {
    case TPictureSource::Image:
        return FitPictureToBox(source.Picture, box);
    case TPictureSource::Resource:
        return FitPictureToBox(LoadBitmapResource(source.ResourceId), box);
    case TPictureSource::File:
        return FitPictureToBox(LoadPictureFile(source.FileName), box);
    case TPictureSource::OwnFile: {
        // The own-picture reader judges the file (missing, no picture, cut
        // short, too large) with its own words for every board.
        TOwnPicture own = LoadOwnPicture(source.FileName);
        if (!own.Ok())
            throw EInvalidGraphic(own.Error);
        if (IsClassicBox(box))
            return std::move(own.Picture);
        // A larger board reads the file again for its own size.
        return FitPictureToBox(LoadPictureFile(source.FileName), box);
    }
    case TPictureSource::None:
        break;
    }
    throw EInvalidGraphic(QStringLiteral("No picture"));
}
