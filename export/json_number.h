#pragma once

#include <cstddef>

namespace hk {

// The most bytes PutJsonNumber writes.
inline constexpr std::size_t kJsonNumberRoom = 64;

// Writes the double as the JSON library dumps it, at out, which has room for kJsonNumberRoom
// bytes; returns its end: "null" for what is not finite, "-0.0" and "0.0" for zeros, a short
// round-trip form otherwise, with an exponent outside 1e-4 .. 1e15. A binary fraction with a
// short exact decimal form (ShortDecimal) is written from it, the library's text too; any other
// number goes through the library's own digit generation.
char* PutJsonNumber(char* out, double value);

}  // namespace hk
