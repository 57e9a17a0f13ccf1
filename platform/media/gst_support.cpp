#include "platform/media/gst_support.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#ifdef __linux__
#include <sys/resource.h>
#endif

namespace {

// The name of the sink that stands in for a missing sound output.
const char* const kNowhere = "no-sound-output";

// Searched like the synthesiser's own default, so the book still finds a
// General MIDI soundfont when a desktop session leaves /usr/share out of
// XDG_DATA_DIRS; without one the error would only say a plug-in is missing.
String FindSoundFont() {
    std::vector<String> dirs;
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(env && *env ? env : "/usr/local/share:/usr/share");
    for (String dir; std::getline(list, dir, ':');)
        if (!dir.empty()) dirs.push_back(dir);
    dirs.push_back("/usr/share");
    for (const char* name :
         {"sounds/sf2/default-GM.sf2", "sounds/sf3/default-GM.sf3", "sounds/sf2/TimGM6mb.sf2"}) {
        for (const String& dir : dirs) {
            std::error_code ec;
            const std::filesystem::path p = std::filesystem::path(dir) / name;
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
    }
    return {};
}

// Runs in a streaming thread: touches only the new element.
void SetUpElement(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "fluiddec") != 0) return;
    static const String soundFont = FindSoundFont();
    // The synthesiser's default gain is far quieter than wave files.
    g_object_set(element, "synth-gain", 0.6, nullptr);
    if (!soundFont.empty()) g_object_set(element, "soundfont", soundFont.c_str(), nullptr);
}

// Where the sound output's failure to open is kept, on the sink that
// stands in for it.
const char* const kWhyNowhere = "book-why-no-sound-output";

// True when the sink can open its device now; left closed again. When it
// cannot, why gets the media system's detail (the device's own error).
bool Opens(GstElement* sink, String& why) {
    GstBus* bus = gst_bus_new();
    gst_element_set_bus(sink, bus);
    const bool opens = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink, GST_STATE_NULL);
    if (!opens)
        if (GstMessage* msg = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            GError* err = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(msg, &err, &debug);
            why = debug && *debug ? debug : err && err->message ? err->message : "";
            g_free(debug);
            g_clear_error(&err);
            gst_message_unref(msg);
        }
    gst_element_set_bus(sink, nullptr);
    gst_object_unref(bus);
    return opens;
}

// What a sound server's client maps for a stream, with room to spare.
constexpr long kStreamMappingMb = 256;

// The address space in use and its limit in MB; the limit 0 when there is
// none.
std::pair<long, long> AddressSpace() {
#ifdef __linux__
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {0, 0};
    std::ifstream status("/proc/self/status");
    long usedKb = 0;
    for (String line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) usedKb = std::stol(line.substr(7));
    return {usedKb / 1024, long(limit.rlim_cur / (1024 * 1024))};
#else
    return {0, 0};
#endif
}

// What stopped the sound outputs other than a missing server and card: the
// memory (or address space) running out, which the devices report as such,
// or an output's plug-in that could not be loaded. "" when nothing of that
// kind happened.
String OutputFailure(const char* name, GstElement* made, const String& why) {
    if (!made) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory) return {};
        gst_object_unref(factory);
        return String("The media system's sound output \"") + name +
               "\" is installed but its plug-in could not be loaded (out of memory or address "
               "space?).";
    }
    if (why.find(g_strerror(ENOMEM)) != String::npos)
        return "The sound output cannot be opened: " + why;
    // The sound server's client maps tens of megabytes of shared memory
    // for each stream; when that fails, the devices only say that they
    // could not be opened.
    const auto [used, limit] = AddressSpace();
    if (limit > 0 && used + kStreamMappingMb > limit)
        return "The sound output cannot be opened: the program uses " + std::to_string(used) +
               " MB of the " + std::to_string(limit) +
               " MB of address space it may use (ulimit -v), too little is left to map it.";
    return {};
}

// alsasink reaches the sound server through ALSA's pulse plugin and, unlike
// the server's own sink, never froze after seeks; the server's sink is the
// second choice, for a machine without that plugin. The automatic choice is
// not used: it probes further outputs that print their failures on stderr.
// With neither a server nor a card the sound goes to a sink that discards it
// in real time, so a video's pictures keep their pace.
// Returns a reference of our own (not floating).
GstElement* NewAudioSink() {
    String failure;
    for (const char* name : {"alsasink", "pulsesink"}) {
        GstElement* sink = gst_element_factory_make(name, nullptr);
        String why;
        if (sink) {
            gst_object_ref_sink(sink);
            if (Opens(sink, why)) return sink;
        }
        if (failure.empty()) failure = OutputFailure(name, sink, why);
        if (sink) gst_object_unref(sink);
    }
    GstElement* nowhere = gst_element_factory_make("fakesink", kNowhere);
    if (nowhere) {
        gst_object_ref_sink(nowhere);
        g_object_set(nowhere, "sync", TRUE, nullptr);
        if (!failure.empty())
            g_object_set_data_full(G_OBJECT(nowhere), kWhyNowhere, g_strdup(failure.c_str()),
                                   g_free);
    }
    return nowhere;
}

}  // namespace

void InitGStreamer() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
}

