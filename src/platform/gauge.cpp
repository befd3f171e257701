#include "platform/gauge.h"

#include "platform/accessibility.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <cmath>

TCGauge::TCGauge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    MakeAccessibleAsOurs(this);
}

void TCGauge::ValueChanged()
{
    // A screen reader reads the needle as a value. It hears of the moves
    // once the event loop runs again: once for each piece fixed, but not a
    // few hundred times while a puzzle is cut.
    if (FValueNoticePending || !QAccessible::isActive())
        return;
    FValueNoticePending = true;
    QTimer::singleShot(0, this, [this] {
        FValueNoticePending = false;
        QAccessibleValueChangeEvent event(this, FProgress);
        QAccessible::updateAccessibility(&event);
    });
}

void TCGauge::SetMinValue(int value)
{
    FMinValue = value;
    if (FProgress < value)
        FProgress = value;
    update();
    ValueChanged();
}

void TCGauge::SetMaxValue(int value)
{
    FMaxValue = value;
    if (FProgress > value)
        FProgress = value;
    update();
    ValueChanged();
}

void TCGauge::SetProgress(int value)
{
    value = std::clamp(value, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
    if (value == FProgress)
        return;
    FProgress = value;
    // Generation moves the needle without returning to the event loop; paint
    // at once so that the needle really sweeps, but only when it has moved
    // far enough to be seen.
    if (isVisible() && std::abs(Fraction() - FPaintedFraction) >= 1.0 / 180)
        repaint();
    else
        update();
    ValueChanged();
}

void TCGauge::SetBackColor(const QColor& color)
{
    FBackColor = color;
    update();
}

double TCGauge::Fraction() const
{
    const int range = FMaxValue - FMinValue;
    if (range <= 0)
        return 0.0;
    return std::clamp(double(FProgress - FMinValue) / range, 0.0, 1.0);
}

void TCGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillRect(r, FBackColor);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));

    // Half dial centred on the bottom edge.
    const QPointF centre(r.width() / 2.0, r.height() - 3.0);
    const double radius = std::min(r.width() / 2.0 - 3.0, r.height() - 6.0);
    const QRectF dial(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    p.setPen(QPen(Qt::black, 1));
    p.drawArc(dial, 0, 180 * 16);
    for (int i = 0; i <= 4; ++i) {
        const double a = M_PI - M_PI * i / 4.0;
        const QPointF outer(centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a));
        const QPointF inner(centre.x() + (radius - 3) * std::cos(a), centre.y() - (radius - 3) * std::sin(a));
        p.drawLine(inner, outer);
    }
    FPaintedFraction = Fraction();
    const double a = M_PI - M_PI * FPaintedFraction;
    const QPointF tip(centre.x() + (radius - 1) * std::cos(a), centre.y() - (radius - 1) * std::sin(a));
    p.setPen(QPen(Qt::black, 1.6));
    p.drawLine(centre, tip);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, 1.8, 1.8);
}
