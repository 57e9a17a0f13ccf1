/*
 * Presents the platform's controls to assistive technology through Qt. An installed factory wraps
 * plain control widgets in an interface that lists their widget children first and their painted
 * graphic controls after them. Graphic controls have no widget of their own, so their interfaces
 * are made on demand and remembered in a shared map from control to Qt id. That map holds raw
 * pointers, so ForgetAccessible has to be called when a control goes away.
 */
#include "platform/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <map>

#include "platform/control.h"
#include "platform/peer.h"
#include "platform/stdctrls.h"

namespace {

// Interfaces of graphic controls, kept while their control lives.
std::map<TControl*, QAccessible::Id>& Graphics() {
    static std::map<TControl*, QAccessible::Id> ids;
    return ids;
}

QAccessibleInterface* ForGraphic(TControl* c);

// Stands for a control without a QObject behind it: it has no children, and its window comes from
// the parent's interface.
class GraphicAccessible : public QAccessibleInterface {
  public:
    explicit GraphicAccessible(TControl* c) : control_(c) {}
    // Looks up the address only and never follows the pointer, so it can answer after the control
    // has been forgotten.
    bool isValid() const override { return Graphics().count(control_) != 0; }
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
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QWidget* w = control_->Parent()->Handle();
        // Qt expects screen coordinates, while Left and Top count from the parent widget. With the
        // parent at (100, 50), a control at (10, 5) is reported at (110, 55).
        const QPoint origin = w->mapToGlobal(QPoint(control_->Left(), control_->Top()));
        return QRect(origin, QSize(control_->Width(), control_->Height()));
    }
    QAccessible::Role role() const override {
        if (dynamic_cast<TImage*>(control_)) return QAccessible::Graphic;
        if (dynamic_cast<TLabel*>(control_)) return QAccessible::StaticText;
        return QAccessible::Separator;
    }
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
    auto& ids = Graphics();
    auto it = ids.find(c);
    // Handing back the registered interface keeps one identity per control across repeated
    // queries.
    if (it != ids.end()) return QAccessible::accessibleInterface(it->second);
    auto* iface = new GraphicAccessible(c);
    // Registration passes ownership to Qt; only the id is kept here, and ForgetAccessible deletes
    // through it.
    ids[c] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

// A windowed control: its widget children as the toolkit reports them, then
// the graphic controls painted on it.
class ControlAccessible : public QAccessibleWidget {
  public:
    ControlAccessible(QWidget* w, TWinControl* c, QAccessible::Role role)
        : QAccessibleWidget(w, role), control_(c) {}
    // childCount, child and indexOfChild must share one numbering. With 2 widget children and 3
    // graphic controls, 0 and 1 are widgets, 2 to 4 are graphics, and 5 yields null.
    int childCount() const override {
        return QAccessibleWidget::childCount() +
               static_cast<int>(control_->GraphicControls().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) return QAccessibleWidget::child(index);
        const auto& g = control_->GraphicControls();
        const auto i = static_cast<std::size_t>(index - widgets);
        return i < g.size() ? ForGraphic(g[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The base class knows only widgets, so graphic children are found here by their control;
        // one no longer on this control's list gives -1.
        if (auto* gi = dynamic_cast<const GraphicAccessible*>(child)) {
            const auto& g = control_->GraphicControls();
            for (std::size_t i = 0; i < g.size(); ++i)
                if (g[i] == gi->Control())
                    return QAccessibleWidget::childCount() + static_cast<int>(i);
            return -1;
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QString::fromStdString(control_->AccessibleName());
        return QAccessibleWidget::text(t);
    }

  private:
    TWinControl* control_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Only the plain control widgets: buttons and lists keep the toolkit's
    // own interfaces, which already carry their names.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    TWinControl* c = ControlOf(w);
    // A control is exposed only through its own handle. Null leaves the widget to Qt's other
    // factories.
    if (!c || c->Handle() != w) return nullptr;
    return new ControlAccessible(w, c, QAccessible::Pane);
}

}  // namespace

// Call this before interfaces are queried: Qt caches the first one it makes for an object, so a
// later factory would not replace it.
void InstallAccessibility() {
    static bool done = false;
    if (done) return;
    done = true;
    QAccessible::installFactory(Factory);
}

// Does nothing for a control that was never queried. If an entry were left behind, a new control
// at the same address would inherit the old interface.
void ForgetAccessible(TControl* control) {
    auto& ids = Graphics();
    auto it = ids.find(control);
    if (it == ids.end()) return;
    const QAccessible::Id id = it->second;
    // The id was copied out because erasing invalidates the iterator. Erasing before the delete
    // makes isValid false while Qt disposes of the interface.
    ids.erase(it);
    QAccessible::deleteAccessibleInterface(id);
}
