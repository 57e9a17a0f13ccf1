#include "platform/media/media_engine.h"

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/media/gst_support.h"

namespace {

// Opening waits for the first buffers to be decoded; a seek for the picture
// at its new place. Both take milliseconds; the bounds only keep a broken
// device from freezing the book.
constexpr GstClockTime kOpenLimit = 5 * GST_SECOND;
constexpr GstClockTime kSeekLimit = 2 * GST_SECOND;
// Completion of play is noticed by polling the bus: a GLib bus watch would
// only run while Qt happens to use the GLib event loop.
constexpr int kPollMs = 20;

const char* const kNoSoundOutput =
    "There is no sound output: neither a sound server nor a sound card can be opened.";
const char* const kNoVideoOutput = "There is no video output that can be opened.";

bool DisplayPresent() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QString platform = QGuiApplication::platformName();
        if (platform == "offscreen" || platform == "minimal") return false;
    }
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool OnWayland() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::platformName().startsWith("wayland");
    return !qEnvironmentVariableIsSet("DISPLAY");
}

// The outputs that draw a video in a window of their own on the window
// system the book runs on, best first. The media system's automatic choice
// is never used: on X11 it can land on the DirectFB output, which takes the
// whole process down when it cannot find a frame buffer.
std::vector<const char*> VideoOutputs() {
    if (OnWayland()) return {"waylandsink", "glimagesink"};
    // Xv scales in the server, where the X server has an adaptor for it.
    return {"xvimagesink", "ximagesink", "glimagesink"};
}

// Tries to open the sink's window system now; on failure `error` gets the
// media system's text, when it gave one.
bool OpensVideo(GstElement* sink, String& error) {
    GstBus* bus = gst_bus_new();
    gst_element_set_bus(sink, bus);
    const bool opens = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink, GST_STATE_NULL);
    if (!opens)
        if (GstMessage* msg = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            error = ErrorText(msg);
            gst_message_unref(msg);
        }
    gst_element_set_bus(sink, nullptr);
    gst_object_unref(bus);
    return opens;
}

}  // namespace

TMediaEngine::TMediaEngine(TVideoOutput video)
    : video_(video), poll_(std::make_unique<QTimer>()), deliver_(std::make_unique<QTimer>()) {
    poll_->setInterval(kPollMs);
    poll_->callOnTimeout([this] { Poll(); });
    deliver_->setSingleShot(true);
    deliver_->setInterval(0);
    deliver_->callOnTimeout([this] { DeliverOne(); });
}

TMediaEngine::~TMediaEngine() {
    OnReport = nullptr;
    OnModeChange = nullptr;
    events_.clear();
    Shutdown();
}

GstElement* TMediaEngine::NewVideoSink(String& unavailable) const {
    if (video_ == TVideoOutput::Automatic && DisplayPresent()) {
        String error;
        for (const char* name : VideoOutputs()) {
            GstElement* sink = gst_element_factory_make(name, nullptr);
            if (!sink) continue;
            // Still the floating reference that playbin takes over.
            if (OpensVideo(sink, error)) return sink;
            gst_object_unref(gst_object_ref_sink(sink));
        }
        unavailable = error.empty() ? kNoVideoOutput : error;
    }
    return gst_element_factory_make("fakevideosink", nullptr);
}

void TMediaEngine::Open(const String& fileName, bool notify) {
    Poll();
    Begin(notify, Cut::Yes);
    Shutdown();
    fileName_ = fileName;
    String error;
    InitGStreamer();
    String noVideo;
    pipeline_ = NewPlaybin(fileName, NewVideoSink(noVideo), error);
    if (!pipeline_ || !Prepare(error)) {
        Shutdown();
        throw EMCIDeviceError(error);
    }
    // A video with nowhere to show it cannot be opened; a sound file needs
    // no window.
    if (hasVideo_ && !noVideo.empty()) {
        Shutdown();
        throw EMCIDeviceError(noVideo);
    }
    // A sound with no way to be heard cannot be opened, as on a machine
    // without a sound device; a video still shows its pictures.
    gint audioStreams = 0;
    g_object_get(pipeline_, "n-audio", &audioStreams, nullptr);
    if (audioStreams > 0 && !hasVideo_ && SoundGoesNowhere(pipeline_)) {
        Shutdown();
        throw EMCIDeviceError(kNoSoundOutput);
    }
    mode_ = mpStopped;
    poll_->start();
    Completed(notify);
}

void TMediaEngine::Close(bool notify) {
    Poll();
    if (!IsOpen()) return;
    Begin(notify, Cut::Yes);
    Shutdown();
    Completed(notify);
}

