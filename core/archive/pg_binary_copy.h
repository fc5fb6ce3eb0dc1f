#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pg_connection.h"

namespace hk::archive::pg {

// Rows sent to a table by COPY in PostgreSQL's binary form, written straight into one buffer
// that goes to the server in large pieces as it fills: numbers as their bytes (a double arrives
// bit for bit), a frame as its bytes, no text to make on this side or to parse on the server's.
// Finish() ends it; an unfinished copy is abandoned (the server discards it) as it is destroyed.
class BinaryCopy {
  public:
    // `tableAndColumns` as COPY names them, quoted where they need to be. Throws Error.
    BinaryCopy(Connection& connection, const std::string& tableAndColumns);

    // Begins a row of this many fields.
    void Row(int fields);
    void Null();
    void Int4(std::int32_t value);
    void Int8(std::int64_t value);
    // NaN is sent as NULL.
    void Float8(double value);
    void Bytes(std::span<const std::uint8_t> bytes);
    void Text(std::string_view text);

    void Finish();

  private:
    static constexpr std::size_t kPiece = 1 << 18;

    void Put16(std::uint16_t value);
    void Put32(std::uint32_t value);
    void Put64(std::uint64_t value);
    void Send();

    Copy copy_;
    std::string buffer_;
};

}  // namespace hk::archive::pg
