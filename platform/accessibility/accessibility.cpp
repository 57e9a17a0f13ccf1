#include "platform/accessibility/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/accessibility/spoken.h"
#include "platform/widgets/accessible_graphics.h"
#include "platform/widgets/buttons.h"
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

// A control's name and description as they are heard.
QString TextOf(const TControl* c, QAccessible::Text t) {
    if (t == QAccessible::Name) return SpokenName(QString::fromStdString(c->AccessibleName()));
    if (t == QAccessible::Description)
        return SpokenText(QString::fromStdString(c->AccessibleDescription()));
    return {};
}

// A text of several lines, as heard, on one line: each line a sentence.
QString SpokenLine(const QString& heard) {
    QStringList lines = heard.split('\n');
    lines.removeAll(QString());
    return lines.join(' ');
}

// A widget that a sibling of it, or of a widget it lies on, covers whole
// (the cover's buttons under the grey panel): the keyboard still reaches
// it, the eye does not.
bool Covered(const QWidget* w) {
    QRect r = w->rect();
    for (const QWidget* at = w; at && !at->isWindow(); at = at->parentWidget()) {
        r.translate(at->pos());
        const QWidget* parent = at->parentWidget();
        if (!parent) break;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i < siblings.size();
             ++i) {
            const QObject* o = siblings[i];
            if (!o->isWidgetType()) continue;
            const auto* s = static_cast<const QWidget*>(o);
            if (!s->isWindow() && s->isVisible() && s->geometry().contains(r)) return true;
        }
        r = r.intersected(parent->rect());
    }
    return false;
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
                   ? QAccessible::queryAccessibleInterface(WidgetOf(*control_->Parent()))
                   : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // A picture that shows words (a page) is named by them: a braille
    // display and flat review show a picture by its name alone, and the
    // words begin with the page's title.
    QString text(QAccessible::Text t) const override {
        const QString words = control_->AccessibleRole() == arGraphic
                                  ? SpokenLine(TextOf(control_, QAccessible::Description))
                                  : QString();
        if (t == QAccessible::Name) return words.isEmpty() ? TextOf(control_, t) : words;
        if (t == QAccessible::Description) return words.isEmpty() ? TextOf(control_, t) : QString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QWidget* w = WidgetOf(*control_->Parent());
        const QPoint origin = w->mapToGlobal(QPoint(control_->Left(), control_->Top()));
        // Never empty: assistive technology decides once, by the first
        // size it sees, whether the control has a place on screen at all,
        // and an empty label that gets its text later must keep one.
        return QRect(origin, QSize(control_->Width(), control_->Height()).expandedTo(QSize(1, 1)));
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

// A part of a control drawn as a button of its own (the media player's
// bar): a button that the pointer presses and the keyboard never reaches,
// pressed here through its action.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    PartAccessible(TWinControl* c, int index) : control_(c), index_(index) {
        toldDisabled_ = state().disabled;
    }
    bool isValid() const override { return control_ && index_ < control_->AccessibleParts(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return WidgetOf(*control_)->window()->windowHandle(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(WidgetOf(*control_));
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // Flat review, the one way to reach a part, reads its name alone: the
    // name says when it cannot be pressed.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return {};
        const QString name =
            SpokenName(QString::fromStdString(control_->AccessiblePartName(index_)));
        return state().disabled ? name + QStringLiteral(", 누를 수 없음") : name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const TRect r = control_->AccessiblePartRect(index_);
        return QRect(WidgetOf(*control_)->mapToGlobal(QPoint(r.Left, r.Top)),
                     QSize(r.Width(), r.Height()));
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.disabled = !control_->Enabled() || !control_->AccessiblePartEnabled(index_);
        s.invisible = !WidgetOf(*control_)->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    // Tells assistive technology, which keeps the state it was last told,
    // when the part has come to work or stopped working.
    void TellState() {
        const bool disabled = state().disabled;
        if (disabled == toldDisabled_) return;
        toldDisabled_ = disabled;
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent e(this, changed);
        QAccessible::updateAccessibility(&e);
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && !state().disabled) control_->PressAccessiblePart(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    TWinControl* control_;
    int index_;
    bool toldDisabled_ = true;
};

std::map<std::pair<const TControl*, int>, QAccessible::Id>& PartIds() {
    static std::map<std::pair<const TControl*, int>, QAccessible::Id> ids;
    return ids;
}

QAccessibleInterface* ForPart(TWinControl* c, int index) {
    auto& ids = PartIds();
    if (const auto it = ids.find({c, index}); it != ids.end())
        return QAccessible::accessibleInterface(it->second);
    auto* iface = new PartAccessible(c, index);
    ids[{c, index}] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

void TellParts(const TControl& c) {
    auto* windowed = dynamic_cast<TWinControl*>(const_cast<TControl*>(&c));
    if (!windowed || !QAccessible::isActive()) return;
    for (int i = 0; i < windowed->AccessibleParts(); ++i)
        static_cast<PartAccessible*>(ForPart(windowed, i))->TellState();
}

void ForgetParts(const TControl* c) {
    auto& ids = PartIds();
    for (auto it = ids.begin(); it != ids.end();) {
        if (it->first.first == c) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = ids.erase(it);
        } else {
            ++it;
        }
    }
}

// A push button or a radio button of the book: the toolkit's widget, with
// the texts, the covering and the press of the control.
class ButtonAccessible : public QAccessibleWidget {
  public:
    ButtonAccessible(QAbstractButton* w, TWinControl* c, QAccessible::Role role)
        : QAccessibleWidget(w, role), control_(c) {}
    // Words the button says (a palette entry's page) are its name: a
    // braille display shows a button by its name alone, and the name is
    // said once, not again at the head of the words.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString words = SpokenLine(TextOf(control_, QAccessible::Description));
            const QString name = TextOf(control_, QAccessible::Name);
            if (words.isEmpty()) return name;
            return words.startsWith(name) ? words : name + QStringLiteral(". ") + words;
        }
        if (t == QAccessible::Description) return {};
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* b = static_cast<const QAbstractButton*>(widget());
        if (role() == QAccessible::RadioButton) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        s.pressed = b->isDown();
        if (!s.invisible && Covered(widget())) s.offscreen = true;
        return s;
    }
    QStringList actionNames() const override {
        if (!widget()->isEnabled()) return {};
        return {role() == QAccessible::RadioButton ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!widget()->isEnabled()) return;
        if (name == pressAction() || name == toggleAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    TWinControl* control_;
};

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
    // A window's face says nothing: the window says its name and words,
    // and a screen reader names every named pane it passes on the way to
    // what comes on view.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Description)
            return dynamic_cast<const TForm*>(control_) ? QString() : TextOf(control_, t);
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!s.invisible && Covered(widget())) s.offscreen = true;
        return s;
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
        for (int i = 0; i < control_->AccessibleParts(); ++i) out.push_back(ForPart(control_, i));
        return out;
    }

    TWinControl* control_;
};

