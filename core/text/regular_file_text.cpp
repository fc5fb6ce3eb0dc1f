/*
 * Opens the path without blocking, refuses anything that is not a regular file, and reads up to
 * one byte past the limit to learn whether the file goes on.
 */
#include "regular_file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hk {

RegularFileText ReadRegularFileText(const std::string& path, std::size_t maxBytes) {
    RegularFileText result;
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        result.failure = SystemFailure(errno);
        return result;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        result.failure = SystemFailure(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.failure = NotRegularFileFailure();
    } else {
        // One byte more than wanted tells whether the file goes on.
        result.text.resize(maxBytes + 1);
        std::size_t got = 0;
        while (got < result.text.size()) {
            const ssize_t n = read(descriptor, result.text.data() + got, result.text.size() - got);
            // A signal during read is retried rather than taken as a failure.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                result.failure = SystemFailure(errno);
                break;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // With maxBytes 65536 and a file of 70000 bytes, 65537 bytes are read, cut is set and text
        // keeps 65536.
        result.cut = got > maxBytes;
        result.text.resize(std::min(got, maxBytes));
        if (result.failure) {
            // After a read error no partial text is given.
            result.text.clear();
        }
    }
    // The descriptor is closed on every path once it is open.
    close(descriptor);
    return result;
}

}  // namespace hk
