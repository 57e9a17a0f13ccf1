/*
 * Sets up and paints the simple controls (a bevelled panel, a picture, a bevel and a text label)
 * and runs a timer that has no face. Each class has a property table, built on first use and tied
 * to its base class's, whose lambdas turn stored properties into setter calls. A setter stores its
 * value and then asks for what that value affects: a repaint, a new layout or a new size. Painting
 * works everything out again from the stored fields, so no drawing state has to be kept in step.
 * The timer's setters all end in one function that decides whether it runs.
 */
#include "platform/widgets/stdctrls.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include "platform/core/guard.h"
#include "platform/core/properties.h"
#include "platform/core/toolkit_picture.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/toolkit_font.h"

namespace {

// Lines of width one: top and left in one colour, bottom and right in the other.
void Frame3D(QPainter& p, TRect& r, TColor topLeft, TColor bottomRight, int width) {
    // Stops early once the rectangle is used up, so a frame wider than the control cannot draw
    // with negative sizes.
    for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
        // The top and left lines stop one pixel short: the top right and bottom left corners
        // belong to the other colour.
        p.fillRect(r.Left, r.Top, r.Width() - 1, 1, Q(topLeft));
        p.fillRect(r.Left, r.Top, 1, r.Height() - 1, Q(topLeft));
        p.fillRect(r.Right - 1, r.Top, 1, r.Height(), Q(bottomRight));
        p.fillRect(r.Left, r.Bottom - 1, r.Width(), 1, Q(bottomRight));
        // Shrinks the caller's own rectangle, so the next frame starts inside this one: a width of
        // 2 turns {0, 0, 10, 10} into {2, 2, 8, 8}.
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

// Anything but bvLowered gets the raised colours, bvNone included, so callers rule out bvNone
// first.
void BevelColors(TBevelCut cut, TColor& topLeft, TColor& bottomRight) {
    topLeft = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    bottomRight = cut == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

// ------------------------------------------------------------------ TPanel

namespace {
TBevelCut BevelCut(const TPropertyReader& r) {
    return r.Enum<TBevelCut>(
        {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}});
}
}  // namespace

const TPropertyTable& TPanel::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TPanel>(&TWinControl::Table())
            .Set("BevelOuter", [](TPanel& p, R r) { p.SetBevelOuter(BevelCut(r)); })
            .Set("BevelInner", [](TPanel& p, R r) { p.SetBevelInner(BevelCut(r)); })
            .Set("BevelWidth",
                 [](TPanel& p, R r) { p.SetBevelWidth(static_cast<int>(r.Int(1, 100))); })
            .Set("BorderWidth",
                 [](TPanel& p, R r) { p.SetBorderWidth(static_cast<int>(r.Int(0, 100))); })
            .Set("Alignment", [](TPanel& p, R r) {
                p.SetAlignment(r.Enum<TAlignment>({{"taLeftJustify", taLeftJustify},
                                                   {"taRightJustify", taRightJustify},
                                                   {"taCenter", taCenter}}));
            });
    return table;
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    GiveWidget(*this, new ControlWidget(this));
    // A new panel starts out hidden, whatever the widget's own default.
    WidgetOf(*this)->hide();
}

void TPanel::SetBevelOuter(TBevelCut v) {
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    // The bevel is part of the inset in AlignRect, so the children's area changes along with the
    // look.
    Realign();
    Invalidate();
}
void TPanel::SetBevelInner(TBevelCut v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    Realign();
    Invalidate();
}
void TPanel::SetBevelWidth(int v) {
    // Widths below 1 are ignored; a bevel is taken away by setting its cut to bvNone, not by a
    // zero width.
    if (v == bevelWidth_ || v < 1) return;
    bevelWidth_ = v;
    Realign();
    Invalidate();
}
void TPanel::SetBorderWidth(int v) {
    if (v == borderWidth_ || v < 0) return;
    borderWidth_ = v;
    Realign();
    Invalidate();
}
void TPanel::SetAlignment(TAlignment v) {
    alignment_ = v;
    // Only the caption moves, so unlike the other setters this one needs no Realign.
    Invalidate();
}

// The area left for aligned children must match the rings PaintFace draws: the border, plus one
// bevel width for each bevel in use. With a border of 2, both bevels and a bevel width of 1 the
// inset is 4, so a 100 by 40 panel gives {4, 4, 96, 36}. A panel smaller than twice the inset
// gives a right edge left of its left one.
TRect TPanel::AlignRect() const {
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    return {inset, inset, Width() - inset, Height() - inset};
}

// Works from the outside in, with r as the part still unpainted: outer bevel, border, inner bevel,
// then the face and the caption on it. A change to this order or to the widths has to be made in
// AlignRect too.
void TPanel::PaintFace(TCanvas& p) {
    TRect r{0, 0, Width(), Height()};
    TColor tl, br;
    if (bevelOuter_ != bvNone) {
        BevelColors(bevelOuter_, tl, br);
        Frame3D(p, r, tl, br, bevelWidth_);
    }
    // The border is a frame with both colours set to the panel's own, so it looks like face
    // between the two bevels.
    Frame3D(p, r, Color(), Color(), borderWidth_);
    if (bevelInner_ != bvNone) {
        BevelColors(bevelInner_, tl, br);
        Frame3D(p, r, tl, br, bevelWidth_);
    }
    if (r.Width() <= 0 || r.Height() <= 0) return;
    p.fillRect(r.Left, r.Top, r.Width(), r.Height(), Q(Color()));
    if (Caption().empty()) return;
    p.save();
    // A caption larger than the face is cut off here instead of running over the bevels; restore()
    // below lifts the clip again.
    p.setClipRect(r.Left, r.Top, r.Width(), r.Height());
    const QFont f = ToQFont(Font());
    p.setFont(f);
    p.setPen(Q(Font().Color));
    const QFontMetrics fm(f);
    const QString text = QString::fromStdString(Caption());
    const int textWidth = fm.horizontalAdvance(text);
    int x = r.Left;
    // Negative offsets are possible: a centred caption wider than the face loses both its ends, a
    // right-justified one only its beginning.
    if (alignment_ == taCenter) x = r.Left + (r.Width() - textWidth) / 2;
    if (alignment_ == taRightJustify) x = r.Right - textWidth;
    const int y = (r.Top + r.Bottom - fm.height()) / 2;
    // drawText takes the baseline, not the top, hence the ascent. For a face from 4 to 36 and a
    // font 14 high with an ascent of 11, y is 13 and the baseline 24.
    p.drawText(x, y + fm.ascent(), text);
    p.restore();
}

// ------------------------------------------------------------------ TImage

const TPropertyTable& TImage::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TImage>(&TGraphicControl::Table())
            .Set("Picture",
                 [](TImage& i, R r) {
                     r.Picture(i.Picture(), TPicture::Kind::Palette256);
                     // The reader fills the picture in place, without a setter, so the control has
                     // to be told.
                     i.PictureChanged();
                 })
            .Set("Center", [](TImage& i, R r) { i.SetCenter(r.Bool()); })
            .Set("Stretch", [](TImage& i, R r) { i.SetStretch(r.Bool()); });
    return table;
}

