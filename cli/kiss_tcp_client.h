#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "server_address.h"

namespace hk::cli {

// One TCP connection to a KISS server, closed with the object.
class KissTcpConnection {
  public:
    KissTcpConnection() = default;
    KissTcpConnection(const KissTcpConnection&) = delete;
    KissTcpConnection& operator=(const KissTcpConnection&) = delete;
    ~KissTcpConnection() { Close(); }

    // Resolves the host and connects to the first address that answers. Gives "" or why not
    // ("HOST:PORT: Connection refused"). Waits at most a few seconds, less when stop turns true.
    std::string Connect(const ServerAddress& address, const std::function<bool()>& stop);

    enum class Receive { Bytes, Nothing, Closed };
    // Waits up to timeoutMs for bytes (a signal ends the wait early, as Nothing). Closed: the
    // server ended the connection or it broke; error then says how.
    Receive ReceiveSome(std::span<std::uint8_t> buffer, int timeoutMs, std::size_t& received,
                        std::string& error);

    void Close();
    bool connected() const { return socket_ >= 0; }

  private:
    int socket_ = -1;
};

}  // namespace hk::cli