GstElement* NewPlaybin(const String& path, GstElement* videoSink, String& error) {
    InitGStreamer();
    GError* err = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &err);
    if (!uri) {
        error = err ? err->message : "Unknown error code";
        g_clear_error(&err);
        if (videoSink) gst_object_unref(gst_object_ref_sink(videoSink));
        return nullptr;
    }
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        g_free(uri);
        error = "The media system has no playbin element.";
        if (videoSink) gst_object_unref(gst_object_ref_sink(videoSink));
        return nullptr;
    }
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "uri", uri, nullptr);
    g_free(uri);
    if (GstElement* audio = NewAudioSink()) {
        g_object_set(playbin, "audio-sink", audio, nullptr);
        gst_object_unref(audio);
    }
    if (videoSink) g_object_set(playbin, "video-sink", videoSink, nullptr);
    g_signal_connect(playbin, "element-setup", G_CALLBACK(SetUpElement), nullptr);
    return playbin;
}

String WhySoundGoesNowhere(GstElement* playbin) {
    GstElement* sink = nullptr;
    g_object_get(playbin, "audio-sink", &sink, nullptr);
    if (!sink) return {};
    const auto* why = static_cast<const char*>(g_object_get_data(G_OBJECT(sink), kWhyNowhere));
    String text = why ? why : "";
    gst_object_unref(sink);
    return text;
}

bool SoundGoesNowhere(GstElement* playbin) {
    GstElement* sink = nullptr;
    g_object_get(playbin, "audio-sink", &sink, nullptr);
    if (!sink) return false;
    const bool nowhere = g_strcmp0(GST_OBJECT_NAME(sink), kNowhere) == 0;
    gst_object_unref(sink);
    return nowhere;
}

String ErrorText(GstMessage* msg) {
    if (!msg || GST_MESSAGE_TYPE(msg) != GST_MESSAGE_ERROR) return {};
    GError* err = nullptr;
    gst_message_parse_error(msg, &err, nullptr);
    String text = err && err->message && *err->message ? err->message : "Unknown error code";
    g_clear_error(&err);
    return text;
}

bool ChangeStateAndWait(GstElement* pipeline, GstState state, GstClockTime timeout, String& error,
                        String* warning) {
    GstBus* bus = gst_element_get_bus(pipeline);
    const GstStateChangeReturn ret = gst_element_set_state(pipeline, state);
    bool ok = ret != GST_STATE_CHANGE_FAILURE;
    if (ret == GST_STATE_CHANGE_ASYNC) {
        ok = false;
        bool answered = false;
        const gint64 deadline = g_get_monotonic_time() + gint64(timeout / GST_USECOND);
        for (;;) {
            const gint64 left = deadline - g_get_monotonic_time();
            if (left <= 0) break;
            GstMessage* msg = gst_bus_timed_pop_filtered(
                bus, GstClockTime(left) * GST_USECOND,
                GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_WARNING));
            if (!msg) break;
            if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_WARNING) {
                if (warning) {
                    GError* err = nullptr;
                    gst_message_parse_warning(msg, &err, nullptr);
                    if (err && err->message && *err->message) *warning = err->message;
                    g_clear_error(&err);
                }
                gst_message_unref(msg);
                continue;
            }
            const bool done = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR ||
                              GST_MESSAGE_SRC(msg) == GST_OBJECT(pipeline);
            if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR)
                error = ErrorText(msg);
            else if (done)
                ok = true;
            gst_message_unref(msg);
            if (done) {
                answered = true;
                break;
            }
        }
        if (!answered) {
            const auto seconds = (timeout + GST_SECOND / 2) / GST_SECOND;
            error =
                "The file took too long to open: the media system did not have it ready within " +
                std::to_string(seconds) + (seconds == 1 ? " second." : " seconds.");
        }
    } else if (!ok) {
        if (GstMessage* msg = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            error = ErrorText(msg);
            gst_message_unref(msg);
        }
    }
    gst_object_unref(bus);
    if (!ok && error.empty()) error = "Unknown error code";
    return ok;
}

namespace {
std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}
}  // namespace

bool MidiFileSound(const String& path, String& error) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[14];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) ||
        std::string_view(reinterpret_cast<const char*>(head), 4) != "MThd")
        return true;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return true;
    const std::uint32_t headLength = BigEndian(head + 4, 4);
    // Ticks a beat in the high bit's absence, else frames a second and ticks
    // a frame: either way a zero leaves the length of a tick undefined.
    const std::uint32_t division = BigEndian(head + 12, 2);
    if ((division & 0x8000) ? (division & 0xFF) == 0 || (division & 0x7F00) == 0 : division == 0) {
        error = "The MIDI file has no time division: the length of its notes cannot be computed.";
        return false;
    }
    // Every chunk, the header's included, must end inside the file.
    std::uintmax_t at = 8 + std::uintmax_t(headLength);
    while (at <= size) {
        if (size - at < 8) break;
        unsigned char chunk[8];
        in.seekg(std::streamoff(at));
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) break;
        const std::uintmax_t length = BigEndian(chunk + 4, 4);
        at += 8 + length;
    }
    if (at > size) {
        error = "The MIDI file is damaged: a track runs past the end of the file.";
        return false;
    }
    return true;
}