String TImage::AccessibleDescription() const {
    String own = TControl::AccessibleDescription();
    // The control's own description wins; the picture's text only stands in when there is none.
    return own.empty() ? picture_.Text() : own;
}

void TImage::SetCenter(bool on) {
    if (on == center_) return;
    center_ = on;
    Invalidate();
}
void TImage::SetStretch(bool on) {
    if (on == stretch_) return;
    stretch_ = on;
    Invalidate();
}

// Integer division truncates toward zero, as the margins must.
int TImage::PictureLeft() const {
    // Negative for a picture wider than the control: 105 in 100 gives -2, so it sticks out 2
    // pixels on the left and 3 on the right.
    return center_ ? (Width() - picture_.Width()) / 2 : 0;
}
int TImage::PictureTop() const {
    return center_ ? (Height() - picture_.Height()) / 2 : 0;
}

void TImage::Paint(TCanvas& p) {
    if (picture_.Empty()) return;
    // Stretching wins over centring and fills the whole control, without keeping the picture's
    // proportions.
    if (stretch_) {
        p.drawPixmap(QRect(0, 0, Width(), Height()), PixmapOf(picture_));
        return;
    }
    p.drawPixmap(PictureLeft(), PictureTop(), PixmapOf(picture_));
}

// A screen copy of a full page is half a megabyte; a reader who has leafed
// through the whole book would otherwise keep one for every page seen.
void TImage::VisibleChanged() {
    TGraphicControl::VisibleChanged();
    // Paint asks PixmapOf for the pixmap each time and keeps none itself, so it can be let go
    // here.
    if (!Visible()) picture_.ReleasePixmap();
}

// ------------------------------------------------------------------ TBevel

const TPropertyTable& TBevel::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TBevel>(&TGraphicControl::Table())
            .Set("Shape",
                 [](TBevel& b, R r) {
                     b.SetShape(r.Enum<TBevelShape>({{"bsBox", bsBox},
                                                     {"bsFrame", bsFrame},
                                                     {"bsTopLine", bsTopLine},
                                                     {"bsBottomLine", bsBottomLine},
                                                     {"bsLeftLine", bsLeftLine},
                                                     {"bsRightLine", bsRightLine},
                                                     {"bsSpacer", bsSpacer}}));
                 })
            .Set("Style", [](TBevel& b, R r) {
                b.SetStyle(r.Enum<TBevelStyle>({{"bsLowered", bsLowered}, {"bsRaised", bsRaised}}));
            });
    return table;
}

void TBevel::SetShape(TBevelShape v) {
    shape_ = v;
    Invalidate();
}
void TBevel::SetStyle(TBevelStyle v) {
    style_ = v;
    Invalidate();
}

