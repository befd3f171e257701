#pragma once
// Asks the player who has just entered a high-score table for a name.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class TInputNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInputNameDlg(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPushButton* OkBtn = nullptr;

    // The dialog closes only with a name, however it is closed.
    bool FormCloseQuery() const;
    void done(int result) override;
};
