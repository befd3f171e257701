#include "play/view_form.h"

#include "platform/accessibility.h"
#include "platform/application.h"
#include "play/view_image.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHideEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>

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

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setLineWidth(1);

    ViewImage = new QLabel(this);
    ViewImage->setScaledContents(false);
    SetAccessibleText(ViewImage, QStringLiteral("目前的圖片"), QStringLiteral("拼圖完成後的樣子"));

    // The player sizes it; never so narrow that the title bar cuts its
    // caption.
    setMinimumSize(SmallestSize());
    resize(FirstSize());
    LayOut();
    SetPicture(QImage());
}

QSize TViewForm::FirstSize() const
{
    // Widened for its caption, it keeps its proportions.
    const QSize classic(157, 122);
    const int width = std::max(classic.width(), minimumWidth());
    return QSize(width, (classic.height() * width + classic.width() - 1) / classic.width()).expandedTo(minimumSize());
}

QSize TViewForm::SmallestSize() const
{
    // The title bar's own font where the platform names one, else the
    // window's, or the 14 pixels Qt's own title bars use; the largest wins,
    // as any may be the one drawn. Beside the caption the title bar holds
    // up to three buttons, each about as wide as the bar is high, and its
    // margins.
    const QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    QFont drawn = font();
    drawn.setPixelSize(14);
    const int caption = std::max({ QFontMetrics(title).horizontalAdvance(windowTitle()),
        QFontMetrics(font()).horizontalAdvance(windowTitle()), QFontMetrics(drawn).horizontalAdvance(windowTitle()) });
    const int bar = std::max({ style()->pixelMetric(QStyle::PM_TitleBarHeight), QFontMetrics(title).height() + 8, 24 });
    const int buttons = 3 * bar + 2 * 8;
    // Where Qt draws the title bar itself (Wayland) the caption is centred
    // on the whole bar and cut where the buttons begin: the buttons' room
    // is needed on both sides of it. A window manager's title bar starts
    // the caption beside its buttons.
    const bool ownTitleBar = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const int width = caption + (ownTitleBar ? 2 : 1) * buttons;
    // A guide still worth looking at: a third of the first one's picture.
    return { std::max(width, 17 + ViewImageWidth / 3), 17 + ViewImageHeight / 3 };
}

// The frame and the picture keep their margins; the picture takes the rest
// of the window, reduced into it with its proportions kept.
void TViewForm::LayOut()
{
    Bevel1->setGeometry(4, 4, width() - 8, height() - 9);
    ViewImage->setGeometry(8, 8, width() - 17, height() - 17);
}

void TViewForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
    ShowGuide();
}

void TViewForm::SetPicture(const QImage& picture)
{
    FSource = picture;
    ShowGuide();
}

void TViewForm::ShowGuide()
{
    FPicture = MakeViewImage(FSource, devicePixelRatioF(), ViewImage->size());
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
    // Placed the first time; afterwards where the player left it.
    if (!FPlaced) {
        FPlaced = true;
        if (FormPlace)
            Application->Guard(FormPlace);
        else if (QScreen* screen = QGuiApplication::primaryScreen()) {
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
