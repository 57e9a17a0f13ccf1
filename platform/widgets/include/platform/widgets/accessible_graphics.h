#pragma once

// Where the controls meet the accessibility layer
// (platform/accessibility/accessibility.h): the interfaces that assistive
// technology keeps of graphic controls, which have no widget for the toolkit
// to follow, and what the reader is told when something comes on view.

#include <functional>

class TControl;

// The id of the interface kept for the control, or 0 when there is none.
unsigned GraphicInterface(const TControl* control);
void KeepGraphicInterface(const TControl* control, unsigned id);

// The interface kept for the control goes; the next one asked for is new.
void DropGraphicInterface(const TControl* control);
// A control is going away: its interface goes with it.
void ForgetAccessible(const TControl* control);

// Something the reader should hear has just come on view (a page): the
// accessibility layer tells it once the keyboard has settled.
void AnnounceToReader(const TControl& control);
// A graphic control's name (a label's caption) is another now.
void AccessibleNameChangedOf(const TControl& control);
// A graphic control has been shown or hidden.
void AccessibleVisibilityChangedOf(const TControl& control);
// Which of a control's drawn parts can be pressed may have changed.
void AccessiblePartsChanged(const TControl& control);
// Set by the accessibility layer; `forget` is told of controls that go.
void SetReaderAnnouncer(std::function<void(const TControl&)> announce,
                        std::function<void(const TControl*)> forget);
void SetAccessibleChangeHandlers(std::function<void(const TControl&)> name,
                                 std::function<void(const TControl&)> parts,
                                 std::function<void(const TControl&)> visibility);
