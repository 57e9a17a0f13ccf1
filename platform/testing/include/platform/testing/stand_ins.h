#pragma once

// What tests put in the reader's place, on the application's context: the
// answers to the modal dialogs, and where videos go
// (platform/media/video_output.h).

#include <QDialog>
#include <QFileDialog>
#include <functional>

#include "platform/media/video_output.h"
#include "platform/widgets/dialog_answers.h"

// While it lives, answers the dialogs of each kind with what the test
// scripts for that kind; a kind without a script runs for the reader.
class TScriptedAnswers final : public TDialogAnswers {
  public:
    TScriptedAnswers() : outer_(DialogAnswers()) { SetDialogAnswers(this); }
    ~TScriptedAnswers() override { SetDialogAnswers(outer_); }
    TScriptedAnswers(const TScriptedAnswers&) = delete;
    TScriptedAnswers& operator=(const TScriptedAnswers&) = delete;

    // Handed the filled open dialog: may type or choose in it; true for Open.
    std::function<bool(QFileDialog& dialog)> openFile;
    // Handed the filled printer-setup dialog: may change its choices; true
    // for OK.
    std::function<bool(QDialog& dialog)> printerSetup;

    bool Answers(TDialogKind kind) const override {
        return kind == TDialogKind::OpenFile ? bool(openFile) : bool(printerSetup);
    }
    bool Answer(TDialogKind kind, QDialog& dialog) override {
        if (kind == TDialogKind::OpenFile) return openFile(static_cast<QFileDialog&>(dialog));
        return printerSetup(dialog);
    }

  private:
    TDialogAnswers* outer_;
};
