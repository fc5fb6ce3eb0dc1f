// A station's day through the window's live road: ~20,000 beacons from a KISS server on this
// machine as fast as it sends them, then beacons at a steady pace, then the connection idle,
// then 100 reconnections. Prints the time taken, the memory (resident, once the store is full
// and at the end: it stays flat as the oldest beacons give way), the CPU used while beacons
// trickle in and while nothing comes, and the open file descriptors before and after the
// reconnections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "form1.h"
#include "live_input.h"
#include "loading.h"
#include "log_builder.h"
#include "qt_texts.h"

namespace {

namespace fs = std::filesystem;
using hk::testkit::Bytes;

// A KISS server on the loopback address, on a thread of its own: takes connections and sends
// what it is given to the newest one, blocking while the window has not taken the last bytes.
class BenchServer {
  public:
    BenchServer() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listen_, 8) != 0) {
            std::perror("ui_day_bench: server");
            std::exit(1);
        }
        socklen_t size = sizeof address;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~BenchServer() {
        stop_ = true;
        thread_.join();
        if (client_ >= 0) {
            close(client_);
        }
        close(listen_);
    }

    std::uint16_t Port() const { return port_; }
    int Accepted() const { return accepted_; }
    void Send(Bytes bytes) {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(bytes));
    }

  private:
    void Run() {
        while (!stop_) {
            pollfd waiting{.fd = listen_, .events = POLLIN, .revents = 0};
            if (poll(&waiting, 1, 20) > 0) {
                const int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client_ >= 0) {
                    close(client_);
                }
                client_ = client;
                ++accepted_;
            }
            Bytes next;
            {
                const std::lock_guard lock(mutex_);
                if (client_ < 0 || queue_.empty()) {
                    continue;
                }
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            for (std::size_t sent = 0; sent < next.size() && !stop_;) {
                const ssize_t written =
                    send(client_, next.data() + sent, next.size() - sent, MSG_NOSIGNAL);
                if (written <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(written);
            }
        }
    }

    int listen_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::deque<Bytes> queue_;
};

// Beacons first..first+count-1, values wandering, as a server sends them (dated on arrival).
Bytes Beacons(int first, int count) {
    hk::testkit::LogBuilder log;
    for (int n = first; n < first + count; ++n) {
        hk::testkit::BeaconBuilder beacon;
        for (int channel = 0; channel < hk::kChannelCount; ++channel) {
            beacon.ChannelRaw(
                channel, hk::testkit::RawForValue(channel, channel + std::sin(n / 50.0 + channel)));
        }
        beacon.ChannelRaw(3, n % 60000);
        log.Beacon(beacon);
    }
    return log.bytes();
}

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Lets the window's event loop run (waiting, not spinning) until done() holds or the seconds
// are over; whether it came to hold.
bool RunUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.nsecsElapsed() / 1e9 > seconds) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void RunFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The connect dialog's settings go to a folder of the bench's own.
    const fs::path folder =
        fs::temp_directory_path() / ("ui_day_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder / "config").string()));
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 20000;
    constexpr int kFirst = 2000;

    int status = 0;
    {
        BenchServer server;
        hk::Loading loading;
        hk::Form1 form(loading);
        form.InitChannelLabels();
        form.show();
        const hk::ServerAddress address{.host = "127.0.0.1", .port = server.Port()};
        const QString records = hk::PathText((folder / "records").string());
        form.live().Connect(address, records);
        if (!RunUntil(
                [&] { return server.Accepted() == 1 && form.live().connection().Connected(); },
                30)) {
            std::fputs("ui_day_bench: the window did not connect\n", stderr);
            return 1;
        }
        const auto arrived = [&](std::int64_t count) {
            return [&loading, count] { return loading.BeaconsInLoading() >= count; };
        };

        // As fast as it goes: the store fills, then the oldest give way.
        QElapsedTimer timer;
        timer.start();
        server.Send(Beacons(1, kFirst));
        RunUntil(arrived(kFirst), 300);
        const double fullMiB = ResidentMiB();
        server.Send(Beacons(kFirst + 1, total - kFirst));
        const bool all = RunUntil(arrived(total), 600);
        const double fastSeconds = timer.nsecsElapsed() / 1e9;
        std::printf("%d beacons as fast as they came: %.2f s (%.0f beacons/s)%s\n", total,
                    fastSeconds, total / fastSeconds, all ? "" : " - NOT ALL ARRIVED");
        std::printf("resident memory: %.1f MiB with %d beacons, %.1f MiB with %d (held %d)\n",
                    fullMiB, kFirst, ResidentMiB(), total, loading.BeaconCount());

        // A steady pace: a beacon every 50 ms for 5 s.
        double cpu = CpuSeconds();
        timer.restart();
        for (int n = total + 1; n <= total + 100; ++n) {
            server.Send(Beacons(n, 1));
            RunFor(0.05);
        }
        std::printf("a beacon every 50 ms: %.1f %% of a core (%.3f s CPU in %.1f s)\n",
                    100 * (CpuSeconds() - cpu) / (timer.nsecsElapsed() / 1e9), CpuSeconds() - cpu,
                    timer.nsecsElapsed() / 1e9);
        std::printf("resident memory after them: %.1f MiB\n", ResidentMiB());

        // Connected, nothing arriving.
        cpu = CpuSeconds();
        timer.restart();
        RunFor(5);
        std::printf("idle while connected: %.2f %% of a core (%.3f s CPU in %.1f s)\n",
                    100 * (CpuSeconds() - cpu) / (timer.nsecsElapsed() / 1e9), CpuSeconds() - cpu,
                    timer.nsecsElapsed() / 1e9);

        // Reconnections: each reopens the day's log (the newest beacons held again).
        const int descriptorsBefore = OpenDescriptors();
        timer.restart();
        for (int round = 0; round < 100; ++round) {
            form.live().Disconnect();
            form.live().Connect(address, records);
            if (!RunUntil(
                    [&] {
                        return server.Accepted() == round + 2 &&
                               form.live().connection().Connected();
                    },
                    60)) {
                std::fputs("ui_day_bench: a reconnection did not come about\n", stderr);
                status = 1;
                break;
            }
        }
        RunFor(0.2);
        std::printf("100 reconnections: %.2f s; open file descriptors %d before, %d after\n",
                    timer.nsecsElapsed() / 1e9, descriptorsBefore, OpenDescriptors());
        std::printf("resident memory at the end: %.1f MiB; held %d of %lld beacons\n",
                    ResidentMiB(), loading.BeaconCount(),
                    static_cast<long long>(loading.BeaconsInLoading()));
        form.live().Disconnect();
    }
    fs::remove_all(folder);
    return status;
}
