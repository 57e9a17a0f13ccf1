#pragma once

// Video files made by the tests (link the test with GStreamer).

#include <gst/gst.h>

#include <QFile>
#include <QString>
#include <QtEndian>
#include <QtGlobal>
#include <algorithm>

// A video with sound, in the container the book's readers use: 25 pictures a
// second of 160 x 120, encoded so that only some are key frames, and a tone
// as long as the pictures.
inline bool MakeAvi(const QString& path, int frames) {
    gst_init(nullptr, nullptr);
    const QString description =
        QString(
            "videotestsrc num-buffers=%1 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
            "videoconvert ! avenc_mpeg4 ! avimux name=mux ! filesink name=out "
            "audiotestsrc num-buffers=%2 samplesperbuffer=1024 ! "
            "audio/x-raw,format=S16LE,rate=22050,channels=1 ! mux.")
            .arg(frames)
            .arg(frames * 22050 / 25 / 1024);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        qWarning("%s", error->message);
        g_clear_error(&error);
        return false;
    }
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.toUtf8().constData(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg) gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

// A motion-JPEG video whose headers say 100000 x 100000 pictures and whose
// pictures are not JPEG at all: the container opens, no picture decodes.
inline bool MakeUndecodableMjpegAvi(const QString& path) {
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(
        "videotestsrc num-buffers=25 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
        "jpegenc ! avimux ! filesink name=out",
        &error);
    if (!pipeline) {
        g_clear_error(&error);
        return false;
    }
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.toUtf8().constData(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool made = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg) gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!made) return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray avi = file.readAll();
    const auto put32 = [&avi](qsizetype at, quint32 v) { qToLittleEndian(v, avi.data() + at); };
    // The main header's width and height, after eight other words; the
    // stream format's, after its size.
    const qsizetype main = avi.indexOf("avih");
    const qsizetype format = avi.indexOf("strf");
    if (main < 0 || format < 0) return false;
    put32(main + 8 + 8 * 4, 100000);
    put32(main + 8 + 9 * 4, 100000);
    put32(format + 8 + 4, 100000);
    put32(format + 8 + 8, 100000);
    int pictures = 0;
    for (qsizetype at = avi.indexOf("movi"); (at = avi.indexOf("00db", at)) >= 0;) {
        const quint32 length = qFromLittleEndian<quint32>(avi.constData() + at + 4);
        if (at + 8 + qsizetype(length) > avi.size()) break;
        std::fill(avi.begin() + at + 8, avi.begin() + at + 8 + length, char(0x55));
        at += 8 + length;
        ++pictures;
    }
    return pictures > 0 && file.seek(0) && file.write(avi) == avi.size();
}
