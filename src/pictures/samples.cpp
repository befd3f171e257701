#include "pictures/samples.h"

#include "pictures/fitting.h"
#include "pictures/sel_samp.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <QImageReader>

QImage LargeSampleArt(int id)
{
    QImageReader reader(QStringLiteral(":/samples/%1.png").arg(id), "png");
    QImage art = reader.read();
    if (art.isNull())
        return {};
    return art.convertToFormat(QImage::Format_RGB32);
}

QImage SamplePicture(int id, QSize box)
{
    if (id < FirstSampleId || id >= FirstSampleId + SampleCount)
        throw EInvalidGraphic(QStringLiteral("There is no sample picture %1").arg(id));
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
