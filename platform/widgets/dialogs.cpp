#include "platform/widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <vector>

#include "platform/core/context.h"
#include "platform/core/properties.h"
#include "platform/widgets/dialog_answers.h"
#include "platform/widgets/modal.h"

namespace {

struct StandIn {
    TDialogAnswers* answers = nullptr;
};

// "*.wav; *.mid" -> "*.wav *.mid", as the toolkit's filters separate them.
// On the desktop these filters were written for "*.*" matches every name,
// also one without a dot.
QString MatchPatterns(const QString& pattern) {
    QStringList out;
    for (const QString& part : pattern.split(';', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (!p.isEmpty()) out << (p == "*.*" ? QStringLiteral("*") : p);
    }
    return out.isEmpty() ? QStringLiteral("*") : out.join(' ');
}

struct Pair {
    QString description;
    // For the toolkit: the patterns go in a last pair of brackets, which the
    // dialog reads and, with HideNameFilterDetails, leaves off the shown
    // text, so the reader sees the description exactly as written.
    QString nameFilter;
};

std::vector<Pair> Pairs(const String& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    std::vector<Pair> out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.push_back({parts[i], parts[i] + " (" + MatchPatterns(parts[i + 1]) + ")"});
    return out;
}

}  // namespace

TDialogAnswers* DialogAnswers() {
    return TContext::Current().Share<StandIn>().answers;
}

void SetDialogAnswers(TDialogAnswers* answers) {
    TContext::Current().Share<StandIn>().answers = answers;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute() {
    QFileDialog dialog(ModalOwner());
    // The toolkit's own dialog looks and behaves the same on every desktop.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    const std::vector<Pair> pairs = Pairs(filter_);
    if (!pairs.empty()) {
        QStringList filters;
        for (const Pair& p : pairs) filters << p.nameFilter;
        dialog.setNameFilters(filters);
        const std::size_t index = filterIndex_ >= 1 && std::size_t(filterIndex_) <= pairs.size()
                                      ? std::size_t(filterIndex_)
                                      : 1;
        dialog.selectNameFilter(pairs[index - 1].nameFilter);
    }
    if (!fileName_.empty()) dialog.selectFile(QString::fromStdString(fileName_));

    bool ok;
    if (TDialogAnswers* answers = DialogAnswers();
        answers && answers->Answers(TDialogKind::OpenFile)) {
        RunModal(dialog, [&] {
            ok = answers->Answer(TDialogKind::OpenFile, dialog);
            // As the Open button does: a typed folder is entered instead of
            // being chosen, and the dialog stays.
            if (ok) QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
            ok = ok && dialog.result() == QDialog::Accepted;
            if (!ok) dialog.reject();
            return 0;
        });
    } else {
        ok = RunModal(dialog) == QDialog::Accepted;
    }
    if (!ok) return false;
    QStringList files = dialog.selectedFiles();
    // The toolkit's dialog reads double quotes in the name field as a list
    // of names ("a" "b"), also where only one file can be chosen: what the
    // reader typed is one name, quotes and all.
    if (const auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        edit && edit->text().contains('"')) {
        const QString typed = edit->text();
        files = {QFileInfo(typed).isAbsolute() ? typed : dialog.directory().filePath(typed)};
    }
    if (files.isEmpty()) return false;
    fileName_ = QDir::toNativeSeparators(files.first()).toStdString();
    // Some versions of the toolkit give the shown text, others the filter.
    const QString chosen = dialog.selectedNameFilter();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (chosen == pairs[i].nameFilter || chosen == pairs[i].description.trimmed()) {
            filterIndex_ = static_cast<int>(i + 1);
            break;
        }
    }
    return true;
}

const TPropertyTable& TOpenDialog::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TOpenDialog>(&TComponent::Table())
            .Set("Filter", [](TOpenDialog& d, R r) { d.SetFilter(r.Str()); })
            .Set("FilterIndex",
                 [](TOpenDialog& d, R r) {
                     d.SetFilterIndex(static_cast<int>(r.Int(0, 0x7FFFFFFF)));
                 })
            // The name field is always a plain edit.
            .Set("FileEditStyle", [](TOpenDialog&, R r) {
                r.Enum<int>({{"fsEdit", 0}});
            });
    return table;
}

void RegisterDialogClasses() {
    RegisterComponentClass<TOpenDialog>();
}
