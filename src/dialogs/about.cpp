/*
 * Builds a fixed-size About dialog, laid out with absolute geometry: a raised panel holding the
 * program picture, name and version, and an OK button below it that accepts the dialog. The
 * constructor places every widget and then calls FormCreate, which rewrites the version label.
 */
#include "dialogs/about.h"

#include "platform/accessibility.h"
#include "platform/fonts.h"
#include "platform/button_art.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("關於Pelmora"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(298, 240);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 281, 193);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    // The sixteen-colour picture stretched, as it always was; on a scaled
    // screen the same drawing is made at the screen's own pixels instead of
    // blowing up its 32 x 32 pixels.
    const qreal ratio = devicePixelRatioF();
    // On a 1.5 screen the picture is drawn at 86 pixels and tagged with that ratio, so it still
    // fills 57 logical pixels.
    if (ratio > 1.0) {
        QImage art = ProgramIconPicture(qRound(57 * ratio));
        art.setDevicePixelRatio(ratio);
        ProgramIcon->setPixmap(QPixmap::fromImage(art));
    } else {
        // At ratio 1 the stored image is stretched to 57 by 57, keeping its aspect.
        ProgramIcon->setPixmap(QPixmap::fromImage(ProgramIconImage()).scaled(57, 57, Qt::KeepAspectRatio));
    }
    SetAccessibleText(ProgramIcon, QStringLiteral("Pelmora 圖示"));
    ProductName = new QLabel(QStringLiteral("Pelmora"), Panel1);
    ProductName->move(88, 16);
    Version = new QLabel(QStringLiteral("2.0版"), Panel1);
    Version->move(88, 40);
    OKButton = new QPushButton(QStringLiteral("確定"), this);
    OKButton->setGeometry(111, 208, 75, 25);
    // As default, Enter anywhere in the dialog presses OK.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Runs last, because it needs Version to exist.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    // Gives "Version:2.00", replacing the constructor's text; adjustSize widens the label, since
    // move gave it no size to fit.
    Version->setText(QStringLiteral("Version:%1.%2%3").arg(2).arg(0).arg(0));
    Version->adjustSize();
}
