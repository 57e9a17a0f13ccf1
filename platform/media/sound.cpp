#include "platform/media/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/gst_support.h"

namespace {

// Cut at a character boundary so the name stays valid UTF-8.
String CutName(const String& name) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (chars++ == kSoundNameLimit) return name.substr(0, i);
    }
    return name;
}

String Locate(const String& name) {
    if (name.empty() || name.find('/') != String::npos || name.find("..") != String::npos)
        return {};
    const QString bare = QString::fromStdString(name);
    QStringList dirs{QDir::currentPath()};
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        // Installed, the program lies in <prefix>/bin and its data in <prefix>/share.
        dirs << program.path() << QDir::cleanPath(program.filePath("../share/byeolmuri"));
    }
    for (const QString& dir : dirs) {
        const QFileInfo file(QDir(dir).filePath(bare));
        // An empty file cannot be a sound; skipping it saves starting a pipeline.
        if (file.isFile() && file.size() > 0) return file.filePath().toStdString();
    }
    return {};
}

// Waits for one of the message types, or until deadline (monotonic µs).
GstMessage* PopUntil(GstBus* bus, gint64 deadline, GstMessageType types) {
    const gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0) return nullptr;
    return gst_bus_timed_pop_filtered(bus, GstClockTime(left) * GST_USECOND, types);
}

using Ms = std::chrono::milliseconds;

// How long the book stands still for the song beyond its own length. A
// sound server that answers starts a song within tens of milliseconds and
// ends it on time; one that hangs would otherwise hold the book for minutes
// (the sound output's calls wait 50 to 100 s for it), so past these bounds
// the song is given up and the book goes on. Starting covers opening the
// sound output and decoding the first samples on a loaded machine.
constexpr Ms kSongStartLimit{2000};
constexpr Ms kSongEndMargin{1000};
// Without a length the song is still bounded.
constexpr Ms kUnknownLengthLimit{5 * 60 * 1000};
// Prerolling for the warm-up: as long as a first start may take.
constexpr gint64 kWarmUpLimit = 5 * G_USEC_PER_SEC;

// What the song's thread tells the waiting UI thread.
struct SongProgress {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool ended = false;
    Ms length{0};

    void Started(Ms songLength) {
        const std::lock_guard<std::mutex> hold(lock);
        started = true;
        length = songLength;
        changed.notify_all();
    }
    void Ended() {
        const std::lock_guard<std::mutex> hold(lock);
        ended = true;
        changed.notify_all();
    }
};

// Plays on a thread of its own, which outlives the call when the sound
// output hangs; it tells `progress` when the song has started and ended,
// then takes the pipeline down, which is what can hang longest.
void Play(const String& path, const std::shared_ptr<SongProgress>& progress) {
    String error;
    GstElement* playbin =
        NewPlaybin(path, gst_element_factory_make("fakevideosink", nullptr), error);
    // Nobody would hear it: the book must not stand still for its length.
    if (!playbin || SoundGoesNowhere(playbin)) {
        progress->Ended();
        if (playbin) gst_object_unref(playbin);
        return;
    }
    GstBus* bus = gst_element_get_bus(playbin);
    const auto ends = GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    if (gst_element_set_state(playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        const gint64 startLimit = std::chrono::microseconds(kSongStartLimit).count();
        GstMessage* msg = PopUntil(bus, g_get_monotonic_time() + startLimit,
                                   GstMessageType(ends | GST_MESSAGE_ASYNC_DONE));
        if (msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ASYNC_DONE) {
            gst_message_unref(msg);
            gint64 length = 0;
            const Ms known =
                gst_element_query_duration(playbin, GST_FORMAT_TIME, &length) && length > 0
                    ? Ms(length / GST_MSECOND)
                    : kUnknownLengthLimit;
            progress->Started(known);
            const gint64 limit = std::chrono::microseconds(known + kSongEndMargin).count();
            msg = PopUntil(bus, g_get_monotonic_time() + limit, ends);
        }
        if (msg) gst_message_unref(msg);
    }
    progress->Ended();
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(playbin);
}

// Prerolls the file up to the sound output without playing it: a paused
// sink holds the first samples and sends nothing to the server. On the way
// the plug-ins are loaded, the conversions set up and the sound server
// connected, as the first real play would.
void WarmUp(const String& path) {
    InitGStreamer();
    String error;
    GstElement* playbin =
        NewPlaybin(path, gst_element_factory_make("fakevideosink", nullptr), error);
    if (!playbin) return;
    ChangeStateAndWait(playbin, GST_STATE_PAUSED, kWarmUpLimit * GST_USECOND, error);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
}

// The warm-up runs once per process, on a thread that is never joined: a
// hanging sound server must not hold up the end of the program.
struct WarmUpState {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool running = false;
};
const std::shared_ptr<WarmUpState>& TheWarmUp() {
    static const auto state = std::make_shared<WarmUpState>();
    return state;
}

}  // namespace

void PlaySoundSync(const String& fileName) {
    const String path = Locate(CutName(fileName));
    if (path.empty()) return;
    InitGStreamer();
    auto progress = std::make_shared<SongProgress>();
    std::thread([path, progress] { Play(path, progress); }).detach();
    std::unique_lock<std::mutex> hold(progress->lock);
    // The song's length counts from its start, however long that took.
    if (!progress->changed.wait_for(hold, kSongStartLimit,
                                    [&] { return progress->started || progress->ended; }))
        return;
    progress->changed.wait_for(hold, progress->length + kSongEndMargin,
                               [&] { return progress->ended; });
}

void StartSoundWarmUp(const String& fileName) {
    const auto& state = TheWarmUp();
    const String path = Locate(CutName(fileName));
    {
        const std::lock_guard<std::mutex> hold(state->lock);
        if (state->started) return;
        state->started = true;
        if (path.empty()) return;
        state->running = true;
    }
    std::thread([path, state] {
        WarmUp(path);
        const std::lock_guard<std::mutex> hold(state->lock);
        state->running = false;
        state->changed.notify_all();
    }).detach();
}

bool FinishSoundWarmUp(std::chrono::milliseconds bound) {
    const auto& state = TheWarmUp();
    std::unique_lock<std::mutex> hold(state->lock);
    return state->changed.wait_for(hold, bound, [&] { return !state->running; });
}
