#pragma once
// A splitter whose handle a player can find and hit: wide enough to take
// with the mouse, a raised bar with a column of grip dots drawn on it, the
// resizing pointer over it, and the arrow keys moving it once it has the
// focus (Tab reaches it).

#include <QSplitter>
#include <QSplitterHandle>

// The handle's width in logical pixels.
inline constexpr int SplitterGripWidth = 8;

class TGripSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TGripSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

class TGripHandle : public QSplitterHandle {
    Q_OBJECT
public:
    TGripHandle(Qt::Orientation orientation, QSplitter* parent);

    // How far one press of an arrow key moves the handle.
    static constexpr int KeyStep = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
