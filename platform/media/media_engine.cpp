#include "platform/media/media_engine.h"

#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <vector>

#include "platform/media/gst_support.h"
#include "platform/media/media_thread.h"
#include "platform/media/video_window.h"
#include "platform/windowing/window_system.h"

namespace {

using Ms = std::chrono::milliseconds;

// Bounds on what the UI thread waits for. A device that answers takes
// milliseconds for each; one that hangs (a stopped sound server) would hold
// the book for one to two minutes per call, so past a bound the file is
// given up and the reader told.
// Opening the sound and video outputs: a sound server answers a connection
// at once when it answers at all.
constexpr Ms kDeviceLimit{2000};
// Decoding the first buffers of a file on a loaded machine.
constexpr Ms kOpenLimit{3000};
// A seek waits for the picture at its new place.
constexpr Ms kSeekLimit{2000};
// Beyond the media system's own waits above, for the call around them.
constexpr Ms kCallMargin{1000};
// A state change without a wait of its own.
constexpr Ms kCommandLimit{2000};
// Position and length are read from the sinks.
constexpr Ms kQueryLimit{500};
// The previous file's pipeline lets go of the sound output before the next
// opens it (a sound card without mixing takes one stream at a time).
constexpr Ms kReleaseLimit{1000};
// Closing the book ends the program at once: the media gets this long to
// be taken down, all files together.
constexpr Ms kExitLimit{500};
// An end of stream this much before the medium's end, counted in the time
// the play really took, means the samples went nowhere. The output's own
// buffer and the poll's delay stay well inside it.
constexpr Ms kEarlyEndSlack{300};
constexpr int kEarlyEndPercent = 2;
// A play whose position stands still this long has a sound output that no
// longer takes samples: a stream starts within tens of milliseconds, and
// under two seconds even on a sound server's idle sink.
constexpr Ms kStallLimit{3000};

// Completion of play is noticed by polling the bus: a GLib bus watch would
// only run while Qt happens to use the GLib event loop.
constexpr int kPollMs = 20;

// Set on the application once its end settles the media.
const char* const kSettles = "mediaSettlesAtExit";

const char* const kNoSoundOutput =
    "There is no sound output: neither a sound server nor a sound card can be opened.";
const char* const kNoVideoOutput = "There is no video output that can be opened.";
const char* const kNoAnswer = "The media device does not answer.";
const char* const kNothingToPlay = "The file holds no picture or sound that can be played.";
const char* const kNoLength = "The length of the file cannot be computed.";

GstClockTime ClockTime(Ms ms) {
    return GstClockTime(ms.count()) * GST_MSECOND;
}

bool DisplayPresent() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !HasDisplay()) return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool OnWayland() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return CurrentWindowSystem() == TWindowSystem::Wayland;
    return !qEnvironmentVariableIsSet("DISPLAY");
}

// On X the pictures go to a window of the player's, which the book keeps in
// front; elsewhere the media system's own window shows them.
bool DrawsInTheBooksWindow() {
    return CurrentWindowSystem() == TWindowSystem::X11;
}

// The picture's size as the file has it (square pixels, the height as it
// is): the first video stream's, before the output scales it to whatever
// window it has.
std::pair<int, int> PictureSize(GstElement* playbin) {
    std::pair<int, int> size{320, 240};
    GstPad* stream = nullptr;
    g_signal_emit_by_name(playbin, "get-video-pad", 0, &stream);
    if (GstPad* pad = stream) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            GstVideoInfo info;
            if (gst_video_info_from_caps(&info, caps) && info.width > 0 && info.height > 0)
                size = {int(gint64(info.width) * std::max(1, info.par_n) / std::max(1, info.par_d)),
                        info.height};
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
    }
    return size;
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

// A sink for the pictures, from `outputs` (none: discarded); `unavailable`
// gets the reason when none of them opens (the pictures are then discarded).
GstElement* NewVideoSink(const std::vector<const char*>& outputs, String& unavailable) {
    String error;
    for (const char* name : outputs) {
        GstElement* sink = gst_element_factory_make(name, nullptr);
        if (!sink) continue;
        // Still the floating reference that playbin takes over.
        if (OpensVideo(sink, error)) return sink;
        gst_object_unref(gst_object_ref_sink(sink));
    }
    if (!outputs.empty()) unavailable = error.empty() ? kNoVideoOutput : error;
    return gst_element_factory_make("fakevideosink", nullptr);
}

