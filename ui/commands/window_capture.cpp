/*
 * Renders a widget into an image while some controls are hidden for a moment, using a scope guard
 * that shows them again.
 */
#include "window_capture.h"

#include <QWidget>
#include <vector>

namespace hk {

namespace {

// Hides the given controls for as long as it lives, and afterwards shows only those it hid, so
// controls already hidden stay hidden.
class ControlsHidden {
  public:
    explicit ControlsHidden(std::initializer_list<QWidget*> controls) {
        for (QWidget* control : controls) {
            if (control->isVisible()) {
                hidden_.push_back(control);
                control->hide();
            }
        }
    }
    ~ControlsHidden() {
        for (QWidget* control : hidden_) {
            control->show();
        }
    }
    ControlsHidden(const ControlsHidden&) = delete;
    ControlsHidden& operator=(const ControlsHidden&) = delete;

  private:
    std::vector<QWidget*> hidden_;
};

}  // namespace

QImage CaptureWithout(QWidget* client, std::initializer_list<QWidget*> hidden) {
    QImage capture(client->size(), QImage::Format_RGB32);
    // Made after the image, so the controls are hidden while render runs and shown again when the
    // function returns.
    const ControlsHidden controls(hidden);
    client->render(&capture);
    return capture;
}

}  // namespace hk
