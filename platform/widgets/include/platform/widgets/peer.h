#pragma once

// The widget behind a windowed control, and the window behind a form. Only
// the platform layer sees them (and tests, through platform/testing).

#include <QColor>
#include <QMouseEvent>
#include <QWidget>

#include "platform/widgets/canvas.h"
#include "platform/widgets/control.h"

class TForm;

// What the public headers keep of the toolkit to themselves.
struct TPeerAccess {
    static QWidget* Widget(const TWinControl& control) { return control.widget_; }
    static void Give(TWinControl& control, QWidget* widget) { control.SetWidget(widget); }
    static QWidget* Window(const TForm& form);
};

inline QWidget* WidgetOf(const TWinControl& control) {
    return TPeerAccess::Widget(control);
}
// Every windowed control gives it its widget from its constructor: a
// ControlWidget, or one of the toolkit's own kind. Takes ownership.
inline void GiveWidget(TWinControl& control, QWidget* widget) {
    TPeerAccess::Give(control, widget);
}
// The form's top-level window; WidgetOf(form) is its client area.
inline QWidget* WindowOf(const TForm& form) {
    return TPeerAccess::Window(form);
}

inline QColor Q(TColor c) {
    return QColor::fromRgb(ColorToRGB(c));
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
TMouseButton ButtonFromQt(Qt::MouseButton b);
// Windows virtual-key codes, which layouts and handlers use for keys.
int VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(int vk);

class ControlWidget : public QWidget {
  public:
    ControlWidget(TWinControl* owner, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    TWinControl* Owner() const { return owner_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    TWinControl* owner_;
};

// Finds the control behind a widget, or null.
TWinControl* ControlOf(const QWidget* w);
