/*
 * Keeps the model of a control (bounds, visibility, font, caption) and carries each change to the
 * screen. Setters in TControl store a value and, when it really changed, call a hook such as
 * BoundsChanged or FontChanged, which TWinControl redefines to update its QWidget. Controls
 * without a widget are kept in a list by their windowed parent, which paints them and hands them
 * the mouse events its own widget receives. A windowed control needs its widget before it is given
 * a parent, bounds or focus, since those paths use it unchecked.
 */
#include "platform/widgets/control.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdint>

#include "platform/core/guard.h"
#include "platform/core/properties.h"
#include "platform/widgets/accessible_graphics.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/keyboard_asked.h"
#include "platform/widgets/toolkit_font.h"

// Computes a * b / c in 64 bits, rounded to nearest with halves away from zero; a zero divisor
// gives -1. Half the divisor, with the sign of the quotient, is added before the truncating
// division: for -11, 120, 96 that is (-2640 - 96) / 192 = -14.25, cut to -14.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    std::int64_t n = std::int64_t(a) * b;
    std::int64_t q = (2 * n + (((n < 0) != (c < 0)) ? -c : c)) / (2 * std::int64_t(c));
    return static_cast<int>(q);
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    ForgetAccessible(this);
    if (parent_) parent_->RemoveChild(this);
}

// A name that was set wins, even an empty one. Otherwise the caption serves, with its blanks
// trimmed and runs of them reduced to one, so "  Play   all " reads as "Play all".
String TControl::AccessibleName() const {
    if (accessibleName_) return *accessibleName_;
    return QString::fromStdString(caption_).simplified().toStdString();
}

void TControl::SetAccessibleName(const String& name) {
    accessibleName_ = name;
    AccessibleNameChanged();
}

// Assistive technology reads the description when it presents the
// control; no change event is sent, since Qt 6.4 sends the object in place
// of the text with it, which screen readers cannot read.
void TControl::SetAccessibleDescription(const String& text) {
    accessibleDescription_ = text;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // Must run while parent_ is still the old parent, because RemoveChild invalidates the
    // control's area through it. AddChild needs the new parent_ for the same reason.
    if (parent_) parent_->RemoveChild(this);
    parent_ = parent;
    if (parent_) parent_->AddChild(this);
    // Only an inherited font can change with the parent; a font of the control's own stays as it
    // is.
    if (parentFont_) FontChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Clamped before the comparison below, so a negative width asked of a control already zero
    // wide counts as no change.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const TRect old = BoundsRect();
    if (old == TRect{left, top, left + width, top + height}) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(old);
}

void TControl::BoundsChanged(const TRect& old) {
    if (parent_ && parent_->widget_) {
        // The area left behind needs repainting as much as the new one, which Invalidate covers.
        // Both are in the parent's coordinates.
        parent_->widget_->update(old.Left, old.Top, old.Width(), old.Height());
        Invalidate();
    }
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (parent_ && parent_->widget_) {
        // Not Invalidate, which does nothing once visible_ is false and would leave a control just
        // hidden on the screen.
        parent_->widget_->update(left_, top_, width_, height_);
        // A hidden control gives up its strip along an edge, so its aligned siblings have to be
        // placed again.
        if (align_ != alNone) parent_->Realign();
    }
    VisibleChanged();
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    EnabledChanged();
    Invalidate();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->Realign();
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    ColorChanged();
}

void TControl::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    CaptionChanged();
    AccessibleNameChanged();
}

// Looks up through the parents to the nearest control with a font of its own, at each call. The
// reference points into that control, so callers that want to change a field work on a copy.
const TFont& TControl::Font() const {
    if (parentFont_ && parent_) return parent_->Font();
    return font_;
}

void TControl::SetFont(const TFont& font) {
    // Setting an equal font on a control that inherited it still counts as a change, since it ends
    // the inheritance.
    const bool same = !parentFont_ && font == font_;
    font_ = font;
    parentFont_ = false;
    if (!same) FontChanged();
}

