#include "platform/widgets/menus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include "platform/core/guard.h"
#include "platform/core/properties.h"
#include "platform/widgets/peer.h"

namespace {

QKeySequence Sequence(int shortCut) {
    const int key = QtKeyFromVirtualKey(shortCut & 0xFF);
    if (!key) return {};
    Qt::KeyboardModifiers mods;
    if (shortCut & 0x4000) mods |= Qt::ControlModifier;
    if (shortCut & 0x2000) mods |= Qt::ShiftModifier;
    if (shortCut & 0x8000) mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

// The letter after '&' in a caption, upper case, or 0.
QChar Mnemonic(const String& caption) {
    const QString c = QString::fromStdString(caption);
    for (qsizetype i = 0; i + 1 < c.size(); ++i) {
        if (c[i] == '&' && c[i + 1] != '&') return c[i + 1].toUpper();
        if (c[i] == '&') ++i;
    }
    return {};
}

// How long Alt with a letter waits for the main window to become active
// before it opens the drop-down all the same. openbox and metacity answer
// an activation within 50 ms here; ten times that allows for a loaded
// machine, and a window manager that never answers delays the menu by no
// more than this.
constexpr int kActivationWaitMs = 500;

// Runs `then` once `window` is the active window, or after the wait above;
// the event loop runs meanwhile.
void WhenActive(QWidget* window, std::function<void()> then) {
    if (QGuiApplication::focusWindow() == window->windowHandle()) return then();
    auto* wait = new QTimer(window);
    wait->setSingleShot(true);
    auto finish = [wait, then = std::move(then)] {
        if (!wait->property("done").toBool()) {
            wait->setProperty("done", true);
            wait->deleteLater();
            then();
        }
    };
    QObject::connect(wait, &QTimer::timeout, wait, finish);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, wait,
                     [window, finish](QWindow* w) {
                         if (w == window->windowHandle()) finish();
                     });
    wait->start(kActivationWaitMs);
}

}  // namespace

// Alt with a bar item's letter, pressed in any window of the application,
// opens that drop-down of the main window's menu (the toolkit's own
// mnemonics reach only the menu bar's window, and not on every platform).
class MenuKeys : public QObject {
  public:
    MenuKeys(TMainMenu* menu, QWidget* window) : menu_(menu), window_(window) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !window_ || !window_->isVisible()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() != Qt::AltModifier || !watched->isWidgetType()) return false;
        // Seen once, by the widget that has the keyboard, not again by each
        // parent it goes on to.
        if (QWidget* focus = QApplication::focusWidget(); focus && watched != focus) return false;
        QWidget* target = static_cast<QWidget*>(watched)->window();
        if (!target || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        for (TMenuItem* item : menu_->Items()->Items()) {
            const QChar m = Mnemonic(item->Caption());
            if (!m.isNull() && QtKeyFromVirtualKey(m.unicode()) == k->key()) {
                // Opened once the key has been seen by everyone: the menu
                // bar must know that Alt was not pressed alone, or its
                // release would close the drop-down again. And once the
                // main window is active: a screen reader does not read a
                // menu of a window that is not.
                QPointer<QWidget> window = window_;
                TMainMenu* menu = menu_;
                QTimer::singleShot(0, window, [window, menu, item] {
                    window->activateWindow();
                    window->raise();
                    WhenActive(window, [window, menu, item] {
                        if (window) menu->Popup(item);
                    });
                });
                return false;
            }
        }
        return false;
    }

  private:
    TMainMenu* menu_;
    QPointer<QWidget> window_;
};

String ShortCutToText(int shortCut) {
    return Sequence(shortCut).toString(QKeySequence::PortableText).toStdString();
}

// ---------------------------------------------------------------- TMenuItem

struct TMenuItem::DropDown {
    QPointer<QMenu> menu;
};

struct TMainMenu::BarOfWindow {
    QPointer<QMenuBar> bar;
};

TMenuItem::TMenuItem(TComponent* owner)
    : TComponent(owner), dropDown_(std::make_unique<DropDown>()) {}

TMenuItem::~TMenuItem() {
    if (parent_) std::erase(parent_->items_, this);
    for (TMenuItem* i : items_) i->parent_ = nullptr;
}

const TPropertyTable& TMenuItem::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TMenuItem>(nullptr)
            .Set("Caption", [](TMenuItem& m, R r) { m.SetCaption(r.Str()); })
            .Set("ShortCut",
                 [](TMenuItem& m, R r) { m.SetShortCut(static_cast<int>(r.Int(0, 0xFFFF))); })
            .Set("Enabled", [](TMenuItem& m, R r) { m.SetEnabled(r.Bool()); })
            .Event("OnClick", &TMenuItem::OnClick);
    return table;
}

String TMenuItem::PlaceIn(TComponent& parent) {
    if (parent.Holds() != TNesting::MenuItems) return "a menu item must lie in a menu";
    if (auto* menu = dynamic_cast<TMainMenu*>(&parent))
        menu->Items()->Add(this);
    else
        static_cast<TMenuItem&>(parent).Add(this);
    return {};
}

