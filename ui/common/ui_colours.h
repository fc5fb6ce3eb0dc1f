#pragma once

#include <QColor>

#include "screenshot_palette.h"

namespace hk {

// The window background, which a saved screenshot shows as transparent.
inline constexpr QColor kWindowColour(qRed(kWindowBackground), qGreen(kWindowBackground),
                                      qBlue(kWindowBackground));
inline constexpr QColor kBoxColour(255, 255, 255);
inline constexpr QColor kSelectedBoxColour(255, 255, 192);
inline constexpr QColor kGreyText(128, 128, 128);
inline constexpr QColor kNavyText(0, 0, 128);
// Value texts beyond a yellow bound (dark orange) and a red one (red, and bold besides); also
// the chart's bound lines.
inline constexpr QColor kYellowLimitText(204, 102, 0);
inline constexpr QColor kRedLimitText(204, 0, 0);
// Beacons of senders other than our spacecraft (whose colours are theirs: SenderColour).
inline constexpr QColor kOtherSendersColour(176, 176, 176);
// The chart's line on the beacon on view and its dotted lines where a pass begins.
inline constexpr QColor kMarkerColour(64, 64, 64);
inline constexpr QColor kPassLineColour(128, 128, 128);

}  // namespace hk
