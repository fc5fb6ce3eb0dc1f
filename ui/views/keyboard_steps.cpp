/*
 * Sends key presses made anywhere in one window to the scroll bar that holds the beacon position,
 * and to a callback that moves the channel selection. The constructor installs the object as an
 * application-wide event filter. eventFilter keeps only unmodified presses aimed at that window's
 * widgets while no menu has them, and Step applies the key. A key that Step handles is consumed,
 * so the focused control never receives it.
 */
#include "keyboard_steps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QWidget>

namespace hk {

namespace {

constexpr int kPageOfBeacons = 10;

}  // namespace

KeyboardSteps::KeyboardSteps(QWidget* window, QScrollBar* position,
                             std::function<void(int step)> moveChannel)
    : QObject(window), window_(window), position_(position), moveChannel_(std::move(moveChannel)) {
    // Seen before any control: value boxes, options and tabs would take these keys themselves.
    qApp->installEventFilter(this);
}

bool KeyboardSteps::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses bound for other top-level windows pass through, as do all presses while this window
    // is disabled.
    if (widget == nullptr || widget->window() != window_ || !window_->isEnabled()) {
        return false;
    }
    // The menu bar walks its menus with the arrow keys.
    if (qobject_cast<QMenuBar*>(widget) != nullptr || QApplication::activePopupWidget()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked off so that keypad arrows and Home/End act like the main keys.
    // Shift, Ctrl or Alt leaves the key to the control.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    return Step(key->key());
}

bool KeyboardSteps::Step(int key) {
    // Steps past either end are left to setValue, which clamps to the scroll bar's range: Page Up
    // at 4 gives 0.
    const int value = position_->value();
    switch (key) {
        case Qt::Key_Left:
            position_->setValue(value - 1);
            return true;
        case Qt::Key_Right:
            position_->setValue(value + 1);
            return true;
        case Qt::Key_PageUp:
            position_->setValue(value - kPageOfBeacons);
            return true;
        case Qt::Key_PageDown:
            position_->setValue(value + kPageOfBeacons);
            return true;
        case Qt::Key_Home:
            position_->setValue(position_->minimum());
            return true;
        case Qt::Key_End:
            position_->setValue(position_->maximum());
            return true;
        case Qt::Key_Up:
            moveChannel_(-1);
            return true;
        case Qt::Key_Down:
            moveChannel_(1);
            return true;
        default:
            // Any other key returns false and reaches the focused control unchanged.
            return false;
    }
}

}  // namespace hk
