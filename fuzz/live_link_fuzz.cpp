// The live road: a server's bytes, cut anywhere and with connections lost anywhere, go through
// the live link into a recorded log. The log must read back to exactly the frames sent, as the
// KISS receive rule (worked out here on its own) finds them in each connection's bytes, with
// the recorder's arrival stamps before them until the stream brings stamps of its own.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "kiss_framing.h"
#include "kiss_reader.h"
#include "live_link.h"
#include "receive_log_recorder.h"
#include "receive_stamp.h"
#include "received_frames.h"

namespace {

using namespace std::chrono;

const system_clock::time_point kArrival{sys_days{2026y / December / 12} + 10h};

struct Piece {
    std::span<const std::uint8_t> bytes;
    bool connectionLostAfter = false;
};

// One connection's frames by the receive rule: bytes before the first FEND are noise, every
// FEND ends a frame and begins the next, empty frames are skipped, DB DC is C0 and DB DD is
// DB (a DB before anything else is kept), and the end of the connection ends a frame it cut.
class ReceiveRule {
  public:
    void Byte(std::uint8_t byte) {
        if (byte == 0xC0) {
            End();
            inFrame_ = true;
            return;
        }
        if (!inFrame_) {
            return;
        }
        if (escaped_) {
            escaped_ = false;
            if (byte == 0xDC || byte == 0xDD) {
                content_.back() = byte == 0xDC ? 0xC0 : 0xDB;
                return;
            }
        }
        content_.push_back(static_cast<char>(byte));
        escaped_ = byte == 0xDB;
    }
    void EndOfConnection() {
        End();
        inFrame_ = false;
    }
    const std::vector<std::string>& frames() const { return frames_; }

  private:
    void End() {
        if (inFrame_ && !content_.empty()) {
            frames_.push_back(content_);
        }
        content_.clear();
        escaped_ = false;
    }

    bool inFrame_ = false;
    bool escaped_ = false;
    std::string content_;
    std::vector<std::string> frames_;
};

// The log's frames: each received frame after a stamp of its arrival, until the stream's
// first stamp frame; a frame too long to examine listed in part.
std::vector<std::string> ExpectedLogFrames(const std::vector<std::string>& received) {
    const std::string stamp = std::string(1, '\0') + hk::UtcStampText(kArrival);
    std::vector<std::string> log;
    bool streamHasStamps = false;
    for (const std::string& frame : received) {
        const auto bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
        streamHasStamps = streamHasStamps || hk::IsStampFrame(bytes);
        if (!streamHasStamps) {
            log.push_back(stamp);
        }
        log.push_back(frame.substr(0, hk::kMaxFrameContent));
    }
    return log;
}

const std::string& RecordFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "live-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            hk::fuzz::Fail("no temporary folder");
        }
        return pattern;
    }();
    return folder;
}

std::vector<std::string> ListedFrames(const hk::Loading& loading) {
    std::vector<std::string> frames;
    for (std::size_t i = 0; i < loading.frame().FrameList.size(); ++i) {
        frames.push_back(loading.frame().FrameList[i]);
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hk::fuzz::FuzzInput input(data, size);
    const int cuts = input.Byte() % 32;
    std::vector<std::pair<std::size_t, bool>> choices;
    for (int i = 0; i < cuts; ++i) {
        const std::size_t length = input.Word() % 1024;
        choices.emplace_back(length, (input.Byte() & 1) != 0);
    }
    std::span<const std::uint8_t> rest = input.Rest();
    std::vector<Piece> pieces;
    for (const auto& [length, lost] : choices) {
        pieces.push_back({rest.first(std::min(length, rest.size())), lost});
        rest = rest.subspan(pieces.back().bytes.size());
    }
    pieces.push_back({rest, false});

    const std::string& folder = RecordFolder();
    const std::string log = hk::DayLogPath(folder, kArrival);
    std::filesystem::remove(log);

    hk::Loading live;
    ReceiveRule rule;
    {
        hk::LiveLink link(live, "server", folder);
        link.Connected();
        const auto steady = steady_clock::time_point{};
        for (const Piece& piece : pieces) {
            if (!link.Feed(piece.bytes, kArrival, {}).empty()) {
                hk::fuzz::Fail("a frame could not be recorded");
            }
            for (const std::uint8_t byte : piece.bytes) {
                rule.Byte(byte);
            }
            if (piece.connectionLostAfter) {
                link.Lost("lost", kArrival, steady, {});
                rule.EndOfConnection();
                if (link.Status().connected || !link.RetryDue(steady + hk::kLiveRetryAfter)) {
                    hk::fuzz::Fail("a lost connection is not tried again after the retry time");
                }
                link.Connected();
            }
        }
        link.End(kArrival, {});
        rule.EndOfConnection();
        const hk::LiveLinkStatus status = link.Status();
        if (status.framesReceived != rule.frames().size() || status.framesNotRecorded != 0) {
            hk::fuzz::Fail("the link counts other frames than were sent");
        }
    }

    const std::vector<std::string> expected = ExpectedLogFrames(rule.frames());
    if (expected.empty()) {
        return 0;  // nothing to record: the log need not be there
    }
    hk::Loading reread;
    if (!hk::ReadKissLog(reread, log).ok()) {
        hk::fuzz::Fail("the recorded log cannot be read");
    }
    if (ListedFrames(reread) != expected) {
        hk::fuzz::Fail("the recorded log reads back to other frames than were sent");
    }
    // The live loading's frame list points into the recorded log.
    if (ListedFrames(live) != expected) {
        hk::fuzz::Fail("the live loading lists other frames than were recorded");
    }
    if (live.BeaconCount() != reread.BeaconCount()) {
        hk::fuzz::Fail("the live loading holds other beacons than its recording");
    }
    return 0;
}
