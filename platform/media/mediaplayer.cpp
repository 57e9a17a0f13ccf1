/*
 * Draws a row of media buttons and turns a press on one of them into a call on the playback engine
 * the player owns. Pointer events reach the bar through an inner widget, which hands them to the
 * BarMouse methods; a completed click ends in Press, as does a press from a screen reader. Press
 * asks OnClick first, then drives the engine and updates buttons_, the array that decides which
 * buttons can be pressed and how they are drawn. The engine answers through two callbacks set in
 * the constructor, and these also correct buttons_ when playing stops or the file is lost.
 */
#include "platform/media/mediaplayer.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/core/context.h"
#include "platform/core/guard.h"
#include "platform/core/properties.h"
#include "platform/media/video_output.h"
#include "platform/widgets/accessible_graphics.h"
#include "platform/widgets/peer.h"

namespace {
struct Players {
    // A player reads this once, in its constructor, so a change reaches players made later and
    // leaves existing engines as they are.
    TVideoOutput video = TVideoOutput::Automatic;
};
}  // namespace

TVideoOutput PlayersVideoOutput() {
    return TContext::Current().Share<Players>().video;
}

void SetPlayersVideoOutput(TVideoOutput output) {
    TContext::Current().Share<Players>().video = output;
}

namespace {

// The bar's own buttons: the pointer presses them, the keyboard never does.
class BarWidget : public ControlWidget {
  public:
    explicit BarWidget(TMediaPlayer* owner) : ControlWidget(owner), player_(owner) {
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        ControlWidget::mousePressEvent(e);
        // Positions are relative to the widget, as are the rectangles of ButtonRect, so they pass
        // on without conversion.
        if (e->button() == Qt::LeftButton)
            player_->BarMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        ControlWidget::mouseMoveEvent(e);
        // Sent whatever button is held; BarMouseMove ignores it unless a press is under way. Qt
        // keeps sending moves to the pressed widget even outside its edges, which is how the bar
        // learns that the pointer has left.
        player_->BarMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        ControlWidget::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton)
            player_->BarMouseUp(e->position().toPoint().x(), e->position().toPoint().y());
    }

  private:
    TMediaPlayer* player_;
};

// Fixed colours rather than the desktop's, so the bar looks the same under any theme.
QPalette ClassicButtonPalette() {
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(192, 192, 192));
    pal.setColor(QPalette::Light, QColor(255, 255, 255));
    pal.setColor(QPalette::Midlight, QColor(223, 223, 223));
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    pal.setColor(QPalette::Shadow, QColor(0, 0, 0));
    return pal;
}

// A glyph in a box from -1 to 1 each way, y downwards.
QPainterPath GlyphPath(TMPBtnType b) {
    // Points right: a full-height edge at x0 and the tip at x1.
    auto triangle = [](double x0, double x1) {
        QPainterPath t;
        t.moveTo(x0, -1);
        t.lineTo(x1, 0);
        t.lineTo(x0, 1);
        t.closeSubpath();
        return t;
    };
    QPainterPath p;
    switch (b) {
        case btPlay:
            p.addPath(triangle(-0.6, 0.8));
            break;
        case btPause:
            p.addRect(-0.75, -1, 0.5, 2);
            p.addRect(0.25, -1, 0.5, 2);
            break;
        case btStop:
            p.addRect(-0.85, -0.85, 1.7, 1.7);
            break;
        case btNext:
        case btPrev:
            p.addPath(triangle(-1.1, -0.1));
            p.addPath(triangle(-0.3, 0.7));
            p.addRect(0.7, -1, 0.35, 2);
            break;
        case btStep:
        case btBack:
            p.addPath(triangle(-0.7, 0.35));
            p.addRect(0.4, -1, 0.35, 2);
            break;
        case btRecord:
            p.addEllipse(QPointF(0, 0), 0.85, 0.85);
            break;
        case btEject: {
            QPainterPath t;
            t.moveTo(-1, 0.2);
            t.lineTo(0, -0.9);
            t.lineTo(1, 0.2);
            t.closeSubpath();
            p.addPath(t);
            p.addRect(-1, 0.5, 2, 0.4);
            break;
        }
    }
    // The backward buttons are their forward twins seen in a mirror.
    if (b == btPrev || b == btBack) p = QTransform::fromScale(-1, 1).map(p);
    // The two triangles of btNext and btPrev overlap, for btNext between x -0.3 and -0.1. Winding
    // fill keeps that overlap solid; the default odd-even rule would leave a hole there.
    p.setFillRule(Qt::WindingFill);
    return p;
}

QColor GlyphColour(TMPBtnType b) {
    switch (b) {
        case btPlay:
            return {0, 160, 0};
        case btPause:
            return {255, 224, 0};
        case btStop:
        case btRecord:
            return {208, 0, 0};
        case btEject:
            return {0, 128, 128};
        default:
            return {0, 0, 192};
    }
}

}  // namespace

