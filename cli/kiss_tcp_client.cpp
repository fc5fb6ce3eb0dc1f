/*
 * Opens and reads one TCP connection using non-blocking sockets and poll. Connect resolves the
 * host and tries each address in turn. Each connect is waited on in 200 ms slices for up to five
 * seconds, with stop checked between slices, and the first address that succeeds is kept.
 * ReceiveSome polls for input and reads what has arrived, sorting the outcome into bytes, nothing
 * yet, or closed. Connect calls Close first, so the object holds at most one socket.
 */
#include "kiss_tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace hk::cli {

namespace {

// The bound applies to each address separately, so a host with several addresses can take this
// long for each one.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
// While connecting, stop is checked at least this often.
constexpr int kWaitSliceMs = 200;

// Frees the getaddrinfo list on every return from Connect, whether early or not.
struct AddressList {
    addrinfo* first = nullptr;
    ~AddressList() {
        if (first) {
            freeaddrinfo(first);
        }
    }
};

// Waits for a non-blocking connect to end; 0 or the error it ended with.
int FinishConnect(int socket, const std::function<bool()>& stop) {
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (stop && stop()) {
            return EINTR;
        }
        pollfd waited{.fd = socket, .events = POLLOUT, .revents = 0};
        const int ready = poll(&waited, 1, kWaitSliceMs);
        // A signal just repeats the slice, and stop decides at the top of the loop.
        if (ready < 0 && errno != EINTR) {
            return errno;
        }
        // Writability means the connect has ended, whether or not it succeeded. SO_ERROR says
        // which: 0 means connected.
        if (ready > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                return errno;
            }
            return error;
        }
    }
    return ETIMEDOUT;
}

}  // namespace

std::string KissTcpConnection::Connect(const ServerAddress& address,
                                       const std::function<bool()>& stop) {
    // A failed Connect therefore leaves the object unconnected, not holding its old socket.
    Close();
    const std::string name = address.Text();
    const std::string port = std::to_string(address.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    if (const int failed =
            getaddrinfo(address.host.c_str(), port.c_str(), &hints, &addresses.first);
        failed != 0) {
        // With EAI_SYSTEM the cause is in errno, not in the getaddrinfo code.
        return name + ": " + (failed == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(failed));
    }
    // This value is reported only when the list held no address to try.
    int lastError = ECONNREFUSED;
    for (const addrinfo* at = addresses.first; at; at = at->ai_next) {
        const int candidate =
            socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (candidate < 0) {
            lastError = errno;
            continue;
        }
        int error = connect(candidate, at->ai_addr, at->ai_addrlen) == 0 ? 0 : errno;
        // A connect interrupted by a signal carries on in the background, so it is waited on like
        // one in progress.
        if (error == EINPROGRESS || error == EINTR) {
            error = FinishConnect(candidate, stop);
        }
        if (error == 0) {
            // A server that vanished without a word is found out by the system's keep-alive.
            const int on = 1;
            setsockopt(candidate, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
            socket_ = candidate;
            return "";
        }
        close(candidate);
        lastError = error;
        // EINTR is what FinishConnect gives for a stop, so the remaining addresses are not tried.
        if (error == EINTR) {
            break;
        }
    }
    return name + ": " + std::strerror(lastError);
}

KissTcpConnection::Receive KissTcpConnection::ReceiveSome(std::span<std::uint8_t> buffer,
                                                          int timeoutMs, std::size_t& received,
                                                          std::string& error) {
    received = 0;
    pollfd waited{.fd = socket_, .events = POLLIN, .revents = 0};
    const int ready = poll(&waited, 1, timeoutMs);
    // A signal counts as Nothing, so the caller can check for a stop and call again.
    if (ready < 0) {
        if (errno == EINTR) {
            return Receive::Nothing;
        }
        error = std::strerror(errno);
        return Receive::Closed;
    }
    if (ready == 0) {
        return Receive::Nothing;
    }
    const ssize_t got = recv(socket_, buffer.data(), buffer.size(), 0);
    // recv returning 0 means the server shut the connection down in order. That case falls through
    // to Closed below.
    if (got > 0) {
        received = static_cast<std::size_t>(got);
        return Receive::Bytes;
    }
    // Readiness can be spurious, so an empty non-blocking read is also Nothing.
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Receive::Nothing;
    }
    error = got == 0 ? "the server closed the connection" : std::strerror(errno);
    return Receive::Closed;
}

void KissTcpConnection::Close() {
    // Close can be called repeatedly; socket_ at -1 marks "not connected".
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
}

}  // namespace hk::cli
