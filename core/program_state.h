#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "slots.h"
#include "text_list.h"

namespace hk {

inline constexpr int kChannelCount = 102;
inline constexpr int kStoreCapacity = 1000;
inline constexpr int kFrameBufferSlots = 512;

// One decoded housekeeping beacon. Texts hold bytes as received (Latin-1).
struct BeaconRecord {
    std::array<double, kChannelCount> Values{};
    std::string Address;
    std::string ObcTime;
    std::string HexText;
    std::string RxText;
};

// The working state of one program run. The application owns one and hands it to the
// routines that read and show logs; tests make a fresh one each.
struct ProgramState {
    Slots<BeaconRecord> Beacons{kStoreCapacity};
    std::int32_t BeaconCount = 0;
    // Beacons of the current loading that found the store full.
    std::int32_t BeaconsNotStored = 0;

    Slots<double> FrameBytes{kFrameBufferSlots};
    std::int16_t FrameLength = 0;
    std::string FrameHex;
    std::string LastRxStamp;

    std::int32_t SelectedChannel = 0;
    std::string InputPath;
    std::string CsvPath;
    std::string TlmPath;
    std::string ImageFolder;

    // Every time-stamp payload and every frame read since start-up, in order.
    TextList TimeStampList;
    TextList FrameList;
};

// Starts a new loading: earlier slots stay but are no longer counted.
void ResetStore(ProgramState& state);

// The slot the next beacon of the loading goes into, or nullptr when the store is full.
BeaconRecord* NextFreeSlot(ProgramState& state);

}  // namespace hk
