#pragma once

// Driving the book's windows with real input in tests.

#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <string>
#include <vector>

#include "platform/widgets/form.h"
#include "platform/widgets/peer.h"

// The form a control lies on.
inline TForm* FormOf(TControl* c) {
    for (TControl* p = c; p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p)) return f;
    return nullptr;
}

// A point of a control, in its window's coordinates.
inline QPoint WindowPoint(TControl* c, int x, int y) {
    TForm* f = FormOf(c);
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w != f)
        return WidgetOf(*w)->mapTo(WindowOf(*f), QPoint(x, y));
    TWinControl* parent = c == f ? f : c->Parent();
    const int dx = c == f ? 0 : c->Left(), dy = c == f ? 0 : c->Top();
    return WidgetOf(*parent)->mapTo(WindowOf(*f), QPoint(dx + x, dy + y));
}

inline void MoveTo(TControl* c, int x, int y) {
    QTest::mouseMove(WindowOf(*FormOf(c))->windowHandle(), WindowPoint(c, x, y));
}

inline void PressOn(TControl* c, int x, int y) {
    QTest::mousePress(WindowOf(*FormOf(c))->windowHandle(), Qt::LeftButton, {},
                      WindowPoint(c, x, y));
}

inline void ClickOn(TControl* c, int x, int y) {
    QTest::mouseClick(WindowOf(*FormOf(c))->windowHandle(), Qt::LeftButton, {},
                      WindowPoint(c, x, y));
}

// Makes a window the active one, as the reader's click would.
inline bool Activate(TForm* f) {
    WindowOf(*f)->activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == WindowOf(*f); }, 2000);
}

// Windowed children of a control from the bottom of the stack to the top.
inline std::vector<std::string> Stack(TWinControl* parent) {
    std::vector<std::string> out;
    for (QObject* o : WidgetOf(*parent)->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            if (TWinControl* c = ControlOf(w)) out.push_back(c->Name());
    return out;
}

inline double SecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
