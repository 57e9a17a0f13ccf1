#pragma once

// Texts written to be heard. A screen reader pauses at a full stop or a
// blank line, not at a line end, and reads most symbols out by name
// ("middle dot", "em dash", "left paren", "colon").

#include <QString>

// A name as it is heard: symbols between words become a pause (a comma),
// symbols inside words and quotation marks go.
QString SpokenName(const QString& name);
// A text of several lines as it is heard: as a name, and every line a
// sentence of its own, so that each verse line ends in a pause.
QString SpokenText(const QString& text);
