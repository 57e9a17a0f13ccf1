#pragma once

// The engine behind the media player control: one file at a time, played by
// the media system, with the modes and completion reports of the classic
// Media Control Interface. The control only turns button presses into the
// commands below and shows the state it reads back. GUI thread only.
//
// Completion reports. Every command takes a notify flag; which commands ask
// for a report by default is the control's business. A notifying play
// (Play, Resume) completes at the end of the medium; every other notifying
// command completes at once. A notifying play still waiting is reported
// - Aborted when a later command cuts it off (Open, Close, Stop, Pause, Next,
//   Prev, Step, Back), whether or not that command notifies;
// - Superseded when a later notifying command leaves it running (Play);
// - Failure when the media system reports an error while it waits.
// Commands the device refuses (any with no file open, Pause unless playing,
// Resume unless paused, Step and Back on sound, Record, Eject) change nothing
// and report nothing. Reports and mode changes reach the callbacks from the
// event loop, never from inside a command, in the order they happened.
//
// A device that hangs (a sound server that stops answering) holds a command
// only up to a bound, and a play only as long as its position moves: the
// file's pipeline is then given up, a notifying command or a play still
// waiting reports Failure and OnModeChange runs. The file stays open,
// stopped; Play (or a seek) makes its pipeline anew, which fails for as long
// as the device does not answer. A play that ends well
// before the medium's end (the sound output went away) is a Failure too,
// not a completion.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/core/types.h"

class QTimer;
class QWidget;
class TMediaThread;
class TVideoWindow;
typedef struct _GstElement GstElement;

// An open that the media system refuses; the message is its error text.
class EMCIDeviceError : public Exception {
  public:
    using Exception::Exception;
};

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

// Where a video's picture goes. Automatic: a window of the media system's
// own, through the first output of the window system that opens (Open fails
// when a video finds none), when a display is present; else nowhere (as
// Discard).
enum class TVideoOutput { Automatic, Discard };

class TMediaEngine {
  public:
    explicit TMediaEngine(TVideoOutput video = TVideoOutput::Automatic);
    // Closes the open file; no callback runs from here on.
    ~TMediaEngine();
    TMediaEngine(const TMediaEngine&) = delete;
    TMediaEngine& operator=(const TMediaEngine&) = delete;

    // Closes any open file (which stops it), then opens fileName, stopped at
    // its start. Throws EMCIDeviceError with the media system's text when the
    // file cannot be played (a pipe or device, which would block, included)
    // or the device does not answer, leaving no file open.
    void Open(const String& fileName, bool notify = false);
    void Close(bool notify = false);

    // From the current position; from the start when at the end.
    void Play(bool notify = false);
    // Holds the position; only while playing.
    void Pause(bool notify = false);
    // Plays on from a pause; only while paused.
    void Resume(bool notify = false);
    // Halts at the current position; a later Play goes on from there.
    void Stop(bool notify = false);
    // To the end of the medium (it has no tracks), stopped.
    void Next(bool notify = false);
    // To the start of the medium, stopped.
    void Prev(bool notify = false);
    // Forward or back by a tenth of the length, stopped there; video only.
    void Step(bool notify = false);
    void Back(bool notify = false);
    // Playback files are never written, and files cannot be ejected.
    void Record(bool notify = false);
    void Eject(bool notify = false);

    bool IsOpen() const { return pipeline_ != nullptr || lost_; }
    TMPModes Mode() const { return mode_; }
    const String& FileName() const { return fileName_; }
    bool HasVideo() const { return hasVideo_; }
    bool CanPlay() const { return IsOpen(); }
    bool CanRecord() const { return false; }
    bool CanEject() const { return false; }
    bool CanStep() const { return hasVideo_; }
    // Milliseconds.
    std::int64_t Position() const;
    std::int64_t Length() const;

    std::function<void(TMPNotifyValues)> OnReport;
    // The mode changed by itself: the medium ended, or the device failed.
    std::function<void()> OnModeChange;

  private:
    // The window a video's own window belongs to: the player's.
    friend class TMediaPlayer;
    void SetVideoOwner(QWidget* owner) { videoOwner_ = owner; }

    using Ms = std::chrono::milliseconds;
    enum class Cut { No, Yes };
    static void SettleAtExit();
    // Report bookkeeping at the start of an accepted command.
    void Begin(bool notify, Cut cut);
    void Completed(bool notify);
    void Queue(std::function<void()> event);
    void QueueReport(TMPNotifyValues v);
    void QueueModeChange();
    void DeliverOne();
    void Poll();
    // Runs call on the pipeline's thread; when it does not end within bound
    // the device is taken as hung and given up (GiveUp). True when it ended.
    bool Call(Ms bound, std::function<void(GstElement*)> call);
    void GiveUp();
    // Lets go of the pipeline without waiting for it.
    void Shutdown();
    // Lets go of it and gives it a moment (or bound) to free the sound
    // output.
    void Release();
    void Release(Ms bound);
    bool Prepare(String& error);
    // Makes fileName_'s pipeline and prepares it, stopped at the start;
    // throws EMCIDeviceError as Open does, with nothing open then.
    void Build();
    // Build for a file whose pipeline was given up; when it fails the file
    // stays open without one.
    bool Rebuild(String& error);
    void Lose(bool hasVideo, std::int64_t length);
    // Both run on the pipeline's thread.
    static bool SeekTo(GstElement* pipeline, std::int64_t ms);
    void StopAt(std::int64_t ms, bool notify);
    void StepBy(int direction, bool notify);
    // True when an end of stream came well before the medium's end: the
    // sound output went away and stopped taking samples.
    bool EndedEarly() const;

    TVideoOutput video_;
    GstElement* pipeline_ = nullptr;
    // The pipeline's blocking calls run here; a new one per open file.
    std::unique_ptr<TMediaThread> thread_;
    String fileName_;
    TMPModes mode_ = mpNotReady;
    bool hasVideo_ = false;
    mutable std::int64_t length_ = 0;
    mutable std::int64_t lastPosition_ = 0;
    bool atEnd_ = false;
    // After a device error the pipeline is torn down to its start; the next
    // command builds it up again.
    bool broken_ = false;
    // The file is open but its pipeline was given up (the device stopped
    // answering); the next play or seek makes it anew.
    bool lost_ = false;
    bool playWaiting_ = false;
    // Where and when the current play started, to tell a medium that ended
    // from a sound output that went away.
    std::int64_t playFrom_ = 0;
    std::chrono::steady_clock::time_point playStart_;
    // The position last seen while playing, and since when it stands.
    std::int64_t stallPosition_ = -1;
    std::chrono::steady_clock::time_point stallSince_;
    QWidget* videoOwner_ = nullptr;
    // Made with the first video on X, and kept: a media system's output
    // that hangs may still draw into it.
    std::unique_ptr<TVideoWindow> videoWindow_;
    bool abandoned_ = false;  // a pipeline was given up while it hung
    std::unique_ptr<QTimer> poll_;
    std::unique_ptr<QTimer> deliver_;
    std::deque<std::function<void()>> events_;
};
