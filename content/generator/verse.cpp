/*
 * Generates verse from a seeded number stream: a name is hashed into a seed, and word picks,
 * sentence patterns and stanza breaks then draw from that one generator. The generator is passed
 * by reference and moves on with each draw, so an added or removed draw shifts what follows.
 * Particles are chosen after the nouns, from the noun's last syllable.
 */
#include "content/generator/verse.h"

#include <array>

namespace contentgen {

Prng Prng::forName(const QString& name) {
    std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
    for (char c : name.toUtf8()) {
        // Plain char may be signed; without the cast, a byte above 0x7f would sign-extend and flip
        // the high bits of the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return Prng(h);
}

std::uint64_t Prng::next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int Prng::range(int lo, int hi) {
    // Needs lo <= hi: with hi one below lo the divisor would be zero. For range(0, 5) the
    // remainder modulo 6 gives 0 to 5.
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

double Prng::unit() {
    // The top 53 bits fit a double exactly, so the largest result is (2^53 - 1) / 2^53, still
    // below 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

namespace {

// Length and order of these lists feed the picks, so editing them changes the verse an existing
// seed gives.
constexpr std::array kNouns = {"별",   "정원", "바람", "밤",   "꽃",   "물결", "하늘", "달빛",
                               "새벽", "나무", "이슬", "강물", "구름", "노래", "창가", "들판",
                               "빛",   "숲",   "길",   "꿈",   "등불", "씨앗", "잎새", "그림자"};
constexpr std::array kAdjectives = {"고요한", "푸른",   "먼",     "작은", "깊은",
                                    "희미한", "따스한", "오래된", "하얀", "낮은"};
constexpr std::array kIntransitive = {"흐른다",   "잠든다",   "빛난다", "머문다",
                                      "피어난다", "흔들린다", "내린다", "반짝인다"};
constexpr std::array kTransitive = {"헤아린다", "기다린다", "부른다", "심는다",
                                    "건넌다",   "품는다",   "그린다", "듣는다"};

template <std::size_t N>
QString pick(Prng& rng, const std::array<const char*, N>& words) {
    return QString::fromUtf8(words[rng.range(0, int(N) - 1)]);
}

bool hasFinalConsonant(const QString& word) {
    const char16_t last = word.isEmpty() ? u'\0' : word.back().unicode();
    // Precomposed Hangul runs in blocks of 28, the first of each having no final consonant. 별 is
    // 0xBCC4, offset 4292, remainder 8: it has one. 무 is offset 3892, remainder 0: it has none.
    return last >= 0xac00 && last <= 0xd7a3 && (last - 0xac00) % 28 != 0;
}

// Korean particles change with the last syllable of the word they follow.
QString withParticle(const QString& word, const char* afterConsonant, const char* afterVowel) {
    return word + QString::fromUtf8(hasFinalConsonant(word) ? afterConsonant : afterVowel);
}

}  // namespace

QString verseLine(Prng& rng) {
    const QString a = pick(rng, kNouns);
    QString b = pick(rng, kNouns);
    // Redrawn once only, so the two nouns can still match.
    if (b == a) b = pick(rng, kNouns);
    switch (rng.range(0, 5)) {
        case 0:
            return pick(rng, kAdjectives) + ' ' + withParticle(a, "이", "가") + ' ' +
                   pick(rng, kIntransitive);
        case 1:
            return a + QString::fromUtf8("의 ") + withParticle(b, "을", "를") + ' ' +
                   pick(rng, kTransitive);
        case 2:
            return withParticle(a, "은", "는") + ' ' + pick(rng, kAdjectives) + ' ' + b;
        case 3:
            return a + QString::fromUtf8("에 ") + withParticle(b, "이", "가") + ' ' +
                   pick(rng, kIntransitive);
        case 4:
            return withParticle(a, "과", "와") + ' ' + pick(rng, kAdjectives) + ' ' + b;
        default:
            return pick(rng, kAdjectives) + ' ' + withParticle(a, "을", "를") + ' ' +
                   pick(rng, kTransitive);
    }
}

QStringList verse(Prng& rng, int lines) {
    QStringList out;
    int stanza = 0;
    for (int i = 0; i < lines; ++i) {
        // The break is added only when another line follows, so the result never ends in a blank.
        // Blanks are not counted in lines: 7 lines can give up to 9 entries, with breaks before
        // the fourth and seventh.
        if (stanza >= 3 && rng.range(0, 2) == 0) {
            out.append(QString());
            stanza = 0;
        }
        out.append(verseLine(rng));
        ++stanza;
    }
    return out;
}

}  // namespace contentgen
