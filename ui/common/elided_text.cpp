#include "elided_text.h"

namespace hk {

namespace {

constexpr int kKeptEnd = 300;  // longer than a file name (255 bytes) and a reason after it

}  // namespace

QString ElidedText(const QString& text) {
    if (text.size() <= kMaxShownTextLength) {
        return text;
    }
    const QChar ellipsis(0x2026);
    int startLength = kMaxShownTextLength - kKeptEnd - 1;
    int endStart = text.size() - kKeptEnd;
    // Never keep half of a character outside the Basic Multilingual Plane.
    if (text.at(startLength - 1).isHighSurrogate()) {
        --startLength;
    }
    if (text.at(endStart).isLowSurrogate()) {
        ++endStart;
    }
    return text.left(startLength) + ellipsis + text.mid(endStart);
}

}  // namespace hk
