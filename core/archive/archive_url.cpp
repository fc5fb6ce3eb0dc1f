#include "archive_url.h"

#include <memory>
#include <vector>

#include "archive_store.h"
#include "libpq.h"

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

// One option of a connection as libpq read it.
struct ConnectionOption {
    std::string keyword;
    std::string value;
    bool secret = false;  // libpq hides its value ("*"): the password and its like
};

struct ConnectionReading {
    bool read = false;
    std::string why;  // when not read: libpq's reason without the text it quotes
    std::vector<ConnectionOption> options;  // those given, in libpq's order

    bool HasSecret() const {
        for (const ConnectionOption& option : options) {
            if (option.secret && !option.value.empty()) {
                return true;
            }
        }
        return false;
    }
    const std::string* Value(std::string_view keyword) const {
        for (const ConnectionOption& option : options) {
            if (option.keyword == keyword) {
                return &option.value;
            }
        }
        return nullptr;
    }
};

// libpq quotes the part it stumbled on, which may be the whole URL, password and all.
std::string WithoutQuotedText(std::string text) {
    text = text.substr(0, text.find('"'));
    while (!text.empty() && (text.back() == ' ' || text.back() == ':' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

// The URL or key=value text as libpq reads it when it connects.
ConnectionReading ReadAsLibpq(const std::string& text) {
    ConnectionReading reading;
    std::optional<Failure> notLoaded;
    const LibPq* pq = LoadLibPq(&notLoaded);
    if (pq == nullptr) {
        reading.why = notLoaded->text;
        return reading;
    }
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(pq->conninfoFree)> parsed(
        pq->conninfoParse(text.c_str(), &error), pq->conninfoFree);
    if (!parsed) {
        reading.why = error ? WithoutQuotedText(error) : "out of memory";
        pq->freemem(error);
        return reading;
    }
    reading.read = true;
    for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
        if (option->val) {
            reading.options.push_back(
                {option->keyword, option->val, option->dispchar && option->dispchar[0] == '*'});
        }
    }
    return reading;
}

bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string PercentEncoded(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        if (IsUnreserved(c)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 15];
        }
    }
    return encoded;
}

// A host that reads the same in a URL's authority: one name or address, not a socket folder
// or a list.
bool IsPlainHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    for (const char c : host) {
        if (!IsUnreserved(c)) {
            return false;
        }
    }
    return true;
}

bool IsPlainPort(std::string_view port) {
    return !port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos;
}

// A URL of the options that are not secret: user, host and port in the authority when they
// read the same there, the database as the path, everything else as parameters.
std::string ShownUrlOf(const ConnectionReading& reading) {
    const std::string* user = reading.Value("user");
    const std::string* host = reading.Value("host");
    const std::string* port = reading.Value("port");
    const std::string* database = reading.Value("dbname");
    const bool hostInAuthority = host && IsPlainHost(*host);
    const bool portInAuthority = hostInAuthority && port && IsPlainPort(*port);
    // libpq reads an empty user or database in its place as none given.
    const bool userInAuthority = hostInAuthority && user && !user->empty();
    const bool databaseInPath = database && !database->empty();
    std::string url = "postgresql://";
    if (userInAuthority) {
        url += PercentEncoded(*user) + "@";
    }
    if (hostInAuthority) {
        url += *host;
    }
    if (portInAuthority) {
        url += ":" + *port;
    }
    url += "/";
    if (databaseInPath) {
        url += PercentEncoded(*database);
    }
    char separator = '?';
    for (const ConnectionOption& option : reading.options) {
        const bool inPlace = (option.keyword == "user" && userInAuthority) ||
                             (option.keyword == "host" && hostInAuthority) ||
                             (option.keyword == "port" && portInAuthority) ||
                             (option.keyword == "dbname" && databaseInPath);
        if (option.secret || inPlace) {
            continue;
        }
        url += separator + option.keyword + "=" + PercentEncoded(option.value);
        separator = '&';
    }
    return url;
}

// libpq's key=value form of the options, each value quoted.
std::string ConnectionStringOf(const ConnectionReading& reading) {
    std::string text;
    for (const ConnectionOption& option : reading.options) {
        if (option.secret) {
            continue;  // an empty one: libpq then looks in its own places, as without it
        }
        text += (text.empty() ? "" : " ") + option.keyword + "='";
        for (const char c : option.value) {
            if (c == '\'' || c == '\\') {
                text += '\\';
            }
            text += c;
        }
        text += '\'';
    }
    return text;
}

// A text that is no URL but libpq's key=value form ("host=... dbname=...").
bool IsConnectionString(const std::string& text) {
    return !text.starts_with(kSqlitePrefix) && text.find('=') != std::string::npos &&
           ReadAsLibpq(text).read;
}

// What follows a scheme may hold a password, and so may what precedes "://" when it is no
// scheme.
std::string SchemeOnly(const std::string& url) {
    const std::string scheme = url.substr(0, url.find("://"));
    const bool isScheme = !scheme.empty() && scheme.size() <= 16 &&
                          scheme.find_first_not_of(
                              "abcdefghijklmnopqrstuvwxyz"
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") == std::string::npos;
    return isScheme ? scheme + "://..." : "(a URL of no scheme this program knows)";
}

constexpr const char* kPasswordPlaces = "give it in ~/.pgpass, PGPASSWORD or a service file";

ArchiveLocation PostgresLocation(const std::string& url) {
    const ConnectionReading reading = ReadAsLibpq(url);
    if (!reading.read) {
        throw ArchiveError(
            "the archive URL is not a PostgreSQL URL libpq can read (" + reading.why + ")",
            Cause::Invalid);
    }
    const std::string shown = ShownUrlOf(reading);
    if (reading.HasSecret()) {
        throw ArchiveError(
            "the archive URL " + shown + " must not carry a password: " + kPasswordPlaces,
            Cause::Invalid);
    }
    return {ArchiveEngine::Postgres, ConnectionStringOf(reading), shown};
}

}  // namespace

std::string UrlWithoutPassword(std::string_view url) {
    const std::string text(url);
    if (IsPostgresUrl(text) || IsConnectionString(text)) {
        const ConnectionReading reading = ReadAsLibpq(text);
        return reading.read ? ShownUrlOf(reading) : "postgresql://(a URL libpq cannot read)";
    }
    if (!text.starts_with(kSqlitePrefix) && text.find("://") != std::string::npos) {
        return SchemeOnly(text);
    }
    return text;
}

ArchiveLocation ParseArchiveUrl(const std::string& url) {
    if (IsPostgresUrl(url)) {
        return PostgresLocation(url);
    }
    std::string path = url.starts_with(kSqlitePrefix) ? url.substr(kSqlitePrefix.size()) : url;
    if (path.empty()) {
        throw ArchiveError("the archive URL names no file", Cause::Invalid);
    }
    if (path.find("://") != std::string::npos && !url.starts_with(kSqlitePrefix)) {
        throw ArchiveError("unknown kind of archive " + SchemeOnly(url) +
                               ": give a path, sqlite:PATH or postgresql://...",
                           Cause::Invalid);
    }
    if (IsConnectionString(url)) {
        throw ArchiveError(
            "the archive " + UrlWithoutPassword(url) +
                " is given as libpq's key=value text: give it as postgresql://HOST/DB "
                "(with no password: " +
                kPasswordPlaces + "), or sqlite:PATH for a file of that name",
            Cause::Invalid);
    }
    return {ArchiveEngine::Sqlite, path, path};
}

}  // namespace hk::archive
