#pragma once

// Wave files (RIFF, integer PCM) made by the tests and the benchmarks: the
// one writer of their header.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <numbers>

struct WaveFormat {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
};

// The samples, little-endian and interleaved, under a RIFF header.
// claimedBytes, when not negative, is the length of the samples the header
// claims instead, to make a file cut short.
inline QByteArray WaveFile(const WaveFormat& format, const QByteArray& samples,
                           qint64 claimedBytes = -1) {
    const auto data = static_cast<quint32>(claimedBytes < 0 ? samples.size() : claimedBytes);
    const int frameBytes = format.channels * format.bits / 8;
    QByteArray out;
    auto put16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xffff));
        put16(quint16(v >> 16));
    };
    out.append("RIFF");
    put32(36 + data);
    out.append("WAVEfmt ");
    put32(16);
    put16(1);  // PCM
    put16(quint16(format.channels));
    put32(quint32(format.rate));
    put32(quint32(format.rate * frameBytes));
    put16(quint16(frameBytes));
    put16(quint16(format.bits));
    out.append("data");
    put32(data);
    out.append(samples);
    return out;
}

// A 440 Hz tone as 16-bit mono PCM at 22050 Hz, at about half the full
// scale. dataSeconds, when given, is the length the header claims instead.
inline QByteArray ToneWav(double seconds, double dataSeconds = -1) {
    const WaveFormat format;
    const auto frames = static_cast<quint32>(seconds * format.rate);
    QByteArray samples;
    samples.reserve(qsizetype(frames) * 2);
    for (quint32 i = 0; i < frames; ++i) {
        const auto v = quint16(
            qint16(std::lround(16000 * std::sin(2 * std::numbers::pi * 440.0 * i / format.rate))));
        samples.append(char(v & 0xff)).append(char(v >> 8));
    }
    const qint64 claimed = dataSeconds < 0 ? -1 : qint64(dataSeconds * format.rate) * 2;
    return WaveFile(format, samples, claimed);
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
