// Every message the game words itself is Traditional Chinese, shown in the
// error box under the game's own title: the pictures it cannot use, the music
// it cannot open, and the checks behind them. Only the file's name and the
// words the system itself gives (a reader's or the file system's reason)
// come from elsewhere.

#include "audio/mediaplayer.h"
#include "pictures/board_picture.h"
#include "pictures/fitting.h"
#include "pictures/own_picture.h"
#include "pictures/picture_file.h"
#include "pictures/samples.h"
#include "platform/errors.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

namespace {

// Encodes in memory through a QBuffer over the returned array, so the test cases get the exact
// bytes of a file in a given format without writing one first; the format name is one QImageWriter
// knows, such as "png" or "jpeg".
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// Fills every pixel with a different colour, so encoders get real content: pixel (40, 3) becomes
// qRgb(24, 15, 120), since 40 × 7 = 280 and 280 mod 256 = 24.
QImage Picture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, 120));
    return picture;
}

// What an exception says, or nothing when none came.
QString Raised(const std::function<void()>& action)
{
    // Only std::exception and its subclasses are caught here; ErrorMessage turns the exception
    // into the text the game would show.
    try {
        action();
    } catch (const std::exception& e) {
        return ErrorMessage(e);
    }
    // An empty string means the action raised nothing, so a case that expects a message and gets
    // none fails its comparison.
    return QString();
}

QString OwnPictureError(const QString& file) { return LoadOwnPicture(file).Error; }

// A fresh player each time, with FileName set before Open, so no earlier state from an opened file
// affects the message.
QString MusicError(const QString& file)
{
    TMediaPlayer player;
    player.FileName = file;
    return Raised([&] { player.Open(); });
}

// One message: how the game comes to say it, in a scratch folder, and what
// it says; %1 in the text stands for the file's name as it is shown.
struct TMessageCase {
    // Used as the data-row tag, so it must be unique among the cases.
    const char* Row;
    // A name inside the scratch folder, or empty when the case is about no file being named at
    // all.
    const char* File;
    // Produces the message; it receives the folder so it can create the file first, and the full
    // path (or an empty string).
    std::function<QString(const TScratchFolder&, const QString& file)> Say;
    QString Text;
};

