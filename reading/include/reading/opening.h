#pragma once

// Opening a section: the contents menu's commands and the contents window's
// buttons. Each is a fixed sequence of window operations.

#include "book/windows.h"

class TForm;

// The contents window at the main window's left edge (plus `leftOffset`),
// level with `reference` and as tall; then shown.
void DockContents(const BookWindows& book, const TForm& reference, int leftOffset = 0);
// A palette against the main window's right edge, level with `reference`
// and as tall; then shown.
void DockPalette(const BookWindows& book, TForm& palette, const TForm& reference);

// Contents menu (run after the covering step).
void MenuOpenPart(const BookWindows& book, int part);  // 1..4
void MenuOpenPreface(const BookWindows& book);
void MenuOpenScribbles(const BookWindows& book);
void MenuOpenLetters(const BookWindows& book);
void MenuOpenAfterword(const BookWindows& book);

// Contents window buttons.
void ContentsOpenPart(const BookWindows& book, int part);  // 1..4
void ContentsOpenPreface(const BookWindows& book);
void ContentsOpenLettersAndScribbles(const BookWindows& book);
void ContentsOpenAfterword(const BookWindows& book);
