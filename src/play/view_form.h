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

    // Gives ViewImage a copy of the 140 x 105 guide bitmap.
    void SetPicture(const QImage& picture);
    QImage Picture() const;

    // OnHide: raised however the window was hidden.
    std::function<void()> FormHide;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool FPlaced = false;
    QImage FPicture;
};

extern TViewForm* ViewForm;
