#pragma once

#include <atomic>
#include <chrono>
#include <string>

typedef void CURL;

namespace hk {
struct LibCurl;
}

namespace hk {

// What came of posting one frame's form.
struct PostAnswer {
    enum class Verdict {
        Taken,     // 2xx
        Refused,   // 4xx other than 408 and 429: this frame will never be taken
        TryLater,  // no answer, a garbage answer, 5xx, 408, 429, a redirection
    };
    Verdict verdict = Verdict::TryLater;
    // What the server answered or why there was no answer, for messages ("503 Service
    // Unavailable", "connection refused").
    std::string text;
    long status = 0;  // the HTTP status, 0 when there was no answer
    // The first line of the answer's body, as FirstAnswerLine gives it: often the server's
    // own word on what was wrong.
    std::string answerLine = {};
};

// Posts forms to one telemetry server over HTTP(S), one connection kept between posts. TLS
// peers are verified against the system's certificates; redirections are not followed, as a
// POST must not be carried to wherever an answer points; only http and https are spoken.
class FormPoster {
  public:
    // A post that takes longer than timeout is given up; one under way ends early once stop is
    // set.
    FormPoster(std::string url, std::chrono::milliseconds timeout, const std::atomic<bool>& stop);
    ~FormPoster();
    FormPoster(const FormPoster&) = delete;
    FormPoster& operator=(const FormPoster&) = delete;

    PostAnswer Post(const std::string& form);

  private:
    std::string url_;
    std::chrono::milliseconds timeout_;
    const std::atomic<bool>& stop_;
    const LibCurl* lib_;
    std::string libFailure_;
    CURL* curl_ = nullptr;
};

// The verdict on an HTTP status (or 0 for no answer).
PostAnswer::Verdict VerdictOnStatus(long status);

// The status with its reason phrase when it is a common one ("404 Not Found", "299").
std::string HttpStatusText(long status);

}  // namespace hk
