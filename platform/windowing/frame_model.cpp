#include "platform/windowing/frame_model.h"

#include <algorithm>

#include "platform/core/context.h"

namespace {

bool ToolStyle(TFormBorderStyle s) {
    return s == bsToolWindow || s == bsSizeToolWin;
}

TFrameStep Wake(TClockTime at) {
    TFrameStep step;
    step.wake = at;
    return step;
}

}  // namespace

void TDesktopFrames::Reset(const std::function<TMargins(TFormBorderStyle)>& guess) {
    for (int s = bsNone; s <= bsSizeToolWin; ++s)
        styles_[s] = {TFrameKnowledge::Guessed, guess(TFormBorderStyle(s)), {}, {}};
    styles_[bsNone] = {TFrameKnowledge::Known, {}, {}, {}};
}

bool TDesktopFrames::Estimated(TFormBorderStyle s, const TMargins& m) {
    Style& style = styles_[s];
    if (style.knowledge != TFrameKnowledge::Guessed) return false;
    style.knowledge = TFrameKnowledge::Estimated;
    style.estimate = m;
    const bool changed = style.margins != m;
    style.margins = m;
    return changed;
}

bool TDesktopFrames::Seen(TFormBorderStyle s, const TMargins& m) {
    Style& style = styles_[s];
    if (style.knowledge == TFrameKnowledge::Known && style.margins == m) return false;
    bool changed = style.margins != m;
    if (ToolStyle(s)) {
        Style& other = styles_[s == bsToolWindow ? bsSizeToolWin : bsToolWindow];
        if (other.knowledge != TFrameKnowledge::Known) {
            const TMargins corrected =
                other.estimate && style.estimate ? *other.estimate + (m - *style.estimate) : m;
            changed = changed || other.margins != corrected;
            other.margins = corrected;
        }
    }
    style.margins = m;
    style.knowledge = TFrameKnowledge::Known;
    return changed;
}

namespace {
struct Desktop {
    TDesktopFrames frames;
};
}  // namespace

TDesktopFrames& DesktopFrames() {
    return TContext::Current().Share<Desktop>().frames;
}

TFormFrame::TFormFrame(TDesktopFrames& desktop, TFormBorderStyle style)
    : desktop_(desktop), style_(style) {
    margins_ = normalMargins_ = desktop_.Of(style_).margins;
}

void TFormFrame::SetStyle(TFormBorderStyle style) {
    style_ = style;
    margins_ = normalMargins_ = desktop_.Of(style_).margins;
}

void TFormFrame::BookSized(bool width, bool height) {
    if (!loaded_) return;
    widthByBook_ = widthByBook_ || width;
    heightByBook_ = heightByBook_ || height;
}

TFrameStep TFormFrame::StyleChanged(const TRect& frame, int innerWidth, int innerHeight,
                                    bool visible,
                                    const std::function<TRect(const TRect&)>& centre) {
    const TDesktopFrames::Style& style = desktop_.Of(style_);
    if (style_ == bsNone || state_ != wsNormal || style.margins == margins_) return {};
    // A shown window's frame is the window manager's: only one placed on a
    // guess is corrected, and only by what is known.
    if (visible && (placement_ != TPlacement::OnGuess || style.knowledge != TFrameKnowledge::Known))
        return {};
    margins_ = normalMargins_ = style.margins;
    TRect r = frame;
    if (!widthByBook_) r.Right = r.Left + innerWidth + margins_.Left + margins_.Right;
    if (!heightByBook_) r.Bottom = r.Top + innerHeight + margins_.Top + margins_.Bottom;
    if (centredAtShowing_ && centre) r = centre(r);
    if (visible) placement_ = TPlacement::OnKnown;
    // Placed again: that is what the window manager is now to carry out.
    if (request_ && request_->frame) request_->frame = r;
    TFrameStep step;
    step.frame = r;
    step.push = visible;
    step.realign = true;
    return step;
}

TFrameStep TFormFrame::Shown(const TRect& frame, bool awaits, TClockTime now) {
    placement_ = desktop_.Of(style_).knowledge == TFrameKnowledge::Known ? TPlacement::OnKnown
                                                                         : TPlacement::OnGuess;
    if (!awaits) return {};
    // Asked once more where the window manager puts it elsewhere: one that
    // is still withdrawing the window hidden a moment ago places it again by
    // the frame it has just taken off.
    Await(state_, state_ == wsNormal ? std::optional(frame) : std::nullopt, 1, now);
    return Wake(request_->deadline);
}

void TFormFrame::Hidden() {
    placement_ = TPlacement::Hidden;
    request_.reset();
    centredAtShowing_ = false;
}

void TFormFrame::Await(TWindowState state, std::optional<TRect> frame, int retries,
                       TClockTime now) {
    request_ = Request{state, frame, retries, now + kPatience};
}

TFrameStep TFormFrame::Settle(const TWmView& wm, const TRect& frame, TClockTime now) {
    if (placement_ == TPlacement::Hidden) return {};
    // Off the screen: the last frame stands.
    if (wm.minimised) {
        minimised_ = true;
        return {};
    }
    minimised_ = false;
    const TWindowState real = wm.maximised ? wsMaximized : wsNormal;
    if (request_) {
        const bool done =
            real == request_->state && (!request_->frame || *request_->frame == wm.frame);
        if (!done) {
            if (now < request_->deadline) return Wake(request_->deadline);
            // A window manager that restores its own idea of the normal
            // frame is told the book's once more.
            if (real == request_->state && request_->frame && request_->retries > 0) {
                --request_->retries;
                request_->deadline = now + kPatience;
                TFrameStep step = Wake(request_->deadline);
                step.push = true;
                return step;
            }
        }
        request_.reset();
    }
    // Maximised by the reader: restoring from the book goes back here.
    if (real == wsMaximized && state_ != wsMaximized) normalFrame_ = frame;
    state_ = real;
    if (real == wsNormal) {
        normalMargins_ = wm.margins;
        placement_ = TPlacement::OnKnown;
    } else {
        desktop_.SeenMaximised(style_, wm.margins);
    }
    margins_ = wm.margins;
    TFrameStep step;
    step.frame = wm.frame;
    step.realign = wm.frame.Width() != frame.Width() || wm.frame.Height() != frame.Height();
    return step;
}

