#pragma once

// The drawings, at full colour; the generator maps them onto the palettes.

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>

#include "book/page_catalogue.h"

namespace contentgen {

inline const QString kSerifFamily = QStringLiteral("NanumMyeongjo");
inline const QString kSansFamily = QStringLiteral("NanumGothic");

// `seedName` is the picture's file name; it seeds the ornament.
QImage drawPage(const catalogue::SectionInfo& section, const catalogue::Page& page,
                const QString& seedName, const QStringList& verses);

QImage drawEmblem(QRgb ground);
QImage drawCover();
QImage drawSlide();

enum class Glyph { Open, Close, PlayerOpen, PlayerCancel, PlayerClose };
QImage drawGlyph(Glyph glyph);

QImage drawHelp();
// What the help page, the cover and the dedication picture say, read aloud.
QString helpText();
QString coverText();
QString dedicationText();
QImage drawDedication();
QImage drawDedicationSmall();
QImage drawDedicationHidden();

enum class Icon { Book, Dedication, Player };
inline constexpr QRgb kIconGround = 0xffc0c0c0;
QImage drawIcon(Icon icon);

// The title as drawn: blank runs at the ends dropped, inner runs narrowed.
QString displayTitle(const catalogue::SectionInfo& section, const catalogue::Page& page);
QString sectionLabel(const catalogue::SectionInfo& section, const catalogue::Page& page);

}  // namespace contentgen
