#pragma once

// Seeded randomness and the placeholder verse printed on the pages. Every
// picture seeds its own generator from its file name, so adding or reordering
// pictures never changes the others.

#include <QString>
#include <QStringList>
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

// A short line of verse-like Korean made from a small word list.
QString verseLine(Prng& rng);

// Stanzas of lines; an empty string separates stanzas.
QStringList verse(Prng& rng, int lines);

}  // namespace contentgen
