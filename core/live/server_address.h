#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hk {

// A KISS server: a host name or address, and a TCP port.
struct ServerAddress {
    std::string host;
    std::uint16_t port = 0;

    // "HOST:PORT", as both programs name the server in their messages.
    std::string Text() const { return host + ":" + std::to_string(port); }
};

inline constexpr std::uint16_t kUsualKissPort = 8001;

// What is wrong with a server's address as written.
enum class ServerAddressFault {
    NoPort,   // no ":" at all
    BadPort,  // an empty host, or a port that is not a number from 1 to 65535
};

struct ParsedServerAddress {
    ServerAddress address;
    std::optional<ServerAddressFault> fault;
};

// Splits "HOST:PORT", or "[IPV6]:PORT" (the brackets are not part of the host).
ParsedServerAddress ParseServerAddress(std::string_view text);

}  // namespace hk