const QList<TMessageCase>& Cases()
{
    // Built once on first use; the data function and the test both index this same list, which
    // keeps each row's index pointing at its case.
    static const QList<TMessageCase> cases {
        { "picture: no file named", "", [](const TScratchFolder&, const QString&) { return OwnPictureError({}); },
            QStringLiteral("沒有指定圖片檔。") },
        { "picture: missing", "gone.png", [](const TScratchFolder&, const QString& f) { return OwnPictureError(f); },
            QStringLiteral("無法使用圖片「%1」：找不到檔案。") },
        { "picture: a folder", "folder.png",
            [](const TScratchFolder& s, const QString& f) {
                // A folder carrying the picture's name, so the path exists but is not a file.
                QDir(s.Folder()).mkpath(QStringLiteral("folder.png"));
                return OwnPictureError(f);
            },
            QStringLiteral("無法使用圖片「%1」：這是資料夾，不是檔案。") },
        { "picture: a FIFO", "picture.fifo",
            [](const TScratchFolder&, const QString& f) {
                ::mkfifo(QFile::encodeName(f).constData(), 0600);
                // The FIFO is made directly at the full path, since it cannot be written like an
                // ordinary file.
                return OwnPictureError(f);
            },
            QStringLiteral("無法使用圖片「%1」：不是一般檔案。") },
        { "picture: HEIC, a format the game cannot read", "photo.heic",
            [](const TScratchFolder& s, const QString& f) {
                // The length is given explicitly so that the embedded zero bytes are kept; without
                // it the literal would stop at its first zero byte.
                s.Write(QStringLiteral("photo.heic"), QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24));
                return OwnPictureError(f);
            },
            QStringLiteral("無法使用圖片「%1」：不是遊戲能讀取的圖片格式。") },
        { "picture: JPEG cut short", "short.jpg",
            [](const TScratchFolder& s, const QString& f) {
                const QByteArray jpeg = Encode(Picture(320, 240), "jpeg");
                // Keeps the first half of the encoded bytes, so the header still says JPEG but the
                // image data ends early.
                s.Write(QStringLiteral("short.jpg"), jpeg.left(jpeg.size() / 2));
                return OwnPictureError(f);
            },
            QStringLiteral("無法使用圖片「%1」：檔案不完整，圖片被截斷了。") },
        { "picture: too narrow", "line.png",
            [](const TScratchFolder& s, const QString& f) {
                // The picture is 1 pixel wide and 2000 high, so the expected text names 1 × 2000.
                s.Write(QStringLiteral("line.png"), Encode(Picture(1, 2000), "png"));
                return OwnPictureError(f);
            },
            QStringLiteral("無法使用圖片「%1」：1 × 2000 像素太窄，無法使用。") },
        { "picture: too large", "huge.jpg",
            [](const TScratchFolder& s, const QString& f) {
                // A frame header that claims 65000 x 65000.
                QByteArray huge = Encode(Picture(64, 48), "jpeg");
                // In a JPEG start-of-frame segment, the marker and the two-byte length come first,
                // then one precision byte. After them come the height (offsets 5–6) and the width
                // (offsets 7–8).
                const int sof = huge.indexOf("\xFF\xC0");
                // High bytes of both dimensions; 0xFD × 256 + 0xE8 = 65000.
                huge[sof + 5] = huge[sof + 7] = char(0xFD);
                huge[sof + 6] = huge[sof + 8] = char(0xE8);
                s.Write(QStringLiteral("huge.jpg"), huge);
                return OwnPictureError(f);
            },
            QStringLiteral("無法使用圖片「%1」：65000 × 65000 像素太大，無法讀取。") },
        { "picture file: missing", "gone.bmp",
            [](const TScratchFolder&, const QString& f) { return Raised([&] { LoadPictureFile(f); }); },
            QStringLiteral("無法開啟圖片「%1」：找不到檔案。") },
        { "picture file: no file named", "",
            [](const TScratchFolder&, const QString&) { return Raised([] { LoadPictureFile({}); }); },
            QStringLiteral("沒有指定圖片檔。") },
        { "picture without pixels", "",
            [](const TScratchFolder&, const QString&) { return Raised([] { FitPicture(QImage()); }); },
            QStringLiteral("圖片沒有像素（0 × 0）。") },
        { "board without pixels", "",
            [](const TScratchFolder&, const QString&) {
                // A real 4 × 4 picture with a board of zero width, so the board's size is what
                // gets reported.
                return Raised([] { FitPicture(Picture(4, 4), QSize(0, 10)); });
            },
            QStringLiteral("拼圖板沒有像素（0 × 10）。") },
        { "no such sample", "",
            [](const TScratchFolder&, const QString&) { return Raised([] { SamplePicture(299, ClassicBox); }); },
            QStringLiteral("沒有編號 299 的範例圖片。") },
        { "no picture at all", "",
            [](const TScratchFolder&, const QString&) {
                // A default-constructed source carries no picture.
                return Raised([] { PictureForBox(TPictureSource(), ClassicBox); });
            },
            QStringLiteral("沒有圖片。") },
        { "music: no file named", "", [](const TScratchFolder&, const QString&) { return MusicError({}); },
            QStringLiteral("無法開啟音樂檔「」：沒有指定檔案。") },
        { "music: missing", "gone.mid", [](const TScratchFolder&, const QString& f) { return MusicError(f); },
            QStringLiteral("無法開啟音樂檔「%1」：找不到檔案。") },
        { "music: no MIDI file", "notes.mid",
            [](const TScratchFolder& s, const QString& f) {
                // Text without a MIDI header, which is the case behind the "not a MIDI file"
                // message.
                s.Write(QStringLiteral("notes.mid"), "These are no notes at all.\n");
                return MusicError(f);
            },
            QStringLiteral("無法開啟音樂檔「%1」：不是 MIDI 檔。") },
        { "music: empty file", "empty.mid",
            [](const TScratchFolder& s, const QString& f) {
                // A file with zero bytes.
                s.Write(QStringLiteral("empty.mid"), "");
                return MusicError(f);
            },
            QStringLiteral("無法開啟音樂檔「%1」：檔案是空的。") },
        { "music: played with nothing open", "",
            [](const TScratchFolder&, const QString&) {
                TMediaPlayer player;
                // The player is never opened, so Play has no device to use.
                return Raised([&] { player.Play(); });
            },
            QStringLiteral("沒有開啟的音樂裝置。") },
    };
    return cases;
}

