#pragma once

// The widget behind a windowed control. Only the platform layer sees it.

#include <QColor>
#include <QMouseEvent>
#include <QWidget>

#include "platform/widgets/control.h"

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
