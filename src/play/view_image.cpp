#include "play/view_image.h"

#include <QPainter>
#include <algorithm>

QRect ViewImageRect(int pw, int ph)
{
    if (pw <= 0 || ph <= 0)
        return {};
    const double r = std::max(double(pw) / ViewImageWidth, double(ph) / ViewImageHeight);
    const int dw = static_cast<int>(pw / r);
    const int dh = static_cast<int>(ph / r);
    const int left = (ViewImageWidth - dw) / 2;
    const int top = (ViewImageHeight - dh) / 2;
    return QRect(left, top, dw, dh);
}

QImage MakeViewImage(const QImage& picture)
{
    QImage view(ViewImageWidth, ViewImageHeight, QImage::Format_RGB32);
    view.fill(Qt::white);
    const QRect target = ViewImageRect(picture.width(), picture.height());
    if (target.isEmpty())
        return view;
    QPainter p(&view);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
    return view;
}
