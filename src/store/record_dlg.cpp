/*
 * Draws a vector medal at any pixel size and builds the high-score dialog: one group box per
 * level, each with five name and time label rows and one, two or three medals beside the top rows.
 * Group creates the labels into the dialog's arrays. The constructor then makes each box an
 * accessible table with the two headings as columns and the ranks as rows. FormCreate fills the
 * labels from Infobank's record arrays, so it must run only after every label exists.
 */
#include "store/record_dlg.h"

#include "platform/accessibility.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "store/infobank.h"
#include "store/records.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QtMath>

namespace {

// The medal drawn into a 21 x 22 frame of p's coordinates.
void DrawMedal(QPainter& p)
{
    // Frame layout: ribbons span y 0 to 11 and the disc is centred at (10.5, 15) with radius 6.3,
    // so it reaches x 4.2 to 16.8 and y 21.3, inside 21 x 22.
    p.setRenderHint(QPainter::Antialiasing);
    // Two ribbons crossing behind the medal.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 40));
    QPainterPath left;
    left.moveTo(4, 0);
    left.lineTo(9, 0);
    left.lineTo(12, 10);
    left.lineTo(8, 11);
    left.closeSubpath();
    p.drawPath(left);
    // The right ribbon is painted second, so it lies over the left one where they cross, and the
    // disc painted after covers both lower ends.
    p.setBrush(QColor(30, 70, 190));
    QPainterPath right;
    right.moveTo(12, 0);
    right.lineTo(17, 0);
    right.lineTo(13, 11);
    right.lineTo(9, 10);
    right.closeSubpath();
    p.drawPath(right);
    // The medal.
    QRadialGradient gold(QPointF(8.5, 12), 8);
    gold.setColorAt(0, QColor(255, 240, 150));
    gold.setColorAt(1, QColor(215, 160, 20));
    p.setBrush(gold);
    p.setPen(QPen(QColor(140, 95, 0), 1));
    p.drawEllipse(QPointF(10.5, 15), 6.3, 6.3);
    p.setPen(QPen(QColor(160, 110, 0), 1));
    p.setBrush(Qt::NoBrush);
    QPainterPath star;
    // Ten points at 36 degree steps, starting straight up, alternate between radius 3.6 and 1.6 to
    // form a five-pointed star; the first point is (10.5, 11.4).
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? 3.6 : 1.6;
        const QPointF pt(10.5 + r * std::cos(a), 15 + r * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    // This brush replaces the NoBrush set above, so the star is filled as well as outlined.
    p.setBrush(QColor(255, 225, 90));
    p.drawPath(star);
}

} // namespace

QImage MedalPicture() { return MedalPicture(QSize(21, 22), 1.0); }

QImage MedalPicture(QSize size, qreal devicePixelRatio)
{
    // Drawn afresh for the size and the screen's pixels, so that it stays
    // sharp at any scale.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize().expandedTo(QSize(1, 1));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Maps the 21 x 22 drawing frame onto the pixels, stretching it if the aspect ratio
        // differs.
        p.scale(pixels.width() / 21.0, pixels.height() / 22.0);
        DrawMedal(p);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

namespace {

// Rows of a table are this far apart, their labels this high.
constexpr int RowStep = 20;
constexpr int RowHeight = 16;

QGroupBox* Group(QWidget* parent, const QString& title, QRect geometry, int medals, int firstRow,
    QLabel* (&names)[5], QLabel* (&times)[5], QList<QLabel*>& medalLabels, const QString& prefix)
{
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(geometry);
    SetClassicFrame(box);
    // The medals go to the best places, one beside each row, centred on it
    // and no taller than a row, so that they never overlap.
    const QSize medal(MedalPictureSize().width() * RowStep / MedalPictureSize().height(), RowStep);
    for (int m = 0; m < medals; ++m) {
        auto* image = new QLabel(box);
        image->setObjectName(QStringLiteral("%1Medal%2").arg(prefix).arg(m + 1));
        // The top is row top + 8 - 10, so each medal overhangs its 16-high label by 2 at both
        // ends; medals 20 apart touch but never overlap. Basic's first medal lands at y 18.
        image->setGeometry(16, firstRow + m * RowStep + RowHeight / 2 - medal.height() / 2, medal.width(), medal.height());
        image->setPixmap(QPixmap::fromImage(MedalPicture(medal, box->devicePixelRatioF())));
        medalLabels.append(image);
    }
    for (int n = 0; n < 5; ++n) {
        names[n] = new QLabel(box);
        // Object names follow the prefix, as in Basic1Text, Basic1Time and BasicMedal1.
        names[n]->setObjectName(QStringLiteral("%1%2Text").arg(prefix).arg(n + 1));
        names[n]->setGeometry(60, firstRow + n * RowStep, 230, RowHeight);
        times[n] = new QLabel(box);
        times[n]->setObjectName(QStringLiteral("%1%2Time").arg(prefix).arg(n + 1));
        times[n]->setGeometry(296, firstRow + n * RowStep, 80, RowHeight);
    }
    return box;
}

} // namespace

TRecordDlg::TRecordDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("分數排行榜"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(390, 428);

    Label4 = new QLabel(QStringLiteral("名稱"), this);
    Label4->move(72, 4);
    Label2 = new QLabel(QStringLiteral("時間"), this);
    Label2->move(308, 4);
    GroupBox1 = Group(this, QStringLiteral("初學者"), QRect(4, 20, 381, 117), 1, 20, BasicText, BasicTime, BasicMedals,
        "Basic");
    GroupBox2 = Group(this, QStringLiteral("中級者"), QRect(4, 140, 381, 125), 2, 24, MiddleText, MiddleTime,
        MiddleMedals, "Middle");
    GroupBox3 = Group(this, QStringLiteral("進階者"), QRect(4, 268, 380, 121), 3, 20, AdvanceText, AdvanceTime,
        AdvanceMedals, "Advance");
    // Each level a table of its own for a screen reader: a name and its time
    // are read together, under the headings above them.
    const QStringList ranks { QStringLiteral("第 1 名"), QStringLiteral("第 2 名"), QStringLiteral("第 3 名"),
        QStringLiteral("第 4 名"), QStringLiteral("第 5 名") };
    auto table = [&](QGroupBox* box, QLabel* (&names)[5], QLabel* (&times)[5]) {
        QList<QList<QLabel*>> cells;
        for (int n = 0; n < 5; ++n)
            cells.append(QList<QLabel*> { names[n], times[n] });
        SetAccessibleText(box, box->title());
        SetAccessibleTable(box, { Label4, Label2 }, ranks, cells);
    };
    table(GroupBox1, BasicText, BasicTime);
    table(GroupBox2, MiddleText, MiddleTime);
    table(GroupBox3, AdvanceText, AdvanceTime);
    CloseBtn = new QPushButton(QStringLiteral("關閉"), this);
    CloseBtn->setGeometry(139, 396, 113, 25);
    CloseBtn->setDefault(true);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    FormCreate();
}

void TRecordDlg::FormCreate()
{
    // These std::array<..., 5> parameters bind to Infobank's record arrays only while RecordCount
    // is 5.
    auto fill = [](QLabel* (&names)[5], QLabel* (&times)[5], const QList<QLabel*>& medals,
                    const std::array<QString, 5>& n, const std::array<int, 5>& t) {
        for (int i = 0; i < 5; ++i) {
            names[i]->setText(n[size_t(i)]);
            // A placeholder time shows as NoRecordTime's 09:59:59.
            times[i]->setText(FormatTime(static_cast<uint32_t>(t[size_t(i)])));
        }
        // A medal honours a finish: beside a placeholder it stays hidden.
        for (int m = 0; m < medals.size(); ++m)
            medals[m]->setVisible(IsRealRecord(t[size_t(m)]));
    };
    fill(BasicText, BasicTime, BasicMedals, Infobank::BasicRecorder, Infobank::BasicRecorderTimer);
    fill(MiddleText, MiddleTime, MiddleMedals, Infobank::MiddleRecorder, Infobank::MiddleRecorderTimer);
    fill(AdvanceText, AdvanceTime, AdvanceMedals, Infobank::AdvanceRecorder, Infobank::AdvanceRecorderTimer);
}
