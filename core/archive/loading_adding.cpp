#include "loading_adding.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "kiss_reader.h"

namespace hk::archive {

namespace {

// Reads the sources into the store, keeping the count of bytes and beacons as it goes.
class SourcesAdder {
  public:
    SourcesAdder(ArchiveStore& store, const std::string& station, std::size_t perTransaction,
                 const LoadingAddingCall& progress)
        : store_(store), perTransaction_(perTransaction), progress_(progress) {
        batch_.station = station;
    }

    LoadingAdded Add(const std::vector<LoadingSource>& sources) {
        std::vector<std::uint64_t> sizes;
        for (const LoadingSource& source : sources) {
            sizes.push_back(source.inFile ? SizeOf(source.path) : 0);
            done_.bytesTotal += sizes.back();
        }
        for (std::size_t i = 0; i < sources.size() && !added_.stopped; ++i) {
            const bool goOn =
                sources[i].inFile ? AddLog(sources[i], sizes[i]) : AddHeld(sources[i], {});
            added_.stopped = !goOn;
        }
        added_.counts = done_.counts;
        return std::move(added_);
    }

  private:
    static std::uint64_t SizeOf(const std::string& path) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    }

    // False when the adding was asked to stop.
    bool AddLog(const LoadingSource& source, std::uint64_t sizeAtStart) {
        batch_.source = source.path;
        const std::uint64_t bytesBefore = done_.bytesRead;
        const std::uint64_t othersTotal = done_.bytesTotal - sizeAtStart;
        std::uint64_t logSize = sizeAtStart;
        // A log still being written is read as far as it has come.
        const auto noteRead = [&](std::uint64_t bytesRead, std::uint64_t fileSize) {
            logSize = std::max({logSize, fileSize, bytesRead});
            done_.bytesTotal = othersTotal + logSize;
            done_.bytesRead = bytesBefore + bytesRead;
        };
        std::exception_ptr failure;
        bool stop = false;
        std::uint64_t beacons = 0;
        ReadObserver observer;
        observer.onBeacon = [&](const BeaconRecord& record) {
            if (failure || stop || (!source.readToItsEnd && beacons == source.beacons)) {
                return;
            }
            ++beacons;
            const auto payload = loading_.frame().Payload();
            batch_.beacons.push_back({{payload.begin(), payload.end()}, record.RxText});
            if (batch_.beacons.size() >= perTransaction_) {
                try {
                    stop = !Commit();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        };
        observer.onProgress = [&](std::uint64_t bytesRead, std::uint64_t fileSize) {
            noteRead(bytesRead, fileSize);
            if (!failure && !stop) {
                stop = !progress_(done_);
            }
            return !failure && !stop;
        };
        const ReadResult result = ReadKissLog(loading_, source.path, observer);
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (stop || result.cancelled) {
            return false;
        }
        // Once read, the log counts for what it held.
        done_.bytesTotal = othersTotal + result.counts.bytes;
        done_.bytesRead = bytesBefore + result.counts.bytes;
        if (!Commit()) {
            return false;
        }
        if (!result.failure) {
            return progress_(done_);
        }
        if (result.counts.bytes == 0) {
            // A log that cannot be opened any more leaves only what the loading holds of it.
            return AddHeld(source, result.failure->text);
        }
        // Failed on the way: what was read stands, and held beacons would count twice.
        added_.notRead.push_back({.path = source.path,
                                  .why = result.failure->text,
                                  .heldInstead = false,
                                  .heldAdded = 0,
                                  .beacons = source.beacons});
        return progress_(done_);
    }

    // False when the adding was asked to stop.
    bool AddHeld(const LoadingSource& source, const std::string& why) {
        batch_.source = source.path;
        bool goOn = true;
        for (std::size_t first = 0; first < source.held.size() && goOn; first += perTransaction_) {
            const std::size_t end = std::min(source.held.size(), first + perTransaction_);
            batch_.beacons.assign(source.held.begin() + static_cast<std::ptrdiff_t>(first),
                                  source.held.begin() + static_cast<std::ptrdiff_t>(end));
            goOn = Commit();
        }
        added_.notRead.push_back({.path = source.path,
                                  .why = why,
                                  .heldInstead = true,
                                  .heldAdded = source.held.size(),
                                  .beacons = source.beacons});
        return goOn && progress_(done_);
    }

    // Adds the batch held in one transaction; false when the adding was asked to stop.
    bool Commit() {
        if (batch_.beacons.empty()) {
            return true;
        }
        done_.counts += store_.AddBeacons(batch_);
        batch_.beacons.clear();
        return progress_(done_);
    }

    ArchiveStore& store_;
    std::size_t perTransaction_;
    const LoadingAddingCall& progress_;
    // One reader for all the logs, so that a stamp carries into the next log as it did.
    Loading loading_{ReadOptions{
        .keepLists = false,
        .storeBeacons = false,
        .readSpecialFiles = false,
        .decodeChannels = false,
    }};
    BeaconBatch batch_;
    LoadingAddingProgress done_;
    LoadingAdded added_;
};

}  // namespace

LoadingAdded AddLoadingSources(ArchiveStore& store, const std::string& station,
                               const std::vector<LoadingSource>& sources,
                               std::size_t beaconsPerTransaction,
                               const LoadingAddingCall& progress) {
    return SourcesAdder(store, station, beaconsPerTransaction, progress).Add(sources);
}

}  // namespace hk::archive
