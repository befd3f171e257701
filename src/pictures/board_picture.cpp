#include "pictures/board_picture.h"

#include "pictures/fitting.h"
#include "pictures/own_picture.h"
#include "pictures/samples.h"
#include "platform/errors.h"

QImage PictureForBox(const TPictureSource& source, QSize box)
{
    switch (source.Kind) {
    case TPictureSource::Image:
        return FitPicture(source.Picture, box);
    case TPictureSource::Resource:
        return SamplePicture(source.ResourceId, box);
    case TPictureSource::File:
    case TPictureSource::OwnFile: {
        // The own-picture reader judges the file (missing, no picture, cut
        // short, too large) with its own words, and reads it at the box's size.
        TOwnPicture own = source.Kind == TPictureSource::File ? LoadStartPicture(source.FileName, box)
                                                              : LoadOwnPicture(source.FileName, box);
        if (!own.Ok())
            throw EInvalidGraphic(own.Error);
        return std::move(own.Picture);
    }
    case TPictureSource::None:
        break;
    }
    throw EInvalidGraphic(QStringLiteral("沒有圖片。"));
}