// A window of the book: a frame, or a dialog for the dialog-bordered ones.
class FormAccessible : public QAccessibleWidget {
  public:
    FormAccessible(QWidget* w, TForm* f) : QAccessibleWidget(w, QAccessible::Window), form_(f) {}
    // Asked for when read: the words are given once the window is built.
    QAccessible::Role role() const override {
        return form_->BorderStyle() == bsDialog || form_->Described() ? QAccessible::Dialog
                                                                      : QAccessible::Window;
    }
    // What the window says (a window with words of its own: help, dedication,
    // about) is its description, which a screen reader reads when the
    // window comes up; such a window is a dialog to it, which a braille
    // display shows with its words (a frame only by its name).
    QString text(QAccessible::Text t) const override {
        // On one line: a braille display shows the words as one line, which
        // a line break would cut; the full stops give speech its pauses.
        if (t == QAccessible::Description) return SpokenLine(TextOf(form_, t));
        if (t == QAccessible::Name) return TextOf(form_, t);
        return QAccessibleWidget::text(t);
    }

  private:
    TForm* form_;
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
    // Screen readers take the binding as "mnemonic;path;shortcut": a lone
    // key would be read as the path, which is never spoken.
    QStringList keyBindingsForAction(const QString&) const override {
        const QString shortcut = action_->text().section('\t', 1);
        const QString key = MenuKey(action_);
        if (key.isEmpty()) return {};
        return {(shortcut.isEmpty() ? key : QString()) + QStringLiteral(";;") + shortcut};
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
                return SpokenName(QString::fromStdString(name));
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
    if (!object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String("QPushButton") || className == QLatin1String("QRadioButton")) {
        TWinControl* c = ControlOf(w);
        if (!c || WidgetOf(*c) != w) return nullptr;
        return new ButtonAccessible(
            static_cast<QAbstractButton*>(w), c,
            dynamic_cast<TRadioButton*>(c) ? QAccessible::RadioButton : QAccessible::Button);
    }
    // The plain control widgets and the windows; lists keep the toolkit's
    // own interfaces, which carry their names.
    if (className != QLatin1String("QWidget")) return nullptr;
    if (TForm* f = FormOfWindow(w)) return new FormAccessible(w, f);
    TWinControl* c = ControlOf(w);
    if (!c || WidgetOf(*c) != w) return nullptr;
    return new ControlAccessible(w, c);
}

// How long the keyboard may take to reach a window that has just come up.
// openbox and metacity make a new window active within 50 ms here; twenty
// times that allows for a loaded machine, and a window manager that never
// answers only delays a page by this much.
constexpr int kSettleMs = 1000;

// Where the keyboard is going. A handler may bring up several windows in a
// row (the open-book command: part 1, its palette, the contents and the
// dedication); each takes the keyboard as it appears, and the window manager
// makes them active one after the other once the handler is done. Until the
// last of them is active, what the toolkit tells of the others' activation
// and focus is held back: a screen reader would read each, and they are
// gone from under the reader's hands at once.
class Keyboard;
Keyboard* TheKeyboard();

class Keyboard : public QObject {
  public:
    Keyboard() {
        qApp->installEventFilter(this);
        deadline_.setSingleShot(true);
        deadline_.callOnTimeout(this, [this] { Arrived(); });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (Settled()) Arrived();
        });
        QAccessible::installUpdateHandler(&Keyboard::Update);
    }

    bool Settled() const {
        return !awaited_ || !awaited_->isVisible() || !deadline_.isActive() ||
               QGuiApplication::focusWindow() == awaited_->windowHandle();
    }
    // The object whose focus the screen reader has been told of since the
    // event loop last ran: it reads that object as it is once the handler
    // has done.
    QObject* JustTold() const { return justTold_; }
    // Counts the focus changes the screen reader has been told of.
    unsigned FocusesTold() const { return focusesTold_; }
    void Told(QObject* o) {
        ++focusesTold_;
        if (!justTold_) QTimer::singleShot(0, this, [this] { justTold_ = nullptr; });
        justTold_ = o;
    }
    // Runs `then` once the keyboard has settled, from the event loop.
    void WhenSettled(std::function<void()> then) {
        waiting_.push_back(std::move(then));
        Poll();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn && watched->isWidgetType()) {
            focused_ = static_cast<QWidget*>(watched);
            focusReason_ = static_cast<QFocusEvent*>(e)->reason();
        }
        const bool asked =
            e->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == kKeyboardAsked;
        if ((e->type() == QEvent::Show || asked) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && watched->property(kBookWindow).toBool() &&
            QGuiApplication::focusWindow() != static_cast<QWidget*>(watched)->windowHandle()) {
            awaited_ = static_cast<QWidget*>(watched);
            deadline_.start(kSettleMs);
        }
        return false;
    }

  private:
    static void Update(QAccessibleEvent* e) {
        // Qt 6.4 sends a change of name or description with the object in
        // place of the text, which Orca 43 fails on when it presents it:
        // for the object it presents as focused, and for every change of
        // description. Any other name change only makes the screen reader
        // forget the name it keeps, so that it reads the new one.
        if (e->type() == QAccessible::DescriptionChanged) return;
        if (e->type() == QAccessible::NameChanged && e->accessibleInterface() == LastFocus())
            return;
        if (!Held(e)) {
            if (e->type() == QAccessible::Focus) LastFocus() = e->accessibleInterface();
            const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
            QAccessible::updateAccessibility(e);
            QAccessible::installUpdateHandler(self);
            if (e->type() == QAccessible::Focus) TheKeyboard()->Told(e->object());
        }
    }
    // Compared only, never used: it may be gone.
    static QAccessibleInterface*& LastFocus() {
        static QAccessibleInterface* last = nullptr;
        return last;
    }
    // Focus or activation in a window of the book that the keyboard only
    // passes through.
    static bool Held(QAccessibleEvent* e);

    void Poll() {
        if (!scheduled_ && !waiting_.empty() && Settled()) {
            scheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                scheduled_ = false;
                if (Settled()) Arrived();
            });
        }
    }
    void Arrived() {
        deadline_.stop();
        awaited_ = nullptr;
        auto run = std::move(waiting_);
        waiting_.clear();
        for (auto& f : run) f();
    }

    QPointer<QWidget> awaited_;
    // The widget that last took the keyboard, and why.
    QPointer<QWidget> focused_;
    Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
    QTimer deadline_;
    std::vector<std::function<void()>> waiting_;
    bool scheduled_ = false;
    QPointer<QObject> justTold_;
    unsigned focusesTold_ = 0;
};

