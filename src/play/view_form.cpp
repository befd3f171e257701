#include "play/view_form.h"

#include "platform/accessibility.h"
#include "platform/application.h"
#include "play/view_image.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QStyle>

TViewForm* ViewForm = nullptr;

// A tool window of its owner floats above the owner only. Kept on top of
// everything it would cover the game's own dialogs and error boxes, which
// open over the main window, the very boxes whose file names must be read.
TViewForm::TViewForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("完成圖"));
    MarkAsWindow(this);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(157, 122);

    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(4, 4, 149, 113);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setLineWidth(1);

    ViewImage = new QLabel(this);
    ViewImage->setGeometry(8, 8, ViewImageWidth, ViewImageHeight);
    ViewImage->setScaledContents(false);
    SetAccessibleText(ViewImage, QStringLiteral("目前的圖片"), QStringLiteral("拼圖完成後的樣子"));
    SetPicture(QImage());
}

void TViewForm::SetPicture(const QImage& picture)
{
    FSource = picture;
    ShowGuide();
}

void TViewForm::ShowGuide()
{
    FPicture = MakeViewImage(FSource, devicePixelRatioF());
    ViewImage->setPixmap(QPixmap::fromImage(FPicture));
}

bool TViewForm::event(QEvent* event)
{
    // Moved to a screen of another scale: the guide is made at its pixels.
    if (event->type() == QEvent::ScreenChangeInternal && !FPicture.isNull()
        && !qFuzzyCompare(FPicture.devicePixelRatio(), devicePixelRatioF()))
        ShowGuide();
    return QWidget::event(event);
}

QImage TViewForm::Picture() const { return FPicture; }

void TViewForm::showEvent(QShowEvent* event)
{
    if (!qFuzzyCompare(FPicture.devicePixelRatio(), devicePixelRatioF()))
        ShowGuide();
    // Centred the first time; afterwards where the player left it.
    if (!FPlaced) {
        FPlaced = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(event);
}

void TViewForm::Withdraw()
{
    if (FWithdrawn)
        return;
    FWithdrawn = true;
    hide();
}

void TViewForm::Return(bool shown)
{
    if (!FWithdrawn)
        return;
    FWithdrawn = false;
    if (shown)
        show();
}

void TViewForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimized owner hides its tool windows too, and a pause withdraws
    // it; neither is a choice of the player's, and the switch stays.
    if (event->spontaneous() || FWithdrawn)
        return;
    if (FormHide)
        Application->Guard(FormHide);
}
