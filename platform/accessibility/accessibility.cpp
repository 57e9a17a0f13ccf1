#include "platform/accessibility/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/widgets/accessible_graphics.h"
#include "platform/widgets/control.h"
#include "platform/widgets/form.h"
#include "platform/widgets/peer.h"

namespace {

// Ornament, and what says it is nothing to the reader (the bevels that only
// frame things), are left out of the tree.
bool Silent(const TControl* c) {
    return c->Decorative() || c->AccessibleRole() == arNone;
}

QAccessible::Role RoleOf(const TControl* c) {
    switch (c->AccessibleRole()) {
        case arPane:
            return QAccessible::Pane;
        case arGraphic:
            return QAccessible::Graphic;
        case arText:
            return QAccessible::StaticText;
        case arNone:
        case arSeparator:
            break;
    }
    return QAccessible::Separator;
}

// The form whose top-level window this is, or null.
TForm* FormOfWindow(const QWidget* w) {
    if (!w || !w->isWindow()) return nullptr;
    for (QObject* o : w->children())
        if (o->isWidgetType())
            if (auto* f = dynamic_cast<TForm*>(ControlOf(static_cast<QWidget*>(o)))) return f;
    return nullptr;
}

class GraphicAccessible : public QAccessibleInterface {
  public:
    explicit GraphicAccessible(TControl* c) : control_(c) {}
    bool isValid() const override { return GraphicInterface(control_) != 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return control_->Parent()
                   ? QAccessible::queryAccessibleInterface(control_->Parent()->Handle())
                   : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QString::fromStdString(control_->AccessibleName());
        if (t == QAccessible::Description)
            return QString::fromStdString(control_->AccessibleDescription());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QWidget* w = control_->Parent()->Handle();
        const QPoint origin = w->mapToGlobal(QPoint(control_->Left(), control_->Top()));
        return QRect(origin, QSize(control_->Width(), control_->Height()));
    }
    QAccessible::Role role() const override { return RoleOf(control_); }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !control_->Visible();
        s.disabled = !control_->Enabled();
        return s;
    }
    TControl* Control() const { return control_; }

  private:
    TControl* control_;
};