Keyboard* TheKeyboard() {
    static Keyboard* k = nullptr;
    if (!k && qApp) k = new Keyboard;
    return k;
}

bool Keyboard::Held(QAccessibleEvent* e) {
    Keyboard* k = TheKeyboard();
    if (!k) return false;
    // A window made active hands the keyboard back to the control that had
    // it: on the covered cover that is a button nobody can see, which a
    // screen reader would name as if it could be seen. The window is told;
    // the button is heard once the reader moves to it.
    if (e->type() == QAccessible::Focus && k->focused_ && e->object() == k->focused_ &&
        k->focusReason_ == Qt::ActiveWindowFocusReason && Covered(k->focused_))
        return true;
    if (k->Settled()) return false;
    bool activation = e->type() == QAccessible::Focus;
    if (e->type() == QAccessible::StateChanged) {
        const auto changed = static_cast<QAccessibleStateChangeEvent*>(e)->changedStates();
        activation = changed.active || changed.focused;
    }
    if (!activation) return false;
    QAccessibleInterface* iface = e->accessibleInterface();
    QWindow* w = iface ? iface->window() : nullptr;
    const QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == w) window = top;
    return window && window != k->awaited_ && window->property(kBookWindow).toBool();
}

// What the reader is told when something comes on view (a page). Qt 6.4
// and Orca 43 share one way to say it: the focus moving to it, which Orca
// presents with the object's name and description (a change of name or
// description Qt 6.4 sends with the object in place of the text). It is
// told once the keyboard has settled, after what Orca says of the window
// that has the keyboard then; not when the control with the keyboard says
// it already (a palette entry whose page this is), nor over a window that
// speaks for itself (the dedication).
class Announcer {
  public:
    void Announce(const TControl& c) {
        Keyboard* k = TheKeyboard();
        if (!k || !QAccessible::isActive()) return;
        const bool queued = pending_ != nullptr;
        pending_ = &c;
        // A control that takes the keyboard as it shows the page (an entry
        // reached with an arrow key) is read with the page's words.
        if (!queued) toldWithFocus_ = k->JustTold();
        // After the handler that showed it, and whatever it shows next.
        if (!queued) QTimer::singleShot(0, qApp, [this, k] { k->WhenSettled([this] { Tell(); }); });
    }
    void Forget(const TControl* c) {
        if (c == pending_) pending_ = nullptr;
    }

