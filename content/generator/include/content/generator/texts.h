#pragma once

// The words the pictures show. Verses of the pages are kept in one text file
// (content/texts.txt); the generator draws them, and writes each picture's
// words beside the picture, where the book reads them for assistive
// technology. A page's title and section come from the page catalogue.

#include <QMap>
#include <QString>
#include <QStringList>

#include "book/page_catalogue.h"

namespace contentgen {

// Picture file name -> lines; an empty line separates stanzas. "[name]"
// starts a picture's lines; lines before the first "[" are comments.
using Texts = QMap<QString, QStringList>;
bool readTexts(const QString& path, Texts* texts, QString* error);

// Page pictures are <stem>-NN.bmp.
QString pageName(const catalogue::SectionInfo& section, const catalogue::Page& page);

// What a page picture says, as read aloud: title, section, then the verses.
QString pageText(const catalogue::SectionInfo& section, const catalogue::Page& page,
                 const QStringList& verses);

}  // namespace contentgen