void TControl::SetParentFont(bool on) {
    if (on == parentFont_) return;
    // Taken while parentFont_ is still true, so that the control keeps the inherited look when it
    // stops following its parent.
    if (!on) font_ = Font();
    parentFont_ = on;
    FontChanged();
}

void TControl::FontChanged() {
    Invalidate();
}

void TControl::BringToFront() {
    if (parent_) parent_->RaiseChild(this, true);
}
void TControl::SendToBack() {
    if (parent_) parent_->RaiseChild(this, false);
}

void TControl::Invalidate() {
    if (parent_ && parent_->widget_ && visible_)
        parent_->widget_->update(left_, top_, width_, height_);
}

void TControl::ChangeScale(int m, int d) {
    // The edges are scaled and the size is their difference, so neighbours that touched still
    // touch. At 3/2 a control at 5, 5 wide, runs from 8 to 15, where its neighbour at 10 now
    // starts; scaling the width itself would give 8 and overlap by a pixel.
    const int l = MulDiv(left_, m, d), t = MulDiv(top_, m, d);
    const int r = MulDiv(left_ + width_, m, d), b = MulDiv(top_ + height_, m, d);
    // An inherited font is scaled by the control that owns it. SetFont here would also cut the tie
    // to the parent.
    if (!parentFont_) {
        TFont f = font_;
        f.Height = MulDiv(f.Height, m, d);
        SetFont(f);
    }
    SetBounds(l, t, r - l, b - t);
}

// Returns the reason for a refusal, or an empty string when the control has been placed.
String TControl::PlaceIn(TComponent& parent) {
    if (String why = TComponent::PlaceIn(parent); !why.empty()) return why;
    auto* windowed = dynamic_cast<TWinControl*>(&parent);
    if (!windowed) return "a control must lie on a windowed control";
    SetParent(windowed);
    return {};
}

namespace {

// Setting a font property gives the control a font of its own, which no
// longer follows its parent's.
void SetFontStyle(TControl& c, const TPropertyReader& r) {
    TFont f = c.Font();
    if (r.Value().kind != LayoutValue::Set) r.Fail("expected a set");
    // The set replaces the style as a whole, so an empty set clears it; the other font fields keep
    // their present values.
    f.Style = 0;
    for (const String& s : r.Value().items) {
        if (s == "fsBold")
            f.Style |= fsBold;
        else if (s == "fsItalic")
            f.Style |= fsItalic;
        else if (s == "fsUnderline")
            f.Style |= fsUnderline;
        else if (s == "fsStrikeOut")
            f.Style |= fsStrikeOut;
        else
            r.Fail("unknown font style '" + s + "'");
    }
    c.SetFont(f);
}

}  // namespace

