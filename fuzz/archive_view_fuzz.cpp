// A payload stored through the SQLite archive and read back through its view `beacons` gives,
// bit for bit, the values the decoder gives: every channel, the on-board time and the
// spacecraft. The view computes the values from raw words in SQL, the decoder in C++.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "archive_schema.h"
#include "archive_store.h"
#include "beacon_decoder.h"
#include "beacon_row.h"
#include "fuzz_input.h"

namespace {

// One archive for the whole run, in a folder of its own, removed at the end of the run.
class FuzzArchive {
  public:
    FuzzArchive() {
        char folder[] = "/tmp/hk-archive-fuzz-XXXXXX";
        if (!mkdtemp(folder)) {
            hk::fuzz::Fail("no temporary folder");
        }
        folder_ = folder;
        const std::string path = folder_ + "/view.db";
        store_ = hk::archive::OpenArchive(path, hk::archive::ArchiveAccess::Add);
        if (sqlite3_open_v2(path.c_str(), &reader_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            hk::fuzz::Fail("the archive cannot be opened for reading");
        }
        std::string sql = "SELECT spacecraft, obc_time";
        for (int channel = 0; channel < hk::kChannelCount; ++channel) {
            sql += ", " + hk::archive::ChannelColumn(channel);
        }
        sql += " FROM beacons WHERE hash = ?1 AND frame = ?2";
        if (sqlite3_prepare_v2(reader_, sql.c_str(), -1, &read_, nullptr) != SQLITE_OK) {
            hk::fuzz::Fail(sqlite3_errmsg(reader_));
        }
    }
    ~FuzzArchive() {
        sqlite3_finalize(read_);
        sqlite3_close(reader_);
        store_.reset();
        std::filesystem::remove_all(folder_);
    }

    hk::archive::ArchiveStore& store() { return *store_; }
    sqlite3_stmt* read() { return read_; }

  private:
    std::string folder_;
    std::unique_ptr<hk::archive::ArchiveStore> store_;
    sqlite3* reader_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
};

FuzzArchive& Archive() {
    static FuzzArchive archive;
    return archive;
}

// The fuzzer's bytes laid over a beacon's frame; its type byte kept, so that it is one.
std::vector<std::uint8_t> PayloadOf(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> payload(hk::kBeaconPayloadLength, 0);
    std::memcpy(payload.data(), bytes.data(), std::min(bytes.size(), payload.size()));
    payload[hk::kBeaconTypeOffset] = hk::kBeaconType;
    return payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> payload = PayloadOf({data, size});
    FuzzArchive& archive = Archive();
    archive.store().AddBeacons({"GS", "fuzz", {{payload, "2025-05-08 10:00:00"}}});

    sqlite3_stmt* read = archive.read();
    sqlite3_bind_int64(read, 1, hk::archive::PayloadHash(payload));
    sqlite3_bind_blob(read, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
    if (sqlite3_step(read) != SQLITE_ROW) {
        hk::fuzz::Fail("the beacon added is not in the view");
    }
    const hk::archive::BeaconRow row = hk::archive::RowOf(payload);
    const auto* spacecraft = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
    if (!spacecraft || std::strcmp(spacecraft, row.spacecraft) != 0) {
        hk::fuzz::Fail("the view gives another spacecraft");
    }
    const bool dated = sqlite3_column_type(read, 1) != SQLITE_NULL;
    if (dated != row.obcTime.has_value() ||
        (dated && sqlite3_column_int64(read, 1) != *row.obcTime)) {
        hk::fuzz::Fail("the view gives another on-board time");
    }
    for (int channel = 0; channel < hk::kChannelCount; ++channel) {
        const double decoded = hk::ChannelValue(payload, channel);
        // A value that is not a number is kept as none.
        const bool none = sqlite3_column_type(read, channel + 2) == SQLITE_NULL;
        const double viewed = sqlite3_column_double(read, channel + 2);
        if (none ? !std::isnan(decoded) : std::memcmp(&decoded, &viewed, sizeof decoded) != 0) {
            hk::fuzz::Fail("the view gives channel " + std::to_string(channel) + " as " +
                           (none ? std::string("none") : std::to_string(viewed)) +
                           ", the decoder " + std::to_string(decoded));
        }
    }
    sqlite3_reset(read);
    return 0;
}
