#pragma once

// Opening a section: the contents menu's commands and the contents window's
// buttons. Each is a fixed sequence of window operations.

class TForm;

// The contents window at the main window's left edge (plus `leftOffset`),
// level with `reference` and as tall; then shown.
void DockContents(const TForm& reference, int leftOffset = 0);
// A palette against the main window's right edge, level with `reference`
// and as tall; then shown.
void DockPalette(TForm& palette, const TForm& reference);

// Contents menu (run after the covering step).
void MenuOpenPart(int part);  // 1..4
void MenuOpenPreface();
void MenuOpenScribbles();
void MenuOpenLetters();
void MenuOpenAfterword();

// Contents window buttons.
void ContentsOpenPart(int part);  // 1..4
void ContentsOpenPreface();
void ContentsOpenLettersAndScribbles();
void ContentsOpenAfterword();
