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

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    TCSpinEdit* HSpinEdit = nullptr;
    QLabel* Label2 = nullptr;
    TCSpinEdit* VSpinEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