void TMediaEngine::Play(bool notify) {
    Poll();
    if (!IsOpen()) return;
    Begin(notify, Cut::No);
    String error;
    bool ok = !broken_ || Prepare(error);
    if (ok && mode_ != mpPlaying) {
        if (atEnd_) {
            gst_element_set_state(pipeline_, GST_STATE_PAUSED);
            SeekTo(0);
        }
        ok = gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    if (!ok) {
        mode_ = mpStopped;
        if (notify) QueueReport(nvFailure);
        return;
    }
    mode_ = mpPlaying;
    playWaiting_ = notify || playWaiting_;
}

void TMediaEngine::Pause(bool notify) {
    Poll();
    if (mode_ != mpPlaying) return;
    Begin(notify, Cut::Yes);
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    mode_ = mpPaused;
    Completed(notify);
}

void TMediaEngine::Resume(bool notify) {
    Poll();
    if (mode_ != mpPaused) return;
    Play(notify);
}

void TMediaEngine::Stop(bool notify) {
    Poll();
    if (!IsOpen()) return;
    Begin(notify, Cut::Yes);
    if (!broken_) gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    mode_ = mpStopped;
    Completed(notify);
}

void TMediaEngine::Next(bool notify) {
    Poll();
    if (IsOpen()) StopAt(Length(), notify);
}

void TMediaEngine::Prev(bool notify) {
    Poll();
    if (IsOpen()) StopAt(0, notify);
}

void TMediaEngine::Step(bool notify) {
    StepBy(+1, notify);
}

void TMediaEngine::Back(bool notify) {
    StepBy(-1, notify);
}

void TMediaEngine::Record(bool) {}

void TMediaEngine::Eject(bool) {}

void TMediaEngine::StepBy(int direction, bool notify) {
    Poll();
    if (!IsOpen() || !hasVideo_) return;
    const std::int64_t to = Position() + direction * Length() / 10;
    StopAt(std::clamp(to, std::int64_t{0}, Length()), notify);
}

void TMediaEngine::StopAt(std::int64_t ms, bool notify) {
    Begin(notify, Cut::Yes);
    String error;
    if (!broken_ || Prepare(error)) {
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        SeekTo(ms);
        atEnd_ = ms >= Length();
    }
    mode_ = mpStopped;
    Completed(notify);
}

std::int64_t TMediaEngine::Length() const {
    if (pipeline_ && !broken_ && length_ <= 0) {
        gint64 ns = 0;
        if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &ns) && ns > 0)
            length_ = ns / GST_MSECOND;
    }
    return length_;
}

std::int64_t TMediaEngine::Position() const {
    if (!pipeline_ || broken_) return 0;
    if (atEnd_) return Length();
    gint64 ns = 0;
    if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &ns) && ns >= 0)
        lastPosition_ = ns / GST_MSECOND;
    return lastPosition_;
}

bool TMediaEngine::Prepare(String& error) {
    if (!ChangeStateAndWait(pipeline_, GST_STATE_PAUSED, kOpenLimit, error)) return false;
    gint videoStreams = 0;
    g_object_get(pipeline_, "n-video", &videoStreams, nullptr);
    hasVideo_ = videoStreams > 0;
    broken_ = false;
    atEnd_ = false;
    lastPosition_ = 0;
    Length();
    return true;
}

bool TMediaEngine::SeekTo(std::int64_t ms) {
    atEnd_ = false;
    lastPosition_ = ms;
    // Accurate, so a step lands on its tenth exactly rather than on the
    // nearest key frame.
    if (!gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 ms * GST_MSECOND))
        return false;
    return gst_element_get_state(pipeline_, nullptr, nullptr, kSeekLimit) !=
           GST_STATE_CHANGE_FAILURE;
}

void TMediaEngine::Shutdown() {
    poll_->stop();
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    mode_ = mpNotReady;
    hasVideo_ = false;
    length_ = 0;
    lastPosition_ = 0;
    atEnd_ = false;
    broken_ = false;
}

void TMediaEngine::Begin(bool notify, Cut cut) {
    if (!playWaiting_) return;
    if (cut == Cut::Yes) {
        playWaiting_ = false;
        QueueReport(nvAborted);
    } else if (notify) {
        playWaiting_ = false;
        QueueReport(nvSuperseded);
    }
}

void TMediaEngine::Completed(bool notify) {
    if (notify) QueueReport(nvSuccessful);
}

// Runs first in every command too, so that what the media system did before
// the command is settled (and reported) before it.
void TMediaEngine::Poll() {
    if (!pipeline_) return;
    GstBus* bus = gst_element_get_bus(pipeline_);
    while (GstMessage* msg =
               gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        const bool error = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR;
        gst_message_unref(msg);
        // An end noticed after a stop or seek is stale: that command already
        // settled the play.
        if (!error && mode_ != mpPlaying) continue;
        if (error) {
            gst_element_set_state(pipeline_, GST_STATE_NULL);
            broken_ = true;
            atEnd_ = false;
        } else {
            gst_element_set_state(pipeline_, GST_STATE_PAUSED);
            atEnd_ = true;
        }
        mode_ = mpStopped;
        QueueModeChange();
        if (playWaiting_) {
            playWaiting_ = false;
            QueueReport(error ? nvFailure : nvSuccessful);
        }
        if (error) break;
    }
    gst_object_unref(bus);
}

void TMediaEngine::Queue(std::function<void()> event) {
    events_.push_back(std::move(event));
    deliver_->start();
}

void TMediaEngine::QueueReport(TMPNotifyValues v) {
    Queue([this, v] {
        if (OnReport) OnReport(v);
    });
}

void TMediaEngine::QueueModeChange() {
    Queue([this] {
        if (OnModeChange) OnModeChange();
    });
}

void TMediaEngine::DeliverOne() {
    if (events_.empty()) return;
    // One per event-loop turn, and nothing of the engine touched after the
    // callback, which may issue commands of its own.
    std::function<void()> event = std::move(events_.front());
    events_.pop_front();
    if (!events_.empty()) deliver_->start();
    event();
}
