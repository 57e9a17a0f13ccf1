#pragma once

// Building forms from layout descriptions. The loader makes each component
// through the class registry and sets its properties through its class's
// table (platform/core/properties.h); it knows no class of its own.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/layout_parser.h"

// Builds a form from a layout. Pictures are read from `pictureDir`
// (":/pictures" for the embedded ones).
void LoadFormFromText(TComponent& form, const String& text, const String& file,
                      const String& pictureDir = ":/pictures");
// Builds a form from the embedded layout of its class, or the override set
// for that class.
void LoadFormLayout(TComponent& form, const String& className);
// The same, for the class the form says it is.
inline void LoadFormLayout(TComponent& form) {
    LoadFormLayout(form, form.ClassName());
}

// Lets a test replace the layout of one class (a broken one, say).
void SetLayoutOverride(const String& className, const String& text,
                       const String& pictureDir = ":/pictures");
void ClearLayoutOverrides();
