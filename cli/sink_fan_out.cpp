#include "sink_fan_out.h"

#include <algorithm>
#include <chrono>

namespace hk::cli {

namespace {

// Enough beacons a batch that handing one over costs little per beacon; few enough batches
// that the copies stay within a couple of MiB.
constexpr std::size_t kBatchBeacons = 256;
constexpr std::size_t kBatches = 4;
// How often waiting for the outputs looks whether a stop was asked for.
constexpr auto kStopCheck = std::chrono::milliseconds(100);

}  // namespace

SinkFanOut::SinkFanOut(std::span<const std::unique_ptr<BeaconSink>> sinks, bool background)
    : sinks_(sinks), background_(background && !sinks.empty()) {
    if (!background_) {
        return;
    }
    batches_.resize(kBatches);
    for (Batch& batch : batches_) {
        batch.items.resize(kBatchBeacons);
    }
    done_.assign(sinks_.size(), 0);
    for (std::size_t output = 0; output < sinks_.size(); ++output) {
        threads_.emplace_back([this, output] { Work(output); });
    }
}

SinkFanOut::~SinkFanOut() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void SinkFanOut::OnBeacon(const BeaconRecord& record, std::uint64_t index,
                          const std::string& file) {
    if (!background_) {
        for (const auto& sink : sinks_) {
            sink->OnBeacon(record, index, file);
        }
        return;
    }
    Batch& batch = batches_[published_ % kBatches];
    QueuedBeacon& item = batch.items[batch.count++];
    item.record = record;  // reuses the room of the texts of the slot's earlier beacon
    item.index = index;
    item.file = &file;
    if (batch.count == kBatchBeacons) {
        Publish();
    }
}

std::uint64_t SinkFanOut::SlowestDone() const {
    return *std::min_element(done_.begin(), done_.end());
}

void SinkFanOut::Publish() {
    std::unique_lock lock(mutex_);
    ++published_;
    changed_.notify_all();
    // The next batch's slot is free once every output has taken the batch it held before.
    changed_.wait(lock, [this] { return failure_ || SlowestDone() + kBatches > published_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    batches_[published_ % kBatches].count = 0;
}

bool SinkFanOut::Drain(const std::function<bool()>& stop) {
    if (!background_) {
        return true;
    }
    if (batches_[published_ % kBatches].count > 0) {
        Publish();
    }
    std::unique_lock lock(mutex_);
    while (!changed_.wait_for(lock, kStopCheck,
                              [this] { return failure_ || SlowestDone() == published_; })) {
        if (stop && stop()) {
            return false;
        }
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return true;
}

void SinkFanOut::Work(std::size_t output) {
    BeaconSink& sink = *sinks_[output];
    for (;;) {
        std::uint64_t next = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || done_[output] < published_; });
            if (stopping_ || failure_) {
                return;
            }
            next = done_[output];
        }
        const Batch& batch = batches_[next % kBatches];
        try {
            sink.OnBeacons(std::span(batch.items.data(), batch.count));
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            ++done_[output];
        }
        changed_.notify_all();
    }
}

}  // namespace hk::cli
