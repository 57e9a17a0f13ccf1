/*
 * Joins the toolkit's widgets to the book's controls. A ControlWidget passes its paint and mouse
 * events to the TWinControl that owns it, turning buttons, modifiers and positions into the
 * controls' own types on the way. It also stores its owner as a property on itself, which
 * ControlOf reads back from a plain QWidget and Frontmost uses to tell controls from other
 * children. The key functions translate between toolkit keys and virtual-key codes in both
 * directions.
 */
#include "platform/widgets/peer.h"

#include <QPainter>

TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s;
    s.shift = mods & Qt::ShiftModifier;
    s.ctrl = mods & Qt::ControlModifier;
    s.alt = mods & Qt::AltModifier;
    s.left = buttons & Qt::LeftButton;
    s.right = buttons & Qt::RightButton;
    s.middle = buttons & Qt::MiddleButton;
    return s;
}

TMouseButton ButtonFromQt(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton:
            return mbRight;
        case Qt::MiddleButton:
            return mbMiddle;
        // Left stands in for everything else, the extra buttons and "no button" included.
        default:
            return mbLeft;
    }
}

namespace {
// Searched from the top both ways: Return and Enter both give 13, but 13 gives back Return, which
// comes first.
const std::pair<int, int> kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},    {Qt::Key_Pause, 19},
    {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},   {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},      {Qt::Key_Home, 36},    {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},    {Qt::Key_Down, 40},    {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
};
}  // namespace

// Letters, digits and F1 to F24 are runs in both numberings, so an offset is enough: F5 gives 112
// + 4 = 116. A key with no code gives 0.
int VirtualKeyFromQt(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    for (const auto& [qt, vk] : kKeys)
        if (qt == k) return vk;
    return 0;
}

// Letters must come in upper case: 'p' is 112 and would give F1. An unknown code gives 0.
int QtKeyFromVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 112 && vk <= 135) return Qt::Key_F1 + (vk - 112);
    for (const auto& [qt, v] : kKeys)
        if (v == vk) return qt;
    return 0;
}

namespace {
const char* const kOwnerProperty = "byeolmuriControl";
}

ControlWidget::ControlWidget(TWinControl* owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), owner_(owner) {
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    // The toolkit no longer clears the background first, so painting must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setProperty(kOwnerProperty, QVariant::fromValue(static_cast<void*>(owner)));
}

TWinControl* ControlOf(const QWidget* w) {
    return w ? static_cast<TWinControl*>(w->property(kOwnerProperty).value<void*>()) : nullptr;
}

void ControlWidget::paintEvent(QPaintEvent*) {
    TCanvas p(this);
    // The face goes first, as it would cover the graphics.
    owner_->PaintFace(p);
    owner_->PaintGraphics(p);
}

// Every event is accepted: a control's pointer events never reach its parent.
void ControlWidget::mousePressEvent(QMouseEvent* e) {
    e->accept();
    const QPoint pt = e->position().toPoint();
    owner_->WidgetMouseDown(ButtonFromQt(e->button()), ShiftFromQt(e->modifiers(), e->buttons()),
                            pt.x(), pt.y());
}
void ControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const QPoint pt = e->position().toPoint();
    // On release the toolkit's button set no longer holds the button let go; only the first
    // argument names it.
    owner_->WidgetMouseUp(ButtonFromQt(e->button()), ShiftFromQt(e->modifiers(), e->buttons()),
                          pt.x(), pt.y());
}
void ControlWidget::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    const QPoint pt = e->position().toPoint();
    owner_->WidgetMouseMove(ShiftFromQt(e->modifiers(), e->buttons()), pt.x(), pt.y());
}
void ControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // The toolkit sends this in place of the second press, which the control would otherwise miss.
    mousePressEvent(e);
}

bool TWinControl::Frontmost() const {
    const QWidget* parent = widget_->parentWidget();
    if (!parent) return true;
    const QObjectList& siblings = parent->children();
    // Children are listed from back to front, so only those after this widget can cover it. Hidden
    // controls count too; separate windows and widgets without a control do not.
    for (auto i = siblings.indexOf(widget_) + 1; i < siblings.size(); ++i)
        if (siblings[i]->isWidgetType() && !static_cast<QWidget*>(siblings[i])->isWindow() &&
            ControlOf(static_cast<QWidget*>(siblings[i])))
            return false;
    return true;
}
