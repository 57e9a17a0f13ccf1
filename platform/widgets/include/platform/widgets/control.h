#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/widgets/font.h"

class TCanvas;
class QWidget;
class TWinControl;

// What a control is to assistive technology; arNone leaves it, and what
// lies on it, out of what assistive technology sees.
enum TAccessibleRole { arNone, arPane, arGraphic, arText, arSeparator };

// Windows' MulDiv: a * b / c rounded to nearest, halves away from zero.
int MulDiv(int a, int b, int c);

// Anything placed on a window. Bounds are in the parent's client coordinates.
class TControl : public TComponent {
  public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    BOOK_COMPONENT_TABLE()
    String PlaceIn(TComponent& parent) override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    virtual bool Windowed() const { return false; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    const String& Caption() const { return caption_; }
    virtual void SetCaption(const String& caption);
    // What assistive technology reads: the name given for it, else the
    // caption with its runs of blanks closed up.
    String AccessibleName() const;
    void SetAccessibleName(const String& name);
    // Read after the name, on request: the words a picture shows, say.
    virtual String AccessibleDescription() const {
        return describer_ ? describer_() : accessibleDescription_;
    }
    void SetAccessibleDescription(const String& text);
    // Words that follow the state of something else (a palette entry says
    // its page while the page is on view) are asked for when they are read.
    void DescribeBy(std::function<String()> words) { describer_ = std::move(words); }
    // Whether the control has words of its own to be read (now or later).
    bool Described() const { return describer_ || !accessibleDescription_.empty(); }
    // A line whose changes the reader is told as they happen (a status
    // line), not only when the reader goes to it.
    bool AnnouncesChanges() const { return announcesChanges_; }
    void SetAnnouncesChanges(bool on) { announcesChanges_ = on; }
    // Ornament (letter runs, dash rules): assistive technology does not see
    // it, nor anything on it.
    bool Decorative() const { return decorative_; }
    void SetDecorative(bool on) { decorative_ = on; }
    virtual TAccessibleRole AccessibleRole() const { return arSeparator; }
    // Parts that assistive technology shows as buttons of their own, though
    // the control draws them on its face (the media player's bar): how many,
    // what each is called and where it lies, whether it works now, and
    // pressing one as the pointer would.
    virtual int AccessibleParts() const { return 0; }
    virtual String AccessiblePartName(int) const { return {}; }
    virtual TRect AccessiblePartRect(int) const { return {}; }
    virtual bool AccessiblePartEnabled(int) const { return false; }
    virtual void PressAccessiblePart(int) {}

    // The font in effect: the parent's while ParentFont holds.
    const TFont& Font() const;
    void SetFont(const TFont& font);  // also clears ParentFont
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool on);

    // Reorders among the siblings of the same kind (graphic or windowed).
    virtual void BringToFront();
    virtual void SendToBack();
    virtual void Invalidate();

    // Rescales edges and an own font by m/d.
    virtual void ChangeScale(int m, int d);

    // Graphic controls paint themselves on their parent, in local coordinates.
    virtual void Paint(TCanvas&) {}

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    // Raise the events; an error that leaves a handler goes to the application.
    virtual void Click();
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);

  protected:
    virtual void BoundsChanged(const TRect& old);
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged() { Invalidate(); }
    virtual void CaptionChanged() { Invalidate(); }
    virtual void AccessibleNameChanged() {}
    void NotifyParentFontChanged();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;

  private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    bool enabled_ = true;
    TAlign align_ = alNone;
    TColor color_ = clBtnFace;
    String caption_;
    // Given, even empty (a caption that says nothing the reader needs).
    std::optional<String> accessibleName_;
    String accessibleDescription_;
    std::function<String()> describer_;
    bool decorative_ = false;
    bool announcesChanges_ = false;
    TFont font_;
    bool parentFont_ = true;
};

// A control with a widget of its own; it paints its graphic children on its
// face beneath its windowed children.
class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    BOOK_COMPONENT_TABLE()
    TNesting Holds() const override { return TNesting::Controls; }

    bool Windowed() const override { return true; }
    TAccessibleRole AccessibleRole() const override { return arPane; }
    void SetParent(TWinControl* parent) override;
    void SetEnabled(bool enabled) override;
    void BringToFront() override;
    void SendToBack() override;
    void Invalidate() override;
    void ChangeScale(int m, int d) override;

    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    // The rectangle that aligned children share.
    virtual TRect AlignRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    void Realign();
    // Gives this control the keyboard, and its window with it; a control
    // that takes no focus leaves the choice within its window to the window.
    void SetFocus();
    bool Focused() const;
    // No windowed sibling lies above it.
    bool Frontmost() const;

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; }

    // Graphic children from bottom to top; windowed children in creation order.
    const std::vector<TControl*>& GraphicControls() const { return graphics_; }
    const std::vector<TWinControl*>& WinControls() const { return windowed_; }
    // The topmost visible, enabled graphic child at a client point.
    TControl* GraphicAt(int x, int y) const;

    // Called by the widget.
    virtual void PaintFace(TCanvas& p);
    void PaintGraphics(TCanvas& p);
    void WidgetMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void WidgetMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void WidgetMouseMove(TShiftState shift, int x, int y);

  protected:
    void BoundsChanged(const TRect& old) override;
    void VisibleChanged() override;
    void FontChanged() override;
    void AccessibleNameChanged() override;
    void ApplyFontToWidget();
    // Positions the widget; forms place a window instead.
    virtual void PushBounds();

  private:
    friend class TControl;
    // The widget is the platform's own business (platform/widgets/peer.h).
    friend struct TPeerAccess;
    void SetWidget(QWidget* widget);
    void AddChild(TControl* c);
    void RemoveChild(TControl* c);
    void RaiseChild(TControl* c, bool toFront);

    QWidget* widget_ = nullptr;
    std::vector<TControl*> graphics_;
    std::vector<TWinControl*> windowed_;
    TControl* captured_ = nullptr;
    int tabOrder_ = -1;
    bool tabStop_ = false;
    bool realigning_ = false;
};

// A control without a widget: painted by its parent, hit-tested by it.
class TGraphicControl : public TControl {
  public:
    using TControl::TControl;

  protected:
    // No widget tells assistive technology: the accessibility layer does.
    void AccessibleNameChanged() override;
    void VisibleChanged() override;
};
