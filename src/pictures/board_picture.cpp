/*
 * Turns a picture source into pixels for a given board box, and works back from pixels to a
 * source. PictureForBox switches on the source kind to the fitter, the sample maker or one of the
 * two file readers. PictureSourceOf calls it on each candidate and compares the result with
 * SamePicture. A source is kept only when it gives exactly the same pixels in that box, and the
 * bare image is the fallback.
 */
#include "pictures/board_picture.h"

#include "pictures/fitting.h"
#include "pictures/own_picture.h"
#include "pictures/samples.h"
#include "pictures/sel_samp.h"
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

bool SamePicture(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    // Equal formats compare directly; otherwise both are converted to RGB32, so the same pixels
    // stored in different formats still match.
    if (a.format() == b.format())
        return a == b;
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

TPictureSource PictureSourceOf(const QImage& picture, QSize box, const TPictureSource& candidate)
{
    auto gives = [&](const TPictureSource& source) {
        try {
            return SamePicture(PictureForBox(source, box), picture);
        } catch (const std::exception&) {
            return false; // gone or changed since
        }
    };
    // None gives no picture and Image would only give the picture back, so only a file or sample
    // candidate is worth trying before the built-in samples.
    if (candidate.Kind != TPictureSource::None && candidate.Kind != TPictureSource::Image && gives(candidate))
        return candidate;
    for (int id = FirstSampleId; id < FirstSampleId + SampleCount; ++id)
        if (gives(TPictureSource::FromResource(id)))
            return TPictureSource::FromResource(id);
    return TPictureSource::FromImage(picture);
}
