#pragma once

#include <curl/curl.h>

#include <optional>

#include "failure.h"

namespace hk {

// The functions of libcurl this program calls. libcurl and the libraries it pulls in are
// loaded the first time sharing needs them, not when a program starts: a batch run that
// shares nothing never loads them.
struct LibCurl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_strerror) url_strerror = nullptr;
};

// libcurl, loaded and initialised on the first call; nullptr when it cannot be, and why in
// failure (the same answer every time).
const LibCurl* Curl(std::optional<Failure>* failure = nullptr);

}  // namespace hk
