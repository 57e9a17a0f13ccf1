#pragma once

// Which picture slot of which page window holds which page, its title and the
// palette entry that chooses it. Plain data: the content generator draws the
// pages from the same table, so a title is written in one place only.

#include <array>
#include <span>
#include <string_view>

namespace catalogue {

enum class Section { Part1, Part2, Part3, Part4, Letters };

// The four numbered parts come first, in order; the letters have no number.
inline constexpr int kPartCount = 4;
constexpr Section PartSection(int part) {
    return static_cast<Section>(part - 1);
}
constexpr int PartNumber(Section s) {
    return static_cast<int>(s) + 1;
}

// Every palette has this many entries, RadioButton1 to RadioButton14.
inline constexpr int kPaletteEntries = 14;

struct Page {
    int number;              // place in the section (and on its palette); 0 = the preface
    int slot;                // N of ImageN in the page window
    std::string_view title;  // palette entry caption; empty for the preface
    int entry;               // N of RadioButtonN on the palette; 0 = not on the palette
};

struct SectionInfo {
    Section section;
    std::string_view name;          // the section's name as the book prints it
    std::string_view pictureStem;   // page pictures are <stem>-NN.bmp
    int slotCount;                  // Image1 .. ImageN take part in show page
    std::array<int, 2> coverSlots;  // 0 = none
    std::span<const Page> pages;
};

inline constexpr Page kPart1[] = {
    {1, 2, "서          시", 14}, {2, 3, "사랑의기술1", 1},     {3, 4, "사랑의기술2", 2},
    {4, 5, "사랑의기술3", 3},     {5, 6, "사랑의기술4", 4},     {6, 7, "사랑의기술5", 5},
    {7, 8, "사랑의기술6", 6},     {8, 9, "사랑의기술7", 7},     {9, 10, "사랑의기술8", 8},
    {10, 11, "사랑의기술9", 9},   {11, 12, "사랑의기술10", 10}, {12, 13, "사랑의기술11", 11},
    {13, 14, "나는 네게..", 12},  {14, 15, "사랑에게", 13},
};

inline constexpr Page kPart2[] = {
    {1, 2, "서    시", 1},        {2, 3, "절망 학습", 2},       {3, 4, "청    소", 3},
    {4, 5, "      죄", 4},        {5, 6, "바다에서", 5},        {6, 7, "가을1995", 6},
    {7, 8, "눈    물", 7},        {8, 9, "시대 정신", 8},       {9, 10, "직설법", 9},
    {10, 11, "왜 왼쪽.....", 10}, {11, 12, "꿈을 깨고...", 11}, {12, 13, "      문", 12},
    {13, 14, "      길", 13},     {14, 15, "강    간", 14},
};

inline constexpr Page kPart3[] = {
    {1, 2, "서    시", 1},      {2, 3, "자    살  1", 2}, {3, 4, "자    살  2", 3},
    {4, 5, "자    살  3", 4},   {5, 6, "자    살  4", 5}, {6, 7, "자    살  5", 6},
    {7, 8, "자    살  6", 7},   {8, 9, "자    살  7", 8}, {9, 10, "자    살  8", 9},
    {10, 11, "뿌    리", 10},   {11, 12, "사    랑", 11}, {12, 13, "여    백", 12},
    {13, 14, "춤을추어라", 13}, {14, 15, "멸망에게", 14},
};

inline constexpr Page kPart4[] = {
    {1, 3, "서    시", 1},     {2, 4, "그리움을..", 2},      {3, 5, "시는씌여...", 3},
    {4, 6, "소통을위하여", 4}, {5, 7, "놓을수없는", 5},      {6, 8, "풀잎, 다시..", 6},
    {7, 9, "파    도", 7},     {8, 10, "메이데이", 8},       {9, 11, "왼쪽무릎", 9},
    {10, 12, "억새풀", 10},    {11, 13, "시를쓰는이유", 11}, {12, 14, "네가그리운..", 12},
    {13, 15, "1996 봄", 13},   {14, 16, "이런 세상", 14},
};

inline constexpr Page kLetters[] = {
    {0, 14, "", 0},
    {1, 12, "편     지 1", 1},
    {2, 13, "편     지 2", 2},
    {3, 11, "편     지 3", 3},
    {4, 8, "낙     서 1", 4},
    {5, 9, "낙     서 2", 5},
    {6, 6, "낙     서 3", 6},
    {7, 7, "낙     서 4", 7},
    {8, 4, "낙     서 5", 8},
    {9, 3, "낙     서 6", 9},
    {10, 2, "낙     서 7", 11},
    {11, 5, "낙     서 8", 10},
    {12, 10, "낙     서 9", 12},
    {13, 15, "낙     서10", 13},
    {14, 16, "후     기", 14},
};

inline constexpr SectionInfo kSections[] = {
    {Section::Part1, "사랑의 기술", "part1", 15, {1, 0}, kPart1},
    {Section::Part2, "절망 학습", "part2", 15, {1, 0}, kPart2},
    {Section::Part3, "멸망을 향한", "part3", 15, {1, 0}, kPart3},
    {Section::Part4, "그리움을 넘으면..", "part4", 16, {1, 2}, kPart4},
    {Section::Letters, "자서 · 편지 · 낙서 · 후기", "letters", 16, {0, 0}, kLetters},
};

constexpr const SectionInfo& info(Section s) {
    return kSections[static_cast<int>(s)];
}

// The letters section has three pages two rows taller than the rest.
constexpr int pageHeight(Section s, int slot) {
    return s == Section::Letters && (slot == 4 || slot == 12 || slot == 16) ? 400 : 398;
}
constexpr int kPageWidth = 425;

}  // namespace catalogue
