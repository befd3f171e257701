#pragma once
// Small widgets standing in for the desktop toolkit's controls that the
// game's windows are made of.

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <functional>

class QButtonGroup;
class QPainter;

// A menu command. Its check mark is the game's own state: choosing the item
// does not flip it; the handler decides (as a radio item it unchecks the
// other items of its group when checked).
class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(const QString& caption, QObject* parent, int command);
    int Command() const { return FCommand; }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    // Radio items of one group: checking one unchecks the others.
    void SetRadioGroup(QList<TMenuItem*>* group) { FGroup = group; }
    // Runs the item's handler, as choosing it does.
    void Click();
    std::function<void()> OnClick;

private:
    int FCommand;
    QList<TMenuItem*>* FGroup = nullptr;
};

// A flat 25 x 25 tool button with a picture and a hint. With a group index
// it stays down when clicked: one of a radio group, or a toggle on its own.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(QWidget* parent, int x, int y, const QIcon& picture, const QString& hint);
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    void Click() { click(); }
    std::function<void()> OnClick;
};

// A surface that the game paints itself and whose mouse events it handles.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);
    std::function<void(QPainter& canvas, const QRect& clip)> OnPaint;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
    // The exact position of the mouse event being handled, which on a scaled
    // screen may lie between logical pixels; x and y above are it rounded.
    QPointF MousePosition() const { return FMousePosition; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF FMousePosition;
};

// Calls handler after every resize of widget.
void OnResize(QWidget* widget, std::function<void()> handler);

class QScrollArea;
// Sizes the widget of a scroll box to show extent: at least the room the box
// gives it, less a scroll bar only where the extent needs one. Sized to the
// whole box instead, a widget that once needed its scroll bars would keep
// them for good, each bar taking the room that the other way needs.
void FitScrolledWidget(QScrollArea* box, QSize extent);

// Removes, unhandled, every mouse event waiting for window or its children,
// so that clicks made while the game was busy do not act afterwards. Keys,
// posted commands and timer ticks stay queued, in order, and run only after
// the caller has returned.
void DiscardPendingMouseInput(QWidget* window);

class QGroupBox;
// A group box framed as the game's dialogs are laid out: the frame starts
// just below the box's top with the title on its top line.
void SetClassicFrame(QGroupBox* box);

// The hourglass pointer for as long as the object lives.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Exchanges a widget's text and background colours.
void ExchangeColours(QWidget* widget);

// Gives the keyboard back to a window when the scope of a handler that showed
// a dialog ends: where the window system hands it to whatever window is left,
// a tool window could keep it.
class TKeyboardBack {
public:
    explicit TKeyboardBack(QWidget* window) : FWindow(window) {}
    ~TKeyboardBack();
    TKeyboardBack(const TKeyboardBack&) = delete;
    TKeyboardBack& operator=(const TKeyboardBack&) = delete;

private:
    QWidget* FWindow;
};