void TBevel::Paint(TCanvas& p) {
    TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    // The rectangle's right and bottom are the last pixel column and row.
    auto bevelRect = [&](int l, int t, int r, int b, TColor a, TColor z) {
        p.fillRect(l, t, 1, b - t, Q(a));
        p.fillRect(l, t, r - l, 1, Q(a));
        p.fillRect(r, t, 1, b - t, Q(z));
        p.fillRect(l + 1, b, r - l, 1, Q(z));
    };
    const int w = Width(), h = Height();
    switch (shape_) {
        case bsBox:
            bevelRect(0, 0, w - 1, h - 1, c1, c2);
            break;
        case bsFrame:
            // Two outlines one pixel apart make a groove or a ridge. They cross at two points, (8,
            // 1) and (1, 8) in a 10 by 10 bevel, where the one drawn last wins, so the order
            // matters.
            bevelRect(1, 1, w - 1, h - 1, c2, c2);
            bevelRect(0, 0, w - 2, h - 2, c1, c1);
            break;
        case bsTopLine:
            p.fillRect(0, 0, w, 1, Q(c1));
            p.fillRect(0, 1, w, 1, Q(c2));
            break;
        case bsBottomLine:
            // The pair of lines keeps its order, c1 above c2, and ends on the control's last row;
            // bsRightLine does the same with columns.
            p.fillRect(0, h - 2, w, 1, Q(c1));
            p.fillRect(0, h - 1, w, 1, Q(c2));
            break;
        case bsLeftLine:
            p.fillRect(0, 0, 1, h, Q(c1));
            p.fillRect(1, 0, 1, h, Q(c2));
            break;
        case bsRightLine:
            p.fillRect(w - 2, 0, 1, h, Q(c1));
            p.fillRect(w - 1, 0, 1, h, Q(c2));
            break;
        // A spacer takes up room in the layout and paints nothing.
        case bsSpacer:
            break;
    }
}

// ------------------------------------------------------------------ TLabel

const TPropertyTable& TLabel::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TLabel>(&TGraphicControl::Table())
            .Set("AutoSize", [](TLabel& l, R r) { l.SetAutoSize(r.Bool()); })
            .Set("Transparent", [](TLabel& l, R r) { l.SetTransparent(r.Bool()); });
    return table;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

void TLabel::SetAutoSize(bool on) {
    autoSize_ = on;
    AdjustSize();
}
void TLabel::SetTransparent(bool on) {
    transparent_ = on;
    Invalidate();
}
void TLabel::CaptionChanged() {
    AdjustSize();
    Invalidate();
}
void TLabel::FontChanged() {
    AdjustSize();
    Invalidate();
}

void TLabel::Loaded() {
    AdjustSize();
}

// While loading, each font property would load a face of its own (the
// height before the name, the name before the style): the size waits for
// the last.
void TLabel::AdjustSize() {
    // Without AutoSize the bounds stay as they were last set.
    if (!autoSize_ || Loading()) return;
    const QFontMetrics fm(ToQFont(Font()));
    // The top left corner stays put, whatever the text. An empty caption gives width 0 but still a
    // full line's height.
    SetBounds(Left(), Top(), fm.horizontalAdvance(QString::fromStdString(Caption())), fm.height());
}

void TLabel::Paint(TCanvas& p) {
    if (!transparent_) p.fillRect(0, 0, Width(), Height(), Q(Color()));
    const QFont f = ToQFont(Font());
    p.setFont(f);
    p.setPen(Q(Font().Color));
    // The same font measures as in AdjustSize: with the baseline one ascent down, the line exactly
    // fills the height set there.
    p.drawText(0, QFontMetrics(f).ascent(), QString::fromStdString(Caption()));
}

// ------------------------------------------------------------------ TTimer

const TPropertyTable& TTimer::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TTimer>(&TComponent::Table())
            .Set("Interval",
                 [](TTimer& t, R r) { t.SetInterval(static_cast<int>(r.Int(0, 0x7FFFFFFF))); })
            .Set("Enabled", [](TTimer& t, R r) { t.SetEnabled(r.Bool()); })
            .Event("OnTimer", &TTimer::SetOnTimer);
    return table;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
    // Capturing this is sound because the timer object is owned by this one and goes with it.
    timer_->callOnTimeout([this] { Tick(); });
    Update();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int ms) {
    // Setting the same interval again leaves the running countdown alone; a new one starts it
    // over.
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}
void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Update();
}
void TTimer::SetOnTimer(TNotifyEvent handler) {
    OnTimer = std::move(handler);
    Update();
}

// The one place that starts the timer: it takes Enabled, an interval above 0 and a handler, so the
// properties may arrive in any order. An interval of 0 means off here, whereas a QTimer started
// with 0 would fire on every pass of the event loop. Stopping first means each call begins a full
// interval.
void TTimer::Update() {
    timer_->stop();
    if (enabled_ && interval_ > 0 && OnTimer) timer_->start(interval_);
}

void TTimer::Tick() {
    // Tests the handler again, since calling an empty one would fail.
    if (OnTimer) Guard([&] { OnTimer(this); });
}

// Nothing registers itself at start-up: a class added to these controls needs its own line here.
void RegisterStandardControls() {
    RegisterComponentClass<TPanel>();
    RegisterComponentClass<TImage>();
    RegisterComponentClass<TBevel>();
    RegisterComponentClass<TLabel>();
    RegisterComponentClass<TTimer>();
}
