#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "archive_store.h"

namespace hk::cli {

// Adds the beacons a run reads to an archive, in batches: large ones while a log is read, one
// beacon at a time from live input, so that a crash loses little. After a failure it takes
// nothing more; the failure is told once.
class ArchiveFiller {
  public:
    ArchiveFiller(std::unique_ptr<archive::ArchiveStore> store, std::string station);

    void BeginSource(const std::string& source, bool live);
    void Add(std::span<const std::uint8_t> payload, const std::string& rxText);
    // Adds what is still held; false once anything failed.
    bool Flush();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // "archive URL: N new beacons, M already there"
    std::string SummaryLine() const;

  private:
    std::unique_ptr<archive::ArchiveStore> store_;
    archive::BeaconBatch batch_;
    std::size_t batchSize_ = 1;
    archive::AddCounts counts_;
    std::string error_;
};

// The name a station goes by when none is given: the host's.
std::string DefaultStationName();

}  // namespace hk::cli
