#pragma once

// The open-file dialog.

#include "platform/core/component.h"

// Asks the reader for a file name. The filter is a list of description and
// pattern pairs, each separated by '|' ("Wave (*.wav)|*.wav|All|*.*"); a
// pattern may hold several, separated by ';'. The dialog opens with the pair
// at FilterIndex (from 1) and the file in FileName, and, when the reader
// confirms, leaves the pair and file chosen there. The name is typed into a
// plain edit field; it need not name an existing file.
class TOpenDialog : public TComponent {
  public:
    explicit TOpenDialog(TComponent* owner);
    BOOK_COMPONENT_CLASS(TOpenDialog)

    const String& Filter() const { return filter_; }
    void SetFilter(const String& f) { filter_ = f; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int i) { filterIndex_ = i; }
    const String& FileName() const { return fileName_; }
    void SetFileName(const String& name) { fileName_ = name; }

    // True when the reader confirmed a name; Cancel changes nothing. A test
    // answers in the reader's place (platform/widgets/dialog_answers.h).
    bool Execute();

  private:
    String filter_;
    int filterIndex_ = 1;
    String fileName_;
};

// Registers the dialog classes for the layouts.
void RegisterDialogClasses();
