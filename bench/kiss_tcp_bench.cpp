// The batch decoder in --kiss-tcp mode against a local server that sends a receive log as fast
// as it can: beacons per second from the first byte sent to the last beacon's JSON line.
//
//   kiss_tcp_bench LOG
//
// LOG: a receive log, e.g. made by hkdecoder-genlog --megabytes 64.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kiss_reader.h"

extern char** environ;

namespace {

// Port 0 in the zeroed address lets the system choose a free loopback port, which getsockname then
// reads back into port; the backlog of 1 is for the single decoder.
int Listen(int& port) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kiss_tcp_bench LOG\n");
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    // The whole log is held in memory, so the timed send never waits on the disk.
    const std::vector<char> log((std::istreambuf_iterator<char>(in)), {});
    // Decodes no channels and keeps nothing, only to learn how many beacons and so how many JSON
    // lines to expect.
    hk::Loading counting({.keepLists = false, .storeBeacons = false, .decodeChannels = false});
    const std::uint64_t beacons = hk::ReadKissLog(counting, path).counts.beacons;

    int port = 0;
    const int listener = Listen(port);
    std::string server = "127.0.0.1:" + std::to_string(port);
    // "--jsonl -" sends the lines to the decoder's standard output, which the pipe below takes in.
    std::vector<std::string> arguments = {HK_CLI_PROGRAM, "--kiss-tcp", server, "--jsonl", "-"};
    std::vector<char*> args;
    for (std::string& argument : arguments) {
        args.push_back(argument.data());
    }
    args.push_back(nullptr);
    // O_CLOEXEC keeps the ends out of the child; dup2 onto stdout gives it a copy without that
    // flag.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t child = -1;
    posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    // The parent drops the write end, so a read returns 0 once the decoder's output closes.
    close(ends[1]);

    // Blocks until the decoder connects; the clock starts only then, so starting the program is
    // not timed.
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    // Sending on its own thread, while this one drains stdout, keeps the sender and the decoder
    // from blocking each other when both buffers fill. MSG_NOSIGNAL turns a closed socket into an
    // error instead of SIGPIPE.
    std::thread sender([&] {
        std::size_t sent = 0;
        while (sent < log.size()) {
            const ssize_t got = send(client, log.data() + sent, log.size() - sent, MSG_NOSIGNAL);
            if (got <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(got);
        }
    });
    std::uint64_t lines = 0;
    std::vector<char> buffer(1 << 16);
    // Counts newlines, so the time stops at the last expected beacon's line even while the decoder
    // keeps running.
    while (lines < beacons) {
        const ssize_t got = read(ends[0], buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        lines += static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.begin() + got, '\n'));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sender.join();
    close(client);
    // The decoder does not stop on its own, so SIGINT ends it.
    kill(child, SIGINT);
    // The output after the stop is drained so that the decoder is never blocked on the pipe.
    while (read(ends[0], buffer.data(), buffer.size()) > 0) {
    }
    waitpid(child, nullptr, 0);
    std::printf("%llu beacons, %.1f MiB in %.3f s: %.0f beacons/s, %.1f MiB/s\n",
                static_cast<unsigned long long>(lines), static_cast<double>(log.size()) / 1048576,
                seconds, static_cast<double>(lines) / seconds,
                static_cast<double>(log.size()) / 1048576 / seconds);
    // Fewer lines than beacons, for example when output ended early, gives exit status 1.
    return lines == beacons ? 0 : 1;
}
