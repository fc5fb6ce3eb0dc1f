#pragma once

#include <QImage>
#include <initializer_list>

class QWidget;

namespace hk {

// The client area as the screenshot shows it, one image pixel per window pixel whatever the
// screen's scale, with the given controls hidden for the moment of the picture (shown again
// however it ends). The client is rendered into the picture as it stands: no event runs
// meanwhile, so nothing else changes the window or the loading under it.
QImage CaptureWithout(QWidget* client, std::initializer_list<QWidget*> hidden);

}  // namespace hk
