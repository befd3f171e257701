#include "dialogs/setup.h"

#include "audio/effects.h"
#include "audio/sound.h"
#include "audio/wave_check.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/resources.h"
#include "puzzle/board_geometry.h"
#include "store/infobank.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGroupBox>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>
#include <iterator>

namespace {

const int ModeLefts[7] = { 84, 111, 139, 166, 193, 221, 248 };

QIcon PlayTriangle()
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 110, 0));
    const QPointF triangle[3] = { { 2, 1 }, { 9, 5 }, { 2, 9 } };
    p.drawPolygon(triangle, 3);
    return QIcon(QPixmap::fromImage(image));
}

// A small copy of a texture, made at the pixels it is shown at: a scaled
// screen asks for more of them and sees the texture's grain, not a copy
// made at the logical size and blown up.
class TTextureFace : public QIconEngine {
public:
    explicit TTextureFace(const QImage& texture)
        : FTexture(texture.convertToFormat(QImage::Format_RGB32))
    {
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (FTexture.isNull() || size.isEmpty())
            return {};
        QPixmap face = QPixmap::fromImage(FTexture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            face = QApplication::style()->generatedIconPixmap(mode, face, &option);
        }
        return face;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap face = pixmap(rect.size() * ratio, mode, state);
        face.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), face);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TTextureFace(FTexture); }

private:
    QImage FTexture;
};

// The first mask of a set stretched into a square, nearest neighbour so it
// stays black and white.
QImage MaskTile(int set, int size)
{
    if (size <= 0 || !HasBitmapResource(100 + 8 * set))
        return {};
    return LoadBitmapResource(100 + 8 * set)
        .convertToFormat(QImage::Format_RGB32)
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A dotted ring of black and white, seen on any colour beneath it.
void DrawFocusRing(QPainter& p, const QRect& r)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(r);
    QPen dots(Qt::white, 1, Qt::CustomDashLine);
    dots.setDashPattern({ 1, 1 });
    p.setPen(dots);
    p.drawRect(r);
    p.restore();
}

// A flat tool button that shows where the keyboard is: flat buttons get no
// focus frame from every style, and the swatches and play buttons must be
// usable without a mouse.
class TFocusToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (hasFocus()) {
            QPainter p(this);
            DrawFocusRing(p, rect().adjusted(1, 1, -2, -2));
        }
    }
};

// The four mask sets and six textures in words, for a screen reader.
const char* const MaskSetNames[4] = { "波浪邊", "直邊方塊", "圓形凸塊", "方形凸塊" };
const char* const TextureNames[7] = { "", "桃色木紋", "綠色皺紋紙", "藍色斜紋", "綠色圓環", "藍色斑點", "淡紫色大理石" };

// "按住圖片時:" names its row as "按住圖片時".
QString RowName(const QLabel* label) { return label->text().chopped(1); }

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