const TPropertyTable& TControl::Table() {
    using R = const TPropertyReader&;
    // Built at the first call, so the base class's table exists by then whatever the order of
    // static initialisation between files.
    static const TPropertyTable table =
        TProperties<TControl>(&TComponent::Table())
            .Set("Left", [](TControl& c, R r) { c.SetLeft(r.Coord()); })
            .Set("Top", [](TControl& c, R r) { c.SetTop(r.Coord()); })
            .Set("Width", [](TControl& c, R r) { c.SetWidth(r.Size()); })
            .Set("Height", [](TControl& c, R r) { c.SetHeight(r.Size()); })
            .Set("Visible", [](TControl& c, R r) { c.SetVisible(r.Bool()); })
            .Set("Enabled", [](TControl& c, R r) { c.SetEnabled(r.Bool()); })
            .Set("Caption", [](TControl& c, R r) { c.SetCaption(r.Str()); })
            .Set("Color", [](TControl& c, R r) { c.SetColor(r.Color()); })
            .Set("ParentFont", [](TControl& c, R r) { c.SetParentFont(r.Bool()); })
            .Set("Font.Name",
                 [](TControl& c, R r) {
                     // Each font property changes one field of the font in effect, so several of
                     // them add up in any order. ParentFont is different: set to true after them
                     // it returns to the parent's font, set before them it is undone.
                     TFont f = c.Font();
                     f.Name = r.Str();
                     c.SetFont(f);
                 })
            .Set("Font.Height",
                 [](TControl& c, R r) {
                     TFont f = c.Font();
                     f.Height = static_cast<int>(r.Int(-1000, 1000));
                     c.SetFont(f);
                 })
            .Set("Font.Color",
                 [](TControl& c, R r) {
                     TFont f = c.Font();
                     f.Color = r.Color();
                     c.SetFont(f);
                 })
            .Set("Font.Style", SetFontStyle)
            // Unicode text; the face decides the pitch.
            .Set("Font.Charset", [](TControl&, R) {})
            .Set("Font.Pitch", [](TControl&, R) {})
            .Set("Align",
                 [](TControl& c, R r) {
                     c.SetAlign(r.Enum<TAlign>({{"alNone", alNone},
                                                {"alTop", alTop},
                                                {"alBottom", alBottom},
                                                {"alLeft", alLeft},
                                                {"alRight", alRight},
                                                {"alClient", alClient}}));
                 })
            .Event("OnClick", &TControl::OnClick)
            .Event("OnMouseDown", &TControl::OnMouseDown)
            .Event("OnMouseUp", &TControl::OnMouseUp)
            .Event("OnMouseMove", &TControl::OnMouseMove)
            .Event("OnDragOver", &TControl::OnDragOver)
            .Event("OnDragDrop", &TControl::OnDragDrop);
    return table;
}

void TControl::Click() {
    if (OnClick) Guard([&] { OnClick(this); });
}
// The position is relative to this control's own top left corner; the windowed parent has already
// subtracted Left and Top.
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) Guard([&] { OnMouseDown(this, button, shift, x, y); });
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) Guard([&] { OnMouseUp(this, button, shift, x, y); });
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) Guard([&] { OnMouseMove(this, shift, x, y); });
}

// ------------------------------------------------------------- TWinControl

const TPropertyTable& TWinControl::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TWinControl>(&TControl::Table())
            .Set("TabOrder",
                 [](TWinControl& c, R r) { c.SetTabOrder(static_cast<int>(r.Int(0, 32767))); })
            .Set("TabStop", [](TWinControl& c, R r) { c.SetTabStop(r.Bool()); });
    return table;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children normally go first (they are created later by the same
    // owner); any left detach so that Qt does not delete their widgets.
    for (TControl* c : std::vector<TControl*>(graphics_)) c->SetParent(nullptr);
    // Copies are walked because SetParent(nullptr) removes the child from the very list. The
    // widget goes last: detaching a graphic child still asks it for a repaint, and a windowed
    // child's widget must have left it first.
    for (TWinControl* c : std::vector<TWinControl*>(windowed_)) c->SetParent(nullptr);
    delete widget_;
}

// The new widget must not be null. It takes over the old one's Qt parent and the model's bounds;
// font, enabled state and visibility are not carried over here.
void TWinControl::SetWidget(QWidget* widget) {
    QWidget* old = widget_;
    widget_ = widget;
    if (old) {
        if (old->parentWidget()) widget_->setParent(old->parentWidget());
        delete old;
    }
    PushBounds();
}

void TWinControl::SetParent(TWinControl* parent) {
    if (parent == Parent()) return;
    if (parent) {
        // Qt hides a widget when its parent changes, so visibility is set again afterwards, once
        // the geometry is right.
        widget_->setParent(parent->widget_);
        PushBounds();
        widget_->setVisible(visible_);
    } else {
        // A widget without a parent is a window of its own to Qt, hence hidden. Detached, it is no
        // longer deleted along with the old parent's widget.
        widget_->hide();
        widget_->setParent(nullptr);
    }
    TControl::SetParent(parent);
}

void TWinControl::PushBounds() {
    widget_->setGeometry(left_, top_, width_, height_);
}

