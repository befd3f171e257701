#pragma once
// The finished-picture window: a small tool window that floats above the
// main window, below the game's dialogs, and shows the current picture
// reduced, as a guide.

#include <QLabel>
#include <QWidget>
#include <functional>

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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowGuide();
    void LayOut();

    bool FPlaced = false;
    bool FWithdrawn = false;
    QImage FSource;
    QImage FPicture;
};

extern TViewForm* ViewForm;
