#include "platform/media/gst_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// True when the sink can open its device now; left closed again.
bool Opens(GstElement* sink) {
    const bool opens = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink, GST_STATE_NULL);
    return opens;
}

// alsasink reaches the sound server through ALSA's pulse plugin and, unlike
// the server's own sink, never froze after seeks; the server's sink is the
// second choice, for a machine without that plugin. The automatic choice is
// not used: it probes further outputs that print their failures on stderr.
// With neither a server nor a card the sound goes to a sink that discards it
// in real time, so a video's pictures keep their pace.
// Returns a reference of our own (not floating).
GstElement* NewAudioSink() {
    for (const char* name : {"alsasink", "pulsesink"}) {
        GstElement* sink = gst_element_factory_make(name, nullptr);
        if (!sink) continue;
        gst_object_ref_sink(sink);
        if (Opens(sink)) return sink;
        gst_object_unref(sink);
    }
    GstElement* nowhere = gst_element_factory_make("fakesink", kNowhere);
    if (nowhere) {
        gst_object_ref_sink(nowhere);
        g_object_set(nowhere, "sync", TRUE, nullptr);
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
