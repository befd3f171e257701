/*
 * Makes a splitter whose every handle is a TGripHandle, through the createHandle factory that
 * QSplitter calls for each one. A handle is lit while hovered or focused, which is why it takes
 * hover events and repaints on each focus change. It also turns arrow keys along its axis into
 * moves of the splitter.
 */
#include "platform/grip_splitter.h"

#include <QKeyEvent>
#include <QPainter>

TGripSplitter::TGripSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(SplitterGripWidth);
}

QSplitterHandle* TGripSplitter::createHandle() { return new TGripHandle(orientation(), this); }

TGripHandle::TGripHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent)
{
    setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void TGripHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    const bool lit = underMouse() || hasFocus();
    p.fillRect(r, lit ? pal.color(QPalette::Midlight) : pal.color(QPalette::Button));
    // A raised bar: light along the top and left, dark along the bottom and right.
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // Grip dots in the middle, each a raised point, along the handle.
    const bool across = orientation() == Qt::Horizontal;
    const int length = across ? r.height() : r.width();
    // Three to nine dots, one per 12 pixels of length, 5 apart and centred: a 60-pixel handle gets
    // 5 dots, starting at (60 - 20) / 2 = 20.
    const int dots = std::min(9, std::max(3, length / 12));
    const int step = 5;
    const int start = (length - (dots - 1) * step) / 2;
    const int middle = (across ? r.width() : r.height()) / 2 - 1;
    for (int i = 0; i < dots; ++i) {
        const int along = start + i * step;
        const QPoint at = across ? QPoint(middle, along) : QPoint(along, middle);
        p.fillRect(QRect(at, QSize(2, 2)), pal.color(QPalette::Shadow));
        // A light top-left pixel over the dark 2x2 square makes each dot look raised.
        p.fillRect(QRect(at, QSize(1, 1)), pal.color(QPalette::Light));
    }
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

void TGripHandle::keyPressEvent(QKeyEvent* event)
{
    const bool across = orientation() == Qt::Horizontal;
    int delta = 0;
    switch (event->key()) {
    case Qt::Key_Left: delta = across ? -KeyStep : 0; break;
    case Qt::Key_Right: delta = across ? KeyStep : 0; break;
    case Qt::Key_Up: delta = across ? 0 : -KeyStep; break;
    case Qt::Key_Down: delta = across ? 0 : KeyStep; break;
    default: break;
    }
    // Keys across the handle's axis leave delta at 0 and, like all other keys, go to the base
    // class.
    if (delta == 0) {
        QSplitterHandle::keyPressEvent(event);
        return;
    }
    const QPoint at = across ? QPoint(pos().x() + delta, 0) : QPoint(0, pos().y() + delta);
    // closestLegalPosition pulls the new place back within what the splitter allows.
    moveSplitter(closestLegalPosition(across ? at.x() : at.y()));
    event->accept();
}

void TGripHandle::focusInEvent(QFocusEvent* event)
{
    QSplitterHandle::focusInEvent(event);
    // paintEvent reads hasFocus() for the lit colour and the frame, so it repaints here.
    update();
}

void TGripHandle::focusOutEvent(QFocusEvent* event)
{
    QSplitterHandle::focusOutEvent(event);
    update();
}
