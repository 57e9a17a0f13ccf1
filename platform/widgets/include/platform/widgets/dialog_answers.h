#pragma once

// What stands in for the reader at the book's modal dialogs, so that in a
// test none waits for a reader: the test installs it on the application's
// context (platform/testing/stand_ins.h). A dialog it does not answer runs
// for the reader.

class QDialog;

enum class TDialogKind { OpenFile, PrinterSetup };

class TDialogAnswers {
  public:
    virtual ~TDialogAnswers() = default;
    virtual bool Answers(TDialogKind kind) const = 0;
    // Handed the filled dialog, shown but not run (the open dialog is a
    // QFileDialog): may type or choose in it as the reader would, and
    // answers true for OK (Open), false for Cancel.
    virtual bool Answer(TDialogKind kind, QDialog& dialog) = 0;
};

// The answers in place, or null. The context does not own them.
TDialogAnswers* DialogAnswers();
void SetDialogAnswers(TDialogAnswers* answers);
