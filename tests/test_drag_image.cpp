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

#include <QPainter>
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

// The middle of the first piece of the drawer as the drawer shows it (large
// pieces smaller), in the window's logical pixels, for a press through the
// window as the window system delivers it; (-1, -1) for none.
QPoint FirstDrawerPiece(TMainForm& form)
{
    const TBoardGeometry& g = form.Board.FGeometry;
    int first = -1;
    for (int i = 0; i < int(form.Board.FPieces.size()) && first < 0; ++i)
        if (form.Board.FPieces[size_t(i)].State == psInDrawer)
            first = i;
    if (first < 0)
        return QPoint(-1, -1);
    const TDrawerLayout& layout = form.FDrawerLayout;
    const TPieceInfo shown = DrawerShownPiece(layout, form.Board.FPieces[size_t(first)]);
    const QSize body = BodySize(form.Board, shown) * layout.Percent / 100;
    const QPoint slot = DrawerSlotPlacement(layout, 0, form.Board.FPieces[size_t(first)]);
    const QPoint inDrawer = slot + QPoint(shown.BodyX + body.width() / 2, shown.BodyY + body.height() / 2);
    return form.DrawerPaintBox->mapTo(&form, QPoint(g.ToLogical(inDrawer.x()), g.ToLogical(inDrawer.y())));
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

    void drawingIsComposedOverWhatIsKnownBeneath_data()
    {
        // A white drawing, partly covered pixels and all, over a grey 50 that
        // is known where known is 1. Expected: what each pixel shows (-1 for
        // left out) and the shape in logical pixels.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("alphas");
        QTest::addColumn<QList<int>>("known");
        QTest::addColumn<QList<int>>("shows");
        QTest::addColumn<QList<int>>("shape");
        using L = QList<int>;
        QTest::newRow("known: every touched pixel blended")
            << 1.0 << 3 << L { 0, 100, 200 } << L { 1, 1, 1 } << L { 50, 130, 211 } << L { 0, 1, 1 };
        QTest::newRow("unknown: whole or left out")
            << 1.0 << 3 << L { 0, 100, 200 } << L { 0, 0, 0 } << L { -1, -1, 255 } << L { 0, 0, 1 };
        QTest::newRow("known to the middle only")
            << 1.0 << 4 << L { 100, 100, 100, 200 } << L { 1, 1, 0, 0 } << L { 130, 130, -1, 255 } << L { 1, 1, 0, 1 };
        // Two device pixels a logical pixel: a logical pixel with one pixel
        // it may not show stays out of the shape.
        QTest::newRow("scale 2, half known") << 2.0 << 4 << L { 100, 100, 100, 100, 100, 100, 100, 100 }
                                             << L { 1, 1, 1, 0, 1, 1, 1, 1 } << L { 130, 130, 130, -1, 130, 130, 130, 130 }
                                             << L { 1, 0 };
        QTest::newRow("scale 2, one faint pixel")
            << 2.0 << 4 << L { 0, 0, 0, 0, 0, 10, 0, 0 } << L { 1, 1, 1, 1, 1, 1, 1, 1 }
            << L { 50, 50, 50, 50, 50, 58, 50, 50 } << L { 1, 0 };
        QTest::newRow("scale 2, unknown, not wholly drawn")
            << 2.0 << 4 << L { 200, 200, 200, 200, 200, 100, 200, 200 } << L { 0, 0, 0, 0, 0, 0, 0, 0 }
            << L { 255, 255, 255, 255, 255, -1, 255, 255 } << L { 0, 1 };
    }

    void drawingIsComposedOverWhatIsKnownBeneath()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, width);
        QFETCH(QList<int>, alphas);
        QFETCH(QList<int>, known);
        QFETCH(QList<int>, shows);
        QFETCH(QList<int>, shape);
        const int height = int(alphas.size()) / width;
        QImage lifted(width, height, QImage::Format_ARGB32_Premultiplied);
        QImage beneath(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < int(alphas.size()); ++i) {
            const int a = alphas[i];
            lifted.setPixel(i % width, i / width, qRgba(a, a, a, a));
            beneath.setPixel(i % width, i / width, known[i] ? qRgb(50, 50, 50) : 0u);
        }
        lifted.setDevicePixelRatio(ratio);
        beneath.setDevicePixelRatio(ratio);
        const TComposedDrawing composed = ComposeDrawing(lifted, beneath);
        QCOMPARE(composed.Pixels.size(), lifted.size());
        QCOMPARE(composed.Pixels.devicePixelRatio(), ratio);
        QList<int> pixels;
        for (int i = 0; i < int(alphas.size()); ++i) {
            const QRgb p = composed.Pixels.pixel(i % width, i / width);
            // Shown pixels are opaque and grey; only left-out ones may be anything.
            pixels << (qAlpha(p) == 255 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) ? qRed(p) : -1);
        }
        QCOMPARE(pixels, shows);
        QCOMPARE(composed.Shape.size(), QSize(int(width / ratio), int(height / ratio)));
        QList<int> bits;
        for (int y = 0; y < composed.Shape.height(); ++y)
            for (int x = 0; x < composed.Shape.width(); ++x)
                bits << (composed.Shape.pixelIndex(x, y) == 1 ? 1 : 0);
        QCOMPARE(bits, shape);
        // Nothing known beneath at all: as unknown everywhere.
        const TComposedDrawing alone = ComposeDrawing(lifted, QImage());
        for (int i = 0; i < int(alphas.size()); ++i) {
            const QRgb p = alone.Pixels.pixel(i % width, i / width);
            QCOMPARE(qAlpha(p), alphas[i] >= 128 ? 255 : 0);
        }
    }

    // A piece lifted on the large board shows its outline blended into the
    // play area, and the play area itself unchanged round it, in what the
    // player sees: on X the screen, where the window of its own without a
    // compositing manager can only be shaped; elsewhere what the window or
    // the host paints.
    void liftedOutlineBlendsIntoThePlayArea()
    {
        const QString platform = QGuiApplication::platformName();
        TMainForm form;
        form.resize(QSize(1100, 760).boundedTo(form.screen()->availableSize()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Infobank::BoardSize = bsHuge;
        form.SetBoxBitmap(Picture(1000, 800));
        // The smallest pieces, which fit the play area of a small screen.
        form.CmAdvanceClick();
        QTRY_VERIFY(form.Board.HasPieces() && form.Flow().Running());
        const TBoardGeometry& g = form.Board.FGeometry;
        QCOMPARE(g.Size, int(bsHuge));
        QCOMPARE(g.Ratio(), form.devicePixelRatioF());
        QWindow* window = form.windowHandle();

        const QPoint press = FirstDrawerPiece(form);
        QVERIFY(press.x() >= 0);
        QTest::mousePress(window, Qt::LeftButton, {}, press);
        QVERIFY(form.FTracking && form.FDragIndex >= 0);
        const TPieceInfo& piece = form.Board.FPieces[size_t(form.FDragIndex)];
        const QImage drawing = LiftedImage(piece, LineOf(form.Board), DropOf(form.Board));
        const QSize drawn = (QSizeF(drawing.size()) / g.Ratio()).toSize();
        // The window covers whole logical pixels; where they take a device
        // pixel more than the drawing has, it is bare there.
        QImage lifted(drawn * g.Ratio(), QImage::Format_ARGB32_Premultiplied);
        lifted.fill(Qt::transparent);
        QPainter(&lifted).drawImage(0, 0, drawing);
        lifted.setDevicePixelRatio(g.Ratio());

        // Held with the whole drawing over the play area's visible part.
        const QRect playClient(form.PlayScrollBox->viewport()->mapTo(&form, QPoint(0, 0)),
            form.PlayScrollBox->viewport()->size());
        const QPoint grab = QPoint(g.ToLogical(form.FGrabX), g.ToLogical(form.FGrabY));
        const QPoint target = playClient.center() - QPoint(drawn.width(), drawn.height()) / 2 + grab;
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(window, press + (target - press) * step / 6);
        int count = 0;
        TDragWindow* shownImage = ShownDragImage(&count);
        QVERIFY(shownImage && count == 1);
        const QRect onForm(form.mapFromGlobal(shownImage->mapToGlobal(QPoint(0, 0))), drawn);
        QVERIFY2(playClient.contains(onForm), "the play area has no room for the whole drawing");

        // What the play area shows there with the piece lifted from it.
        TPlayScene scene;
        scene.Board = &form.Board;
        scene.Completed = form.Flow().Completed();
        scene.Background = { Infobank::BackgroundMode, Infobank::BackgroundColor };
        const QPoint onPlay = form.PlayPaintBox->mapFrom(&form, onForm.topLeft());
        const QImage beneath = PaintPlayArea(QRect(QPoint(g.ToBoard(onPlay.x()), g.ToBoard(onPlay.y())), lifted.size()), scene)
                                   .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(beneath.size(), lifted.size());

        const auto shownNow = [&]() -> QImage {
            if (platform == QLatin1String("xcb")) {
                const QRect onScreen(form.mapToGlobal(onForm.topLeft()), drawn);
                return form.screen()
                    ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            }
            if (shownImage->Hosted())
                return form.grab(onForm).toImage().convertToFormat(QImage::Format_RGB32);
            return shownImage->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // Every pixel as the drawing laid over the play area: exactly the play
        // area where the drawing leaves it, exactly the drawing where it
        // covers it, and between the two along the outline, where the
        // drawing is partly there. A partly covered pixel of the lifted
        // drawing lies only on a slanting or curved part of the outline.
        int blended = 0;
        int partial = 0;
        const auto differences = [&](const QImage& shown) {
            blended = partial = 0;
            if (shown.size() != lifted.size())
                return QStringLiteral("%1 x %2 pixels shown at %3 for %4 x %5")
                    .arg(shown.width())
                    .arg(shown.height())
                    .arg(shown.devicePixelRatio())
                    .arg(lifted.width())
                    .arg(lifted.height());
            QStringList wrong;
            for (int y = 0; y < lifted.height(); ++y)
                for (int x = 0; x < lifted.width(); ++x) {
                    const QRgb p = lifted.pixel(x, y); // premultiplied
                    const QRgb l = qUnpremultiply(p);
                    const QRgb b = beneath.pixel(x, y);
                    const QRgb s = shown.pixel(x, y);
                    const int a = qAlpha(p);
                    int worst = 0;
                    bool between = true;
                    for (int shift : { 16, 8, 0 }) {
                        const int pc = int((p >> shift) & 0xFF), lc = int((l >> shift) & 0xFF);
                        const int bc = int((b >> shift) & 0xFF), sc = int((s >> shift) & 0xFF);
                        const int want = pc + (bc * (255 - a) + 127) / 255;
                        worst = std::max(worst, std::abs(sc - want));
                        if (lc != bc && (sc <= std::min(lc, bc) || sc >= std::max(lc, bc)))
                            between = false;
                    }
                    const int slack = a == 0 || a == 255 ? 0 : 2;
                    if (worst > slack && wrong.size() < 5)
                        wrong << QStringLiteral("(%1, %2) alpha %3 shows %4 over %5: %6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a)
                                     .arg(l & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(b & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(s & 0xFFFFFF, 6, 16, QLatin1Char('0'));
                    if (a > 0 && a < 255) {
                        ++partial;
                        if (between && (l & 0xFFFFFF) != (b & 0xFFFFFF))
                            ++blended;
                    }
                }
            return wrong.join(QStringLiteral("; "));
        };
        QString report;
        QTRY_VERIFY2((report = differences(shownNow())).isEmpty(), qPrintable(report));
        // The outline has curves to blend: a few hundred such pixels at 1x,
        // more at 2x; a hard outline has none strictly between.
        QVERIFY2(partial > 100 && blended > partial / 2,
            qPrintable(QStringLiteral("%1 of %2 partly covered pixels blended").arg(blended).arg(partial)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, target);
        QVERIFY(!form.FTracking);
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

        const QPoint press = FirstDrawerPiece(form);
        QVERIFY(press.x() >= 0);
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
