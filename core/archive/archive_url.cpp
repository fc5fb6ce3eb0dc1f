#include "archive_url.h"

#include "archive_store.h"

namespace hk::archive {

namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr std::string_view kPostgresSchemes[] = {"postgresql://", "postgres://"};

bool IsPostgresUrl(std::string_view url) {
    for (const std::string_view scheme : kPostgresSchemes) {
        if (url.starts_with(scheme)) {
            return true;
        }
    }
    return false;
}

// The user-information part "user:password@" of a URL's authority, as [begin, end) of url.
std::pair<std::size_t, std::size_t> UserInfo(std::string_view url) {
    const std::size_t begin = url.find("://") + 3;
    const std::size_t authorityEnd = url.find_first_of("/?#", begin);
    const std::size_t at = url.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < begin) {
        return {begin, begin};
    }
    return {begin, at};
}

bool IsPasswordParameter(std::string_view parameter) {
    return parameter.starts_with("password=") || parameter == "password";
}

}  // namespace

std::string UrlWithoutPassword(std::string_view url) {
    if (!IsPostgresUrl(url)) {
        return std::string(url);
    }
    std::string shown;
    const auto [userBegin, userEnd] = UserInfo(url);
    const std::size_t colon = url.substr(0, userEnd).find(':', userBegin);
    shown = std::string(url.substr(0, colon == std::string_view::npos ? userEnd : colon));
    shown += url.substr(userEnd, url.find('?', userEnd) - userEnd);
    const std::size_t query = url.find('?', userEnd);
    if (query == std::string_view::npos) {
        return shown;
    }
    const std::size_t fragment = url.find('#', query);
    const std::string_view parameters = url.substr(query + 1, fragment - query - 1);
    char separator = '?';
    for (std::size_t at = 0; at <= parameters.size();) {
        const std::size_t end = std::min(parameters.find('&', at), parameters.size());
        const std::string_view parameter = parameters.substr(at, end - at);
        if (!parameter.empty() && !IsPasswordParameter(parameter)) {
            shown += separator;
            shown += parameter;
            separator = '&';
        }
        at = end + 1;
    }
    if (fragment != std::string_view::npos) {
        shown += url.substr(fragment);
    }
    return shown;
}

ArchiveLocation ParseArchiveUrl(const std::string& url) {
    if (IsPostgresUrl(url)) {
        if (UrlWithoutPassword(url) != url) {
            throw ArchiveError("the archive URL " + UrlWithoutPassword(url) +
                               " must not carry a password: give it in ~/.pgpass, PGPASSWORD "
                               "or a service file");
        }
        return {ArchiveEngine::Postgres, url};
    }
    std::string path = url.starts_with(kSqlitePrefix) ? url.substr(kSqlitePrefix.size()) : url;
    if (path.empty()) {
        throw ArchiveError("the archive URL names no file");
    }
    if (path.find("://") != std::string::npos && !url.starts_with(kSqlitePrefix)) {
        throw ArchiveError("unknown kind of archive " + url +
                           ": give a path, sqlite:PATH or postgresql://...");
    }
    return {ArchiveEngine::Sqlite, path};
}

}  // namespace hk::archive
