#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace hk::cli {

// The batch decoder's standard output. A reader that stops reading (a pipe nobody empties)
// must neither keep a stop signal from ending the run nor, in a live run, hold up the reading
// and recording: each write waits only while the descriptor takes no bytes and no stop is
// asked for, and a live run does not wait at all, keeping what the reader has not taken yet.
class StandardOutputBuffer : public std::streambuf {
  public:
    // What a live run keeps for a reader that lags behind; lines that find it full are
    // dropped whole, and the lines after them written once the reader has caught up.
    static constexpr std::size_t kMaxPending = 16 << 20;

    StandardOutputBuffer(int descriptor, std::function<bool()> stopRequested);
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;
    ~StandardOutputBuffer() override;

    // A live run: writes never wait for the reader; bytes it does not take yet wait in memory.
    void BeginLive() { mode_ = Mode::Live; }
    // The live run ended (by a stop): what waits still gets a moment to reach the reader.
    void EndLive() { mode_ = Mode::LiveEnded; }
    // Bytes given up on: dropped for lack of room, or at a stop (which makes the stream fail).
    std::uint64_t BytesLost() const { return lost_; }
    // Lines a live run dropped because its reader lagged too far behind.
    std::uint64_t LinesDropped() const { return linesDropped_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

  private:
    enum class Mode { Waiting, Live, LiveEnded };

    // Writes what the descriptor takes, waiting as the mode allows; false once given up.
    bool Drain(bool waitForAll);
    // Whether a waiting write should give up: a stop was asked for (after a last moment
    // for the end of a live run).
    bool StopReached();
    bool WaitWritable(int timeoutMs);
    std::size_t PipeRoom() const;
    void GiveUp();
    // A live run's bytes: kept for the reader while there is room.
    void KeepLiveBytes(std::string_view bytes);

    int descriptor_;
    bool pipe_ = false;
    std::function<bool()> stopRequested_;
    Mode mode_ = Mode::Waiting;
    std::optional<std::chrono::steady_clock::time_point> stopSeen_;
    bool failed_ = false;
    std::string pending_;
    std::uint64_t lost_ = 0;
    std::uint64_t linesDropped_ = 0;
    bool midLine_ = false;
    bool droppingLine_ = false;
};

}  // namespace hk::cli
