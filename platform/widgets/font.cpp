#include "platform/widgets/font.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <cmath>

#include "platform/widgets/toolkit_font.h"

QFont ToQFont(const TFont& font) {
    QFont f(QString::fromStdString(font.Name));
    // A cell height includes the internal leading, about a fifth of it.
    int px = font.Height < 0 ? -font.Height : static_cast<int>(std::lround(font.Height * 0.8));
    f.setPixelSize(px > 0 ? px : 1);
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    // Pictures and captions are laid out to the pixel; hinting keeps the
    // Korean faces crisp at small sizes.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void InstallFontSubstitutions() {
    static bool done = false;
    if (done) return;
    done = true;
    const QStringList serif = {"NanumMyeongjo", "Baekmuk Batang"};
    const QStringList sans = {"NanumGothic", "Baekmuk Dotum"};
    QFont::insertSubstitutions("바탕", serif);
    // The fixed-pitch serif: its blank is half a Hangul cell wide, which the
    // captions' blank runs are measured in (the cover emblem stands in one).
    QFont::insertSubstitutions("바탕체", {"Baekmuk Batang", "NanumMyeongjo"});
    QFont::insertSubstitutions("돋움", sans);
    QFont::insertSubstitutions("굴림", sans);
    QFont::insertSubstitutions("돋움체", {"NanumGothicCoding", "NanumGothic"});
    QFont::insertSubstitutions("MS Sans Serif", {"DejaVu Sans", "NanumGothic"});
    QFont::insertSubstitutions("System", {"DejaVu Sans", "NanumGothic"});
    QFont::insertSubstitutions("Arial", {"Nimbus Sans", "DejaVu Sans", "NanumGothic"});
    QFont::insertSubstitutions("Script", {"Z003", "NanumMyeongjo"});
}

bool HangulFontInstalled() {
    return !QFontDatabase::families(QFontDatabase::Korean).isEmpty();
}
