#include "link_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace hk {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

LinkTarget LinkTargetOf(const std::string& path) {
    if (char* real = realpath(path.c_str(), nullptr)) {
        LinkTarget target{.path = real};
        std::free(real);
        return target;
    }
    // Only a name that is not there yet, at the end of any links, is written as it is.
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return {.path = current};
        }
        char buffer[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), buffer, sizeof buffer);
        if (length < 0) {
            return {.path = current, .error = errno};
        }
        const std::string next(buffer, static_cast<std::size_t>(length));
        current = next.starts_with('/') ? next : FolderOf(current) + next;
    }
    return {.path = path, .error = ELOOP};
}

}  // namespace hk
