/*
 * Builds a fixed-size dialog that asks for a name for a new high-score entry and keeps it open
 * until the name field holds text. Every close, whether OK, Escape or the title-bar close box,
 * ends in done, so FormCloseQuery is the one gate.
 */
#include "store/input_name.h"

#include "platform/accessibility.h"
#include "platform/fonts.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TInputNameDlg::TInputNameDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("新的排行"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(369, 143);

    Label1 = new QLabel(QStringLiteral("恭喜！在這個等級中您巳經可以進入排行榜中。"), this);
    Label1->move(12, 12);
    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(4, 40, 361, 65);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Label2 = new QLabel(QStringLiteral("請輸入您的大名："), this);
    Label2->move(12, 52);
    NameEdit = new QLineEdit(this);
    NameEdit->setGeometry(12, 68, 345, 20);
    Label2->setBuddy(NameEdit);
    SetAccessibleText(NameEdit, QStringLiteral("您的大名"));
    OkBtn = new QPushButton(QStringLiteral("確定"), this);
    OkBtn->setGeometry(152, 112, 65, 25);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Focus starts in the field, so the player can type at once and Enter presses the default OK
    // button.
    NameEdit->setFocus();
}

bool TInputNameDlg::FormCloseQuery() const { return !NameEdit->text().isEmpty(); }

void TInputNameDlg::done(int result)
{
    // Returning without QDialog::done keeps the dialog shown and exec still running.
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}
