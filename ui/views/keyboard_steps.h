#pragma once

#include <QObject>
#include <functional>

class QScrollBar;
class QWidget;

namespace hk {

// Stepping through the loading from the keyboard, whichever control of the window has the focus:
// Left/Right one beacon, Page Up/Page Down ten, Home/End the first and the last; Up/Down move
// the selected channel within the grid.
class KeyboardSteps : public QObject {
    Q_OBJECT

  public:
    KeyboardSteps(QWidget* window, QScrollBar* position, std::function<void(int step)> moveChannel);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Step(int key);

    QWidget* window_;
    QScrollBar* position_;
    std::function<void(int)> moveChannel_;
};

}  // namespace hk
