/*
 * Sizes thumbnails and runs the sample chooser. Each thumbnail fits a 113 x 93 box, keeps its
 * proportions, and can carry extra pixels for a scaled screen. The dialog builds five fixed-size
 * buttons plus Open and Exit, and fills the button icons from the bitmap resources every time it
 * is shown. Choosing a sample stores its id in FSampleID, and choosing a file stores its path in
 * FFileName with FSampleID set to -1. Either choice closes the dialog, and those two fields hold
 * the outcome afterwards.
 */
#include "pictures/sel_samp.h"

#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/resources.h"
#include "pictures/own_picture.h"
#include "store/infobank.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QStandardPaths>
#include <QPainter>
#include <algorithm>

// Both sides are divided by the larger of the two ratios to the box, and the results are
// truncated. For example, 226 x 93 gives f = 2 and a size of 113 x 46, with the half pixel
// dropped.
QSize ThumbnailSize(int w, int h)
{
    // A picture with no pixels gets 0 x 0, which MakeThumbnail turns into a null image.
    if (w <= 0 || h <= 0)
        return QSize(0, 0);
    const double f = std::max(double(w) / 113, double(h) / 93);
    return QSize(static_cast<int>(w / f), static_cast<int>(h / f));
}

QImage MakeThumbnail(const QImage& picture)
{
    const QSize size = ThumbnailSize(picture.width(), picture.height());
    if (size.isEmpty())
        return {};
    // The picture is converted to 32 bits first, so smooth scaling also works on the 8-bit sample
    // bitmaps.
    return picture.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage MakeThumbnail(const QImage& picture, double devicePixelRatio)
{
    const QSize size = ThumbnailSize(picture.width(), picture.height());
    // The negated comparison also sends a NaN ratio to the 1x path, as it does any ratio of 1 or
    // less and any ratio above 16.
    if (size.isEmpty() || !(devicePixelRatio > 1.0) || devicePixelRatio > 16.0)
        return MakeThumbnail(picture);
    // Logical size times the ratio, rounded. At 1.5 a 113 x 46 thumbnail gets 170 x 69 real
    // pixels.
    const QSize device(qRound(size.width() * devicePixelRatio), qRound(size.height() * devicePixelRatio));
    QImage thumbnail = picture.convertToFormat(QImage::Format_RGB32).scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, the image lays out at its logical thumbnail size and draws with all of
    // its pixels.
    thumbnail.setDevicePixelRatio(devicePixelRatio);
    return thumbnail;
}

namespace {

// What each sample shows, for a screen reader: the buttons carry only the
// pictures.
const char* const SampleNames[SampleCount] = { "農場", "熱氣球與小鎮", "海底珊瑚礁", "水果與花的市集", "太空中的行星與火箭" };

} // namespace

TSelSampDlg::TSelSampDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("選擇圖片"));
    setFont(DialogFont());
    setFixedSize(446, 297);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(10, 8, 425, 245);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    const QPoint places[SampleCount] = { { 26, 24 }, { 162, 24 }, { 298, 24 }, { 92, 136 }, { 232, 136 } };
    // Holds pointers to the fields, so the loop can store each new button in its named member.
    QPushButton** buttons[SampleCount] = { &BitBtn1, &BitBtn2, &BitBtn3, &BitBtn4, &BitBtn5 };
    for (int i = 0; i < SampleCount; ++i) {
        auto* b = new QPushButton(this);
        b->setGeometry(places[i].x(), places[i].y(), 121, 101);
        b->setIconSize(QSize(113, 93));
        b->setAutoDefault(false);
        // All five buttons share one handler, which receives the clicked button and works out its
        // index from it.
        connect(b, &QPushButton::clicked, this, [this, b] { Application->Guard([&] { BitBtn1Click(b); }); });
        *buttons[i] = b;
    }

    OpenBtn = new QPushButton(QStringLiteral("開啟圖片檔(&O)..."), this);
    OpenBtn->setGeometry(10, 264, 130, 25);
    OpenBtn->setAutoDefault(false);
    connect(OpenBtn, &QPushButton::clicked, this, [this] { Application->Guard([this] { OpenBtnClick(); }); });

    ExitBtn = new QPushButton(QStringLiteral("離開"), this);
    ExitBtn->setGeometry(185, 264, 75, 25);
    ExitBtn->setAutoDefault(false);
    // Exit rejects the dialog directly and leaves FSampleID and FFileName as they were.
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Tab moves through the samples in reading order, then the two buttons
    // of the bottom row.
    QWidget::setTabOrder(BitBtn5, OpenBtn);
    QWidget::setTabOrder(OpenBtn, ExitBtn);

    // Runs after the loop, because Buttons reads the fields that the loop filled.
    for (int i = 0; i < SampleCount; ++i)
        SetAccessibleText(Buttons(i), QStringLiteral("範例圖片：") + QString::fromUtf8(SampleNames[i]));
}

// There is no range check, so i must lie between 0 and SampleCount - 1.
QPushButton* TSelSampDlg::Buttons(int i) const
{
    QPushButton* const buttons[SampleCount] = { BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5 };
    return buttons[i];
}

void TSelSampDlg::showEvent(QShowEvent* event)
{
    // The icons are rebuilt on each showing, at the dialog's pixel ratio at that moment.
    Application->Guard([this] { FormShow(); });
    QDialog::showEvent(event);
}

void TSelSampDlg::FormShow()
{
    for (int id = FirstSampleId; id < FirstSampleId + SampleCount; ++id) {
        const QImage thumbnail = MakeThumbnail(LoadBitmapResource(id), devicePixelRatioF());
        Buttons(id - FirstSampleId)->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    }
}

void TSelSampDlg::BitBtn1Click(QObject* sender)
{
    // A sender that is none of the buttons leaves -1, and the dialog then closes as rejected.
    FSampleID = -1;
    for (int i = 0; i < SampleCount; ++i)
        if (sender == Buttons(i))
            FSampleID = FirstSampleId + i;
    done(FSampleID >= 0 ? QDialog::Accepted : QDialog::Rejected);
}

void TSelSampDlg::OpenBtnClick()
{
    // The folder of the last picture opened, else the user's pictures, else
    // home: a folder that does not exist would be typed in as a file name.
    QString folder;
    // The first candidate that is non-empty and an existing folder wins. If none qualifies, folder
    // stays empty.
    for (const QString& candidate : { Infobank::BitmapPath,
             QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath(),
             QDir::currentPath() })
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    QFileDialog dialog(this, QStringLiteral("開啟圖片檔"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(PictureNameFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Cleared so that a sample picked earlier cannot win over the file.
    FSampleID = -1;
    FFileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    accept();
}
