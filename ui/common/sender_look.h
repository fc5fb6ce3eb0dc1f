#pragma once

#include <QColor>
#include <QString>
#include <cstddef>

#include "beacon_decoder.h"
#include "channel_table.h"
#include "ui_colours.h"

namespace hk {

// How the window shows who sent a beacon: a spacecraft as its row of kSpacecraft says, every
// other sender together, greyed. group is a SenderGroup.
inline QString SenderShownName(int group) {
    return group < kOtherSenders
               ? QString::fromLatin1(kSpacecraft[static_cast<std::size_t>(group)].shownName)
               : QStringLiteral("other senders");
}

inline QColor SenderColour(int group) {
    return group < kOtherSenders
               ? QColor::fromRgb(kSpacecraft[static_cast<std::size_t>(group)].colour)
               : kOtherSendersColour;
}

}  // namespace hk
