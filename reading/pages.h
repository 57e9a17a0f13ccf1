#pragma once

// The two operations that change what a page window shows.

#include "platform/form.h"
#include "platform/stdctrls.h"
#include "reading/page_catalogue.h"

// The section whose page window this is, or null.
const catalogue::SectionInfo* SectionOfWindow(const TForm& window);
// ImageN of a page window, or null.
TImage* PictureSlot(const TForm& window, int n);

// Exactly `slot` visible among the window's slots, the window shown and in
// front. Centres the window only when its centring is armed.
void ShowPage(TForm& window, TImage& slot);
// The cover slot(s) visible and every page slot hidden; does not show the
// window (the caller re-arms centring first).
void ShowCover(TForm& partWindow);
