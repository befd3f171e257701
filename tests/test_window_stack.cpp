// Which window lies above which: the finished-picture window over the main
// window and under the game's dialogs and error boxes; and the hourglass
// while a picture file is read.

#include "pictures/own_picture.h"
#include "pictures/sel_samp.h"
#include "platform/application.h"
#include "play/view_form.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QWindow>
#include <QtTest>

namespace {

// Reads pictures as the game does, noting the pointer's shape at each read.
class TWatchedForm : public TMainForm {
public:
    QList<int> Cursors; // -1: no override cursor
    TOwnPicture ReadPictureFile(const QString& fileName, QSize box) override
    {
        const QCursor* cursor = QApplication::overrideCursor();
        Cursors << (cursor ? int(cursor->shape()) : -1);
        return TMainForm::ReadPictureFile(fileName, box);
    }
};

bool KeptOnTopOfAll(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// The windows a window is kept above by the window manager: its transient
// parent, that one's, and so on.
QList<QWindow*> KeptAbove(QWindow* window)
{
    QList<QWindow*> chain;
    for (QWindow* w = window ? window->transientParent() : nullptr; w; w = w->transientParent())
        chain << w;
    return chain;
}

} // namespace

class TestWindowStack : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

private slots:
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

    // The finished-picture window is a tool window of the main window: kept
    // above it by the window manager, never above everything. An error box
    // and the sample chooser opened while it shows are modal, kept above the
    // main window (or the finished-picture window) and not beneath anything
    // that stays on top.
    void finishedPictureWindowLiesUnderTheDialogs()
    {
        Infobank::ShowSourcePicture = true;
        Infobank::SaveSettings();
        TMainForm form;
        TViewForm view(&form);
        form.AttachViewForm(&view);
        // A window manager keeps a tool window above its owner when the
        // owner went to the screen first: shown inside the owner's first
        // showing, it would end up beneath the main window.
        struct TShowWatch : QObject {
            QWidget* Owner = nullptr;
            bool OwnerThere = false;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Show)
                    OwnerThere = Owner->windowHandle() && Owner->windowHandle()->isVisible();
                return false;
            }
        } watch;
        watch.Owner = &form;
        view.installEventFilter(&watch);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Shown once the main window is on the screen, to be placed beside
        // its board where the player sees it.
        QTRY_VERIFY(view.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(watch.OwnerThere);

        QCOMPARE(view.windowType(), Qt::Tool);
        QVERIFY(!KeptOnTopOfAll(&view));
        QCOMPARE(view.windowHandle()->transientParent(), form.windowHandle());

        QStringList met;
        auto check = [&](QWidget* modal) {
            met << modal->windowTitle();
            QVERIFY(modal->isModal() || modal->windowModality() != Qt::NonModal);
            QVERIFY(!KeptOnTopOfAll(&view) || KeptOnTopOfAll(modal));
            const QList<QWindow*> above = KeptAbove(modal->windowHandle());
            QVERIFY2(above.contains(form.windowHandle()), qPrintable(modal->windowTitle()));
            QVERIFY(modal->windowHandle() != view.windowHandle());
        };

        // An error box about a picture that cannot be used.
        Application->SetErrorSink({});
        {
            TModalDriver driver([&](QWidget* modal) {
                check(modal);
                QVERIFY(qobject_cast<QMessageBox*>(modal));
                QTest::keyClick(modal, Qt::Key_Return);
            });
            view.activateWindow(); // the box takes the active window as its owner
            form.OpenPictureFile(QStringLiteral("/nonexistent/own.png"));
        }
        // The sample chooser.
        {
            TModalDriver driver([&](QWidget* modal) {
                check(modal);
                auto* chooser = qobject_cast<TSelSampDlg*>(modal);
                QVERIFY(chooser);
                QTest::mouseClick(chooser->ExitBtn, Qt::LeftButton);
            });
            form.CmNewClick();
        }
        Application->SetErrorSink([this](const QString& message) { Env->Errors.append(message); });
        QCOMPARE(met.size(), 2);
    }

    // Reading a picture file of one's own, chosen or dropped and at start,
    // shows the hourglass; the error box after a refused file does not.
    void pictureFilesAreReadUnderTheHourglass()
    {
        TScratchFolder files;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(files.Path("own.png")));

        TWatchedForm form;
        QVERIFY(form.OpenPictureFile(files.Path("own.png")));
        QVERIFY(!form.OpenPictureFile(files.Path("missing.png")));
        QCOMPARE(Env->Errors.size(), 1);
        QCOMPARE(form.Cursors, (QList<int> { Qt::WaitCursor, Qt::WaitCursor }));
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        Infobank::BitmapFileName = files.Path("own.png");
        Infobank::SaveSettings();
        TWatchedForm next; // shows that picture at start
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(next.Cursors, (QList<int> { Qt::WaitCursor }));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestWindowStack)
#include "test_window_stack.moc"
