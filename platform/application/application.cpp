#include "platform/application/application.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/accessibility/accessibility.h"
#include "platform/core/guard.h"
#include "platform/media/mediaplayer.h"
#include "platform/printing/printer.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/language.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/modal.h"
#include "platform/widgets/stdctrls.h"
#include "platform/windowing/window_system.h"

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
    // A test harness may have made the toolkit's application object already.
    if (!QCoreApplication::instance()) {
        // Layouts are scaled by the text height at the screen's own pixels
        // per inch and pictures shown pixel for pixel; only a whole ratio
        // (a 192-dpi screen, QT_SCALE_FACTOR=2) enlarges everything, each
        // picture's pixel a square block. At a fractional ratio (120 dpi)
        // the toolkit would lay out at 96 and enlarge by 1.25, blurring
        // every picture and missing the windows' design sizes.
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
        qapp_ = std::make_unique<QApplication>(argc, argv);
    }
    Application = this;
    SetErrorReporter([this](const String& message) { ShowException(message); });
    QApplication::setQuitOnLastWindowClosed(false);
    TrackModalOwners();
    EndAtOnceWhenTheDisplayIsLost();
}

TApplication::~TApplication() {
    // Forms go before the toolkit they live in.
    DestroyComponents();
    // When a newer application has taken over the pointer, its reporter stays in place.
    if (Application == this) {
        Application = nullptr;
        SetErrorReporter(nullptr);
    }
}

void TApplication::DestroyComponents() {
    while (!Components().empty()) delete Components().back();
    // With both reset, the next CreateForm picks a new main form and Run works again.
    SetMainForm(nullptr, {});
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
    InstallTranslations();
    InstallAccessibility([] { return Application ? Application->Title() : String(); });
    // The classes the layouts may name.
    RegisterStandardControls();
    RegisterButtonControls();
    RegisterMenuClasses();
    RegisterDialogClasses();
    RegisterMediaPlayerClass();
    RegisterPrinterClasses();
}

void TApplication::Run() {
    if (terminated_ || !MainForm()) return;
    running_ = true;
    MainForm()->Show();
    // Showing the form may already have led to Terminate, and exit() has no effect on a loop that
    // has not started, hence the second check.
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
    // Without the :: the member would call itself.
    return ::HasDisplay();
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
                    QString::fromStdString(message), QMessageBox::Ok, ::ModalOwner());
    // A braille display shows the box by its name, around the button that
    // has the keyboard; a screen reader does not say the message twice
    // when the name holds it.
    box.setAccessibleName(box.windowTitle() + QStringLiteral(". ") + box.text());
    ::RunModal(box);
}
