#pragma once
// The three high-score tables.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QSize>

class QLabel;
class QGroupBox;
class QPushButton;

// The medal on two ribbons shown beside the tables, 21 x 22, transparent.
QImage MedalPicture();
inline QSize MedalPictureSize() { return QSize(21, 22); }
// The same drawing at another size (logical pixels) for a screen of that
// device pixel ratio.
QImage MedalPicture(QSize size, qreal devicePixelRatio);

class TRecordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRecordDlg(QWidget* owner = nullptr);

    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* CloseBtn = nullptr;
    // Row n (1..5) of each table: Basic1Text .. Basic5Text and so on.
    QLabel* BasicText[5] = {};
    QLabel* BasicTime[5] = {};
    QLabel* MiddleText[5] = {};
    QLabel* MiddleTime[5] = {};
    QLabel* AdvanceText[5] = {};
    QLabel* AdvanceTime[5] = {};
    // The medals beside the best places: one for Basic, two for Middle,
    // three for Advance, each shown while its place holds a finish.
    QList<QLabel*> BasicMedals;
    QList<QLabel*> MiddleMedals;
    QList<QLabel*> AdvanceMedals;

    // Fills the labels from the tables as they are in memory.
    void FormCreate();
    void CloseBtnClick() { close(); }
};
