/*
 * Implements the one application object and the game's QApplication. The error box sends a message
 * to a test sink, to standard error when unattended or when no widget application exists, or else
 * to a modal box. Hint timings are pushed into a proxy style made on first use. The Qt application
 * wraps event delivery so that an exception from a handler reaches the error box instead of
 * leaving the event loop.
 */
#include "platform/application.h"

#include "platform/errors.h"

#include <QMessageBox>
#include <QProxyStyle>
#include <QWidget>
#include <cstdio>

namespace {

TApplication TheApplication;

// Hint timing lives in the style on Qt.
class THintStyle : public QProxyStyle {
public:
    int FPause = 500;
    int FHidePause = 2500;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return FPause;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return FHidePause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

THintStyle* HintStyle = nullptr;

} // namespace

TApplication* Application = &TheApplication;

void TApplication::SetTitle(const QString& title)
{
    // Only the error box uses it: an application display name would be
    // appended to every window caption by Qt.
    FTitle = title;
}

void TApplication::ShowException(const std::exception& e) { ShowException(ErrorMessage(e)); }

// OnErrorBox runs first on every path. After it, the sink wins over the unattended path, which
// wins over the box. Under a plain core application no box can be made, so the message goes to
// standard error without the title.
void TApplication::ShowException(const QString& message)
{
    if (OnErrorBox)
        OnErrorBox();
    if (FErrorSink) {
        FErrorSink(message);
        return;
    }
    if (FUnattended) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(FTitle.isEmpty() ? QStringLiteral("Quiltra") : FTitle), qPrintable(message));
        std::fflush(stderr);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    QMessageBox box(QMessageBox::Critical, FTitle, message, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

void TApplication::SetHintPause(int ms)
{
    FHintPause = ms;
    ApplyHintTiming();
}

void TApplication::SetHintHidePause(int ms)
{
    FHintHidePause = ms;
    ApplyHintTiming();
}

// The style is made once and handed to Qt, which then owns it. Later calls only update its two
// fields, and styleHint reads them each time it is asked. Before a QApplication exists, the values
// wait in FHintPause and FHintHidePause until the next setter call after one does.
void TApplication::ApplyHintTiming()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!HintStyle) {
        HintStyle = new THintStyle; // owned by the application once set
        QApplication::setStyle(HintStyle);
    }
    HintStyle->FPause = FHintPause;
    HintStyle->FHidePause = FHintHidePause;
}

void TApplication::Minimize()
{
    if (FMainForm)
        FMainForm->showMinimized();
}

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// After an exception the event counts as not handled, so false is returned.
bool TQtApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(QStringLiteral("發生不明的錯誤。"));
    }
    return false;
}
