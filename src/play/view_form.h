#pragma once
// The finished-picture window: a small tool window that floats above the
// main window, below the game's dialogs, and shows the current picture
// reduced, as a guide. Where the window system lets no program place its
// own windows (Wayland) it is a panel inside the main window instead, over
// the play area, with a caption strip of its own.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

class TViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* owner = nullptr);

    QFrame* Bevel1 = nullptr;
    QLabel* ViewImage = nullptr;

    // Shows the current picture reduced into the guide, 140 x 105 at first
    // or as large as the player sized the window, made at the screen's own
    // pixels (and made anew when the window is sized or moves to a screen of
    // another scale).
    void SetPicture(const QImage& picture);
    // The guide as shown, in the screen's pixels.
    QImage Picture() const;

    // Raised as the window is first shown, to size and place it; without it
    // the window opens centred on the screen.
    std::function<void()> FormPlace;
    // Raised when the panel's area no longer holds it where it is; without
    // it the panel is only pushed back inside.
    std::function<void()> FormRefit;
    // OnHide: raised however the window was hidden, but for a withdrawal.
    std::function<void()> FormHide;

    // While the game is paused the guide is off the screen (it would show
    // the picture the pause hides, and on a desktop that minimizes no tool
    // window with its owner it would stay there alone); the player's switch
    // is left alone. Shown again when shown is true.
    void Withdraw();
    void Return(bool shown);
    bool Withdrawn() const { return FWithdrawn; }

    // The window's size at a first start, and the least the player can size
    // it to: wide enough for its whole caption in the title bar's font.
    QSize FirstSize() const;
    QSize SmallestSize() const;
    // Whether it has been shown, and so placed, yet.
    bool Placed() const { return FPlaced; }

    // Makes it a panel inside area (the play area's viewport): a compositor
    // would put a window of its own wherever it likes, over the board, and
    // hand it the keyboard. The panel is moved by its caption strip, sized
    // by its lower right corner with the picture's proportions kept, closed
    // by the strip's close box, and never takes the keyboard. Before it is
    // first shown.
    void Embed(QWidget* area);
    bool Embedded() const { return FEmbedded; }
    // Tests make the guide a panel as on Wayland, whatever they run on.
    static inline bool ForceEmbedded = false;
    // The panel's caption strip, its close box and its sizing corner, in
    // the panel's coordinates.
    QRect CaptionRect() const;
    QToolButton* CloseBox() const { return FCloseBox; }
    QRect GripRect() const;
    // Keeps the panel where the area shows it (the main window made
    // smaller), its caption within reach.
    void KeepInside();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowGuide();
    void LayOut();
    int StripHeight() const;
    QFont CaptionFont() const;

    bool FEmbedded = false;
    QToolButton* FCloseBox = nullptr;
    enum class THold { None, Move, Size } FHold = THold::None;
    QPoint FHeldAt;   // where the pointer took hold, in the area's coordinates
    QRect FHeldFrom;  // the panel's place then

    bool FPlaced = false;
    bool FWithdrawn = false;
    QImage FSource;
    QImage FPicture;
};

extern TViewForm* ViewForm;
