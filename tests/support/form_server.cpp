#include "form_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hk::testkit {

FormServer::FormServer(int port) : server_(std::make_unique<httplib::Server>()) {
    server_->Post("/.*", [this](const httplib::Request& request, httplib::Response& response) {
        // posts_ counts every post, whether recorded, refused or hung, and is raised before the
        // lock is taken.
        ++posts_;
        std::unique_lock lock(mutex_);
        if (hangs_ > 0) {
            --hangs_;
            // wait_for releases the lock while waiting, so other posts and the test's calls go on.
            // The hang ends when Stop sets stopping_ or after 30 seconds, and the post is then
            // answered 500 and not recorded.
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
            response.status = 500;
            return;
        }
        int status = 201;
        // Scripted statuses are used up one per post; once the queue is empty, posts get 201
        // again. The body text is only sent with a scripted answer.
        if (!answers_.empty()) {
            status = answers_.front();
            answers_.pop_front();
            if (!body_.empty()) {
                response.set_content(body_, "text/plain");
            }
        }
        response.status = status;
        // Location is only set on a 3xx, and only when one was given.
        if (status >= 300 && status < 400 && !location_.empty()) {
            response.set_header("Location", location_);
        }
        // Only 2xx posts are recorded, so a form that first met an error is counted once it is
        // taken. For a repeated field name, the map keeps the value seen last.
        if (status >= 200 && status < 300) {
            std::map<std::string, std::string> fields;
            for (const auto& [name, value] : request.params) {
                fields[name] = value;
            }
            forms_.push_back(std::move(fields));
            bodies_.push_back(request.body);
            changed_.notify_all();
        }
    });
    // A failed fixed bind sets port_ to -1, so the wait below is skipped.
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would not end it.
    while (port_ > 0 && !server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FormServer::~FormServer() { Stop(); }

void FormServer::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string FormServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/telemetry";
}

// Replaces any statuses still queued rather than adding to them; the location and body apply to
// every answer in the list.
void FormServer::AnswerNext(std::vector<int> statuses, std::string location, std::string body) {
    const std::lock_guard lock(mutex_);
    answers_.assign(statuses.begin(), statuses.end());
    location_ = std::move(location);
    body_ = std::move(body);
}

// Sets, rather than adds to, the number of posts that hang.
void FormServer::HangNext(int count) {
    const std::lock_guard lock(mutex_);
    hangs_ = count;
}

std::vector<std::map<std::string, std::string>> FormServer::Forms() const {
    const std::lock_guard lock(mutex_);
    return forms_;
}

std::vector<std::string> FormServer::Bodies() const {
    const std::lock_guard lock(mutex_);
    return bodies_;
}

bool FormServer::WaitForForms(std::size_t count, std::chrono::milliseconds patience) const {
    std::unique_lock lock(mutex_);
    // Returns at once when enough forms are already there; the predicate also covers spurious
    // wakeups.
    return changed_.wait_for(lock, patience, [&] { return forms_.size() >= count; });
}

GarbageServer::GarbageServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        // Polling in 50 ms steps means the destructor's stop_ is seen within one step, even when
        // no client connects.
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0) {
                continue;
            }
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            ++connections_;
            char request[4096];
            pollfd readable{connection, POLLIN, 0};
            // Waits up to a second for the request and reads at most 4096 bytes of it, so a client
            // that sends nothing still gets the answer.
            if (poll(&readable, 1, 1000) > 0) {
                [[maybe_unused]] const auto got = read(connection, request, sizeof request);
            }
            constexpr char kNonsense[] = "SSH-2.0-nonsense\r\n\r\n";
            // sizeof counts the terminating zero, hence the - 1.
            [[maybe_unused]] const auto sent = write(connection, kNonsense, sizeof kNonsense - 1);
            close(connection);
        }
    });
}

GarbageServer::~GarbageServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

// The server's destructor closes the port before the number is returned, so the port was free a
// moment ago, though another process may take it.
int ClosedPort() {
    FormServer server;
    return server.port();
}

}  // namespace hk::testkit
