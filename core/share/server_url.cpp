/*
 * Checks the telemetry server's address and turns it into a libcurl URL handle. Text with spaces
 * or control characters is refused before libcurl is even loaded, curl_url_set parses the rest,
 * and the result must have an http or https scheme and a host. Each refusal is a Failure worded
 * for a person; on success the handle moves into ParsedServerUrl.url.
 */
#include "server_url.h"

#include "libcurl.h"

namespace hk {

namespace {

// A text libcurl gives, freed with curl_free.
std::string UrlPart(const LibCurl& curl, CURLU* url, CURLUPart part) {
    char* text = nullptr;
    // A libcurl error and an absent part both give "", so callers read "" as missing.
    if (curl.url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return "";
    }
    std::string copy(text);
    curl.free(text);
    return copy;
}

}  // namespace

// Only a handle libcurl made is ever freed, so libcurl is loaded by then.
void CurlUrlCleanup::operator()(CURLU* url) const { Curl()->url_cleanup(url); }

ParsedServerUrl ParseServerUrl(std::string_view text) {
    ParsedServerUrl parsed;
    for (const char c : text) {
        // The cast lets bytes above 0x7F pass, while space, tab, newline and NUL are all refused.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            parsed.failure = InvalidText(
                "the telemetry server's address cannot hold spaces or control characters");
            return parsed;
        }
    }
    std::optional<Failure> notLoaded;
    const LibCurl* curl = Curl(&notLoaded);
    if (curl == nullptr) {
        parsed.failure = Within("the telemetry server's address cannot be read", *notLoaded);
        return parsed;
    }
    CurlUrl url(curl->url());
    if (!url) {
        parsed.failure =
            Failure{Cause::OutOfMemory,
                    "the telemetry server's address could not be read (out of memory)", 0};
        return parsed;
    }
    const std::string whole(text);
    const CURLUcode code = curl->url_set(url.get(), CURLUPART_URL, whole.c_str(), 0);
    const std::string scheme = code == CURLUE_OK ? UrlPart(*curl, url.get(), CURLUPART_SCHEME) : "";
    if (code == CURLUE_BAD_SCHEME || code == CURLUE_UNSUPPORTED_SCHEME ||
        (code == CURLUE_OK && scheme != "http" && scheme != "https") ||
        (code != CURLUE_OK && whole.find("://") == std::string::npos)) {
        parsed.failure =
            InvalidText("the telemetry server's address begins with https:// or http://");
        return parsed;
    }
    // libcurl reads "https:///x" as the host x, as browsers do; a person who wrote it named
    // none.
    const std::size_t authority = whole.find("://") + 3;
    const bool noAuthority = authority < whole.size() && whole[authority] == '/';
    if (code != CURLUE_OK || noAuthority || UrlPart(*curl, url.get(), CURLUPART_HOST).empty()) {
        parsed.failure =
            InvalidText(code == CURLUE_OK || code == CURLUE_NO_HOST || noAuthority
                            ? "the telemetry server's address names no host"
                            : std::string("the telemetry server's address cannot be read: ") +
                                  curl->url_strerror(code));
        return parsed;
    }
    parsed.url = std::move(url);
    return parsed;
}

}  // namespace hk
