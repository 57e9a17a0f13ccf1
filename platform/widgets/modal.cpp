#include "platform/widgets/modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "platform/widgets/form.h"
#include "platform/widgets/peer.h"
#include "platform/windowing/window_manager.h"

namespace {
// The book's window that last had the keyboard.
QPointer<QWidget>& LastActive() {
    static QPointer<QWidget> window;
    return window;
}
}  // namespace

void TrackModalOwners() {
    static bool done = false;
    if (done) return;
    done = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (now && now->window()->property(kBookWindow).toBool()) LastActive() = now->window();
    });
}

QWidget* ModalOwner() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active->property(kBookWindow).toBool()) return active;
    // Just after a modal window has closed the toolkit has not yet seen the
    // book's window active again.
    if (QWidget* last = LastActive(); last && last->isVisible()) return last;
    if (active && active->isVisible() && active->windowType() != Qt::Popup) return active;
    if (TForm* main = MainForm(); main && main->Visible()) return WindowOf(*main);
    return nullptr;
}

int RunModal(QWidget& modal, const std::function<int()>& scripted) {
    auto* dialog = qobject_cast<QDialog*>(&modal);
    QPointer<QWidget> owner = modal.parentWidget() ? modal.parentWidget()->window() : nullptr;
    // Transient for its owner, and in the window manager's layer of windows
    // kept on top, so that it is not hidden under a page, a palette or the
    // player and the book does not look frozen.
    modal.setWindowModality(Qt::ApplicationModal);
    modal.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    int result = 0;
    if (scripted) {
        if (dialog)
            dialog->open();
        else
            modal.show();
        result = scripted();
    } else if (dialog) {
        result = dialog->exec();
    }
    modal.hide();
    if (owner && owner->isVisible()) WindowManager().HandBack(owner);
    return result;
}
