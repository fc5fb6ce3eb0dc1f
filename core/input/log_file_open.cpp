/*
 * Opens a log read-only and close-on-exec, then wraps the descriptor in a stdio stream. Without
 * readSpecialFiles it opens non-blocking, refuses anything but a regular file or directory, and
 * then clears O_NONBLOCK before reading. Once fdopen succeeds, the stream owns the descriptor, so
 * the descriptor is closed here only on a failure.
 */
#include "log_file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hk {

OpenedLog OpenLogFile(const std::string& path, bool readSpecialFiles) {
    OpenedLog opened;
    int flags = O_RDONLY | O_CLOEXEC;
    if (!readSpecialFiles) {
        // Opening a pipe without a writer would wait for one.
        flags |= O_NONBLOCK;
    }
    const int descriptor = open(path.c_str(), flags);
    if (descriptor < 0) {
        opened.failure = SystemFailure(errno);
        return opened;
    }
    struct stat info {};
    // When fstat itself fails, the file is not refused and goes on as if it were regular.
    if (!readSpecialFiles && fstat(descriptor, &info) == 0 && !S_ISREG(info.st_mode) &&
        !S_ISDIR(info.st_mode)) {
        close(descriptor);
        opened.failure = NotRegularFileFailure();
        return opened;
    }
    if (!readSpecialFiles) {
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    }
    opened.file.reset(fdopen(descriptor, "rb"));
    if (!opened.file) {
        opened.failure = SystemFailure(errno);
        close(descriptor);
    }
    return opened;
}

}  // namespace hk