TFrameStep TFormFrame::AskMaximised(const TRect& frame, const TRect& workArea, bool visible,
                                    TClockTime now) {
    if (state_ == wsMaximized) {
        // Minimised by the reader while maximised: the book's maximise
        // brings it back.
        if (!minimised_) return {};
        TFrameStep step;
        if (visible) {
            Await(wsMaximized, std::nullopt, 0, now);
            step.wake = request_->deadline;
        }
        step.unminimise = true;
        return step;
    }
    normalFrame_ = frame;
    normalMargins_ = margins_;
    state_ = wsMaximized;
    // Read back at once: the work area in the maximised frame last seen (or
    // the normal one's caption without its borders); the window manager's
    // own report replaces it when it comes.
    margins_ = desktop_.Of(style_).maximised.value_or(
        style_ == bsNone ? TMargins{} : TMargins{0, normalMargins_.Top, 0, 0});
    TFrameStep step;
    if (visible) {
        Await(wsMaximized, std::nullopt, 0, now);
        step.wake = request_->deadline;
    }
    step.frame = workArea;
    step.realign = true;
    step.maximise = true;
    step.unminimise = minimised_;
    return step;
}

TFrameStep TFormFrame::AskNormal(bool visible, TClockTime now) {
    TFrameStep step;
    if (state_ == wsNormal) {
        step.unminimise = minimised_;
        return step;
    }
    state_ = wsNormal;
    margins_ = normalMargins_;
    if (visible) {
        Await(wsNormal, normalFrame_, 1, now);
        step.wake = request_->deadline;
    }
    step.frame = normalFrame_;
    step.push = true;
    step.realign = true;
    step.restore = true;
    step.unminimise = minimised_;
    return step;
}

bool Minimised(const TWmWindow& w) {
    return w.state == TIcccmState::Iconic || w.hidden;
}

bool StillWithdrawing(const TWmWindow& w) {
    return !w.mapped && (w.state == TIcccmState::Normal || w.state == TIcccmState::Iconic);
}

bool OnScreen(const TWmWindow& w) {
    return w.mapped && w.state == TIcccmState::Normal && !w.hidden;
}

TBringBack HowToBringBack(const TWmWindow& w) {
    return w.mapped && Minimised(w) ? TBringBack::ActivateAsPager : TBringBack::Map;
}

namespace {

using Window = TStackingIntent::Window;

std::ptrdiff_t IndexOf(const std::vector<Window>& order, Window w) {
    const auto it = std::find(order.begin(), order.end(), w);
    return it == order.end() ? -1 : it - order.begin();
}

}  // namespace

void TStackingIntent::Published(const std::vector<Window>& order, const Layers& layers,
                                TClockTime now) {
    std::vector<Window> ours;
    for (Window w : order)
        if (layers(w)) ours.push_back(w);
    // A request is carried out once the list shows it, or moot once either
    // window has left it; one the window manager lets wait is given up.
    std::erase_if(pending_, [&](const Request& r) {
        const auto w = IndexOf(ours, r.window), s = IndexOf(ours, r.sibling);
        return w < 0 || s < 0 || w > s || now >= r.deadline;
    });
    if (pending_.empty()) {
        order_ = std::move(ours);
        return;
    }
    // Not yet up to date: the book's own order stands, with what it has not
    // seen (a window just mapped) where the list shows it, and without what
    // the window manager no longer keeps.
    std::erase_if(order_, [&](Window w) { return !layers(w); });
    for (std::size_t i = ours.size(); i-- > 0;) {
        if (IndexOf(order_, ours[i]) >= 0) continue;
        auto at = std::ptrdiff_t(order_.size());
        for (std::size_t j = i + 1; j < ours.size(); ++j)
            if (const auto k = IndexOf(order_, ours[j]); k >= 0) {
                at = k;
                break;
            }
        order_.insert(order_.begin() + at, ours[i]);
    }
}

Window TStackingIntent::SiblingFor(Window w, const Layers& layers) const {
    const std::optional<int> layer = layers(w);
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        if (*it == w) return 0;
        const std::optional<int> l = layers(*it);
        if (l && (!layer || *l <= *layer)) return *it;
    }
    return 0;
}

void TStackingIntent::Asked(Window w, Window sibling, TClockTime now) {
    if (!sibling || sibling == w) return;
    std::erase(order_, w);
    const auto s = IndexOf(order_, sibling);
    order_.insert(s < 0 ? order_.end() : order_.begin() + s + 1, w);
    // What this request undoes is no longer asked for.
    std::erase_if(pending_, [this](const Request& r) {
        return IndexOf(order_, r.window) < IndexOf(order_, r.sibling);
    });
    pending_.push_back({w, sibling, now + kPatience});
}

void TStackingIntent::Gone(Window w) {
    std::erase(order_, w);
    std::erase_if(pending_, [w](const Request& r) { return r.window == w || r.sibling == w; });
}
