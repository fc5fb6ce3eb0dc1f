/*
 * Posts a form to one server address through a libcurl easy handle that is made once and reused
 * for each post, and sorts the result into Taken, Refused or TryLater. The result comes with text
 * for a person. A stop flag aborts a transfer in progress. If the library cannot be loaded, every
 * Post answers TryLater with the reason.
 */
#include "form_poster.h"

#include <curl/curl.h>

#include "answer_line.h"
#include "libcurl.h"
#include "program_info.h"
#include "server_url.h"

namespace hk {

namespace {

std::size_t KeepAnswer(char* data, std::size_t size, std::size_t count, void* answer) {
    auto& text = *static_cast<std::string*>(answer);
    // A line of it is enough for a message.
    if (text.size() < 200) {
        // At most 200 bytes are kept, but the full size is returned. libcurl treats a smaller
        // return as a write error and would fail the transfer.
        text.append(data, std::min<std::size_t>(size * count, 200 - text.size()));
    }
    return size * count;
}

int AbortWhenStopped(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which Post reports as
    // "stopped".
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

const char* ReasonPhrase(long status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Content Too Large";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            // For other codes the number is shown alone: 418 gives "418", and 404 gives "404 Not
            // Found".
            return "";
    }
}

std::string TransferFault(const LibCurl& curl, CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "the server does not answer";
        case CURLE_COULDNT_CONNECT:
            return "the server cannot be reached (connection refused)";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "the server's host name does not resolve";
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
            return "the server's answer is no HTTP answer";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return "the server's certificate cannot be verified";
        default:
            return curl.easy_strerror(code);
    }
}

}  // namespace

std::string HttpStatusText(long status) {
    std::string text = std::to_string(status);
    if (const char* phrase = ReasonPhrase(status); *phrase) {
        text += std::string(" ") + phrase;
    }
    return text;
}

PostAnswer::Verdict VerdictOnStatus(long status) {
    using enum PostAnswer::Verdict;
    // Redirects and server errors fall to TryLater. For example, 301 and 503 are retried and 404
    // is refused.
    if (status >= 200 && status < 300) {
        return Taken;
    }
    // 408 and 429 say "not now", not "never".
    if (status >= 400 && status < 500 && status != 408 && status != 429) {
        return Refused;
    }
    return TryLater;
}

FormPoster::FormPoster(std::string url, std::chrono::milliseconds timeout,
                       const std::atomic<bool>& stop)
    : url_(std::move(url)), timeout_(timeout), stop_(stop) {
    std::optional<Failure> failure;
    lib_ = Curl(&failure);
    if (lib_ != nullptr) {
        curl_ = lib_->easy_init();
    } else {
        // Kept with its separator so Post can append it directly to its message.
        libFailure_ = ": " + failure->text;
    }
}

FormPoster::~FormPoster() {
    if (curl_ != nullptr) {
        lib_->easy_cleanup(curl_);
    }
}

PostAnswer FormPoster::Post(const std::string& form) {
    if (curl_ == nullptr) {
        return {.verdict = PostAnswer::Verdict::TryLater,
                .text = "the HTTP client could not be made" + libFailure_};
    }
    std::string answer;
    // Sent to the address as it was checked: the same parser's reading of it.
    const ParsedServerUrl url = ParseServerUrl(url_);
    if (!url.url) {
        return {.verdict = PostAnswer::Verdict::TryLater, .text = url.failure->text};
    }
    lib_->easy_setopt(curl_, CURLOPT_CURLU, url.url.get());
    // Only HTTP and HTTPS are allowed, and redirects are not followed. A 3xx reply is then
    // returned as a status, and its target is reported.
    lib_->easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    lib_->easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    lib_->easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    lib_->easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    lib_->easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    // The timeout covers the whole transfer, and its expiry is reported as "the server does not
    // answer".
    lib_->easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    lib_->easy_setopt(curl_, CURLOPT_USERAGENT,
                      (std::string("hkdecoder/") + kProgramVersion).c_str());
    // libcurl does not copy POSTFIELDS, so form must outlive easy_perform, which it does here.
    lib_->easy_setopt(curl_, CURLOPT_POSTFIELDS, form.c_str());
    lib_->easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    lib_->easy_setopt(curl_, CURLOPT_WRITEFUNCTION, KeepAnswer);
    lib_->easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
    // Progress callbacks are off by default in libcurl. This turns them on so AbortWhenStopped is
    // called.
    lib_->easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    lib_->easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, AbortWhenStopped);
    lib_->easy_setopt(curl_, CURLOPT_XFERINFODATA, &stop_);
    const CURLcode code = lib_->easy_perform(curl_);
    if (code != CURLE_OK) {
        return {.verdict = PostAnswer::Verdict::TryLater,
                .text = code == CURLE_ABORTED_BY_CALLBACK ? "stopped" : TransferFault(*lib_, code)};
    }
    long status = 0;
    lib_->easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    std::string text = "the server answers " + HttpStatusText(status);
    if (status >= 300 && status < 400) {
        char* location = nullptr;
        lib_->easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &location);
        // The redirect target is cut to 200 characters so a long address cannot swamp the message.
        text += location ? ", sending elsewhere (" + std::string(location).substr(0, 200) +
                               "): not followed, the server's address needs changing"
                         : ", sending elsewhere: not followed";
    }
    return {.verdict = VerdictOnStatus(status),
            .text = text,
            .status = status,
            .answerLine = FirstAnswerLine(answer)};
}

}  // namespace hk
