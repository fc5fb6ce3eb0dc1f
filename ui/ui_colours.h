#pragma once

#include <QColor>

namespace hk {

// The window background; the screenshot converter makes exactly this colour transparent.
inline constexpr QColor kWindowColour(240, 240, 240);
inline constexpr QColor kBoxColour(255, 255, 255);
inline constexpr QColor kSelectedBoxColour(255, 255, 192);
inline constexpr QColor kGreyText(128, 128, 128);
inline constexpr QColor kNavyText(0, 0, 128);

}  // namespace hk
