#pragma once

// Seeded randomness for the ornaments. Every picture seeds its own generator
// from its file name, so adding or reordering pictures never changes the
// others.

#include <QString>
#include <cstdint>

namespace contentgen {

class Prng {
  public:
    explicit Prng(std::uint64_t seed) : state_(seed) {}
    static Prng forName(const QString& name);

    std::uint64_t next();
    int range(int lo, int hi);  // inclusive
    double unit();              // [0, 1)

  private:
    std::uint64_t state_;
};

}  // namespace contentgen
