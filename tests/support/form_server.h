#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace hk::testkit {

// A telemetry server on 127.0.0.1 that keeps every form it takes: answers 201 unless told
// otherwise for the next posts. It stops when destroyed, also when a test fails.
class FormServer {
  public:
    // port 0: a free port.
    explicit FormServer(int port = 0);
    ~FormServer();
    FormServer(const FormServer&) = delete;
    FormServer& operator=(const FormServer&) = delete;

    int port() const { return port_; }
    std::string Url() const;
    // The next posts are answered with these statuses, in order (a 3xx with a Location, any
    // with body as its text).
    void AnswerNext(std::vector<int> statuses, std::string location = {}, std::string body = {});
    // The next posts get no answer until the server stops.
    void HangNext(int count);

    // The forms answered 2xx, fields by name, and their raw bodies.
    std::vector<std::map<std::string, std::string>> Forms() const;
    std::vector<std::string> Bodies() const;
    int Posts() const { return posts_; }
    // Waits until this many forms were taken; false when they did not come in time.
    bool WaitForForms(std::size_t count,
                      std::chrono::milliseconds patience = std::chrono::seconds(20)) const;
    void Stop();

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<int> answers_;
    std::string location_;
    std::string body_;
    int hangs_ = 0;
    bool stopping_ = false;
    std::atomic<int> posts_{0};
    std::vector<std::map<std::string, std::string>> forms_;
    std::vector<std::string> bodies_;
};

// A server on 127.0.0.1 that answers every connection with bytes that are no HTTP.
class GarbageServer {
  public:
    GarbageServer();
    ~GarbageServer();
    int port() const { return port_; }
    int Connections() const { return connections_; }

  private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A port nothing listens on (one just given up by a server).
int ClosedPort();

}  // namespace hk::testkit
