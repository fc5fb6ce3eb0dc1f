/*
 * Builds PostgreSQL's binary COPY stream in one buffer: the constructor writes the signature and
 * header, each Row writes a field count that the following field calls must match, and Finish
 * writes the trailer, flushes and ends the copy. Each field is a four-byte length followed by its
 * bytes.
 */
#include "pg_binary_copy.h"

#include <bit>
#include <cmath>

namespace hk::archive::pg {

BinaryCopy::BinaryCopy(Connection& connection, const std::string& tableAndColumns)
    : copy_(connection, "COPY " + tableAndColumns + " FROM STDIN (FORMAT binary)") {
    buffer_.reserve(kPiece + 4096);
    // The signature holds a zero byte of its own, so its length of 11 is given rather than reading
    // it as a C string.
    buffer_.append("PGCOPY\n\377\r\n\0", 11);
    Put32(0);  // flags
    Put32(0);  // no header extension
}

void BinaryCopy::Row(int fields) {
    // Flushing only as a row begins sends whole rows; the buffer may pass kPiece by the one row
    // written after the check.
    if (buffer_.size() >= kPiece) {
        Send();
    }
    Put16(static_cast<std::uint16_t>(fields));
}

// A length of -1 marks NULL, and no value bytes follow it.
void BinaryCopy::Null() { Put32(0xffffffffu); }

void BinaryCopy::Int4(std::int32_t value) {
    Put32(4);
    Put32(static_cast<std::uint32_t>(value));
}

void BinaryCopy::Int8(std::int64_t value) {
    Put32(8);
    Put64(static_cast<std::uint64_t>(value));
}

void BinaryCopy::Float8(double value) {
    if (std::isnan(value)) {
        Null();
        return;
    }
    Put32(8);
    Put64(std::bit_cast<std::uint64_t>(value));
}

void BinaryCopy::Bytes(std::span<const std::uint8_t> bytes) {
    Put32(static_cast<std::uint32_t>(bytes.size()));
    buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void BinaryCopy::Text(std::string_view text) {
    Put32(static_cast<std::uint32_t>(text.size()));
    buffer_.append(text);
}

void BinaryCopy::Finish() {
    // A field count of -1 is the trailer that ends the data; it must follow the last row.
    Put16(0xffff);
    Send();
    copy_.Finish();
}

void BinaryCopy::Put16(std::uint16_t value) {
    const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value)};
    buffer_.append(bytes, 2);
}

void BinaryCopy::Put32(std::uint32_t value) {
    value = __builtin_bswap32(value);
    buffer_.append(reinterpret_cast<const char*>(&value), 4);
}

void BinaryCopy::Put64(std::uint64_t value) {
    value = __builtin_bswap64(value);
    buffer_.append(reinterpret_cast<const char*>(&value), 8);
}

void BinaryCopy::Send() {
    copy_.Send(buffer_);
    buffer_.clear();
}

}  // namespace hk::archive::pg