TSetupDialog::TSetupDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("偏好設定"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(455, 410);

    OpenFile = [this](const QString& filter, const QString& start, const QString& suffix) {
        // A name typed without its extension is taken as the file with it,
        // not refused as missing.
        QFileDialog dialog(this, QString(), start, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setOption(QFileDialog::ReadOnly);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    ChooseColor = [this](int color) -> std::optional<int> {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(ColorToRgb(color)), this);
        if (!chosen.isValid())
            return std::nullopt;
        return RgbToColor(chosen.rgb());
    };

    Label7 = new QLabel(QStringLiteral("下次重玩圖片分割外型:"), this);
    Label7->move(16, 8);
    // The board's size sits on the same line: both apply from the next cut.
    BoardSizeLabel = new QLabel(QStringLiteral("下次重玩拼圖大小:"), this);
    BoardSizeLabel->move(206, 8);
    BoardSizeBox = new QComboBox(this);
    BoardSizeBox->setGeometry(316, 4, 129, 22);
    BoardSizeBox->addItems({ QStringLiteral("500 × 400 (標準)"), QStringLiteral("750 × 600"),
        QStringLiteral("1000 × 800"), QStringLiteral("配合視窗大小") });
    NameChoiceBox(BoardSizeBox, QStringLiteral("拼圖大小"));
    BoardSizeBox->setFocusPolicy(Qt::StrongFocus);
    BoardSizeLabel->setBuddy(BoardSizeBox);
    MaskScrollBox = new QScrollArea(this);
    MaskScrollBox->setGeometry(8, 28, 437, 56);
    MaskScrollBox->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MaskScrollBox->setLineWidth(2);
    MaskScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MaskScrollBox->setFocusPolicy(Qt::NoFocus); // the view inside takes the keys
    MaskScrollBox->setWidgetResizable(false);
    MaskScrollBox->setBackgroundRole(QPalette::Base);
    QPalette white = MaskScrollBox->palette();
    white.setColor(QPalette::Base, Qt::white);
    MaskScrollBox->setPalette(white);
    MaskViewPaint = new TPaintBox;
    MaskViewPaint->resize(600, 32);
    MaskViewPaint->setFocusPolicy(Qt::StrongFocus);
    MaskViewPaint->installEventFilter(this);
    MaskScrollBox->setWidget(MaskViewPaint);
    MaskViewPaint->OnPaint = [this](QPainter& canvas, const QRect& clip) { MaskViewPaintPaint(canvas, clip); };
    MaskViewPaint->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        MaskViewPaintMouseUp(b, x, y);
    };

    GroupBox1 = new QGroupBox(QStringLiteral("背景"), this);
    GroupBox1->setGeometry(8, 88, 437, 105);
    SetClassicFrame(GroupBox1);
    Label1 = new QLabel(QStringLiteral("音樂:"), GroupBox1);
    Label1->move(12, 24);
    BackMusicEdit = new QLineEdit(GroupBox1);
    BackMusicEdit->setGeometry(44, 20, 309, 20);
    BackMusicBtn = new QPushButton(QStringLiteral("改變..."), GroupBox1);
    BackMusicBtn->setGeometry(360, 20, 60, 20);
    connect(BackMusicBtn, &QPushButton::clicked, this, [this] { Application->Guard([this] { BackMusicBtnClick(); }); });
    Label8 = new QLabel(QStringLiteral("色彩:"), GroupBox1);
    Label8->move(12, 54);
    Label10 = new QLabel(QStringLiteral("存放區色彩:"), GroupBox1);
    Label10->move(12, 84);
    FBackGroup = new QButtonGroup(this);
    FDrawerGroup = new QButtonGroup(this);
    for (int m = 0; m < 7; ++m) {
        for (int row = 0; row < 2; ++row) {
            auto* b = new TFocusToolButton(GroupBox1);
            b->setGeometry(ModeLefts[m], row == 0 ? 46 : 76, 25, 25);
            b->setCheckable(true);
            b->setAutoRaise(true);
            b->installEventFilter(this);
            MarkStayDownButton(b);
            if (m > 0) {
                // A small copy of the texture of this mode.
                QImage texture;
                if (HasBitmapResource(199 + m))
                    texture = LoadBitmapResource(199 + m);
                b->setIcon(QIcon(new TTextureFace(texture)));
                b->setIconSize(QSize(22, 22));
            } else {
                b->setIconSize(QSize(19, 19));
            }
            (row == 0 ? FBackGroup : FDrawerGroup)->addButton(b, m);
            (row == 0 ? BackBtn : DrawerBtn)[m] = b;
        }
    }
    BackBtn[0]->setChecked(true);
    DrawerBtn[0]->setChecked(true);
    connect(BackBtn[0], &QToolButton::clicked, this, [this] { Application->Guard([this] { BackBtn0Click(); }); });
    connect(DrawerBtn[0], &QToolButton::clicked, this, [this] { Application->Guard([this] { DrawerBtn0Click(); }); });
    connect(FBackGroup, &QButtonGroup::idToggled, this, [this] { UpdateTabStop(BackBtn); });
    connect(FDrawerGroup, &QButtonGroup::idToggled, this, [this] { UpdateTabStop(DrawerBtn); });

    GroupBox2 = new QGroupBox(QStringLiteral("音效設定"), this);
    GroupBox2->setGeometry(8, 200, 437, 173);
    SetClassicFrame(GroupBox2);
    const char* labels[6] = { "按住圖片時:", "放開圖片時:", "圖片固定時:", "按錯圖片時:", "圖片旋轉時:", "完成時:" };
    const int tops[6] = { 16, 41, 65, 90, 114, 139 };
    QLineEdit** edits[6] = { &PressEdit, &ReleaseEdit, &FixedEdit, &ErrorEdit, &RotateEdit, &WinEdit };
    for (int row = 0; row < 6; ++row) {
        SoundLabel[row] = new QLabel(QString::fromUtf8(labels[row]), GroupBox2);
        SoundLabel[row]->move(12, tops[row] + 4);
        auto* edit = new QLineEdit(GroupBox2);
        edit->setGeometry(80, tops[row], row == 2 ? 261 : 260, 20);
        *edits[row] = edit;
        auto* play = new TFocusToolButton(GroupBox2);
        play->setGeometry(344, tops[row] + 2, 16, 16);
        play->setAutoRaise(true);
        play->setIcon(PlayTriangle());
        play->setFocusPolicy(Qt::StrongFocus);
        play->installEventFilter(this);
        connect(play, &QToolButton::clicked, this, [this, row] { Application->Guard([&] { PlayBtnClick(row); }); });
        PlayBtn[row] = play;
        auto* change = new QPushButton(QStringLiteral("改變..."), GroupBox2);
        change->setGeometry(364, tops[row], 60, 20);
        connect(change, &QPushButton::clicked, this, [this, row] { Application->Guard([&] { ChangeBtnClick(row); }); });
        ChangeBtn[row] = change;
    }

    // Beside the buttons, where the classic dialog left room: the strength
    // of the faint picture the Options menu puts under the pieces.
    GhostLabel = new QLabel(QStringLiteral("淡淡原圖濃度:"), this);
    GhostLabel->move(16, 384);
    GhostStrengthBox = new QSpinBox(this);
    GhostStrengthBox->setGeometry(110, 381, 70, 22);
    GhostStrengthBox->setRange(Infobank::GhostLeast, Infobank::GhostMost);
    GhostStrengthBox->setSingleStep(5);
    GhostStrengthBox->setSuffix(QStringLiteral(" %"));
    GhostStrengthBox->setAccessibleName(QStringLiteral("淡淡原圖濃度"));
    GhostLabel->setBuddy(GhostStrengthBox);

    OKBtn = new QPushButton(QStringLiteral("確定"), this);
    OKBtn->setGeometry(208, 380, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        Application->Guard([this] { OKBtnClick(); });
        accept();
    });
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setGeometry(288, 380, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &TSetupDialog::reject);
    DefaultBtn = new QPushButton(QStringLiteral("回復預設值"), this);
    DefaultBtn->setGeometry(368, 380, 75, 25);
    connect(DefaultBtn, &QPushButton::clicked, this, [this] { Application->Guard([this] { DefaultBtnClick(); }); });

    // Reading order: left to right, then down (but for the board size). A swatch row is one stop, at
    // its button that is down; the arrow keys go along the row.
    // The board size follows the mask view: both choose the next cut, and the
    // dialog still opens on the masks.
    QList<QWidget*> order { MaskViewPaint, BoardSizeBox, BackMusicEdit, BackMusicBtn };
    for (QToolButton* b : BackBtn)
        order << b;
    for (QToolButton* b : DrawerBtn)
        order << b;
    for (int row = 0; row < 6; ++row)
        order << Edit(row) << PlayBtn[row] << ChangeBtn[row];
    order << GhostStrengthBox << OKBtn << CancelBtn << DefaultBtn;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Each label is tied to the field it names; a swatch row's label to
    // its first swatch.
    Label7->setBuddy(MaskViewPaint);
    Label1->setBuddy(BackMusicEdit);
    Label8->setBuddy(BackBtn[0]);
    Label10->setBuddy(DrawerBtn[0]);
    for (int row = 0; row < 6; ++row)
        SoundLabel[row]->setBuddy(Edit(row));
    SetAccessibleChoices(MaskViewPaint, [this] {
        TAccessibleChoices choices;
        const int h = MaskViewPaint->height();
        for (int i = 0; i < 4; ++i) {
            choices.Names << QString::fromUtf8(MaskSetNames[i]);
            choices.Places << QRect(10 + i * (h + 10), 0, h, h);
        }
        choices.Chosen = FMaskModal;
        choices.Current = FMaskCursor;
        return choices;
    });

    FormCreate();
}

