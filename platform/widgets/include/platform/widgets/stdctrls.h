#pragma once

#include <memory>

#include "platform/core/picture.h"
#include "platform/widgets/control.h"

class QTimer;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A raised or lowered plate with a centred caption.
class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* owner);
    BOOK_COMPONENT_CLASS(TPanel)

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

    TRect AlignRect() const override;
    void PaintFace(TCanvas& p) override;

  private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

// A picture drawn opaquely at its own size, at the top left or centred.
class TImage : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    BOOK_COMPONENT_CLASS(TImage)

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    void PictureChanged() { Invalidate(); }
    bool Center() const { return center_; }
    void SetCenter(bool on);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    // Where the picture's top-left lies in the control.
    int PictureLeft() const;
    int PictureTop() const;
    // The one given, else the picture's own words.
    String AccessibleDescription() const override;
    TAccessibleRole AccessibleRole() const override { return arGraphic; }

    void Paint(TCanvas& p) override;

  protected:
    void VisibleChanged() override;

  private:
    TPicture picture_;
    bool center_ = false;
    bool stretch_ = false;
};

// A box or frame of one-pixel 3-D lines.
class TBevel : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    BOOK_COMPONENT_CLASS(TBevel)

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v);
    // It only frames things.
    TAccessibleRole AccessibleRole() const override { return arNone; }

    void Paint(TCanvas& p) override;

  private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// One line of text on its own background.
class TLabel : public TGraphicControl {
  public:
    explicit TLabel(TComponent* owner);
    BOOK_COMPONENT_CLASS(TLabel)

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    TAccessibleRole AccessibleRole() const override { return arText; }

    void Paint(TCanvas& p) override;
    void Loaded() override;

  protected:
    void CaptionChanged() override;
    void FontChanged() override;

  private:
    void AdjustSize();
    bool autoSize_ = true;
    bool transparent_ = false;
};

// Ticks on the event loop while enabled.
class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    BOOK_COMPONENT_CLASS(TTimer)

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    TNotifyEvent OnTimer;
    void SetOnTimer(TNotifyEvent handler);

    // One tick, as the event loop would deliver it.
    void Tick();

  private:
    void Update();
    std::unique_ptr<QTimer> timer_;
    int interval_ = 1000;
    bool enabled_ = true;
};

// Registers the classes above for the layouts.
void RegisterStandardControls();
