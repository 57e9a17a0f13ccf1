#pragma once

// A sine tone as a 16-bit PCM wave file, for the title song in tests.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline bool WriteTone(const std::string& path, double seconds, int rate = 22050, double amp = 0.5) {
    const auto n = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> s(n);
    for (std::uint32_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(amp * 32767 * std::sin(2 * M_PI * 440.0 * i / rate));
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(n * 2);
    f.write(reinterpret_cast<const char*>(s.data()), n * 2);
    return static_cast<bool>(f);
}
