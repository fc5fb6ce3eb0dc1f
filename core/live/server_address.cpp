/*
 * Parses "HOST:PORT" by splitting at the last colon, removing IPv6 brackets, and accepting only a
 * whole decimal port from 1 to 65535.
 */
#include "server_address.h"

#include <charconv>

namespace hk {

ParsedServerAddress ParseServerAddress(std::string_view text) {
    ParsedServerAddress parsed;
    // The last colon: an IPv6 address holds colons of its own.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        parsed.fault = ServerAddressFault::NoPort;
        return parsed;
    }
    std::string_view host = text.substr(0, colon);
    // The brackets are removed only as a pair: "[::1]:8001" gives host "::1", and "[]:80" leaves
    // an empty host.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    parsed.address.host = std::string(host);
    const std::string_view port = text.substr(colon + 1);
    unsigned number = 0;
    const char* end = port.data() + port.size();
    const auto [stop, failed] = std::from_chars(port.data(), end, number);
    // stop != end rejects trailing text such as "host:80x". An empty port fails from_chars, so
    // "host:" is BadPort too.
    if (host.empty() || failed != std::errc{} || stop != end || number == 0 || number > 65535) {
        parsed.fault = ServerAddressFault::BadPort;
        return parsed;
    }
    parsed.address.port = static_cast<std::uint16_t>(number);
    return parsed;
}

}  // namespace hk
