#pragma once
// The sample chooser: five built-in pictures on bitmap buttons.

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
    QPushButton* ExitBtn = nullptr;

    // The id of the chosen sample, 300..304, or -1.
    int FSampleID = -1;

    void FormShow();
    void BitBtn1Click(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* Buttons(int i) const;
};
