// A second start asks the running window to come to the front: out of the
// minimized state into the one it had, raised, active; a closed window
// refuses, so that the new start waits for this copy to end.

#include "platform/fonts.h"
#include "shell/main_form.h"
#include "testsupport.h"

#include <QDialog>
#include <QtTest>

// Tests TMainForm::BringToFront, which is called when the program is started a second time. Each
// test builds its own form on the stack and waits until the form is exposed before it changes the
// window state. init gives every test a fresh environment with cleared settings, plus two raw
// values set to 0. cleanup deletes that environment so the next test starts over. The window
// system applies minimizing, restoring and activation asynchronously, so those checks use QTRY_
// macros, which poll until the condition holds or the wait times out.
class TestBringToFront : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

private slots:
    void initTestCase() { InstallFontSubstitutions(); }
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        // A separate QSettings on the same native user store, so these values are written before
        // any form is built.
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        raw.setValue("Music", 0);
        raw.setValue("Source picture", 0);
    }
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    void windowComesUp_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("shown") << false << false;
        QTest::newRow("maximized") << true << false;
        QTest::newRow("minimized") << false << true;
        // Minimized from maximized: coming back must restore the maximized state, not a normal
        // one.
        QTest::newRow("minimized from maximized") << true << true;
    }
    void windowComesUp()
    {
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        TMainForm form;
        form.resize(900, 600);
        if (maximized)
            form.showMaximized();
        else
            form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (minimized) {
            form.showMinimized();
            QTRY_VERIFY(form.isMinimized());
        }
        // The result says whether the request was accepted; a closed form must answer false.
        QVERIFY(form.BringToFront());
        QTRY_VERIFY(!form.isMinimized());
        QCOMPARE(form.isMaximized(), maximized);
        QVERIFY(form.isVisible());
        QTRY_VERIFY(form.isActiveWindow());
    }

    void openDialogKeepsTheKeyboard()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QDialog dialog(&form);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());
        QVERIFY(form.BringToFront());
        QTRY_VERIFY(!form.isMinimized());
        // An application-modal dialog keeps activation, so the dialog, not the form, ends up as
        // the active window.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    }

    void closedWindowRefuses()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // close() returns true once the close is accepted, which leaves the form hidden.
        QVERIFY(form.close());
        QVERIFY(!form.BringToFront());
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestBringToFront)
#include "test_bring_to_front.moc"
