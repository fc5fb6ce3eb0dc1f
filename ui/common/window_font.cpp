/*
 * Builds the one font of both windows: the first installed of four sans-serif families, at 8.25
 * points.
 */
#include "window_font.h"

#include <QStringList>

namespace hk {

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    return font;
}

}  // namespace hk
