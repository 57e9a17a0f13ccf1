#pragma once

// The media player control: a bar of nine buttons over one media engine.
// It enables its buttons by itself (only those that suit the open file and
// its state), raises OnClick before each button's action and OnNotify after
// each completion report. Worked with the mouse only: no tab stop, no focus.

#include <array>
#include <initializer_list>
#include <memory>

#include "platform/media/media_engine.h"
#include "platform/widgets/control.h"

class TCanvas;

enum TMPBtnType { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
inline constexpr int kMPButtonCount = 9;

using EMPNotify = std::function<void(TObject* Sender, TMPBtnType Button, bool& DoDefault)>;

class TMediaPlayer : public TWinControl {
  public:
    explicit TMediaPlayer(TComponent* owner);
    // Closes the open file.
    ~TMediaPlayer() override;
    BOOK_COMPONENT_CLASS(TMediaPlayer)

    const String& FileName() const { return fileName_; }
    void SetFileName(const String& name) { fileName_ = name; }

    // Closes any open file, then opens FileName. On failure raises
    // EMCIDeviceError with the media system's text, leaving no file open.
    void Open();
    void Close();
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void Next();
    void Previous();
    void Step();
    void Back();
    void StartRecording();
    void Eject();

    // The notify switch: when on, the next command of any kind asks for a
    // completion report, and switches it off. Otherwise only Play, Resume
    // and StartRecording ask.
    bool Notify() const { return notify_; }
    void SetNotify(bool on) { notify_ = on; }
    // The outcome of the last report.
    TMPNotifyValues NotifyValue() const { return notifyValue_; }
    TMPModes Mode() const { return engine_->Mode(); }
    // Milliseconds.
    std::int64_t Position() const { return engine_->Position(); }
    std::int64_t Length() const { return engine_->Length(); }
    bool IsOpen() const { return engine_->IsOpen(); }

    bool ButtonEnabled(TMPBtnType b) const { return buttons_[b]; }
    // A button's place in the control's client coordinates.
    TRect ButtonRect(TMPBtnType b) const;
    // The button at a client point, or -1.
    int ButtonAt(int x, int y) const;

    // The nine buttons as assistive technology shows them: buttons that the
    // pointer presses, and a screen reader through their press action; the
    // keyboard still never reaches them.
    int AccessibleParts() const override { return kMPButtonCount; }
    String AccessiblePartName(int part) const override;
    TRect AccessiblePartRect(int part) const override { return ButtonRect(TMPBtnType(part)); }
    bool AccessiblePartEnabled(int part) const override { return buttons_[std::size_t(part)]; }
    void PressAccessiblePart(int part) override;

    // Raised before a button's action, which follows only if DoDefault is
    // still true. Hides the control's plain click, which the bar never raises.
    EMPNotify OnClick;
    TNotifyEvent OnNotify;

    void PaintFace(TCanvas& p) override;
    // Called by the widget.
    void BarMouseDown(int x, int y);
    void BarMouseMove(int x, int y);
    void BarMouseUp(int x, int y);

  private:
    bool TakeNotify(bool byDefault);
    void Press(TMPBtnType b);
    void Report(TMPNotifyValues v);
    void Enable(std::initializer_list<TMPBtnType> which, bool on);
    void EnableForOpenFile();
    void EnablePlayAndRecord();
    void ButtonsChanged();

    std::unique_ptr<TMediaEngine> engine_;
    String fileName_;
    bool notify_ = false;
    TMPNotifyValues notifyValue_ = nvSuccessful;
    std::array<bool, kMPButtonCount> buttons_{};
    int pressed_ = -1;  // the button held down by the pointer
    bool pressedInside_ = false;
};

// Registers the media player for the layouts.
void RegisterMediaPlayerClass();
