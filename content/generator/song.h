#pragma once

// The title song: a short pentatonic tune, rendered to a 16-bit mono PCM WAV.

#include <cstdint>
#include <vector>

namespace contentgen {

inline constexpr int kSongRate = 22050;

std::vector<std::uint8_t> titleSongWav();

}  // namespace contentgen
