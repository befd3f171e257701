#include "platform/controls.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QApplication>
#include <QWindow>
#include <QGroupBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/messages.h"

TMenuItem::TMenuItem(const QString& caption, QObject* parent, int command)
    : QAction(caption, parent), FCommand(command)
{
    connect(this, &QAction::triggered, this, [this](bool checked) {
        // Qt has already flipped a checkable action; put it back and let the
        // handler decide.
        if (isCheckable()) {
            const QSignalBlocker block(this);
            setChecked(!checked);
        }
        Click();
    });
}

void TMenuItem::SetChecked(bool checked)
{
    setCheckable(true);
    setChecked(checked);
    if (checked && FGroup)
        for (TMenuItem* other : *FGroup)
            if (other != this)
                other->setChecked(false);
}

// Handlers run from the event loop: an error that escapes one is shown in
// the standard error box and the game goes on.
void TMenuItem::Click()
{
    if (OnClick)
        Application->Guard(OnClick);
}

TSpeedButton::TSpeedButton(QWidget* parent, int x, int y, const QIcon& picture, const QString& hint)
    : QToolButton(parent)
{
    setGeometry(x, y, 25, 25);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(picture);
    setIconSize(QSize(19, 19));
    // Before anything else: the first look at a widget fixes how a screen
    // reader sees it.
    MarkStayDownButton(this);
    setToolTip(hint);
    // Its picture says nothing to a screen reader; the hint names it.
    setAccessibleName(hint);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            Application->Guard(OnClick);
    });
}

void TSpeedButton::SetDown(bool down)
{
    setChecked(down);
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) { MakeAccessibleAsOurs(this); }

void TPaintBox::paintEvent(QPaintEvent* event)
{
    if (!OnPaint)
        return;
    QPainter canvas(this);
    Application->Guard([&] { OnPaint(canvas, event->rect()); });
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        FMousePosition = event->position();
        const QPoint p = event->position().toPoint();
        Application->Guard([&] { OnMouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
    }
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) {
        FMousePosition = event->position();
        const QPoint p = event->position().toPoint();
        Application->Guard([&] { OnMouseMove(event->modifiers(), p.x(), p.y()); });
    }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) {
        FMousePosition = event->position();
        const QPoint p = event->position().toPoint();
        Application->Guard([&] { OnMouseUp(event->button(), event->modifiers(), p.x(), p.y()); });
    }
}

namespace {
class TResizeWatcher : public QObject {
public:
    TResizeWatcher(QWidget* widget, std::function<void()> handler) : QObject(widget), FHandler(std::move(handler))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent())
            Application->Guard(FHandler);
        return false;
    }

private:
    std::function<void()> FHandler;
};
} // namespace

void OnResize(QWidget* widget, std::function<void()> handler)
{
    new TResizeWatcher(widget, std::move(handler));
}

namespace {
// While the queue is emptied of mouse input, everything else that would run
// (keys, posted commands, timer ticks) is held back and queued again in its
// order, to run after the caller has returned. A key posted again goes to
// its window's focus widget through the shortcuts, as a typed key does.
// A dialog that opens meanwhile (an error box about a file dropped just
// before) runs an event loop of its own: what happens in there is the
// dialog's, neither held nor dropped, or it could not be answered from the
// keyboard and its timers would stand still.
class TMouseDiscarder : public QObject {
public:
    explicit TMouseDiscarder(QWidget* window) : FWindow(window), FLoopLevel(QThread::currentThread()->loopLevel()) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (QThread::currentThread()->loopLevel() > FLoopLevel)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                return widget->window() == FWindow;
            if (auto* window = qobject_cast<QWindow*>(watched))
                return window == FWindow->windowHandle();
            return false;
        case QEvent::ShortcutOverride:
            // Claimed, so that no shortcut fires now; the key press itself
            // follows and is held back.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            Hold(watched, event->clone());
            return true;
        case QEvent::Timer:
            // A QTimer ignores a tick whose timer it has stopped meanwhile.
            if (!qobject_cast<QTimer*>(watched))
                return false;
            Hold(watched, event->clone());
            return true;
        default:
            if (event->type() != TMessageEvent::EventType())
                return false;
            {
                const auto* message = static_cast<TMessageEvent*>(event);
                Hold(watched, new TMessageEvent(message->Msg, message->WParam, message->LParam));
            }
            return true;
        }
    }

    void Release()
    {
        for (auto& [receiver, event] : FHeld) {
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        }
        FHeld.clear();
    }

private:
    void Hold(QObject* receiver, QEvent* event) { FHeld.emplace_back(QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event)); }

    QWidget* FWindow;
    int FLoopLevel;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};
} // namespace

void DiscardPendingMouseInput(QWidget* window)
{
    TMouseDiscarder discarder(window);
    QCoreApplication::instance()->installEventFilter(&discarder);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&discarder);
    discarder.Release();
}

void SetClassicFrame(QGroupBox* box)
{
    // A style sheet replaces inherited fonts, so it names the box's own.
    const QFont font = box->font();
    const QString face = QStringLiteral("font-family: \"%1\"; font-size: %2px;")
                             .arg(font.family())
                             .arg(font.pixelSize() > 0 ? font.pixelSize() : 12);
    box->setStyleSheet(QStringLiteral("QGroupBox, QGroupBox QWidget { %1 }"
                                      "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                      " left: 8px; padding: 0px 2px; }")
                           .arg(face));
}

TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

void ExchangeColours(QWidget* widget)
{
    QPalette palette = widget->palette();
    const QColor text = palette.color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Window));
    palette.setColor(QPalette::Window, text);
    widget->setPalette(palette);
}

TKeyboardBack::~TKeyboardBack()
{
    if (FWindow->isVisible() && !FWindow->isMinimized() && !QApplication::activeModalWidget())
        FWindow->activateWindow();
}

void FitScrolledWidget(QScrollArea* box, QSize extent)
{
    QWidget* widget = box->widget();
    if (!widget)
        return;
    // The room without either bar, then less each bar that the extent needs,
    // a bar across making room for a bar down and the other way round.
    const QSize room = box->maximumViewportSize();
    const int across = box->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : box->horizontalScrollBar()->sizeHint().height();
    const int down = box->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : box->verticalScrollBar()->sizeHint().width();
    bool wide = extent.width() > room.width();
    bool high = extent.height() > room.height();
    high = high || (wide && extent.height() > room.height() - across);
    wide = wide || (high && extent.width() > room.width() - down);
    const QSize shown(room.width() - (high ? down : 0), room.height() - (wide ? across : 0));
    widget->resize(extent.expandedTo(shown));
}