// The media system opens a file with a plain open(), which blocks on a pipe
// until something writes to it, and reads a device for ever: only regular
// files (and what the media system refuses by itself at once: a missing
// file, a folder) go to it.
bool OpensWithoutBlocking(const String& path, String& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::regular ||
        status.type() == std::filesystem::file_type::directory)
        return true;
    error = "File \"" + path + "\" is not a regular file.";
    return false;
}

// True unless a video's output holds no decoded picture after the preroll:
// the media system then reached the file's end without one. (The sound
// outputs keep no sample to look at.)
bool PictureDecoded(GstElement* playbin) {
    GstSample* sample = nullptr;
    g_object_get(playbin, "sample", &sample, nullptr);
    if (!sample) return false;
    gst_sample_unref(sample);
    return true;
}

void TakeDown(GstElement* pipeline) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
#ifdef __GLIBC__
    // What a file's decoders freed stays with the allocator's arena of the
    // media system's thread that allocated it (the synthesiser's samples,
    // some megabytes a MIDI file): each of its threads would keep a copy.
    malloc_trim(0);
#endif
}

// The engines alive, for the end of the program.
std::vector<TMediaEngine*>& Engines() {
    static std::vector<TMediaEngine*> engines;
    return engines;
}

}  // namespace

// At the end of the event loop, before any exit handler runs: every file's
// pipeline is taken down within the release bound while the process is
// whole (a video output closes its own X connection as it goes). A pipeline
// still held by a thread that hangs is left alone, and the process ends
// without running destructors under it: a teardown racing the exit
// handlers can take the process down.
void TMediaEngine::SettleAtExit() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kExitLimit;
    // A call that hangs already (a stopped sound server) would hold every
    // teardown behind it as well.
    const bool settles = MediaThreadsIdle();
    for (TMediaEngine* engine : Engines()) {
        engine->OnReport = nullptr;
        engine->OnModeChange = nullptr;
        engine->events_.clear();
        const auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now());
        if (settles && left.count() > 0)
            engine->Release(left);
        else
            engine->Shutdown();
    }
    while (settles && !MediaThreadsIdle() && Clock::now() < deadline)
        std::this_thread::sleep_for(Ms(5));
    if (MediaThreadsIdle()) return;
    std::fflush(nullptr);
    std::_Exit(0);
}

TMediaEngine::TMediaEngine(TVideoOutput video)
    : video_(video), poll_(std::make_unique<QTimer>()), deliver_(std::make_unique<QTimer>()) {
    if (Engines().empty())
        if (auto* app = QCoreApplication::instance(); app && !app->property(kSettles).toBool()) {
            app->setProperty(kSettles, true);
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { SettleAtExit(); });
        }
    Engines().push_back(this);
    poll_->setInterval(kPollMs);
    poll_->callOnTimeout([this] { Poll(); });
    deliver_->setSingleShot(true);
    deliver_->setInterval(0);
    deliver_->callOnTimeout([this] { DeliverOne(); });
}

TMediaEngine::~TMediaEngine() {
    std::erase(Engines(), this);
    OnReport = nullptr;
    OnModeChange = nullptr;
    events_.clear();
    Shutdown();
    // A pipeline given up may still draw into the video's window: it stays.
    if (abandoned_) (void)videoWindow_.release();
}

void TMediaEngine::Open(const String& fileName, bool notify) {
    Poll();
    Begin(notify, Cut::Yes);
    Release();
    fileName_ = fileName;
    String error;
    if (!OpensWithoutBlocking(fileName, error) || !MidiFileSound(fileName, error))
        throw EMCIDeviceError(error);
    Build();
    Completed(notify);
}