QAccessibleInterface* ForGraphic(TControl* c) {
    if (const unsigned id = GraphicInterface(c)) return QAccessible::accessibleInterface(id);
    auto* iface = new GraphicAccessible(c);
    KeepGraphicInterface(c, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

// A windowed control: its widget children as the toolkit reports them, then
// the graphic controls painted on it, ornament left out.
class ControlAccessible : public QAccessibleWidget {
  public:
    ControlAccessible(QWidget* w, TWinControl* c) : QAccessibleWidget(w, RoleOf(c)), control_(c) {}
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto kids = Children();
        return index >= 0 && index < int(kids.size()) ? kids[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto kids = Children();
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (kids[i] == child ||
                (child && child->object() && kids[i]->object() == child->object()))
                return int(i);
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QString::fromStdString(control_->AccessibleName());
        return QAccessibleWidget::text(t);
    }

  private:
    std::vector<QAccessibleInterface*> Children() const {
        std::vector<QAccessibleInterface*> out;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            if (!c) continue;
            const QObject* o = c->object();
            const TWinControl* owner =
                o && o->isWidgetType() ? ControlOf(static_cast<const QWidget*>(o)) : nullptr;
            if (owner && Silent(owner)) continue;
            out.push_back(c);
        }
        for (TControl* g : control_->GraphicControls())
            if (!Silent(g)) out.push_back(ForGraphic(g));
        return out;
    }

    TWinControl* control_;
};

// A window of the book: a frame, or a dialog for the dialog-bordered ones.
class FormAccessible : public QAccessibleWidget {
  public:
    FormAccessible(QWidget* w, TForm* f)
        : QAccessibleWidget(
              w, f->BorderStyle() == bsDialog ? QAccessible::Dialog : QAccessible::Window) {}
};

// A caption as it is heard: without the mnemonic (a lone "&Q" goes with its
// letter), without the shortcut after the tab, and without padding; a word
// spaced out letter by letter ("자      서") is closed up.
QString SpokenCaption(const QString& caption) {
    QString c = caption.section('\t', 0, 0);
    QString out;
    for (qsizetype i = 0; i < c.size(); ++i) {
        if (c[i] != '&') {
            out += c[i];
        } else if (i + 1 < c.size() && c[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (i + 1 < c.size() && c[i + 1].isLetter() && c[i + 1].unicode() < 128 &&
                   (i + 2 >= c.size() || c[i + 2].isSpace()) && (i == 0 || c[i - 1].isSpace())) {
            ++i;
        }
    }
    const QStringList words = out.simplified().split(' ', Qt::SkipEmptyParts);
    const bool spacedOut =
        words.size() > 1 &&
        std::all_of(words.begin(), words.end(), [](const QString& w) { return w.size() == 1; });
    return words.join(spacedOut ? QString() : QStringLiteral(" "));
}

// The key that runs a menu item: its shortcut, or Alt with the bar item's letter.
QString MenuKey(const QAction* a) {
    const QString shortcut = a->text().section('\t', 1);
    if (!shortcut.isEmpty()) return shortcut;
    const QString t = a->text();
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == '&' && t[i + 1] != '&') return QStringLiteral("Alt+") + t[i + 1].toUpper();
        if (t[i] == '&') ++i;
    }
    return {};
}

// An item of the book's main menu, named as it is heard; the shortcut is
// the item's key, not part of its name.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    explicit MenuItemAccessible(QAction* a) : action_(a) {}
    bool isValid() const override { return action_ && Owner(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        QWidget* o = Owner();
        return o ? o->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(Owner());
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu()
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* c) const override {
        return c && action_->menu() && c->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return SpokenCaption(action_->text());
        if (t == QAccessible::Accelerator) return MenuKey(action_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QRect r;
        if (auto* bar = qobject_cast<QMenuBar*>(Owner())) r = bar->actionGeometry(action_);
        if (auto* menu = qobject_cast<QMenu*>(Owner())) r = menu->actionGeometry(action_);
        return r.isNull() ? r : QRect(Owner()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        QWidget* o = Owner();
        s.disabled = !action_->isEnabled();
        s.invisible = !action_->isVisible() || !o || !o->isVisible();
        s.focusable = !action_->isSeparator();
        s.hasPopup = action_->menu() != nullptr;
        if (auto* bar = qobject_cast<QMenuBar*>(o)) s.focused = bar->activeAction() == action_;
        if (auto* menu = qobject_cast<QMenu*>(o)) s.focused = menu->activeAction() == action_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override {
        if (action_->isSeparator()) return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action_->isEnabled()) return;
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction()) {
            if (auto* bar = qobject_cast<QMenuBar*>(Owner())) bar->setActiveAction(action_);
            if (auto* menu = qobject_cast<QMenu*>(Owner())) menu->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override {
        const QString key = MenuKey(action_);
        return key.isEmpty() ? QStringList() : QStringList{key};
    }

  private:
    // The bar or drop-down the item sits in.
    QWidget* Owner() const {
        if (!action_) return nullptr;
        for (QObject* o : action_->associatedObjects())
            if (qobject_cast<QMenuBar*>(o) || qobject_cast<QMenu*>(o))
                return static_cast<QWidget*>(o);
        return nullptr;
    }

    QPointer<QAction> action_;
};

// The program as assistive technology lists it: by the book's title. (The
// toolkit's application name also names the windows' class for the desktop,
// which must stay the program's file name.)
class BookAccessible : public QAccessibleApplication {
  public:
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && ProgramName())
            if (const String name = ProgramName()(); !name.empty())
                return QString::fromStdString(name);
        return QAccessibleApplication::text(t);
    }

    static std::function<String()>& ProgramName() {
        static std::function<String()> name;
        return name;
    }
};

// An action of a menu that one of the book's windows carries.
bool BookMenuAction(QObject* object) {
    for (QObject* o = object; o; o = o->parent())
        if (o->isWidgetType() && FormOfWindow(static_cast<QWidget*>(o))) return true;
    return false;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object) return nullptr;
    if (object == qApp) return new BookAccessible;
    if (className == QLatin1String("QAction"))
        return BookMenuAction(object) ? new MenuItemAccessible(static_cast<QAction*>(object))
                                      : nullptr;
    // Only the plain control widgets and the windows: buttons and lists keep
    // the toolkit's own interfaces, which already carry their names.
    if (className != QLatin1String("QWidget") || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (TForm* f = FormOfWindow(w)) return new FormAccessible(w, f);
    TWinControl* c = ControlOf(w);
    if (!c || c->Handle() != w) return nullptr;
    return new ControlAccessible(w, c);
}

}  // namespace

void InstallAccessibility(std::function<String()> programName) {
    BookAccessible::ProgramName() = std::move(programName);
    static bool done = false;
    if (done) return;
    done = true;
    QAccessible::installFactory(Factory);
}
