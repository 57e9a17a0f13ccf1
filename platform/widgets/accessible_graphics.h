#pragma once

// The interfaces that assistive technology keeps of graphic controls, which
// have no widget for the toolkit to follow. The accessibility layer
// (platform/accessibility/accessibility.h) makes them; the controls tell them here when
// they change or go.

class TControl;

// The id of the interface kept for the control, or 0 when there is none.
unsigned GraphicInterface(const TControl* control);
void KeepGraphicInterface(const TControl* control, unsigned id);

// A graphic control is going away: its interface goes with it.
void ForgetAccessible(const TControl* control);
// A picture's description changed.
void GraphicDescriptionChanged(const TControl* control);
