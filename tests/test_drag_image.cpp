// The lifted piece follows the pointer on whatever window system the test
// runs on: offscreen in the plain run, and, started by ctest's wrapper, on a
// private X server and in a headless Wayland compositor. Also which window
// systems the game tries at start-up, and where it may place a window.

#include "platform/display.h"
#include "play/drag_window.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "puzzle/board_geometry.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QScreen>
#include <QtMath>
#include <QScrollArea>
#include <QWindow>
#include <QtTest>

namespace {

QImage Picture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(40 + (x * 3) % 200, 40 + (y * 5) % 200, 90));
    return picture;
}

// The one lifted picture that is shown, top-level or inside a window.
TDragWindow* ShownDragImage(int* count)
{
    TDragWindow* shown = nullptr;
    *count = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* drag = qobject_cast<TDragWindow*>(w); drag && drag->isVisible()) {
            shown = drag;
            ++*count;
        }
    return shown;
}

// The colours of a square of pixels, alpha left out, for comparing what
// different devices show. The square is in device-independent pixels; each
// is read in its middle, so that a scaled screen compares too.
QList<QRgb> Colours(const QImage& image, const QRect& square)
{
    QList<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x) {
            const int dx = qFloor((x + 0.5) * ratio);
            const int dy = qFloor((y + 0.5) * ratio);
            colours << (rgb.valid(dx, dy) ? rgb.pixel(dx, dy) & 0xFFFFFF : 0xFF000000u);
        }
    return colours;
}

// The square of pixels round a point that is compared.
constexpr int Radius = 3;
QRect Square(QPoint centre) { return QRect(centre - QPoint(Radius, Radius), QSize(2 * Radius + 1, 2 * Radius + 1)); }

} // namespace

class TestDragImage : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

