/*
 * Builds the fixed-size dialog that asks for the pieces across and down, and keeps the fields'
 * upper bounds and their wording in step. The constructor lays out two spin fields ranged 2 to 12
 * that start at 5. It then calls SetLimit with 12 by 12, so the limit label and the screen-reader
 * text exist from the start; a caller narrows the range afterwards with its own SetLimit. OK
 * accepts and Cancel rejects, and the chosen values stay in the fields for the caller to read.
 */
#include "dialogs/user_def.h"

#include "platform/accessibility.h"
#include "platform/fonts.h"
#include "platform/spinedit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TUserDefDlg::TUserDefDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("自訂大小"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(203, 148);

    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(8, 8, 185, 101);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Label1 = new QLabel(QStringLiteral("水平分割:"), this);
    Label1->move(24, 24);
    HSpinEdit = new TCSpinEdit(this);
    HSpinEdit->setGeometry(80, 20, 85, 21);
    Label2 = new QLabel(QStringLiteral("垂直分割:"), this);
    Label2->move(24, 56);
    VSpinEdit = new TCSpinEdit(this);
    VSpinEdit->setGeometry(80, 52, 85, 21);
    for (TCSpinEdit* edit : { HSpinEdit, VSpinEdit }) {
        edit->SetMinValue(2);
        edit->SetMaxValue(12);
        edit->SetValue(5);
    }
    Label1->setBuddy(HSpinEdit);
    Label2->setBuddy(VSpinEdit);
    LimitLabel = new QLabel(this);
    LimitLabel->setGeometry(24, 82, 160, 18);
    SetLimit(12, 12);
    OKBtn = new QPushButton(QStringLiteral("確定"), this);
    OKBtn->setGeometry(27, 116, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setGeometry(107, 116, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TUserDefDlg::SetLimit(int maxCols, int maxRows)
{
    HSpinEdit->SetMaxValue(maxCols);
    VSpinEdit->SetMaxValue(maxRows);
    // The lower bound is read back from the field rather than written again here, so the spoken
    // range (2 to 12 at first) follows whatever minimum the field holds.
    const int least = HSpinEdit->MinValue();
    LimitLabel->setText(QStringLiteral("最多 %1 × %2 塊").arg(maxCols).arg(maxRows));
    SetAccessibleText(HSpinEdit, QStringLiteral("水平分割"), QStringLiteral("橫向的圖片數，%1 到 %2").arg(least).arg(maxCols));
    SetAccessibleText(VSpinEdit, QStringLiteral("垂直分割"), QStringLiteral("直向的圖片數，%1 到 %2").arg(least).arg(maxRows));
}
