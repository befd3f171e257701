#include "play/drawer_fit.h"

#include <algorithm>

TDrawerFit FitDrawer(int columnWidth, int columnHeight, QSize full, int barWidth, int barHeight)
{
    TDrawerFit fit;
    // A bar only ever takes room, so once one shows it stays; the other may
    // then be needed too. Two rounds settle it, the third confirms.
    for (int round = 0; round < 3; ++round) {
        fit.Client = QSize(std::max(full.width() - (fit.VerticalBar ? barWidth : 0), 0),
            std::max(full.height() - (fit.HorizontalBar ? barHeight : 0), 0));
        fit.HorizontalBar = fit.HorizontalBar || columnWidth > fit.Client.width();
        fit.VerticalBar = fit.VerticalBar || columnHeight > fit.Client.height();
    }
    fit.Client = QSize(std::max(full.width() - (fit.VerticalBar ? barWidth : 0), 0),
        std::max(full.height() - (fit.HorizontalBar ? barHeight : 0), 0));
    fit.PaintSize = QSize(std::max(columnWidth, fit.Client.width()), std::max(columnHeight, fit.Client.height()));
    if (fit.HorizontalBar)
        fit.CentreScroll = (fit.PaintSize.width() - fit.Client.width()) / 2;
    return fit;
}
