#pragma once
// The application object: its title, the standard error box, hint timing,
// minimizing and the minimize and restore events.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

class TApplication {
public:
    QString Title() const { return FTitle; }
    void SetTitle(const QString& title);

    // The standard error box: a modal box titled with the application title
    // that shows the error's own message.
    void ShowException(const std::exception& e);
    void ShowException(const QString& message);

    // Tests collect error messages instead of seeing boxes; an empty
    // function brings the boxes back.
    void SetErrorSink(std::function<void(const QString&)> sink) { FErrorSink = std::move(sink); }

    // In a close that a signal or the session manager started, nobody may
    // be there to answer a box, and a box would hold the close up: while
    // unattended, the error box's message goes to the standard error output.
    void SetUnattended(bool unattended) { FUnattended = unattended; }
    bool Unattended() const { return FUnattended; }

    // Tool-tip ("hint") timing in milliseconds.
    int HintPause() const { return FHintPause; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintPause(int ms);
    void SetHintHidePause(int ms);

    // The main form: the first form created; minimizing the application
    // minimizes it.
    QWidget* MainForm() const { return FMainForm; }
    void SetMainForm(QWidget* form) { FMainForm = form; }
    void Minimize();

    // Raised before an error box is shown (or its message collected).
    std::function<void()> OnErrorBox;

    // Events raised when the application is minimized and restored.
    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;
    void DoMinimize() { if (OnMinimize) OnMinimize(); }
    void DoRestore() { if (OnRestore) OnRestore(); }

    // Runs handler and shows any error that escapes it in the error box.
    template <typename F>
    void Guard(F&& handler)
    {
        try {
            handler();
        } catch (const std::exception& e) {
            ShowException(e);
        }
    }

private:
    void ApplyHintTiming();

    QString FTitle;
    std::function<void(const QString&)> FErrorSink;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    bool FStyleInstalled = false;
    bool FUnattended = false;
    QWidget* FMainForm = nullptr;
};

extern TApplication* Application;

// The QApplication of the game: an error that escapes an event handler is
// shown in the standard error box instead of ending the program.
class TQtApplication : public QApplication {
public:
    TQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
