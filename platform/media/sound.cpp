#include "platform/media/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

constexpr gint64 kSecond = G_USEC_PER_SEC;
// Bounds on the blocking wait, so a broken sink cannot hang the book: the
// start, then the sound's own length plus a margin, or a few minutes when the
// length is unknown.
constexpr gint64 kStartLimit = 5 * kSecond;
constexpr gint64 kEndMargin = 5 * kSecond;
constexpr gint64 kUnknownLengthLimit = 5 * 60 * kSecond;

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
    ChangeStateAndWait(playbin, GST_STATE_PAUSED, kStartLimit * GST_USECOND, error);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
}

struct WarmUpThread {
    std::mutex lock;
    std::thread thread;
    bool started = false;
    // A thread still joinable at exit would end the process abnormally.
    ~WarmUpThread() {
        if (thread.joinable()) thread.join();
    }
};
WarmUpThread warmUp;

}  // namespace

void PlaySoundSync(const String& fileName) {
    const String path = Locate(CutName(fileName));
    if (path.empty()) return;
    InitGStreamer();
    String error;
    GstElement* playbin =
        NewPlaybin(path, gst_element_factory_make("fakevideosink", nullptr), error);
    // Nobody would hear it: the book must not stand still for its length.
    if (!playbin || SoundGoesNowhere(playbin)) {
        if (playbin) gst_object_unref(playbin);
        return;
    }
    GstBus* bus = gst_element_get_bus(playbin);
    const auto ends = GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);

    if (gst_element_set_state(playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        GstMessage* msg = PopUntil(bus, g_get_monotonic_time() + kStartLimit,
                                   GstMessageType(ends | GST_MESSAGE_ASYNC_DONE));
        if (msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ASYNC_DONE) {
            gst_message_unref(msg);
            gint64 length = 0;
            const gint64 deadline =
                g_get_monotonic_time() +
                (gst_element_query_duration(playbin, GST_FORMAT_TIME, &length) && length > 0
                     ? length / GST_USECOND + kEndMargin
                     : kUnknownLengthLimit);
            msg = PopUntil(bus, deadline, ends);
        }
        if (msg) gst_message_unref(msg);
    }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(playbin);
}

void StartSoundWarmUp(const String& fileName) {
    const std::lock_guard<std::mutex> hold(warmUp.lock);
    if (warmUp.started) return;
    warmUp.started = true;
    const String path = Locate(CutName(fileName));
    if (path.empty()) return;
    warmUp.thread = std::thread(WarmUp, path);
}

void FinishSoundWarmUp() {
    const std::lock_guard<std::mutex> hold(warmUp.lock);
    if (warmUp.thread.joinable()) warmUp.thread.join();
}
