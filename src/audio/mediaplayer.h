#pragma once
// The background music player: one open file, a position within it, play
// with a completion notice, stop that keeps the position.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

struct _Mix_Music;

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

    // Where the tune stands and how long it is, in milliseconds; both 0 when
    // no file is open.
    int Position() const;
    int Length() const;

signals:
    // The completion notice of a Play, delivered on the user-interface thread.
    void Notify();

private:
    friend struct TMusicRelay;

    bool LoadMusic();
    void FreeMusic();
    void MusicEnded();
    void PostNotice();

    bool FOpen = false;
    bool FSilent = false;       // open, but the device refuses to play it
    TMPModes FMode = mpNotReady;
    QByteArray FData;           // the file as opened
    _Mix_Music* FMusic = nullptr;
    bool FStarted = false;      // FMusic has been started since it was loaded
    bool FAtEnd = false;        // played to its end
    bool FNoticePending = false;
    double FLengthMs = 0;
    qint64 FPlayedMs = 0;       // position when last stopped
    QElapsedTimer FSince;       // running while playing
    int FQuickEnds = 0;         // plays in a row that ended as soon as they began
};