void TSetupDialog::FormCreate()
{
    // Cancel does not read this back: a store that cannot be written would
    // give it an older file, or nothing, to go back to.
    Infobank::SaveSettings();
    FillControls();
    const int h = MaskViewPaint->height();
    MaskViewPaint->resize(4 * h + 50, h);
    // The tiles sit in the middle of the box when they fit in it.
    MaskScrollBox->setAlignment(MaskViewPaint->width() <= MaskScrollBox->width()
            ? Qt::AlignLeft | Qt::AlignVCenter
            : Qt::AlignLeft | Qt::AlignTop);
}

QLineEdit* TSetupDialog::Edit(int row) const
{
    QLineEdit* const edits[6] = { PressEdit, ReleaseEdit, FixedEdit, ErrorEdit, RotateEdit, WinEdit };
    return edits[row];
}

QImage TSetupDialog::SwatchFace(int color, QSize size)
{
    QImage face(size, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.fillRect(QRect(1, 1, size.width() - 2, size.height() - 2), QColor::fromRgb(ColorToRgb(color)));
    return face;
}

void TSetupDialog::FillControls()
{
    FMaskModal = Infobank::MaskModal;
    BoardSizeBox->setCurrentIndex(
        Infobank::BoardSize >= 0 && Infobank::BoardSize < BoardSizeCount ? Infobank::BoardSize : bsClassic);
    BackMusicEdit->setText(Infobank::MusicBackground);
    GhostStrengthBox->setValue(Infobank::GhostStrength);
    PressEdit->setText(Infobank::SoundPress);
    ReleaseEdit->setText(Infobank::SoundRelease);
    FixedEdit->setText(Infobank::SoundFixed);
    ErrorEdit->setText(Infobank::SoundError);
    RotateEdit->setText(Infobank::SoundRotate);
    WinEdit->setText(Infobank::SoundWin);
    FBackgroundColor = Infobank::BackgroundColor;
    if (Infobank::BackgroundMode >= 0 && Infobank::BackgroundMode <= 6)
        BackBtn[Infobank::BackgroundMode]->setChecked(true);
    FDrawerColor = Infobank::DrawerColor;
    if (Infobank::DrawerMode >= 0 && Infobank::DrawerMode <= 6)
        DrawerBtn[Infobank::DrawerMode]->setChecked(true);
    const QSize face(BackBtn[0]->width() - 6, BackBtn[0]->height() - 6);
    BackBtn[0]->setIcon(QIcon(QPixmap::fromImage(SwatchFace(FBackgroundColor, face))));
    DrawerBtn[0]->setIcon(QIcon(QPixmap::fromImage(SwatchFace(FDrawerColor, face))));
    UpdateTabStop(BackBtn);
    UpdateTabStop(DrawerBtn);
    NameControls();
}

void TSetupDialog::NameControls()
{
    SetAccessibleText(MaskViewPaint, RowName(Label7));
    SetAccessibleText(MaskScrollBox->horizontalScrollBar(), RowName(Label7) + QStringLiteral("捲軸"));
    SetAccessibleText(BackMusicEdit, QStringLiteral("背景音樂檔"));
    SetAccessibleText(BackMusicBtn, QStringLiteral("改變背景音樂檔"));
    struct {
        QToolButton* const (&Buttons)[7];
        const char* Area;
        int Color;
    } rows[2] = { { BackBtn, "背景", FBackgroundColor }, { DrawerBtn, "存放區", FDrawerColor } };
    for (const auto& row : rows) {
        const QString area = QString::fromUtf8(row.Area);
        const QRgb rgb = ColorToRgb(row.Color);
        SetAccessibleText(row.Buttons[0], area + QStringLiteral("色彩：") + ColourName(rgb),
            QStringLiteral("按下可選擇色彩（目前為 %1）").arg(QColor::fromRgb(rgb).name().toUpper()));
        for (int m = 1; m < 7; ++m)
            SetAccessibleText(row.Buttons[m], area + QStringLiteral("材質：") + QString::fromUtf8(TextureNames[m]));
    }
    for (int row = 0; row < 6; ++row) {
        const QString event = RowName(SoundLabel[row]);
        SetAccessibleText(Edit(row), event + QStringLiteral("音效檔"));
        SetAccessibleText(PlayBtn[row], QStringLiteral("播放") + event + QStringLiteral("音效"));
        SetAccessibleText(ChangeBtn[row], QStringLiteral("改變") + event + QStringLiteral("音效檔"));
    }
}

void TSetupDialog::UpdateTabStop(QToolButton* const (&group)[7])
{
    const int down = std::max(DownIndex(group), 0);
    for (int m = 0; m < 7; ++m)
        group[m]->setFocusPolicy(m == down ? Qt::StrongFocus : Qt::ClickFocus);
}

void TSetupDialog::MaskViewPaintKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up: FMaskCursor = std::max(FMaskCursor - 1, 0); break;
    case Qt::Key_Right:
    case Qt::Key_Down: FMaskCursor = std::min(FMaskCursor + 1, 3); break;
    case Qt::Key_Home: FMaskCursor = 0; break;
    case Qt::Key_End: FMaskCursor = 3; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FMaskModal = FMaskCursor; // as a click on that tile
        break;
    default: return;
    }
    const int h = MaskViewPaint->height();
    MaskScrollBox->ensureVisible(10 + FMaskCursor * (h + 10) + h / 2, h / 2, h / 2 + 10, 0);
    MaskViewPaint->update();
    NotifyChoicesChanged(MaskViewPaint);
}