// Words of the game's own in a message: Latin letters left once the file's
// name is taken out, other than the names of formats and units.
QStringList EnglishWords(QString message, const QString& file)
{
    // The file name is removed first, so Latin letters in the path, such as "gone.png", are not
    // counted as the game's words.
    if (!file.isEmpty())
        message.remove(file);
    // Two or more letters in a row; in "不是 MIDI 檔" the only match is MIDI, which is allowed, so
    // nothing is reported.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QStringList allowed { QStringLiteral("MIDI"), QStringLiteral("MB") };
    QStringList found;
    for (auto it = word.globalMatch(message); it.hasNext();) {
        const QString w = it.next().captured();
        if (!allowed.contains(w))
            found << w;
    }
    return found;
}

} // namespace

// Runs one message per data row, plus the real error box for pictures the game cannot read.
class TestMessages : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

private slots:
    void init()
    {
        // Each test function gets a fresh environment; the settings are cleared and then loaded,
        // so Infobank starts from its defaults.
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
    }
    void cleanup()
    {
        // Deleted after every test, so no state carries into the next row.
        delete Env;
        Env = nullptr;
    }

    void ownMessagesAreChinese_data()
    {
        QTest::addColumn<int>("index");
        // The row holds only the index; the case itself is looked up in the test.
        for (int i = 0; i < Cases().size(); ++i)
            QTest::newRow(Cases()[i].Row) << i;
    }
    void ownMessagesAreChinese()
    {
        QFETCH(int, index);
        const TMessageCase& c = Cases()[index];
        TScratchFolder scratch;
        // Testing the first character tells the empty name apart, so those cases get an empty path
        // rather than the folder's own path.
        const QString file = *c.File ? scratch.Path(QString::fromUtf8(c.File)) : QString();
        const QString said = c.Say(scratch, file);
        // Messages show the path with native separators, which are backslashes on Windows, so both
        // the expected text and the word filter use this form.
        const QString shown = QDir::toNativeSeparators(file);
        // The name is substituted only into texts that contain %1; texts such as "沒有指定圖片檔。" are
        // compared as they stand.
        QCOMPARE(said, c.Text.contains(QStringLiteral("%1")) ? c.Text.arg(shown) : c.Text);
        const QStringList english = EnglishWords(said, shown);
        // The leftover words become the failure message.
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char(' '))));
    }

    // Opening a picture the game cannot read, as a player does: the box is
    // titled with the game's name and says in Chinese which file and why.
    void theBoxForAPictureItCannotReadIsChinese_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("SVG") << QStringLiteral("drawing.svg")
                             << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                                           "<rect width=\"40\" height=\"30\" fill=\"red\"/></svg>\n");
        QTest::newRow("HEIC") << QStringLiteral("photo.heic")
                              << QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
    }
    void theBoxForAPictureItCannotReadIsChinese()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // The suffix doubles as the format name, for example "svg", and is compared with what the
        // installed image readers support.
        const QByteArray format = QFileInfo(name).suffix().toLatin1();
        if (QImageReader::supportedImageFormats().contains(format))
            QSKIP("this system has a reader for the format");
        TScratchFolder scratch;
        QVERIFY(scratch.Write(name, bytes));
        const QString file = scratch.Path(name);

        TMainForm form;
        // A readable picture is loaded first, so the test can check that the failed open left it
        // in place.
        form.SetBoxBitmap(Picture(400, 300));
        const QImage before = form.Board.FBoxBitmap;
        Application->SetErrorSink({}); // the real box
        QString title;
        QString text;
        // The driver receives the modal window when it opens; clicking Ok closes it, so
        // OpenPictureFile can return.
        TModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // Opening fails, so OpenPictureFile returns false.
        QVERIFY(!form.OpenPictureFile(file));
        QCOMPARE(title, QStringLiteral("Quiltra"));
        QCOMPARE(text, QStringLiteral("無法使用圖片「%1」：不是遊戲能讀取的圖片格式。").arg(QDir::toNativeSeparators(file)));
        // The board's picture is the same as before the failed open.
        QCOMPARE(form.Board.FBoxBitmap, before);
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs every private slot in turn.
QTEST_MAIN(TestMessages)
#include "test_messages.moc"
