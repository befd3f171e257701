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

    // Shows the current picture reduced into the 140 x 105 guide, made at
    // the screen's own pixels (and made anew when the window moves to a
    // screen of another scale).
    void SetPicture(const QImage& picture);
    // The guide as shown, in the screen's pixels.
    QImage Picture() const;

    // OnHide: raised however the window was hidden, but for a withdrawal.
    std::function<void()> FormHide;

    // While the game is paused the guide is off the screen (it would show
    // the picture the pause hides, and on a desktop that minimizes no tool
    // window with its owner it would stay there alone); the player's switch
    // is left alone. Shown again when shown is true.
    void Withdraw();
    void Return(bool shown);
    bool Withdrawn() const { return FWithdrawn; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowGuide();

    bool FPlaced = false;
    bool FWithdrawn = false;
    QImage FSource;
    QImage FPicture;
};

extern TViewForm* ViewForm;
