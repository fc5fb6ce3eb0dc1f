#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hk::fuzz {

// Takes the fuzzer's bytes apart: small choices from the front, the rest as data.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    std::uint8_t Byte() {
        if (bytes_.empty()) {
            return 0;
        }
        const std::uint8_t byte = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return byte;
    }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    std::span<const std::uint8_t> Take(std::size_t count) {
        const auto taken = bytes_.first(std::min(count, bytes_.size()));
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }
    // Up to the next NUL byte (dropped), or everything left.
    std::string Text() {
        std::string text;
        while (!bytes_.empty()) {
            const char c = static_cast<char>(Byte());
            if (c == '\0') {
                break;
            }
            text += c;
        }
        return text;
    }
    std::span<const std::uint8_t> Rest() { return Take(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }

  private:
    std::span<const std::uint8_t> bytes_;
};

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A file in memory with a path that any open() accepts, so each run touches no disk.
class MemoryFile {
  public:
    explicit MemoryFile(std::string_view bytes);
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile();
    const std::string& path() const { return path_; }

  private:
    int descriptor_ = -1;
    std::string path_;
};

// Stops the run with a report that names what went wrong; libFuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what);

}  // namespace hk::fuzz
