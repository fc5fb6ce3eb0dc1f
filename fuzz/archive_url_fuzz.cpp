// The archive URL check against libpq's own reading of the same text: what is accepted as a
// PostgreSQL archive carries no password as libpq reads it and connects with exactly libpq's
// options; what is shown, accepted or refused, never holds the password. Each 0x01 byte of the
// input becomes a marker text, so that a password can be told apart from the rest.
#include <libpq-fe.h>

#include <map>
#include <memory>

#include "archive_store.h"
#include "archive_url.h"
#include "fuzz_input.h"

namespace {

constexpr std::string_view kMarker = "Zq7Xw9Kp";

using Options = std::map<std::string, std::string>;

struct Reading {
    bool read = false;
    Options plain;    // options libpq shows
    Options secrets;  // options libpq hides: the password and its like
};

Reading ReadAsLibpq(const std::string& text) {
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
        PQconninfoParse(text.c_str(), &error), &PQconninfoFree);
    PQfreemem(error);
    Reading reading;
    if (!parsed) {
        return reading;
    }
    reading.read = true;
    for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
        if (option->val) {
            const bool secret = option->dispchar && option->dispchar[0] == '*';
            (secret ? reading.secrets : reading.plain)[option->keyword] = option->val;
        }
    }
    return reading;
}

// The marker stands in a secret option and in no other: any text shown must not hold it.
bool MarkerIsOnlySecret(const Reading& reading) {
    bool inSecret = false;
    for (const auto& [keyword, value] : reading.secrets) {
        inSecret = inSecret || value.find(kMarker) != std::string::npos;
    }
    for (const auto& [keyword, value] : reading.plain) {
        if (value.find(kMarker) != std::string::npos) {
            return false;
        }
    }
    return inSecret;
}

bool HasSecret(const Reading& reading) {
    for (const auto& [keyword, value] : reading.secrets) {
        if (!value.empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string url;
    for (const char c : hk::fuzz::AsText({data, size})) {
        if (c == '\x01') {
            url += kMarker;
        } else if (c != '\0') {
            url += c;
        }
    }
    const Reading libpq = ReadAsLibpq(url);
    const bool markerSecret = libpq.read && MarkerIsOnlySecret(libpq);
    const std::string shown = hk::archive::UrlWithoutPassword(url);
    if (markerSecret && shown.find(kMarker) != std::string::npos) {
        hk::fuzz::Fail("the URL as shown holds the password");
    }
    hk::archive::ArchiveLocation location;
    try {
        location = hk::archive::ParseArchiveUrl(url);
    } catch (const hk::archive::ArchiveError& error) {
        if (markerSecret && std::string_view(error.what()).find(kMarker) != std::string::npos) {
            hk::fuzz::Fail("the refusal holds the password");
        }
        return 0;
    }
    if (location.engine == hk::archive::ArchiveEngine::Sqlite) {
        if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
            hk::fuzz::Fail("a PostgreSQL URL taken for a file");
        }
        if (!url.starts_with("sqlite:") && libpq.read && url.find('=') != std::string::npos) {
            hk::fuzz::Fail("libpq's key=value text taken for a file");
        }
        return 0;
    }
    if (!libpq.read || HasSecret(libpq)) {
        hk::fuzz::Fail("accepted what libpq would not read, or a URL with a password");
    }
    if (location.shownUrl != shown) {
        hk::fuzz::Fail("the store would show another URL than the one shown before opening");
    }
    // What the store connects with, and what it shows, read by libpq: the very options of
    // the URL, without a password.
    for (const std::string* text : {&location.target, &location.shownUrl}) {
        const Reading again = ReadAsLibpq(*text);
        if (!again.read || again.plain != libpq.plain || HasSecret(again)) {
            hk::fuzz::Fail(text == &location.target
                               ? "the store would connect with other options than the URL's"
                               : "the URL shown reads as other options than the URL's");
        }
    }
    return 0;
}