TMediaPlayer::TMediaPlayer(TComponent* owner)
    : TWinControl(owner), engine_(std::make_unique<TMediaEngine>(PlayersVideoOutput())) {
    GiveWidget(*this, new BarWidget(this));
    SetTabStop(false);
    engine_->OnReport = [this](TMPNotifyValues v) { Report(v); };
    // The device gave up the file (it stopped answering): nothing can be pressed.
    engine_->OnModeChange = [this] {
        if (!engine_->IsOpen()) {
            buttons_.fill(false);
            ButtonsChanged();
        }
    };
}

TMediaPlayer::~TMediaPlayer() = default;

// The notify_ request serves one command only: it is read and cleared together, so the next
// command falls back to its default. Where byDefault is true, as for Play, Resume and
// StartRecording, a false notify_ cannot silence the notice.
bool TMediaPlayer::TakeNotify(bool byDefault) {
    const bool notify = notify_ || byDefault;
    notify_ = false;
    return notify;
}

void TMediaPlayer::Open() {
    const bool notify = TakeNotify(false);
    buttons_.fill(false);
    ButtonsChanged();
    // The engine gets its video owner, the top-level window holding the bar, before it opens the
    // file.
    engine_->SetVideoOwner(WidgetOf(*this)->window());
    engine_->Open(fileName_, notify);
    EnableForOpenFile();
}

void TMediaPlayer::Close() {
    engine_->Close(TakeNotify(false));
    buttons_.fill(false);
    ButtonsChanged();
}

void TMediaPlayer::Play() {
    engine_->Play(TakeNotify(true));
}
void TMediaPlayer::Pause() {
    engine_->Pause(TakeNotify(false));
}
void TMediaPlayer::Resume() {
    engine_->Resume(TakeNotify(true));
}
void TMediaPlayer::Stop() {
    engine_->Stop(TakeNotify(false));
}
void TMediaPlayer::Next() {
    engine_->Next(TakeNotify(false));
}
void TMediaPlayer::Previous() {
    engine_->Prev(TakeNotify(false));
}
void TMediaPlayer::Step() {
    engine_->Step(TakeNotify(false));
}
void TMediaPlayer::Back() {
    engine_->Back(TakeNotify(false));
}
void TMediaPlayer::StartRecording() {
    engine_->Record(TakeNotify(true));
}
void TMediaPlayer::Eject() {
    engine_->Eject(TakeNotify(false));
}

// ------------------------------------------------------------ enabling

void TMediaPlayer::Enable(std::initializer_list<TMPBtnType> which, bool on) {
    for (TMPBtnType b : which) buttons_[b] = on;
    // One repaint and one accessibility notice for the whole group, after all its flags are set.
    ButtonsChanged();
}

void TMediaPlayer::EnablePlayAndRecord() {
    buttons_[btPlay] = engine_->CanPlay();
    buttons_[btRecord] = engine_->CanRecord();
    ButtonsChanged();
}

// The bar is drawn anew, and a screen reader told which buttons work now.
void TMediaPlayer::ButtonsChanged() {
    Invalidate();
    AccessiblePartsChanged(*this);
}

void TMediaPlayer::EnableForOpenFile() {
    // Clearing everything first leaves btPause and btStop off, as nothing plays yet; the lines
    // below switch on only the rest.
    buttons_.fill(false);
    Enable({btNext, btPrev}, true);
    EnablePlayAndRecord();
    Enable({btStep, btBack}, engine_->CanStep());
    Enable({btEject}, engine_->CanEject());
}

void TMediaPlayer::Press(TMPBtnType b) {
    Guard([&] {
        bool doDefault = true;
        if (OnClick) OnClick(this, b, doDefault);
        // A handler that clears doDefault cancels both the engine call and the button changes
        // below.
        if (!doDefault) return;
        switch (b) {
            case btPlay:
            case btRecord:
                b == btPlay ? Play() : StartRecording();
                Enable({btPlay, btRecord}, false);
                Enable({btPause, btStop}, true);
                return;
            case btPause:
                // One button does both: the mode at the moment of the press decides. Returning
                // here skips the shared ending below, so btPause and btStop stay enabled and a
                // second press can resume.
                Mode() == mpPaused ? Resume() : Pause();
                EnablePlayAndRecord();
                return;
            case btStop:
                Stop();
                break;
            case btNext:
                Next();
                break;
            case btPrev:
                Previous();
                break;
            case btStep:
                Step();
                break;
            case btBack:
                Back();
                break;
            case btEject:
                Eject();
                break;
        }
        // Reached by every button except play, record and pause: the bar goes back to its resting
        // state.
        EnablePlayAndRecord();
        Enable({btPause, btStop}, false);
    });
}

void TMediaPlayer::Report(TMPNotifyValues v) {
    // Covers a stop that no press caused, such as the end of the file. The buttons and
    // notifyValue_ are settled before OnNotify runs, because the handler gets only the sender and
    // reads the rest from it.
    if (Mode() == mpStopped) {
        EnablePlayAndRecord();
        Enable({btPause, btStop}, false);
    }
    notifyValue_ = v;
    if (OnNotify) Guard([&] { OnNotify(this); });
}