  private:
    void Tell() {
        const TControl* c = pending_;
        pending_ = nullptr;
        if (!c || !QAccessible::isActive()) return;
        if (const TForm* f = FormOfWindow(QApplication::activeWindow());
            f && !f->AccessibleDescription().empty())
            return;
        const String words = c->AccessibleDescription();
        QWidget* focus = QApplication::focusWidget();
        const TWinControl* owner = focus ? ControlOf(focus) : nullptr;
        if (owner && !words.empty() && owner->AccessibleDescription() == words) {
            if (toldWithFocus_ == focus) return;
            // Chosen where it stood (Space, Home on the first entry): the
            // reader has heard the entry already, without its page, and a
            // screen reader does not present the focus it is on again.
            // It is led there from the entry's window.
            FocusOn(QAccessible::queryAccessibleInterface(focus->parentWidget()));
            BackToKeyboard(focus);
            return;
        }
        auto* control = const_cast<TControl*>(c);
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (!windowed && (!c->Parent() || !WidgetOf(*c->Parent())->isVisible())) return;
        QAccessibleInterface* page =
            windowed ? QAccessible::queryAccessibleInterface(WidgetOf(*windowed))
                     : ForGraphic(control);
        FocusOn(page);
        // The screen reader now takes the page for where the keyboard is;
        // what it reports as that (where-am-I) and the next keys' answers
        // belong to the control that has the keyboard: it is told again.
        if (focus && owner && focus->isVisible() && !Covered(focus) &&
            focus->window() == QApplication::activeWindow())
            BackToKeyboard(focus, page ? QAccessible::uniqueId(page) : 0);
    }
    // Orca 43 drops a focus change that a later one follows before it has
    // read it: the control with the keyboard is told once the page has
    // been taken up, unless the keyboard has moved meanwhile. When the
    // window manager has given the same control the keyboard again just
    // after the page (a window passed through on the way), the page may
    // have been dropped: it is told once more.
    void BackToKeyboard(QWidget* focus, QAccessible::Id page = 0) {
        Keyboard* k = TheKeyboard();
        QTimer::singleShot(
            kBackToKeyboardMs, qApp,
            [this, k, page, focus = QPointer<QWidget>(focus), told = k->FocusesTold()] {
                if (!focus || pending_ || QApplication::focusWidget() != focus) return;
                if (k->FocusesTold() == told) {
                    FocusOn(QAccessible::queryAccessibleInterface(focus));
                } else if (page && k->FocusesTold() == told + 1 && k->JustTold() == nullptr) {
                    // Only the control's own second arrival: once the
                    // keyboard has been elsewhere, the page is old news.
                    if (QAccessibleInterface* p = QAccessible::accessibleInterface(page)) {
                        FocusOn(p);
                        BackToKeyboard(focus);
                    }
                }
            });
    }
    // Long enough for Orca to take up the page and begin reading it on a
    // loaded machine; short enough to come before the reader's next key.
    static constexpr int kBackToKeyboardMs = 600;
    static void FocusOn(QAccessibleInterface* iface) {
        if (!iface) return;
        QAccessibleEvent e(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&e);
    }