void TMediaEngine::Build() {
    const String fileName = fileName_;
    String error;
    InitGStreamer();

    struct Made {
        GstElement* pipeline = nullptr;
        String error;
        String noVideo;
        bool soundGoesNowhere = false;
        String whyNowhere;
    };
    auto made = std::make_shared<Made>();
    const std::vector<const char*> outputs = video_ == TVideoOutput::Automatic && DisplayPresent()
                                                 ? VideoOutputs()
                                                 : std::vector<const char*>{};
    // Made on the UI thread, before the media system may ask for it.
    std::uintptr_t window = 0;
    if (!outputs.empty() && DrawsInTheBooksWindow()) {
        if (!videoWindow_) {
            videoWindow_ = std::make_unique<TVideoWindow>();
            videoWindow_->SetOwner(videoOwner_);
        }
        window = videoWindow_->Handle();
    }
    thread_ = std::make_unique<TMediaThread>();
    const bool inTime = thread_->Run(
        [made, fileName, outputs, window] {
            GstElement* sink = NewVideoSink(outputs, made->noVideo);
            if (window && GST_IS_VIDEO_OVERLAY(sink))
                gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);
            made->pipeline = NewPlaybin(fileName, sink, made->error);
            if (made->pipeline) {
                made->soundGoesNowhere = SoundGoesNowhere(made->pipeline);
                made->whyNowhere = WhySoundGoesNowhere(made->pipeline);
            }
        },
        kDeviceLimit);
    if (!inTime) {
        abandoned_ = true;
        // Taken down behind the call that hangs, whenever it ends.
        thread_->Post([made] {
            if (made->pipeline) TakeDown(made->pipeline);
        });
        thread_.reset();
        throw EMCIDeviceError(kNoAnswer);
    }
    pipeline_ = made->pipeline;
    if (!pipeline_) {
        thread_.reset();
        throw EMCIDeviceError(made->error);
    }
    if (!Prepare(error)) {
        Shutdown();
        throw EMCIDeviceError(error);
    }
    // A video with nowhere to show it cannot be opened; a sound file needs
    // no window.
    if (hasVideo_ && !made->noVideo.empty()) {
        Shutdown();
        throw EMCIDeviceError(made->noVideo);
    }
    // A sound with no way to be heard cannot be opened, as on a machine
    // without a sound device; a video still shows its pictures.
    gint audioStreams = 0;
    g_object_get(pipeline_, "n-audio", &audioStreams, nullptr);
    if (audioStreams > 0 && !hasVideo_ && made->soundGoesNowhere) {
        Shutdown();
        throw EMCIDeviceError(made->whyNowhere.empty() ? kNoSoundOutput : made->whyNowhere);
    }
    if (hasVideo_ && window) {
        auto size = std::make_shared<std::pair<int, int>>(320, 240);
        if (!Call(kQueryLimit, [size](GstElement* p) { *size = PictureSize(p); })) {
            Shutdown();
            throw EMCIDeviceError(kNoAnswer);
        }
        videoWindow_->Show(size->first, size->second, fileName);
    }
    mode_ = mpStopped;
    poll_->start();
}

bool TMediaEngine::Rebuild(String& error) {
    const bool hasVideo = hasVideo_;
    const std::int64_t length = length_;
    try {
        Build();
        return true;
    } catch (const EMCIDeviceError& e) {
        error = e.Message();
        Lose(hasVideo, length);
        return false;
    }
}

void TMediaEngine::Lose(bool hasVideo, std::int64_t length) {
    lost_ = true;
    broken_ = true;
    mode_ = mpStopped;
    hasVideo_ = hasVideo;
    length_ = length;
}

void TMediaEngine::Close(bool notify) {
    Poll();
    if (!IsOpen()) return;
    Begin(notify, Cut::Yes);
    Release();
    Completed(notify);
}

