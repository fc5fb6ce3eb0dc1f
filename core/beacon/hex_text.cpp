/*
 * Formats bytes as uppercase hex through a table, built at compile time, that holds the two digits
 * of every byte value side by side. WriteHex copies pairs into raw room, AppendHex grows a string
 * and writes into the new tail, and AssignHex and PayloadHex begin from empty text.
 */
#include "hex_text.h"

#include <array>
#include <cstring>

namespace hk {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Both hex digits of every byte, so the dump takes one copy per byte.
constexpr auto kHexPairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        // Byte 0xA7 fills pairs[334] with 'A' and pairs[335] with '7'.
        pairs[2 * byte] = kHexDigits[byte >> 4];
        pairs[2 * byte + 1] = kHexDigits[byte & 0x0F];
    }
    return pairs;
}();

}  // namespace

std::string ByteToHex(std::uint8_t byte) {
    return std::string(&kHexPairs[2 * std::size_t{byte}], 2);
}

char* WriteHex(char* out, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        // No terminator is written; the caller sizes the room.
        std::memcpy(out, &kHexPairs[2 * std::size_t{byte}], 2);
        out += 2;
    }
    return out;
}

void AppendHex(std::string& text, std::span<const std::uint8_t> bytes) {
    const std::size_t start = text.size();
    // Growing first gives WriteHex two owned characters per byte after any text already there.
    text.resize(start + 2 * bytes.size());
    WriteHex(text.data() + start, bytes);
}

void AssignHex(std::string& text, std::span<const std::uint8_t> bytes) {
    text.clear();
    AppendHex(text, bytes);
}

std::string PayloadHex(const BeaconRecord& record) {
    std::string text;
    AppendHex(text, record.Payload);
    return text;
}

}  // namespace hk
