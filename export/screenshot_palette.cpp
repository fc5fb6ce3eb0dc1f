/*
 * Turns a capture into an 8-bit indexed image whose entry 0 is the background made transparent.
 * Pixels are counted per colour, the most used other colours fill entries 1 onward, and each pixel
 * is looked up in a colour-to-index hash. A colour not there yet is matched once to its nearest
 * entry from 1 on by squared RGB distance and then added, so later pixels of that colour cost a
 * single lookup.
 */
#include "screenshot_palette.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace hk {

namespace {

constexpr int kMaxColours = 256;

int SquaredDistance(QRgb a, QRgb b) {
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

// The most used colours other than the background, most used first.
QList<QRgb> PopularColours(const QImage& image, QRgb background, int count) {
    QHash<QRgb, int> uses;
    for (int y = 0; y < image.height(); ++y) {
        // The image has already been converted to RGB32, so each scan line holds width QRgb
        // values.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ++uses[line[x]];
        }
    }
    uses.remove(background);
    std::vector<std::pair<int, QRgb>> ranked;
    ranked.reserve(static_cast<std::size_t>(uses.size()));
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        ranked.emplace_back(it.value(), it.key());
    }
    // Ties are broken by the colour itself so the same capture always gives the same palette.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<QRgb> colours;
    for (std::size_t i = 0; i < ranked.size() && colours.size() < count; ++i) {
        colours.append(ranked[i].second);
    }
    return colours;
}

}  // namespace

QImage ToTransparentIndexed(const QImage& capture, QRgb background) {
    const QImage image = capture.convertToFormat(QImage::Format_RGB32);
    // qRgb sets alpha to 0xFF, matching the pixels as they are counted and looked up, so the
    // background is found by its exact value.
    background = qRgb(qRed(background), qGreen(background), qBlue(background));

    // One entry less than 256 leaves room for the background; past 255 other colours, the rarer
    // ones only get the nearest kept colour.
    const QList<QRgb> others = PopularColours(image, background, kMaxColours - 1);
    QList<QRgb> palette{qRgba(qRed(background), qGreen(background), qBlue(background), 0)};
    palette.append(others);

    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    QHash<QRgb, uchar> indexOf;
    for (qsizetype i = 0; i < palette.size(); ++i) {
        // Pixels are looked up with full alpha, so entry 0 is keyed by the opaque background
        // rather than by its transparent table colour.
        indexOf.insert(i == 0 ? background : palette[i], static_cast<uchar>(i));
    }
    auto nearestOther = [&](QRgb colour) {
        // The search starts at entry 1, so no colour other than the background ever becomes
        // transparent.
        int best = 1;
        int bestDistance = std::numeric_limits<int>::max();
        for (qsizetype i = 1; i < palette.size(); ++i) {
            const int distance = SquaredDistance(colour, palette[i]);
            if (distance < bestDistance) {
                best = static_cast<int>(i);
                bestDistance = distance;
            }
        }
        return static_cast<uchar>(best);
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Forcing alpha to 0xFF keeps the keys in the same form as the background key stored
            // above.
            const QRgb colour = in[x] | 0xFF000000u;
            auto found = indexOf.constFind(colour);
            if (found == indexOf.cend()) {
                found = indexOf.insert(colour, nearestOther(colour));
            }
            out[x] = found.value();
        }
    }
    return indexed;
}

}  // namespace hk
