#pragma once

// The reader's language for the words of the platform's dialogs: the
// toolkit's own (the open-file dialog, the error box's button) from its
// translations for the reader's locale, and the platform's own (the
// printer-setup dialog) in Korean under a Korean locale, in English
// otherwise. The book's own texts are never translated.

// The translation context of the platform's own dialog words.
constexpr const char* kWordsContext = "TPrinterSetupDialog";

// Loads the translations for the reader's locale. Idempotent; needs the
// toolkit's application object.
void InstallTranslations();
