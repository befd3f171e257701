#include "play/view_form.h"

#include "platform/accessibility.h"
#include "platform/application.h"
#include "play/guide_place.h"
#include "play/view_image.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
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
    if (FEmbedded) {
        // The classic 140 x 105 picture under the caption strip, widened
        // for the caption with the picture's proportions kept.
        const int width = std::max(157, minimumWidth());
        const int picture = (105 * (width - 17) + 139) / 140;
        return QSize(width, StripHeight() + 17 + picture).expandedTo(minimumSize());
    }
    // Widened for its caption, it keeps its proportions.
    const QSize classic(157, 122);
    const int width = std::max(classic.width(), minimumWidth());
    return QSize(width, (classic.height() * width + classic.width() - 1) / classic.width()).expandedTo(minimumSize());
}

QSize TViewForm::SmallestSize() const
{
    if (FEmbedded) {
        // Its own strip: the whole caption, then the close box.
        const int strip = StripHeight();
        const int caption = QFontMetrics(CaptionFont()).horizontalAdvance(windowTitle());
        const int width = 6 + caption + 6 + strip + 2;
        return { std::max(width, 17 + ViewImageWidth / 3), strip + 17 + ViewImageHeight / 3 };
    }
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
    if (FEmbedded) {
        const int top = StripHeight();
        Bevel1->setGeometry(4, top + 4, width() - 8, height() - top - 9);
        ViewImage->setGeometry(8, top + 8, width() - 17, height() - top - 17);
        const int box = top - 4;
        FCloseBox->setGeometry(width() - 2 - box, 2, box, box);
        return;
    }
    Bevel1->setGeometry(4, 4, width() - 8, height() - 9);
    ViewImage->setGeometry(8, 8, width() - 17, height() - 17);
}

// ---- The panel inside the main window ---------------------------------------

QFont TViewForm::CaptionFont() const
{
    QFont caption = font();
    caption.setPixelSize(12);
    caption.setBold(true);
    return caption;
}

int TViewForm::StripHeight() const { return std::max(20, QFontMetrics(CaptionFont()).height() + 6); }

QRect TViewForm::CaptionRect() const { return FEmbedded ? QRect(0, 0, width(), StripHeight()) : QRect(); }

QRect TViewForm::GripRect() const { return FEmbedded ? QRect(width() - 12, height() - 12, 12, 12) : QRect(); }

void TViewForm::Embed(QWidget* area)
{
    if (FEmbedded || !area)
        return;
    FEmbedded = true;
    setParent(area, Qt::Widget);
    hide();
    // Its name as a window's title would give it.
    setAccessibleName(windowTitle());
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    FCloseBox = new QToolButton(this);
    FCloseBox->setText(QStringLiteral("×"));
    FCloseBox->setAutoRaise(true);
    FCloseBox->setFocusPolicy(Qt::NoFocus);
    SetAccessibleText(FCloseBox, QStringLiteral("關閉"));
    connect(FCloseBox, &QToolButton::clicked, this, [this] { close(); });
    FCloseBox->show();
    area->installEventFilter(this);
    setMinimumSize(SmallestSize());
    resize(FirstSize());
    LayOut();
}

void TViewForm::KeepInside()
{
    if (!FEmbedded || !parentWidget())
        return;
    const QRect kept = GuideMoved(geometry(), QPoint(), parentWidget()->rect());
    if (kept != geometry())
        move(kept.topLeft());
}

bool TViewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (FEmbedded && watched == parentWidget() && event->type() == QEvent::Resize && FPlaced
        && !parentWidget()->rect().contains(geometry())) {
        // Pushed back inside it might cover the board: beside it again,
        // where there is room.
        if (FormRefit && isVisible() && FHold == THold::None)
            Application->Guard(FormRefit);
        KeepInside();
    }
    return QWidget::eventFilter(watched, event);
}

void TViewForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!FEmbedded)
        return;
    QPainter canvas(this);
    const QRect strip = CaptionRect();
    canvas.fillRect(strip, palette().color(QPalette::Active, QPalette::Highlight));
    canvas.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    canvas.setFont(CaptionFont());
    canvas.drawText(strip.adjusted(6, 0, -strip.height(), 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    canvas.setPen(palette().color(QPalette::Dark));
    canvas.drawRect(rect().adjusted(0, 0, -1, -1));
    // The sizing corner's ridges.
    const QRect grip = GripRect();
    for (int i = 3; i <= 9; i += 3)
        canvas.drawLine(grip.right() - i, grip.bottom() - 1, grip.right() - 1, grip.bottom() - i);
}

void TViewForm::mousePressEvent(QMouseEvent* event)
{
    if (!FEmbedded)
        return QWidget::mousePressEvent(event);
    // Nothing under the panel hears its clicks.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (GripRect().contains(at))
        FHold = THold::Size;
    else if (CaptionRect().contains(at))
        FHold = THold::Move;
    else
        return;
    FHeldAt = mapToParent(at);
    FHeldFrom = geometry();
}

void TViewForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!FEmbedded)
        return QWidget::mouseMoveEvent(event);
    event->accept();
    const QPoint at = event->position().toPoint();
    if (FHold == THold::None) {
        setCursor(GripRect().contains(at) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    const QPoint delta = mapToParent(at) - FHeldAt;
    const QRect area = parentWidget()->rect();
    if (FHold == THold::Move)
        move(GuideMoved(FHeldFrom, delta, area).topLeft());
    else
        setGeometry(GuideSized(FHeldFrom, delta, QSize(17, StripHeight() + 17), minimumSize(), area));
}

void TViewForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FEmbedded)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    FHold = THold::None;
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
    if (FEmbedded) {
        raise();
        // The area changed while the panel was away.
        if (FPlaced && parentWidget() && !parentWidget()->rect().contains(geometry())) {
            if (FormRefit)
                Application->Guard(FormRefit);
            KeepInside();
        }
    }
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
    // A panel goes with its main window too (closed, hidden to come back):
    // only a panel hidden itself was the player's doing.
    if (FEmbedded && !isHidden())
        return;
    if (FormHide)
        Application->Guard(FormHide);
}
