#pragma once

#include <QFont>

namespace hk {

// The text face of both windows: a stand-in for MS Sans Serif 8.25 pt with close metrics.
QFont WindowFont();

}  // namespace hk
