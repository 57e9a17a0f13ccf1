#include "platform/application.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <cmath>
#include <cstdio>

#include "platform/accessibility.h"
#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/mediaplayer.h"
#include "platform/menus.h"
#include "platform/printer.h"
#include "platform/stdctrls.h"

TApplication* Application = nullptr;
const char* const kBookWindow = "bookWindow";
static TScreen theScreen;
TScreen* Screen = &theScreen;

namespace {
QScreen* Primary() {
    return QGuiApplication::primaryScreen();
}
}  // namespace

int TScreen::Width() const {
    return Primary() ? Primary()->geometry().width() : 0;
}
int TScreen::Height() const {
    return Primary() ? Primary()->geometry().height() : 0;
}
QRect TScreen::WorkAreaRect() const {
    return Primary() ? Primary()->availableGeometry() : QRect();
}
int TScreen::PixelsPerInch() const {
    return Primary() ? static_cast<int>(std::lround(Primary()->logicalDotsPerInchY())) : 96;
}
int TScreen::TextHeight() const {
    return MulDiv(13, PixelsPerInch(), 96);
}

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
    // A test harness may have made the toolkit's application object already.
    if (!QCoreApplication::instance()) qapp_ = std::make_unique<QApplication>(argc, argv);
    Application = this;
    SetErrorReporter([this](const String& message) { ShowException(message); });
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [this](QWidget*, QWidget* now) {
        if (now && now->window()->property(kBookWindow).toBool()) lastActive_ = now->window();
    });
}

TApplication::~TApplication() {
    // Forms go before the toolkit they live in.
    DestroyComponents();
    if (Application == this) {
        Application = nullptr;
        SetErrorReporter(nullptr);
    }
}

void TApplication::DestroyComponents() {
    while (!Components().empty()) delete Components().back();
    mainForm_ = nullptr;
    terminated_ = false;
}

TForm* TApplication::FindForm(const String& name) const {
    if (auto* f = dynamic_cast<TForm*>(FindComponent(name))) return f;
    throw Exception("no window " + name);
}

void TApplication::SetDesktopEntry(const String& name) {
    QGuiApplication::setDesktopFileName(QString::fromStdString(name));
}

void TApplication::Initialize() {
    InstallFontSubstitutions();
    InstallAccessibility();
    // The classes the layouts may name.
    RegisterStandardControls();
    RegisterButtonControls();
    RegisterMenuClasses();
    RegisterDialogClasses();
    RegisterMediaPlayerClass();
    RegisterPrinterClasses();
}

void TApplication::Run() {
    if (terminated_ || !mainForm_) return;
    running_ = true;
    mainForm_->Show();
    if (!terminated_) QApplication::exec();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Not quit(): that first asks every window to close, each of the book's
    // windows hides instead and refuses, and the program would go on.
    QCoreApplication::exit(0);
}

bool TApplication::HasDisplay() const {
    const QString p = QGuiApplication::platformName();
    return p != "offscreen" && p != "minimal";
}

void TApplication::Guard(const std::function<void()>& handler) {
    ::Guard(handler);
}

void TApplication::ShowException(const String& message) {
    if (OnShowException) {
        OnShowException(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    if (!HasDisplay()) return;
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                    QString::fromStdString(message), QMessageBox::Ok, ModalOwner());
    RunModal(box);
}

QWidget* TApplication::ModalOwner() const {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active->property(kBookWindow).toBool()) return active;
    // Just after a modal window has closed the toolkit has not yet seen the
    // book's window active again.
    if (lastActive_ && lastActive_->isVisible()) return lastActive_;
    if (active && active->isVisible() && active->windowType() != Qt::Popup) return active;
    if (mainForm_ && mainForm_->Visible()) return mainForm_->Window();
    return nullptr;
}

int TApplication::RunModal(QWidget& modal, const std::function<int()>& scripted) {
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
    if (owner && owner->isVisible()) owner->activateWindow();
    return result;
}