private slots:
    void initTestCase()
    {
        // The wrapper names the window system it started and why it could
        // not; a plugin that would not load leaves Qt on the fallback.
        const QByteArray reason = qgetenv("QUILTRA_TEST_SKIP");
        if (!reason.isEmpty())
            QSKIP(reason.constData());
        const QString wanted = qEnvironmentVariable("QUILTRA_TEST_PLATFORM");
        if (!wanted.isEmpty() && QGuiApplication::platformName() != wanted)
            QSKIP(qPrintable(QStringLiteral("the %1 platform plugin could not start (not installed: qt6-wayland, "
                                            "qt6-qpa-plugins; or its server out of reach); Qt fell back to %2")
                                 .arg(wanted, QGuiApplication::platformName())));
        qInfo("window system: %s", qPrintable(QGuiApplication::platformName()));
    }

    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
    }
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    void pluginsTriedAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("tried");
        QTest::newRow("X display named") << QByteArray() << QByteArray(":0") << QByteArray("xcb;wayland");
        QTest::newRow("no X display") << QByteArray() << QByteArray() << QByteArray("wayland;xcb");
        QTest::newRow("blank X display") << QByteArray() << QByteArray("  ") << QByteArray("wayland;xcb");
        QTest::newRow("player's choice stands") << QByteArray("wayland") << QByteArray(":0") << QByteArray();
        QTest::newRow("player's list stands") << QByteArray("offscreen;xcb") << QByteArray() << QByteArray();
    }

    void pluginsTriedAtStartUp()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, tried);
        QCOMPARE(PlatformPluginsToTry(chosen, display), tried);
    }

    void windowsArePlacedOnlyWhereThePlatformAllows_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("places");
        QTest::newRow("xcb") << QStringLiteral("xcb") << true;
        QTest::newRow("offscreen") << QStringLiteral("offscreen") << true;
        QTest::newRow("wayland") << QStringLiteral("wayland") << false;
        QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << false;
        QTest::newRow("eglfs") << QStringLiteral("eglfs") << false;
        QTest::newRow("vnc") << QStringLiteral("vnc") << false;
        QTest::newRow("unknown") << QStringLiteral("") << false;
    }

    void windowsArePlacedOnlyWhereThePlatformAllows()
    {
        QFETCH(QString, platform);
        QFETCH(bool, places);
        QCOMPARE(PlatformPlacesWindows(platform), places);
    }

    void unexposedWindowsAreHiddenOnlyOffWayland_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("xcb") << QStringLiteral("xcb") << true;
        QTest::newRow("offscreen") << QStringLiteral("offscreen") << true;
        QTest::newRow("wayland") << QStringLiteral("wayland") << false;
        QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << false;
    }

    void unexposedWindowsAreHiddenOnlyOffWayland()
    {
        QFETCH(QString, platform);
        QFETCH(bool, hidden);
        QCOMPARE(PlatformUnexposedMeansHidden(platform), hidden);
    }

    void liftedPieceIsDrawnUnderThePointerAtEveryMove_data()
    {
        QTest::addColumn<bool>("inside");
        const bool natural = !PlatformPlacesWindows(QGuiApplication::platformName());
        QTest::newRow(natural ? "inside the window, as this platform needs" : "a window of its own, as this platform allows")
            << natural;
        // Drawing inside the window works everywhere, and is tried everywhere.
        if (!natural)
            QTest::newRow("inside the window") << true;
    }

    void liftedPieceIsDrawnUnderThePointerAtEveryMove()
    {
        QFETCH(bool, inside);
        const QString platform = QGuiApplication::platformName();
        TMainForm form;
        QCOMPARE(form.FDragImageInside, !PlatformPlacesWindows(platform));
        form.FDragImageInside = inside;
        // All of it on the screen, which a scale factor may make small.
        form.resize(QSize(1100, 760).boundedTo(form.screen()->availableSize()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetBoxBitmap(Picture(400, 300));
        form.CmBasicClick();
        QTRY_VERIFY(form.Board.HasPieces() && form.Flow().Running());
        QWindow* window = form.windowHandle();
        QVERIFY(window);

        // The game counts board pixels, the window logical ones; the drawing
        // is made at the board's scale.
        const TBoardGeometry& g = form.Board.FGeometry;
        const qreal ratio = g.Ratio();

        // Press in the middle of the first piece of the drawer as the drawer
        // shows it (large pieces smaller), through the window as the window
        // system delivers it.
        int first = -1;
        for (int i = 0; i < int(form.Board.FPieces.size()) && first < 0; ++i)
            if (form.Board.FPieces[size_t(i)].State == psInDrawer)
                first = i;
        QVERIFY(first >= 0);
        const TDrawerLayout& layout = form.FDrawerLayout;
        const TPieceInfo shown = DrawerShownPiece(layout, form.Board.FPieces[size_t(first)]);
        const QSize body = BodySize(form.Board, shown) * layout.Percent / 100;
        const QPoint slot = DrawerSlotPlacement(layout, 0, form.Board.FPieces[size_t(first)]);
        const QPoint inDrawer = slot + QPoint(shown.BodyX + body.width() / 2, shown.BodyY + body.height() / 2);
        const QPoint press = form.DrawerPaintBox->mapTo(&form, QPoint(g.ToLogical(inDrawer.x()), g.ToLogical(inDrawer.y())));
        QTest::mousePress(window, Qt::LeftButton, {}, press);
        QVERIFY(form.FTracking && form.FDragIndex >= 0);
        const int dragged = form.FDragIndex;
        const int home = form.Board.FPieces[size_t(dragged)].HomeIndex;
        // The grabbed point, in board pixels of the full-size piece, and
        // where it lies in the drawing as the window shows it.
        const QPoint grab(form.FGrabX, form.FGrabY);
        const QPointF grabShown = QPointF(grab) / ratio;
        QImage lifted = LiftedImage(form.Board.FPieces[size_t(dragged)], LineOf(form.Board), DropOf(form.Board));
        lifted.setDevicePixelRatio(ratio);
        const QRect drawn(QPoint(0, 0), lifted.deviceIndependentSize().toSize());
        QVERIFY(drawn.contains(Square(grabShown.toPoint())));

        // Steps of uneven length into the play area, across the splitter.
        // The target lies right of the board where there is room. Where there
        // is none (a small screen at scale 2) it lies on the board, and a
        // piece that happens to lie upright with its home cell under the drop
        // would be fixed there and snap away from the pointer; the shuffle
        // follows the clock, so that came about in one run of some fifty.
        // The drop then goes a cell further, and every run drops the piece
        // loose where it was let go.
        const QRect playClient(form.PlayPaintBox->mapFrom(form.PlayScrollBox->viewport(), QPoint(0, 0)),
            form.PlayScrollBox->viewport()->size());
        const QRect room = playClient.adjusted(20, 20, -20, -20);
        const QPoint beside(g.ToLogical(form.Board.FBoardLeft + form.Board.FBoxBitmap.width()) + 40 + grabShown.toPoint().x(),
            40 + grabShown.toPoint().y());
        const QSize cell(g.ToLogical(form.Board.FPieceWidth), g.ToLogical(form.Board.FPieceHeight));
        TPieceInfo probe = form.Board.FPieces[size_t(dragged)];
        const auto fixesAt = [&](QPoint onPlayBox) {
            const QPoint image = BoardPointAt(g, onPlayBox) - grab;
            probe.X = image.x();
            probe.Y = image.y();
            return FitsHome(form.Board, probe);
        };
        QPoint loose(-1, -1);
        for (const QPoint candidate : {beside, playClient.center(), playClient.center() + QPoint(cell.width(), 0),
                 playClient.center() - QPoint(cell.width(), 0), playClient.center() + QPoint(0, cell.height()),
                 playClient.center() - QPoint(0, cell.height())})
            if (loose.x() < 0 && room.contains(candidate) && !fixesAt(candidate))
                loose = candidate;
        QVERIFY2(loose.x() >= 0, "no room on the play area for a loose drop");
        const QPoint target = form.PlayPaintBox->mapTo(&form, loose);
        const int steps = 14;
        for (int step = 0; step <= steps; ++step) {
            const QPoint pointer = press + (target - press) * step / steps + QPoint(step % 3, -(step % 2));
            QTest::mouseMove(window, pointer);
            const QByteArray where = QStringLiteral("step %1 at (%2, %3)")
                                         .arg(step)
                                         .arg(pointer.x())
                                         .arg(pointer.y())
                                         .toUtf8();
            QVERIFY2(form.FTracking && form.FDragIndex == dragged, where);
            int count = 0;
            TDragWindow* shownImage = ShownDragImage(&count);
            QVERIFY2(shownImage && count == 1, where);
            QCOMPARE(shownImage->Hosted(), inside);
            // Placed with the grabbed point under the pointer: exactly at
            // one board pixel per logical pixel; at a larger scale the
            // drawing keeps to whole logical pixels, so the grabbed point
            // may lie up to (not including) one logical pixel above and
            // left of the pointer, and a board pixel more where the scale
            // is not whole.
            const QPoint corner = form.mapFromGlobal(shownImage->mapToGlobal(QPoint(0, 0)));
            const QPointF off = QPointF(corner) + grabShown - QPointF(pointer);
            const qreal slack = qFuzzyCompare(ratio, qreal(qRound(ratio))) ? 0.0 : 1.0 / ratio;
            const QByteArray placed = where + QStringLiteral(": grabbed point off by (%1, %2)")
                                                  .arg(off.x())
                                                  .arg(off.y())
                                                  .toUtf8();
            QVERIFY2(off.x() > -1.0 - slack && off.x() <= slack && off.y() > -1.0 - slack && off.y() <= slack,
                placed);
            // The part of the drawing the pointer is over.
            const QPoint underPointer = pointer - corner;
            QVERIFY2(drawn.contains(Square(underPointer)), where);
            const QList<QRgb> drawing = Colours(lifted, Square(underPointer));

            if (shownImage->Hosted()) {
                // What the window itself shows at the pointer.
                QCOMPARE(Colours(form.grab(Square(pointer)).toImage(), QRect(0, 0, 2 * Radius + 1, 2 * Radius + 1)),
                    drawing);
            } else {
                QVERIFY2(PlatformPlacesWindows(platform), "a window of its own where it cannot be placed");
                QCOMPARE(Colours(shownImage->grab().toImage(), Square(underPointer)), drawing);
            }
            if (platform == QLatin1String("xcb")) {
                // What the X server shows at the pointer, whichever way it was drawn.
                QScreen* screen = form.screen();
                const QRect onScreen = Square(form.mapToGlobal(pointer));
                QTRY_COMPARE(Colours(screen->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(),
                                         onScreen.height())
                                         .toImage(),
                                 QRect(0, 0, onScreen.width(), onScreen.height())),
                    drawing);
            }
        }

        // Dropped where the pointer let go; the drawing goes with the drag.
        QTest::mouseRelease(window, Qt::LeftButton, {}, target);
        QVERIFY(!form.FTracking);
        int count = 0;
        QVERIFY(!ShownDragImage(&count));
        const QPoint onPlay = BoardPointAt(g, form.PlayPaintBox->mapFrom(&form, target));
        const int under = PieceAt(form.Board, onPlay.x(), onPlay.y());
        QVERIFY(under >= 0);
        const TPieceInfo& dropped = form.Board.FPieces[size_t(under)];
        QCOMPARE(dropped.HomeIndex, home);
        QCOMPARE(dropped.State, psOnBoard);
        QCOMPARE(QPoint(dropped.X, dropped.Y), onPlay - grab);
    }
};

QTEST_MAIN(TestDragImage)
#include "test_drag_image.moc"