void TMediaEngine::Play(bool notify) {
    Poll();
    if (!IsOpen()) return;
    Begin(notify, Cut::No);
    String error;
    bool ok = lost_ ? Rebuild(error) : !broken_ || Prepare(error);
    if (ok && mode_ != mpPlaying) {
        struct Started {
            bool ok = false;
            gint64 from = 0;
        };
        auto started = std::make_shared<Started>();
        const bool fromStart = atEnd_;
        ok = Call(kSeekLimit + kCallMargin, [started, fromStart](GstElement* p) {
            if (fromStart) {
                gst_element_set_state(p, GST_STATE_PAUSED);
                SeekTo(p, 0);
            } else if (!gst_element_query_position(p, GST_FORMAT_TIME, &started->from)) {
                started->from = -1;
            }
            started->ok = gst_element_set_state(p, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
        });
        if (ok) {
            ok = started->ok;
            if (videoWindow_ && hasVideo_) videoWindow_->Reshow();
            if (fromStart) atEnd_ = false;
            playFrom_ = started->from >= 0 ? started->from / GST_MSECOND : lastPosition_;
            playStart_ = std::chrono::steady_clock::now();
            stallPosition_ = -1;
        }
    }
    if (!ok) {
        if (IsOpen()) mode_ = mpStopped;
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
    if (!Call(kCommandLimit, [](GstElement* p) { gst_element_set_state(p, GST_STATE_PAUSED); })) {
        if (notify) QueueReport(nvFailure);
        return;
    }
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
    if (!broken_ &&
        !Call(kCommandLimit, [](GstElement* p) { gst_element_set_state(p, GST_STATE_PAUSED); })) {
        if (notify) QueueReport(nvFailure);
        return;
    }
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
    if (lost_ ? Rebuild(error) : !broken_ || Prepare(error)) {
        if (!Call(kSeekLimit + kCallMargin, [ms](GstElement* p) {
                gst_element_set_state(p, GST_STATE_PAUSED);
                SeekTo(p, ms);
            })) {
            if (notify) QueueReport(nvFailure);
            return;
        }
        lastPosition_ = ms;
        atEnd_ = ms >= Length();
    }
    if (!IsOpen()) {
        if (notify) QueueReport(nvFailure);
        return;
    }
    mode_ = mpStopped;
    Completed(notify);
}

std::int64_t TMediaEngine::Length() const {
    if (pipeline_ && !broken_ && length_ <= 0 && !thread_->Stuck()) {
        auto ns = std::make_shared<gint64>(0);
        if (thread_->Run(
                [p = pipeline_, ns] {
                    if (!gst_element_query_duration(p, GST_FORMAT_TIME, ns.get())) *ns = 0;
                },
                kQueryLimit) &&
            *ns > 0)
            length_ = *ns / GST_MSECOND;
    }
    return length_;
}

std::int64_t TMediaEngine::Position() const {
    if (!pipeline_ || broken_) return 0;
    if (atEnd_) return Length();
    if (thread_->Stuck()) return lastPosition_;
    auto ns = std::make_shared<gint64>(-1);
    if (thread_->Run(
            [p = pipeline_, ns] {
                if (!gst_element_query_position(p, GST_FORMAT_TIME, ns.get())) *ns = -1;
            },
            kQueryLimit) &&
        *ns >= 0)
        lastPosition_ = *ns / GST_MSECOND;
    return lastPosition_;
}

bool TMediaEngine::Call(Ms bound, std::function<void(GstElement*)> call) {
    if (!pipeline_) return false;
    if (thread_->Run([p = pipeline_, call = std::move(call)] { call(p); }, bound)) return true;
    GiveUp();
    return false;
}

void TMediaEngine::GiveUp() {
    abandoned_ = true;
    const bool waiting = playWaiting_;
    playWaiting_ = false;
    const bool hasVideo = hasVideo_;
    const std::int64_t length = length_;
    Shutdown();
    // The file stays open, as on a device that failed once: the next play
    // opens it again, once the device answers.
    Lose(hasVideo, length);
    if (waiting) QueueReport(nvFailure);
    QueueModeChange();
}

bool TMediaEngine::Prepare(String& error) {
    struct Prepared {
        bool ok = false;
        String error;
        bool hasVideo = false;
        gint64 length = 0;
    };
    auto prepared = std::make_shared<Prepared>();
    if (!Call(kOpenLimit + kCallMargin, [prepared](GstElement* p) {
            String warning;
            prepared->ok = ChangeStateAndWait(p, GST_STATE_PAUSED, ClockTime(kOpenLimit),
                                              prepared->error, &warning);
            if (!prepared->ok) return;
            gint videoStreams = 0;
            g_object_get(p, "n-video", &videoStreams, nullptr);
            prepared->hasVideo = videoStreams > 0;
            if (!gst_element_query_duration(p, GST_FORMAT_TIME, &prepared->length))
                prepared->length = 0;
            // A file the media system could not decode a picture or a sound
            // of still comes to a stop, at its end: it would fail at Play.
            if (prepared->hasVideo && !PictureDecoded(p)) {
                prepared->ok = false;
                prepared->error = warning.empty() ? kNothingToPlay : warning;
            } else if (prepared->length <= 0) {
                prepared->ok = false;
                prepared->error = kNoLength;
            }
        })) {
        error = kNoAnswer;
        return false;
    }
    if (!prepared->ok) {
        error = prepared->error;
        return false;
    }
    hasVideo_ = prepared->hasVideo;
    broken_ = false;
    atEnd_ = false;
    lastPosition_ = 0;
    if (prepared->length > 0) length_ = prepared->length / GST_MSECOND;
    return true;
}

bool TMediaEngine::SeekTo(GstElement* pipeline, std::int64_t ms) {
    // Accurate, so a step lands on its tenth exactly rather than on the
    // nearest key frame.
    if (!gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 ms * GST_MSECOND))
        return false;
    return gst_element_get_state(pipeline, nullptr, nullptr, ClockTime(kSeekLimit)) !=
           GST_STATE_CHANGE_FAILURE;
}

void TMediaEngine::Shutdown() {
    poll_->stop();
    if (videoWindow_) videoWindow_->Hide();
    if (pipeline_) {
        thread_->Post([p = pipeline_] { TakeDown(p); });
        pipeline_ = nullptr;
    }
    thread_.reset();
    mode_ = mpNotReady;
    hasVideo_ = false;
    length_ = 0;
    lastPosition_ = 0;
    atEnd_ = false;
    broken_ = false;
    lost_ = false;
}

void TMediaEngine::Release() {
    Release(kReleaseLimit);
}

void TMediaEngine::Release(Ms bound) {
    if (pipeline_ && !thread_->Stuck()) {
        // The pipeline's last call, whether or not it ends in time.
        thread_->Run([p = pipeline_] { TakeDown(p); }, bound);
        pipeline_ = nullptr;
    }
    Shutdown();
}

bool TMediaEngine::EndedEarly() const {
    if (length_ <= 0) return false;
    const std::int64_t due = length_ - playFrom_;
    const auto took = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - playStart_);
    return took.count() + kEarlyEndSlack.count() + due * kEarlyEndPercent / 100 < due;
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
    if (mode_ == mpPlaying && !broken_) {
        const std::int64_t at = Position();
        const auto now = std::chrono::steady_clock::now();
        if (at != stallPosition_) {
            stallPosition_ = at;
            stallSince_ = now;
        } else if (now - stallSince_ >= kStallLimit) {
            GiveUp();
            return;
        }
    }
    GstBus* bus = gst_element_get_bus(pipeline_);
    while (GstMessage* msg =
               gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        bool failed = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR;
        gst_message_unref(msg);
        // An end noticed after a stop or seek is stale: that command already
        // settled the play.
        if (!failed && mode_ != mpPlaying) continue;
        failed = failed || EndedEarly();
        if (failed) {
            // Down to its start without waiting; the next command that needs
            // it builds it up again behind this.
            thread_->Post([p = pipeline_] { gst_element_set_state(p, GST_STATE_NULL); });
            broken_ = true;
            atEnd_ = false;
        } else {
            if (!Call(kCommandLimit,
                      [](GstElement* p) { gst_element_set_state(p, GST_STATE_PAUSED); }))
                break;
            atEnd_ = true;
        }
        mode_ = mpStopped;
        QueueModeChange();
        if (playWaiting_) {
            playWaiting_ = false;
            QueueReport(failed ? nvFailure : nvSuccessful);
        }
        if (failed) break;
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
