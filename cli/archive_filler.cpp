/*
 * Collects beacons into one batch tagged with the station and the current source, and hands each
 * full batch to the archive store, adding the store's counts to a running total. BeginSource
 * flushes the previous source's beacons before renaming the batch, so none is filed under the
 * wrong source. After the store throws, the error is kept and later Add and Flush calls store
 * nothing.
 */
#include "archive_filler.h"

#include <unistd.h>

#include <climits>

#include "display_text.h"

namespace hk::cli {

ArchiveFiller::ArchiveFiller(std::unique_ptr<archive::ArchiveStore> store, std::string station)
    : store_(std::move(store)) {
    batch_.station = std::move(station);
}

void ArchiveFiller::BeginSource(const std::string& source, bool live) {
    Flush();
    batch_.source = source;
    // A batch size of 1 makes every Add flush at once.
    batchSize_ = live ? 1 : store_->LogBatchSize();
}

void ArchiveFiller::Add(std::span<const std::uint8_t> payload, const std::string& rxText) {
    if (failed()) {
        return;
    }
    batch_.beacons.push_back({{payload.begin(), payload.end()}, rxText});
    if (batch_.beacons.size() >= batchSize_) {
        Flush();
    }
}

bool ArchiveFiller::Flush() {
    if (!failed() && !batch_.beacons.empty()) {
        try {
            counts_ += store_->AddBeacons(batch_);
        } catch (const archive::ArchiveError& error) {
            error_ = error.what();
        } catch (const std::bad_alloc&) {
            error_ = "not enough memory to add to the archive " + store_->ShownUrl();
        }
    }
    // The batch is emptied even after a failure, so held beacons are dropped, not kept.
    batch_.beacons.clear();
    return !failed();
}

std::string ArchiveFiller::SummaryLine() const {
    return "archive " + store_->ShownUrl() + ": " +
           Counted(counts_.added, "new beacon", "new beacons") + ", " +
           std::to_string(counts_.alreadyThere) + " already there";
}

std::string DefaultStationName() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps a zero terminator even if a long name is cut; a
    // failed call or an empty name gives "localhost".
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    return name;
}

}  // namespace hk::cli
