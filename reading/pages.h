#pragma once

// The two operations that change what a page window shows.

#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"
#include "reading/page_catalogue.h"

// The section whose page window this is, or null.
const catalogue::SectionInfo* SectionOfWindow(const TForm& window);
// ImageN of a page window, or null.
TImage* PictureSlot(const TForm& window, int n);

// A page window as it is heard: "1부 사랑의 기술".
String SectionTitle(const catalogue::SectionInfo& section);
// How a slot is read aloud: "1부 사랑의 기술 — 사랑의기술3".
String SlotName(const catalogue::SectionInfo& section, int slot);
// Names a page window after its section and every picture slot after its
// page; the covers say their section, and each entry of the section's
// palette carries the words of its page, so that a reader paging with the
// arrow keys hears the poem on the palette itself.
void NameSlots(TForm& window);

// Exactly `slot` visible among the window's slots, the window shown and in
// front. Centres the window only when its centring is armed.
void ShowPage(TForm& window, TImage& slot);
// The cover slot(s) visible and every page slot hidden; does not show the
// window (the caller re-arms centring first).
void ShowCover(TForm& partWindow);