const TPropertyTable& TMediaPlayer::Table() {
    static const TPropertyTable table = TProperties<TMediaPlayer>(&TWinControl::Table())
                                            .Event("OnClick", &TMediaPlayer::OnClick)
                                            .Event("OnNotify", &TMediaPlayer::OnNotify);
    return table;
}

void RegisterMediaPlayerClass() {
    RegisterComponentClass<TMediaPlayer>();
}

// ------------------------------------------------------------ the bar

TRect TMediaPlayer::ButtonRect(TMPBtnType b) const {
    // Multiplying before dividing spreads the leftover pixels and leaves no gaps, since each right
    // edge is the next left edge. With nine buttons on a width of 100, the first spans 0 to 11,
    // the second 11 to 22 and the last 88 to 100.
    return {b * Width() / kMPButtonCount, 0, (b + 1) * Width() / kMPButtonCount, Height()};
}

int TMediaPlayer::ButtonAt(int x, int y) const {
    for (int i = 0; i < kMPButtonCount; ++i)
        if (ButtonRect(TMPBtnType(i)).Contains(x, y)) return i;
    return -1;
}

void TMediaPlayer::PaintFace(TCanvas& p) {
    static const QPalette pal = ClassicButtonPalette();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < kMPButtonCount; ++i) {
        const auto b = TMPBtnType(i);
        const TRect r = ButtonRect(b);
        const QRect q(r.Left, r.Top, r.Width(), r.Height());
        const bool down = pressed_ == i && pressedInside_;
        qDrawWinButton(&p, q, pal, down, &pal.brush(QPalette::Button));
        // The glyph's half size is 22% of the shorter side, but at least 2 pixels: a 30 by 24
        // button gives 5.28, while an 8 pixel side would give 1.76 and is raised to 2.
        const double half = std::max(2.0, std::min(q.width(), q.height()) * 0.22);
        QPointF centre = QRectF(q).center();
        if (down) centre += QPointF(1, 1);
        const QPainterPath glyph = QTransform::fromScale(half, half).map(GlyphPath(b));
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        if (Enabled() && buttons_[i]) {
            p.setPen(QPen(GlyphColour(b).darker(170), 1));
            p.setBrush(GlyphColour(b));
            p.drawPath(glyph.translated(centre));
        } else {
            // Embossed grey, as a disabled button shows.
            p.setPen(Qt::NoPen);
            // The light copy goes first, one pixel right and down, so the dark one covers all but
            // its edge.
            p.setBrush(pal.color(QPalette::Light));
            p.drawPath(glyph.translated(centre + QPointF(1, 1)));
            p.setBrush(pal.color(QPalette::Dark));
            p.drawPath(glyph.translated(centre));
        }
        p.restore();
    }
}

void TMediaPlayer::BarMouseDown(int x, int y) {
    const int b = ButtonAt(x, y);
    // A press on a disabled button or outside the bar leaves pressed_ at -1, so the moves and the
    // release that follow do nothing.
    if (b < 0 || !buttons_[b]) return;
    pressed_ = b;
    pressedInside_ = true;
    Invalidate();
}

void TMediaPlayer::BarMouseMove(int x, int y) {
    if (pressed_ < 0) return;
    const bool inside = ButtonAt(x, y) == pressed_;
    // Repaints only when the pointer crosses the button's edge: sliding off raises the button,
    // sliding back lowers it again.
    if (inside == pressedInside_) return;
    pressedInside_ = inside;
    Invalidate();
}

String TMediaPlayer::AccessiblePartName(int part) const {
    // Indexed by TMPBtnType, so the order must follow that enum.
    static const char* const names[kMPButtonCount] = {"재생",         "일시 정지", "정지",
                                                      "다음",         "이전",      "한 장면 앞으로",
                                                      "한 장면 뒤로", "녹음",      "꺼내기"};
    return part >= 0 && part < kMPButtonCount ? names[part] : String();
}

// As the pointer's press would, and only on a button that works now.
void TMediaPlayer::PressAccessiblePart(int part) {
    if (part < 0 || part >= kMPButtonCount || !Enabled() || !buttons_[std::size_t(part)]) return;
    Press(TMPBtnType(part));
}

// A press counts when the pointer is let go over the same button.
void TMediaPlayer::BarMouseUp(int x, int y) {
    if (pressed_ < 0) return;
    const auto b = TMPBtnType(pressed_);
    // Cleared before Press, so a click handler runs with the bar already released and cannot meet
    // a half-finished press.
    pressed_ = -1;
    pressedInside_ = false;
    Invalidate();
    // buttons_ is checked again because a report from the engine may have disabled the button
    // while it was held down.
    if (ButtonAt(x, y) == b && buttons_[b]) Press(b);
}