void TWinControl::BoundsChanged(const TRect& old) {
    PushBounds();
    // Children are placed relative to this control, so a mere move leaves their layout valid.
    if (old.Width() != width_ || old.Height() != height_) Realign();
}

void TWinControl::VisibleChanged() {
    // Showing a widget that has no parent would open it as a separate window.
    if (Parent()) widget_->setVisible(visible_);
}

void TWinControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    widget_->setEnabled(enabled);
}

void TWinControl::BringToFront() {
    TControl::BringToFront();
    widget_->raise();
}
void TWinControl::SendToBack() {
    TControl::SendToBack();
    widget_->lower();
}

void TWinControl::Invalidate() {
    widget_->update();
}

void TWinControl::FontChanged() {
    ApplyFontToWidget();
    // The change travels down only through children that inherit; one with its own font stops it
    // for everything below.
    for (TControl* c : graphics_)
        if (c->ParentFont()) c->FontChanged();
    for (TWinControl* c : windowed_)
        if (c->ParentFont()) c->FontChanged();
    Invalidate();
}

void TWinControl::AccessibleNameChanged() {
    widget_->setAccessibleName(QString::fromStdString(AccessibleName()));
}

void TWinControl::SetFocus() {
    QWidget* window = widget_->window();
    if (!window->isActiveWindow() && window->property(kBookWindow).toBool()) {
        // Recorded before activation is requested, because the form's WindowActivated clears the
        // record when the window gets the keyboard. Until then, and for a bounded time,
        // KeyboardAskedElsewhere uses it to hold back the OnActivate of other windows.
        window->setProperty(kKeyboardAsked, window->property(kKeyboardAsked).toInt() + 1);
        KeyboardAsked(window);
    }
    window->activateWindow();
    // A widget that takes no focus still has its window activated.
    if (widget_->focusPolicy() != Qt::NoFocus) widget_->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    return widget_->hasFocus();
}

void TWinControl::ApplyFontToWidget() {
    widget_->setFont(ToQFont(Font()));
}

void TWinControl::ChangeScale(int m, int d) {
    TControl::ChangeScale(m, d);
    for (TControl* c : std::vector<TControl*>(graphics_)) c->ChangeScale(m, d);
    for (TWinControl* c : std::vector<TWinControl*>(windowed_)) c->ChangeScale(m, d);
    // Setting the new bounds above may already have aligned the children at their old sizes; this
    // pass uses the scaled ones.
    Realign();
}

void TWinControl::AddChild(TControl* c) {
    if (auto* w = dynamic_cast<TWinControl*>(c))
        windowed_.push_back(w);
    else
        graphics_.push_back(c);
    if (c->Align() != alNone) Realign();
    c->Invalidate();
}

void TWinControl::RemoveChild(TControl* c) {
    // Comes first, while the child still has its parent and can have its area repainted.
    c->Invalidate();
    // Otherwise the next move or release of the mouse would go to a control that has left, or no
    // longer exists.
    if (captured_ == c) captured_ = nullptr;
    std::erase(graphics_, c);
    // Compared as controls: during destruction the child is no longer a TWinControl.
    std::erase_if(windowed_, [c](TWinControl* w) { return static_cast<TControl*>(w) == c; });
}

void TWinControl::RaiseChild(TControl* c, bool toFront) {
    auto& list = graphics_;
    auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) return;  // windowed: the widget stack is the order
    list.erase(it);
    // The end of the list is the front: PaintGraphics draws it last and GraphicAt tries it first.
    if (toFront)
        list.push_back(c);
    else
        list.insert(list.begin(), c);
    c->Invalidate();
}

