#pragma once

// The title song: a pentatonic tune of about seven seconds, rendered to a
// 16-bit mono PCM WAV.

#include <cstdint>
#include <vector>

namespace contentgen {

inline constexpr int kSongRate = 22050;

std::vector<std::uint8_t> titleSongWav();

}  // namespace contentgen
