#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"

namespace hk {

struct CurlUrlCleanup {
    void operator()(CURLU* url) const;
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlCleanup>;

// The telemetry server's address as libcurl reads it, the handle the poster sends to; or why
// it cannot be one (failure), in which case url is null.
struct ParsedServerUrl {
    CurlUrl url;
    std::optional<Failure> failure;
};

ParsedServerUrl ParseServerUrl(std::string_view text);

}  // namespace hk
