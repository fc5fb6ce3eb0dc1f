/*
 * Implements the JSONL, CSV and report sinks on top of their writers. A single beacon goes
 * straight to a writer. A batch passed to OnBeacons is split across a ParallelLines pool, made on
 * first use with one thread per core; each chunk is formatted into its own buffer and written to
 * the target in order. The report sink only collects beacons and writes everything at End, keeping
 * the beacon whose index matches the one to show.
 */
#include "output_sinks.h"

#include <algorithm>
#include <thread>

#include "grid_texts.h"
#include "jsonl_writer.h"

namespace hk::cli {

namespace {

// hardware_concurrency may report 0, so there is always at least one thread.
std::size_t Cores() { return std::max(std::thread::hardware_concurrency(), 1u); }

}  // namespace

void JsonlSink::OnBeacon(const BeaconRecord& record, std::uint64_t index, const std::string& file) {
    // One buffer is reused for every single beacon.
    line_.Clear();
    // Writer 0 belongs to the calling thread, which is thread 0 in a batch as well.
    writers_[0].Append(line_, record, index, file);
    line_.Append('\n');
    target().Write(line_.View());
}

void JsonlSink::OnBeacons(std::span<const QueuedBeacon> beacons) {
    if (!lines_) {
        lines_.emplace(Cores());
        // There is one writer per pool thread, so each thread appends through its own writer.
        writers_.resize(lines_->threads());
        // The field value texts are made once and passed to every writer for every batch.
        numbers_.emplace(JsonLineWriter::MakeFieldValueTexts());
    }
    lines_->Run(
        beacons.size(),
        [&](std::size_t thread, std::size_t first, std::size_t end, TextBuffer& out) {
            // Each thread formats the beacons first to end-1, one line each.
            for (std::size_t i = first; i < end; ++i) {
                const QueuedBeacon& beacon = beacons[i];
                writers_[thread].Append(out, beacon.record, beacon.index, *beacon.file, &*numbers_);
                out.Append('\n');
            }
        },
        [&](std::string_view text) { target().Write(text); });
}

void CsvSink::Begin() {
    // The captions come from the report table's texts, formatted with the same decimal separator.
    writer_.emplace(target(), TableGridTexts(nullptr, decimalSeparator_).captions,
                    decimalSeparator_);
}

void CsvSink::OnBeacon(const BeaconRecord& record, std::uint64_t, const std::string&) {
    writer_->AddBeacon(record);
}

void CsvSink::OnBeacons(std::span<const QueuedBeacon> beacons) {
    if (!lines_) {
        lines_.emplace(Cores());
        // Without field value texts, AppendLine is given null.
        texts_ = writer_->MakeFieldValueTexts();
    }
    lines_->Run(
        beacons.size(),
        [&](std::size_t, std::size_t first, std::size_t end, TextBuffer& out) {
            for (std::size_t i = first; i < end; ++i) {
                writer_->AppendLine(out, beacons[i].record, texts_ ? &*texts_ : nullptr);
            }
        },
        [&](std::string_view text) { target().Write(text); });
}

void TlmSink::Begin() { writer_.emplace(target()); }

void TlmSink::OnBeacon(const BeaconRecord& record, std::uint64_t index, const std::string&) {
    writer_->AddBeacon(record);
    // Only the beacon whose index equals view_ is copied, to be shown at End.
    if (index == view_) {
        onView_ = record;
    }
}

void TlmSink::End() {
    // Null when no beacon had that index.
    writer_->Finish(TableGridTexts(onView_ ? &*onView_ : nullptr, decimalSeparator_));
}

}  // namespace hk::cli
