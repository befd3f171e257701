#pragma once
// The background music player: one open file, a position within it, play
// with a completion notice, stop that keeps the position.

#include <QByteArray>
#include <QElapsedTimer>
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

    // Where the tune stands and how long it is, in milliseconds; both 0 when
    // no file is open.
    int Position() const;
    int Length() const;

    // The tune is really being heard (loaded in the synthesizer, running and
    // not played out); false for a silent or stopped player.
    bool Sounding() const;

    // The message of Play and Stop without an open file.
    static QString NoFileOpenText();

signals:
    // The completion notice of a Play, delivered on the user-interface thread.
    void Notify();

private:
    friend struct TMusicRelay;

    bool LoadTune();
    void MusicEnded(quint64 round);
    void PostNotice();

    bool FOpen = false;
    bool FSilent = false;       // open, but there is no synthesizer to play it
    TMPModes FMode = mpNotReady;
    QByteArray FData;           // the file as opened
    quint64 FTune = 0;          // the tune's serial number in the synthesizer
    quint64 FRound = 0;         // the synthesizer's round this player started
    bool FAtEnd = false;        // played to its end
    bool FNoticePending = false;
    double FLengthMs = 0;
    qint64 FPlayedMs = 0;       // position when last stopped
    QElapsedTimer FSince;       // running while playing
    int FQuickEnds = 0;         // rounds in a row that struck no note
};
