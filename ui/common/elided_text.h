#pragma once

#include <QString>

namespace hk {

// The most characters a message box or the status line shows of one text.
inline constexpr int kMaxShownTextLength = 400;

// A text cut in the middle to at most kMaxShownTextLength characters, "…" where it was cut.
// The end stays whole over far more than a file name's length, so a path's file name and the
// reason after it stay readable however long the folders before it are.
QString ElidedText(const QString& text);

}  // namespace hk
