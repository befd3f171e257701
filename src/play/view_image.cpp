/*
 * Fits a picture into the guide and paints it. MakeViewImage turns the logical size into a white
 * canvas of device pixels, asks ViewImageRect where the picture fits with its proportions kept,
 * and draws the whole picture scaled into that spot.
 */
#include "play/view_image.h"

#include <QPainter>
#include <algorithm>

QRect ViewImageRect(int pw, int ph) { return ViewImageRect(pw, ph, QSize(ViewImageWidth, ViewImageHeight)); }

QRect ViewImageRect(int pw, int ph, QSize guide)
{
    if (pw <= 0 || ph <= 0 || guide.isEmpty())
        return {};
    // The larger shrink factor fits both sides. An 800 x 400 picture in 140 x 105 gives r = 5.71,
    // so 140 x 70 at top 17 with white above and below.
    const double r = std::max(double(pw) / guide.width(), double(ph) / guide.height());
    const int dw = static_cast<int>(pw / r);
    const int dh = static_cast<int>(ph / r);
    const int left = (guide.width() - dw) / 2;
    const int top = (guide.height() - dh) / 2;
    return QRect(left, top, dw, dh);
}

QImage MakeViewImage(const QImage& picture, qreal ratio, QSize logical)
{
    if (!(ratio > 0))
        ratio = 1.0;
    logical = logical.expandedTo(QSize(1, 1));
    const QSize guide(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    QImage view(guide, QImage::Format_RGB32);
    view.fill(Qt::white);
    const QRect target = ViewImageRect(picture.width(), picture.height(), guide);
    if (!target.isEmpty()) {
        QImage source = picture;
        source.setDevicePixelRatio(1.0);
        QPainter p(&view);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, source);
    }
    view.setDevicePixelRatio(ratio);
    return view;
}
