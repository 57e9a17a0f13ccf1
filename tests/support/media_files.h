#pragma once

// Sound files made by the tests, and a recorder of what reaches the sound
// server, for the tests that play through a real server (scripts/test starts
// a private one with a null sink).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>

#include "support/wave.h"

// A Standard MIDI File: two piano chords of half a second each.
inline QByteArray ChordsMidi() {
    const unsigned char track[] = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 120 beats a minute
        0x00, 0xC0, 0x00,                          // piano
        0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x40, 0x64, 0x00, 0x90, 0x43, 0x64, 0x83, 0x60,
        0x80, 0x3C, 0x40, 0x00, 0x80, 0x40, 0x40, 0x00, 0x80, 0x43, 0x40, 0x00, 0x90, 0x41,
        0x64, 0x00, 0x90, 0x45, 0x64, 0x00, 0x90, 0x48, 0x64, 0x83, 0x60, 0x80, 0x41, 0x40,
        0x00, 0x80, 0x45, 0x40, 0x00, 0x80, 0x48, 0x40, 0x00, 0xFF, 0x2F, 0x00,  // end of track
    };
    QByteArray out("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);  // format 0, 480 ticks a beat
    out.append("MTrk");
    const quint32 length = qToBigEndian(quint32(sizeof track));
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(track), sizeof track);
    return out;
}

// A Standard MIDI File of `tracks` copies of one short note's track, with
// the time division and the chunk length of the first track as given
// (0xFFFFFFFF: four gigabytes, far past the file's end; 0: its true length).
inline QByteArray MidiOf(int tracks, quint16 division, quint32 firstLength = 0) {
    const unsigned char track[] = {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80,
                                   0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    QByteArray out("MThd\0\0\0\x06", 8);
    const auto word = [&out](quint16 v) {
        out.append(char(v >> 8));
        out.append(char(v & 0xFF));
    };
    word(tracks > 1 ? 1 : 0);
    word(quint16(tracks));
    word(division);
    for (int i = 0; i < tracks; ++i) {
        out.append("MTrk");
        const quint32 length =
            qToBigEndian(i == 0 && firstLength ? firstLength : quint32(sizeof track));
        out.append(reinterpret_cast<const char*>(&length), 4);
        out.append(reinterpret_cast<const char*>(track), sizeof track);
    }
    return out;
}

// Why the sound server cannot be used, or "" when it can.
inline QString SoundServerMissing() {
    QProcess p;
    p.start("pactl", {"info"});
    if (!p.waitForFinished(5000)) return "pactl is not installed or does not answer";
    return p.exitCode() == 0 ? QString() : "no PulseAudio server is reachable";
}

// In CI the server is always there (BOOK_REQUIRE_SOUND=1): its absence must
// fail the run, not skip the very tests it exists for.
#define REQUIRE_SOUND_SERVER()                                                                  \
    do {                                                                                        \
        const QString missing = SoundServerMissing();                                           \
        if (!missing.isEmpty()) {                                                               \
            if (qEnvironmentVariableIntValue("BOOK_REQUIRE_SOUND")) QFAIL(qPrintable(missing)); \
            QSKIP(qPrintable(missing));                                                         \
        }                                                                                       \
    } while (false)

// Records the default sink's monitor into a file from construction until
// Peak(), which gives the loudest sample heard (0 silence, 1 full scale).
class SinkRecorder {
  public:
    explicit SinkRecorder(const QString& path) : path_(path) {
        proc_.setStandardOutputFile(path);
        proc_.start("parec", {"-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--channels=2",
                              "--rate=44100", "--latency-msec=20"});
    }
    ~SinkRecorder() { Finish(); }

    // The monitor always carries samples (silence when idle): the first ones
    // show that the recorder listens.
    bool WaitUntilListening() {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (QFileInfo(path_).size() > 0) return true;
            if (proc_.state() == QProcess::NotRunning) return false;
            proc_.waitForFinished(10);
        }
        return false;
    }

    double Peak() {
        Finish();
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QByteArray data = f.readAll();
        int peak = 0;
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(data.constData() + i))));
        return peak / 32768.0;
    }

  private:
    void Finish() {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(3000)) proc_.kill();
        proc_.waitForFinished(1000);
    }

    QString path_;
    QProcess proc_;
};