bool TSetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MaskViewPaint) {
        if (event->type() == QEvent::FocusIn) {
            FMaskCursor = FMaskModal >= 0 && FMaskModal <= 3 ? FMaskModal : 0;
            MaskViewPaint->update();
            NotifyChoicesChanged(MaskViewPaint);
        } else if (event->type() == QEvent::FocusOut) {
            MaskViewPaint->update();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter on the set already chosen has nothing to choose; it goes
            // on to the dialog and confirms, as after a click on a tile.
            if (IsEnter(key) && FMaskCursor == FMaskModal)
                return QDialog::eventFilter(watched, event);
            static const int taken[] = { Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Home,
                Qt::Key_End, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter };
            if (std::find(std::begin(taken), std::end(taken), key) != std::end(taken)) {
                MaskViewPaintKey(key);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // A grouped button that takes the focus makes itself the group's
        // only tab stop; once the keyboard leaves, the stop goes back to the
        // button that is down.
        for (QToolButton* const (*group)[7] : { &BackBtn, &DrawerBtn })
            if (std::find(std::begin(*group), std::end(*group), button) != std::end(*group))
                UpdateTabStop(*group);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (IsEnter(key)) {
        // Enter works the focused button, as Space does, rather than OK.
        button->click();
        return true;
    }
    // Arrows move along a swatch row without choosing: choosing the colour
    // swatch opens the colour dialog, which a passing arrow must not do.
    for (QToolButton* const (*group)[7] : { &BackBtn, &DrawerBtn }) {
        const auto at = std::find(std::begin(*group), std::end(*group), button);
        if (at == std::end(*group))
            continue;
        int m = int(at - std::begin(*group));
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up: m = std::max(m - 1, 0); break;
        case Qt::Key_Right:
        case Qt::Key_Down: m = std::min(m + 1, 6); break;
        case Qt::Key_Home: m = 0; break;
        case Qt::Key_End: m = 6; break;
        default: return QDialog::eventFilter(watched, event);
        }
        (*group)[m]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSetupDialog::MaskViewPaintPaint(QPainter& canvas, const QRect& clip)
{
    const int h = MaskViewPaint->height();
    for (int i = 0; i < 4; ++i) {
        const QRect tile(10 + i * (h + 10), 0, h, h);
        if (!tile.intersects(clip))
            continue;
        const bool chosen = i == FMaskModal;
        // Made at the screen's own pixels, so that a scaled screen shows the
        // shape sharp, not a small tile blown up.
        const qreal ratio = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
        const int side = qRound(h * ratio);
        const int rim = std::max(qRound(ratio), 1);
        QImage off = NewBitmap(side, side, chosen ? 0xFF000080u : clWhitePixel);
        const QImage mask = MaskTile(i, side - 2 * rim);
        // The chosen set: white over navy; the others: black over white.
        DrawBitmap(off, rim, rim, mask, chosen ? TCopyMode::Or : TCopyMode::Clear);
        off.setDevicePixelRatio(qreal(side) / h);
        canvas.drawImage(tile.topLeft(), off);
    }
    // The keyboard's tile, ringed in the gaps beside it.
    if (MaskViewPaint->hasFocus()) {
        const QRect ring(10 + FMaskCursor * (h + 10) - 3, 0, h + 5, h - 1);
        if (ring.intersects(clip))
            DrawFocusRing(canvas, ring);
    }
}

void TSetupDialog::MaskViewPaintMouseUp(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    // The view keeps the mouse after a press, so a release may come from far
    // outside it; only a release on the view itself chooses. Inside, every
    // point gives one of the four sets.
    if (!MaskViewPaint->rect().contains(x, y))
        return;
    const int set = (x - 10) / (MaskViewPaint->height() + 10);
    if (set != FMaskModal && set >= 0 && set < 4) {
        FMaskModal = set;
        FMaskCursor = set;
        MaskViewPaint->update();
        NotifyChoicesChanged(MaskViewPaint);
    }
}

void TSetupDialog::PlayBtnClick(int row)
{
    const QString name = Edit(row)->text();
    sndPlaySoundA(name, SND_ASYNC);
    // The beep has stood in; a file that is there but cannot be played is
    // named, since the player asked to hear just that file. A missing one
    // gives the beep alone, as in the game.
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    const TWaveFile wave = ReadWaveFile(name);
    if (!wave.Ok())
        Application->ShowException(wave.Error);
    else if (!Audio::LastEffectError().isEmpty())
        Application->ShowException(Audio::LastEffectError());
}

void TSetupDialog::ChangeBtnClick(int row)
{
    const QString file = OpenFile(QStringLiteral("Sound file(*.wav) (*.wav)"), Edit(row)->text(), QStringLiteral("wav"));
    if (file.isEmpty())
        return;
    // A file the game would never play is not taken.
    const TWaveFile wave = ReadWaveFile(file);
    if (!wave.Ok()) {
        Application->ShowException(wave.Error);
        return;
    }
    Edit(row)->setText(QDir::toNativeSeparators(file));
}

void TSetupDialog::BackMusicBtnClick()
{
    const QString file = OpenFile(QStringLiteral("Midi file (*.mid)"), BackMusicEdit->text(), QStringLiteral("mid"));
    if (!file.isEmpty())
        BackMusicEdit->setText(QDir::toNativeSeparators(file));
}

void TSetupDialog::BackBtn0Click()
{
    if (const auto color = ChooseColor(FBackgroundColor)) {
        FBackgroundColor = *color;
        BackBtn[0]->setIcon(QIcon(QPixmap::fromImage(SwatchFace(FBackgroundColor, BackBtn[0]->iconSize()))));
        NameControls();
    }
}

void TSetupDialog::DrawerBtn0Click()
{
    if (const auto color = ChooseColor(FDrawerColor)) {
        FDrawerColor = *color;
        DrawerBtn[0]->setIcon(QIcon(QPixmap::fromImage(SwatchFace(FDrawerColor, DrawerBtn[0]->iconSize()))));
        NameControls();
    }
}

int TSetupDialog::DownIndex(QToolButton* const (&group)[7]) const
{
    for (int m = 0; m < 7; ++m)
        if (group[m]->isChecked())
            return m;
    return -1;
}

void TSetupDialog::OKBtnClick()
{
    Infobank::MaskModal = FMaskModal;
    Infobank::BoardSize = std::max(BoardSizeBox->currentIndex(), 0);
    Infobank::MusicBackground = BackMusicEdit->text();
    Infobank::GhostStrength = GhostStrengthBox->value();
    Infobank::SoundPress = PressEdit->text();
    Infobank::SoundRelease = ReleaseEdit->text();
    Infobank::SoundFixed = FixedEdit->text();
    Infobank::SoundError = ErrorEdit->text();
    Infobank::SoundRotate = RotateEdit->text();
    Infobank::SoundWin = WinEdit->text();
    Infobank::BackgroundColor = FBackgroundColor;
    if (const int m = DownIndex(BackBtn); m >= 0)
        Infobank::BackgroundMode = m;
    Infobank::DrawerColor = FDrawerColor;
    if (const int m = DownIndex(DrawerBtn); m >= 0)
        Infobank::DrawerMode = m;
    Infobank::SaveSettings();
}

void TSetupDialog::CancelBtnClick() { FDefaults.Undo(); }

void TSetupDialog::reject()
{
    Application->Guard([this] { CancelBtnClick(); });
    QDialog::reject();
}

void TSetupDialog::DefaultBtnClick()
{
    FDefaults.Record([] { Infobank::LoadDefaults(); });
    FillControls();
    MaskViewPaint->update();
}