    const TControl* pending_ = nullptr;
    QPointer<QObject> toldWithFocus_;
};

Announcer& TheAnnouncer() {
    static Announcer a;
    return a;
}

}  // namespace

void InstallAccessibility(std::function<String()> programName) {
    BookAccessible::ProgramName() = std::move(programName);
    static bool done = false;
    if (done) return;
    done = true;
    QAccessible::installFactory(Factory);
    TheKeyboard();
    SetAccessibleChangeHandlers(
        [](const TControl& c) {
            if (!QAccessible::isActive() || !GraphicInterface(&c)) return;
            QAccessibleEvent e(ForGraphic(const_cast<TControl*>(&c)), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&e);
        },
        TellParts,
        // A screen reader keeps what it was told of an object, and of
        // whether it can be seen Qt 6.4 tells it only half (showing, not
        // visible): a picture shown or hidden is a new object to it, and
        // its control has other children.
        [](const TControl& c) {
            if (!GraphicInterface(&c) || !c.Parent()) return;
            DropGraphicInterface(&c);
            if (!QAccessible::isActive()) return;
            QAccessibleEvent e(WidgetOf(*c.Parent()), QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&e);
        });
    SetReaderAnnouncer([](const TControl& c) { TheAnnouncer().Announce(c); },
                       [](const TControl* c) {
                           TheAnnouncer().Forget(c);
                           ForgetParts(c);
                       });
}
