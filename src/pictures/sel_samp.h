#pragma once
// The sample chooser: five built-in pictures on bitmap buttons, and a button
// that opens a picture file of the player's own.

#include <QDialog>
#include <QImage>
#include <QPushButton>

class QFrame;

inline constexpr int FirstSampleId = 300;
inline constexpr int SampleCount = 5;

// The size of a w x h picture's thumbnail inside a 113 x 93 box.
QSize ThumbnailSize(int w, int h);
// The picture stretched to its thumbnail size.
QImage MakeThumbnail(const QImage& picture);
// The same for a screen of that scale: the thumbnail's size in logical
// pixels, its pixels the screen's own (the 400 x 301 samples have enough
// of them up to 3.5x). At 1x exactly MakeThumbnail(picture).
QImage MakeThumbnail(const QImage& picture, double devicePixelRatio);

class TSelSampDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelSampDlg(QWidget* owner = nullptr);

    QFrame* Bevel1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* ExitBtn = nullptr;

    // The id of the chosen sample, 300..304, or -1.
    int FSampleID = -1;
    // The picture file chosen with OpenBtn, or empty; FSampleID is then -1.
    QString FFileName;

    void FormShow();
    void BitBtn1Click(QObject* sender);
    // Asks for a picture file, starting in the folder of the last one; a
    // file chosen closes the chooser, a cancelled file dialog leaves it open.
    void OpenBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* Buttons(int i) const;
};
