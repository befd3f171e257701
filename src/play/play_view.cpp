/*
 * Holds the zoom and scroll of the view, and Clamp keeps them in range after each change: zoom
 * within [FitZoom, MaxZoom], scroll within [0, zoomed extent minus viewport]. ZoomTo keeps the
 * anchored play point still; the steps pick the next rung of Ladder, and Wheel turns gathered
 * notch parts into steps.
 */
#include "play/play_view.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The zooms a step lands on: round numbers a player can tell apart.
constexpr std::array<double, 12> Ladder { 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0 };
// Two zooms closer than this are the same step.
constexpr double Near = 1e-6;

// Speed grows linearly into the band and is capped at the edge: with band 40, p 10 gives -0.75 of
// maxSpeed, and p below 0 gives the full -maxSpeed.
double Axis(double p, double length, double band, double maxSpeed)
{
    if (band <= 0 || length <= 0)
        return 0;
    if (p < band)
        return -maxSpeed * std::min(1.0, (band - p) / band);
    if (p > length - band)
        return maxSpeed * std::min(1.0, (p - (length - band)) / band);
    return 0;
}

} // namespace

void TPlayView::SetViewport(QSizeF viewport)
{
    // At least 1 by 1, so FitZoom never divides by zero.
    FViewport = viewport.expandedTo(QSizeF(1, 1));
    Clamp();
}

void TPlayView::SetContent(QSizeF extent)
{
    FContent = extent.expandedTo(QSizeF(1, 1));
    Clamp();
}

double TPlayView::FitZoom() const
{
    // Viewport 800x600 over content 1600x900 gives min(1, 0.5, 0.667) = 0.5.
    return std::min({ 1.0, FViewport.width() / FContent.width(), FViewport.height() / FContent.height() });
}

void TPlayView::ZoomTo(double zoom, QPointF anchor)
{
    const QPointF play = ToPlay(anchor);
    FZoom = std::clamp(zoom, FitZoom(), MaxZoom);
    // With this scroll ToViewport(play) equals anchor, unless Clamp then shifts the scroll at an
    // edge.
    FScroll = play * FZoom - anchor;
    Clamp();
}

void TPlayView::StepIn(QPointF anchor)
{
    const auto next = std::find_if(Ladder.begin(), Ladder.end(), [&](double z) { return z > FZoom + Near; });
    // From zoom 1.0 the next rung is 1.25; past 4.0 it is MaxZoom.
    ZoomTo(next == Ladder.end() ? MaxZoom : std::max(*next, FitZoom()), anchor);
}

void TPlayView::StepOut(QPointF anchor)
{
    const auto next = std::find_if(Ladder.rbegin(), Ladder.rend(), [&](double z) { return z < FZoom - Near; });
    // Below the lowest rung the step ends at FitZoom.
    ZoomTo(next == Ladder.rend() ? FitZoom() : std::max(*next, FitZoom()), anchor);
}

void TPlayView::Wheel(int angleDelta, QPointF anchor)
{
    // A change of direction forgets the parts of notches gathered the other
    // way, so that a touchpad's small turns never step the wrong way.
    if ((FWheelRest > 0 && angleDelta < 0) || (FWheelRest < 0 && angleDelta > 0))
        FWheelRest = 0;
    FWheelRest += angleDelta;
    // A rest of 100 plus 60 gives one step, and 40 carries over.
    while (FWheelRest >= 120) {
        FWheelRest -= 120;
        StepIn(anchor);
    }
    while (FWheelRest <= -120) {
        FWheelRest += 120;
        StepOut(anchor);
    }
}

void TPlayView::PanBy(QPointF delta)
{
    FScroll += delta;
    Clamp();
}

void TPlayView::ScrollTo(QPointF scroll)
{
    FScroll = scroll;
    Clamp();
}

QPointF TPlayView::EdgeScrollSpeed(QPointF viewportPoint, QSizeF viewport, double band, double maxSpeed)
{
    return QPointF(Axis(viewportPoint.x(), viewport.width(), band, maxSpeed),
        Axis(viewportPoint.y(), viewport.height(), band, maxSpeed));
}

QString TPlayView::Caption() const
{
    return QStringLiteral("縮放 %1%").arg(std::lround(FZoom * 100));
}

void TPlayView::Clamp()
{
    // The zoom is clamped first because FitZoom shifts with the viewport and content; a negative
    // room pins the scroll at 0.
    FZoom = std::clamp(FZoom, FitZoom(), MaxZoom);
    const QSizeF room = ZoomedExtent() - FViewport;
    FScroll.setX(std::clamp(FScroll.x(), 0.0, std::max(0.0, room.width())));
    FScroll.setY(std::clamp(FScroll.y(), 0.0, std::max(0.0, room.height())));
}
