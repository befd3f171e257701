/*
 * Shows a label over the play area and the drawer in one of two forms: a full cover sized to `all`
 * that takes mouse presses and hands them to OnClick, or a notice band centred at the top of
 * `play` that lets presses fall through. ShowAs records the kind, then restyles and places the
 * label. The event filter on `all` calls ShowAs again on each resize or move while a cover shows,
 * so the label keeps up with what it covers.
 */
#include "play/pause_cover.h"

#include <QMouseEvent>
#include <algorithm>

namespace {

const char* const FullText = "暫停\n\n按空白鍵或按一下滑鼠繼續";
const char* const NoticeText = "暫停：按空白鍵或拿起一片圖片繼續";

} // namespace

TPauseCover::TPauseCover(QWidget* parent, QWidget* all, QWidget* play)
    : QLabel(parent)
    , FAll(all)
    , FPlay(play)
{
    // Only `all` is watched; the notice is re-placed with it, since ShowAs always measures both
    // areas.
    all->installEventFilter(this);
    setObjectName(QStringLiteral("PauseCover"));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QRect TPauseCover::AreaOf(QWidget* widget) const
{
    // The label is a child of parent, so its geometry must be given in parent's coordinates, not
    // the covered widget's.
    return QRect(widget->mapTo(parentWidget(), QPoint(0, 0)), widget->size());
}

bool TPauseCover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FAll && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && FKind != TFlowCover::None)
        ShowAs(FKind);
    return QLabel::eventFilter(watched, event);
}

void TPauseCover::ShowAs(TFlowCover kind)
{
    const QRect all = AreaOf(FAll);
    const QRect play = AreaOf(FPlay);
    FKind = kind;
    if (kind == TFlowCover::None) {
        hide();
        return;
    }
    QPalette colours = palette();
    QFont face = font();
    if (kind == TFlowCover::Full) {
        // Nothing of the picture shows through.
        colours.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
        colours.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
        face.setPixelSize(28);
        setText(QString::fromUtf8(FullText));
        // The full cover must catch presses so that mousePressEvent can call OnClick.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // High up: the finished-picture window floats in the middle.
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The top margin is an eighth of the height, at least 16: a 600-pixel area gives 75, a
        // 100-pixel one 16.
        setContentsMargins(0, std::max(all.height() / 8, 16), 0, 0);
        setGeometry(all);
    } else {
        // A band at the top of the play area; presses go through to the
        // pieces beneath.
        colours.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
        colours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
        face.setPixelSize(16);
        setText(QString::fromUtf8(NoticeText));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(0, 0, 0, 0);
    }
    setPalette(colours);
    setFont(face);
    if (kind == TFlowCover::Notice) {
        // Measured with the notice's own font.
        const int width = std::min(play.width(), QFontMetrics(face).horizontalAdvance(text()) + 32);
        setGeometry(play.x() + (play.width() - width) / 2, play.y() + 8, width, QFontMetrics(face).height() + 16);
    }
    // The accessible name is the text's first line only.
    setAccessibleName(text().section(QLatin1Char('\n'), 0, 0));
    show();
    raise();
}

void TPauseCover::mousePressEvent(QMouseEvent* event)
{
    // Accepted either way so the press never reaches the widgets beneath.
    event->accept();
    if (FKind == TFlowCover::Full && OnClick)
        OnClick();
}
