#pragma once

#include "beacon_sink.h"
#include "sender_statistics.h"

namespace hk::cli {

// --stats: every channel's statistics over all beacons read, each spacecraft and the other
// senders apart, written once the reading ends.
class StatisticsSink : public BeaconSink {
  public:
    void OnBeacon(const BeaconRecord& record, std::uint64_t index,
                  const std::string& file) override;

  protected:
    void End() override;

  private:
    SenderStatistics statistics_;
};

}  // namespace hk::cli