void TMenuItem::Add(TMenuItem* item) {
    item->parent_ = this;
    items_.push_back(item);
}

void TMenuItem::Click() {
    if (OnClick) Guard([&] { OnClick(this); });
}

void TMenuItem::ClickPath() {
    std::vector<TMenuItem*> path;
    for (TMenuItem* i = this; i && i->parent_; i = i->parent_) path.insert(path.begin(), i);
    for (TMenuItem* i : path) {
        if (!i->enabled_) return;
        i->Click();
    }
}

namespace {

void Reopen(QMenu* menu, QMenuBar* bar) {
    if (menu->isVisible() || !bar->isVisible()) return;
    menu->setProperty("reopening", true);
    bar->setActiveAction(menu->menuAction());
    menu->setProperty("reopening", false);
}

// Watches the bar for up to a second after a bar item's handler ran; once
// the bar has moved and stays put, an open drop-down is opened again under
// its item.
void FollowBar(QMenu* menu, QMenuBar* bar, QPoint before) {
    auto* watch = new QTimer(menu);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, menu, [=, ticks = 0, last = before]() mutable {
        const QPoint now = bar->mapToGlobal(QPoint());
        const bool settled = now != before && now == last;
        last = now;
        if (++ticks > 50 || !bar->isVisible() || settled) {
            watch->stop();
            watch->deleteLater();
            if (settled && menu->isVisible()) {
                menu->hide();
                Reopen(menu, bar);
            }
        }
    });
    watch->start();
}

}  // namespace

// ---------------------------------------------------------------- TMainMenu

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner), root_(nullptr), bar_(std::make_unique<BarOfWindow>()) {}

TMainMenu::~TMainMenu() {
    delete keys_;
    // The bar belongs to its window.
}

QMenuBar* TMainMenu::BuildMenuBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    bar_->bar = bar;
    // Qt would take F10 for the menu bar on some desktops; it is a shortcut here.
    bar->setNativeMenuBar(false);
    for (TMenuItem* top : root_.Items()) {
        QMenu* menu = bar->addMenu(QString::fromStdString(top->Caption()));
        top->dropDown_->menu = menu;
        QObject::connect(menu, &QMenu::aboutToShow, menu, [top, menu, bar] {
            if (menu->property("reopening").toBool()) return;
            const QPoint before = bar->mapToGlobal(QPoint());
            top->Click();
            // A handler that resizes the window (the covering step
            // maximises it) makes the toolkit drop the menu; it stays open.
            QTimer::singleShot(0, menu, [menu, bar] { Reopen(menu, bar); });
            // The window manager moves the window a moment later: the
            // drop-down follows its bar item there.
            FollowBar(menu, bar, before);
        });
        for (TMenuItem* item : top->Items()) {
            if (item->IsSeparator()) {
                menu->addSeparator();
                continue;
            }
            QString text = QString::fromStdString(item->Caption());
            // Shown beside the caption; the key itself is bound below, for
            // every window of the application.
            if (item->ShortCut())
                text += '\t' + QString::fromStdString(ShortCutToText(item->ShortCut()));
            QAction* a = menu->addAction(text);
            a->setEnabled(item->Enabled());
            QObject::connect(a, &QAction::triggered, a, [item] { item->Click(); });
        }
    }
    // The shortcuts belong to the bar, so that they go with it when the
    // window's menu is replaced or taken away.
    std::function<void(TMenuItem*)> bind = [&](TMenuItem* item) {
        if (item->ShortCut()) {
            auto* s = new QShortcut(Sequence(item->ShortCut()), bar);
            s->setContext(Qt::ApplicationShortcut);
            // The toolkit lets an application-wide key through a modal
            // dialog while one of the dialog's pop-ups (a completion list, a
            // drop-down) has the keyboard; the book's commands wait for the
            // dialog to close, as its Alt keys do.
            QObject::connect(s, &QShortcut::activated, s, [item] {
                if (QApplication::activeModalWidget()) return;
                item->ClickPath();
            });
        }
        for (TMenuItem* child : item->Items()) bind(child);
    };
    for (TMenuItem* top : root_.Items()) bind(top);
    delete keys_;
    keys_ = new MenuKeys(this, window);
    return bar;
}

// As the keyboard opens a drop-down: on its first item, which a screen
// reader then reads.
void TMainMenu::Popup(TMenuItem* barItem) {
    QMenuBar* bar = bar_->bar;
    QMenu* menu = barItem->dropDown_->menu;
    if (!bar || !menu) return;
    bar->setActiveAction(menu->menuAction());
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled() && a->isVisible()) {
            if (menu->isVisible()) menu->setActiveAction(a);
            break;
        }
}

void RegisterMenuClasses() {
    RegisterComponentClass<TMainMenu>();
    RegisterComponentClass<TMenuItem>();
}
