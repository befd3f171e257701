#pragma once
// The background music player: one open file, a position within it, play
// with a completion notice, stop that keeps the position.

#include <QObject>
#include <QString>

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject* parent = nullptr);
    ~TMediaPlayer() override;

    QString FileName;
    bool AutoRewind = true;

    // Closes the open file, if any, then opens FileName, stopped at its start.
    // Raises EMCIDeviceError with the device's error text on failure.
    void Open();
    // Plays from the current position (from the start when the tune had
    // ended and AutoRewind is on) and asks for one completion notice.
    // Raises EMCIDeviceError when no file is open.
    void Play();
    // Halts at the current position. Raises EMCIDeviceError when no file is open.
    void Stop();
    void Close();
    TMPModes Mode() const;

signals:
    // The completion notice of a Play, delivered on the user-interface thread.
    void Notify();

private:
    bool FOpen = false;
};