void TWinControl::Realign() {
    // Placing children can lead back here; such nested requests are dropped, since r is already
    // being shared out.
    if (realigning_) return;
    realigning_ = true;
    // The space still free. Each edge control cuts its strip off it: in 200 by 100, a top bar 20
    // high leaves 200 by 80, then a left one 50 wide leaves 150 by 80 at (50, 20) for alClient.
    TRect r = AlignRect();
    auto place = [&](TAlign which) {
        auto apply = [&](TControl* c) {
            if (c->Align() != which) return;
            switch (which) {
                case alTop:
                    if (!c->Visible()) return;
                    c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
                    // The height is read back after SetBounds, so the strip removed is the one the
                    // control really has.
                    r.Top += c->Height();
                    break;
                case alBottom:
                    if (!c->Visible()) return;
                    c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
                    r.Bottom -= c->Height();
                    break;
                case alLeft:
                    if (!c->Visible()) return;
                    c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
                    r.Left += c->Width();
                    break;
                case alRight:
                    if (!c->Visible()) return;
                    c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
                    r.Right -= c->Width();
                    break;
                case alClient:
                    // Client controls take nothing from r, so several of them share the same area.
                    // Hidden ones are sized too and already fit when shown.
                    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                    break;
                case alNone:
                    break;
            }
        };
        for (TControl* c : graphics_) apply(c);
        for (TWinControl* c : windowed_) apply(c);
    };
    // The order decides the corners: top and bottom bars span the full width, and side bars fit
    // between them.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
    realigning_ = false;
}

TControl* TWinControl::GraphicAt(int x, int y) const {
    // Searched from the front. A hidden or disabled control is passed over, so one beneath it can
    // be hit; null means the press belongs to the windowed control itself.
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && c->Enabled() && c->BoundsRect().Contains(x, y)) return c;
    }
    return nullptr;
}

void TWinControl::PaintFace(TCanvas& p) {
    p.fillRect(0, 0, width_, height_, QColor::fromRgb(ColorToRGB(Color())));
}

void TWinControl::PaintGraphics(TCanvas& p) {
    for (TControl* c : graphics_) {
        if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
        p.save();
        p.translate(c->Left(), c->Top());
        // Intersected with the clip already set, so a child can paint neither outside its bounds
        // nor outside the area being repainted.
        p.setClipRect(0, 0, c->Width(), c->Height(), Qt::IntersectClip);
        c->Paint(p);
        p.restore();
    }
}

void TWinControl::WidgetMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TControl* target = GraphicAt(x, y);
    // Set before the handler runs, so that RemoveChild can clear it if the handler removes the
    // control.
    captured_ = target ? target : this;
    if (target)
        target->MouseDown(button, shift, x - target->Left(), y - target->Top());
    else
        MouseDown(button, shift, x, y);
}

void TWinControl::WidgetMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The release goes to the control that was pressed, wherever the pointer is now; without a
    // recorded press it goes to this one.
    TControl* target = captured_ ? captured_ : this;
    captured_ = nullptr;
    const int lx = target == this ? x : x - target->Left();
    const int ly = target == this ? y : y - target->Top();
    target->MouseUp(button, shift, lx, ly);
    // A click is a press and release on the same control.
    if (button == mbLeft && lx >= 0 && ly >= 0 && lx < target->Width() && ly < target->Height())
        target->Click();
}

void TWinControl::WidgetMouseMove(TShiftState shift, int x, int y) {
    // While a button is held, moves stay with the pressed control, so its handler can see negative
    // positions or ones beyond its size.
    TControl* target = captured_;
    if (!target) {
        TControl* g = GraphicAt(x, y);
        target = g ? g : this;
    }
    if (target == this)
        MouseMove(shift, x, y);
    else
        target->MouseMove(shift, x - target->Left(), y - target->Top());
}

void TGraphicControl::AccessibleNameChanged() {
    AccessibleNameChangedOf(*this);
    // Spoken only for controls that ask for it, and only while they are shown and have a name to
    // read.
    if (AnnouncesChanges() && Visible() && !AccessibleName().empty()) AnnounceToReader(*this);
}

void TGraphicControl::VisibleChanged() {
    AccessibleVisibilityChangedOf(*this);
}
