/*
 * Loads libcurl at run time on the first call to Curl, looks up each function the program uses
 * into a LibCurl table and runs curl_global_init; a function-local static keeps that one attempt
 * and its outcome for every later caller.
 */
#include "libcurl.h"

#include "loaded_library.h"

namespace hk {

namespace {

struct LoadedCurl {
    LoadedLibrary library{"libcurl.so.4"};
    LibCurl functions;
    bool usable = false;

    LoadedCurl() {
        LibCurl& f = functions;
        library.Find("curl_global_init", f.global_init);
        library.Find("curl_easy_init", f.easy_init);
        library.Find("curl_easy_cleanup", f.easy_cleanup);
        library.Find("curl_easy_setopt", f.easy_setopt);
        library.Find("curl_easy_perform", f.easy_perform);
        library.Find("curl_easy_getinfo", f.easy_getinfo);
        library.Find("curl_easy_strerror", f.easy_strerror);
        library.Find("curl_free", f.free);
        library.Find("curl_url", f.url);
        library.Find("curl_url_cleanup", f.url_cleanup);
        library.Find("curl_url_get", f.url_get);
        library.Find("curl_url_set", f.url_set);
        library.Find("curl_url_strerror", f.url_strerror);
        // The && keeps curl_global_init from being called once the loader reports a failure, and
        // usable is then false.
        usable = !library.failure() && f.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
};

}  // namespace

const LibCurl* Curl(std::optional<Failure>* failure) {
    // Made once, by whichever thread asks first; curl_global_init is not thread-safe.
    static const LoadedCurl loaded;
    // failure is filled on every call while libcurl is unusable; the loader's own failure is
    // preferred to the generic one for a failed curl_global_init.
    if (!loaded.usable && failure != nullptr) {
        *failure = loaded.library.failure()
                       ? *loaded.library.failure()
                       : Failure{Cause::System, "libcurl could not be initialised", 0};
    }
    return loaded.usable ? &loaded.functions : nullptr;
}

}  // namespace hk
