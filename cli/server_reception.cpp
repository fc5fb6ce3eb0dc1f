#include "server_reception.h"

#include <poll.h>

#include <array>
#include <chrono>

#include "kiss_tcp_client.h"
#include "live_reception.h"
#include "one_line_text.h"

namespace hk::cli {

namespace {

constexpr int kPollMs = 200;
constexpr auto kRetryEvery = std::chrono::seconds(3);

// Sleeps a while; a signal ends the sleep early.
void Pause(int milliseconds) { poll(nullptr, 0, milliseconds); }

}  // namespace

ReadResult ReceiveFromServer(Loading& loading, const std::string& server,
                             const std::string& recordFolder, const ReadObserver& observer,
                             const BatchEnvironment& environment) {
    std::ostream& err = environment.err;
    const std::size_t firstLog = loading.Logs().size();
    ReadResult result;
    std::string error;
    const ServerAddress address = ParseServerAddress(server, error);
    const auto stop = [&] { return StopRequested(environment); };
    KissTcpConnection connection;
    error = connection.Connect(address, stop);
    if (!error.empty()) {
        if (!stop()) {
            result.error = "could not connect to " + error;
        }
        return result;
    }
    LiveReception reception(loading, server, recordFolder);
    std::array<std::uint8_t, 1 << 16> buffer;
    auto lostAt = std::chrono::steady_clock::time_point::min();
    while (!stop()) {
        if (!connection.connected()) {
            if (std::chrono::steady_clock::now() - lostAt < kRetryEvery) {
                Pause(kPollMs);
                continue;
            }
            lostAt = std::chrono::steady_clock::now();
            if (connection.Connect(address, stop).empty()) {
                err << kProgramName << ": connected again to " << OneLineText(server) << '\n'
                    << std::flush;
            }
            continue;
        }
        std::size_t received = 0;
        std::string lost;
        switch (connection.ReceiveSome(buffer, kPollMs, received, lost)) {
            case KissTcpConnection::Receive::Bytes:
                if (std::string recordError =
                        reception.Feed(std::span(buffer.data(), received),
                                       std::chrono::system_clock::now(), observer);
                    !recordError.empty()) {
                    err << kProgramName << ": " << OneLineText(recordError)
                        << " (the beacons are decoded all the same)\n"
                        << std::flush;
                }
                break;
            case KissTcpConnection::Receive::Nothing:
                break;
            case KissTcpConnection::Receive::Closed:
                reception.EndOfConnection(std::chrono::system_clock::now(), observer);
                connection.Close();
                lostAt = std::chrono::steady_clock::now();
                err << kProgramName << ": connection to " << OneLineText(server)
                    << " lost: " << OneLineText(lost) << "; trying again every "
                    << kRetryEvery.count() << " s\n"
                    << std::flush;
                break;
        }
    }
    reception.EndOfConnection(std::chrono::system_clock::now(), observer);
    for (std::size_t i = firstLog; i < loading.Logs().size(); ++i) {
        result.counts += loading.Logs()[i].result.counts;
    }
    return result;
}

}  // namespace hk::cli
