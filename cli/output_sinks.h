#pragma once

#include <optional>
#include <string>
#include <vector>

#include "beacon_sink.h"
#include "csv_file.h"
#include "jsonl_writer.h"
#include "parallel_lines.h"
#include "tlm_report.h"

namespace hk::cli {

class JsonlSink : public BeaconSink {
  public:
    void OnBeacon(const BeaconRecord& record, std::uint64_t index,
                  const std::string& file) override;
    void OnBeacons(std::span<const QueuedBeacon> beacons) override;

  private:
    std::vector<JsonLineWriter> writers_ = std::vector<JsonLineWriter>(1);  // one a thread
    TextBuffer line_;
    // Made by the first batch: a few beacons one by one need neither.
    std::optional<ParallelLines> lines_;
    std::optional<FieldValueTexts> numbers_;
};

class CsvSink : public BeaconSink {
  public:
    explicit CsvSink(std::string decimalSeparator)
        : decimalSeparator_(std::move(decimalSeparator)) {}

    void OnBeacon(const BeaconRecord& record, std::uint64_t index,
                  const std::string& file) override;
    void OnBeacons(std::span<const QueuedBeacon> beacons) override;

  protected:
    void Begin() override;

  private:
    std::string decimalSeparator_;
    std::optional<CsvFileWriter> writer_;
    // Made by the first batch: a few beacons one by one need neither.
    std::optional<ParallelLines> lines_;
    std::optional<FieldValueTexts> texts_;
};

// The report as the window writes it after opening the same logs, the beacon on view chosen
// by number; every beacon is listed, as no store limits the batch decoder.
class TlmSink : public BeaconSink {
  public:
    TlmSink(std::uint64_t view, std::string decimalSeparator)
        : view_(view), decimalSeparator_(std::move(decimalSeparator)) {}

    void OnBeacon(const BeaconRecord& record, std::uint64_t index,
                  const std::string& file) override;

  protected:
    void Begin() override;
    void End() override;

  private:
    std::uint64_t view_;
    std::string decimalSeparator_;
    std::optional<BeaconRecord> onView_;
    std::optional<TlmReportWriter> writer_;
};

}  // namespace hk::cli
