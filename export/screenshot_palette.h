#pragma once

#include <QImage>
#include <QRgb>

namespace hk {

// The window background, which a saved screenshot shows as transparent.
inline constexpr QRgb kWindowBackground = qRgb(240, 240, 240);

// Reduces a capture to an indexed image of at most 256 colours without dithering: the
// background keeps an entry of its own, made fully transparent, and exactly the pixels of that
// colour use it; every other colour maps to the nearest of the remaining entries, chosen from
// the colours the capture uses most.
QImage ToTransparentIndexed(const QImage& capture, QRgb background = kWindowBackground);

}  // namespace hk
