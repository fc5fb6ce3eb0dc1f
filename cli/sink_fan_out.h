#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "beacon_sink.h"

namespace hk::cli {

// Hands every decoded beacon to every output, in order. In the background each output runs on
// a thread of its own, fed in batches, so that formatting overlaps with decoding and the
// outputs with one another; as each output still writes the beacons of a batch in order (the
// file outputs make their lines on every core, see ParallelLines), what it writes is the same
// as without threads.
class SinkFanOut {
  public:
    SinkFanOut(std::span<const std::unique_ptr<BeaconSink>> sinks, bool background);
    // Stops the threads; beacons not yet taken are dropped (the outputs are then abandoned).
    ~SinkFanOut();
    SinkFanOut(const SinkFanOut&) = delete;
    SinkFanOut& operator=(const SinkFanOut&) = delete;

    // file must outlive the fan-out (the logs named on the command line do).
    void OnBeacon(const BeaconRecord& record, std::uint64_t index, const std::string& file);
    // Returns true once every output has taken every beacon, false as soon as stop() turns
    // true (it is asked every tenth of a second); rethrows what an output threw.
    bool Drain(const std::function<bool()>& stop = nullptr);

  private:
    struct Batch {
        std::vector<QueuedBeacon> items;
        std::size_t count = 0;
    };

    void Publish();
    std::uint64_t SlowestDone() const;  // under mutex_
    void Work(std::size_t output);

    std::span<const std::unique_ptr<BeaconSink>> sinks_;
    bool background_;
    std::vector<Batch> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t published_ = 0;      // batches handed over, numbered from 0
    std::vector<std::uint64_t> done_;  // batches each output has taken
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace hk::cli
