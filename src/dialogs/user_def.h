#pragma once
// Asks for the grid of the custom level: pieces across and down.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TCSpinEdit;

class TUserDefDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUserDefDlg(QWidget* owner = nullptr);

    // The most pieces across and down the next board can hold: the fields'
    // maximum, and what the dialog and a screen reader say of it.
    void SetLimit(int maxCols, int maxRows);

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    TCSpinEdit* HSpinEdit = nullptr;
    QLabel* Label2 = nullptr;
    TCSpinEdit* VSpinEdit = nullptr;
    QLabel* LimitLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
