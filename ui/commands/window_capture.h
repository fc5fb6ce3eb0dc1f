#pragma once

#include <QImage>
#include <functional>
#include <initializer_list>

class QWidget;

namespace hk {

// The client area as the screenshot shows it, one image pixel per window pixel whatever the
// screen's scale, with the given controls hidden for the moment of the picture (shown again
// however it ends). letEventsRun repaints the window without them first.
QImage CaptureWithout(QWidget* client, std::initializer_list<QWidget*> hidden,
                      const std::function<void()>& letEventsRun);

}  // namespace hk
