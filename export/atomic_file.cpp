#include "atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link_target.h"

namespace hk {

namespace {

std::string Failure(const std::string& path, int error) {
    return "could not write " + path + ": " + std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return path.substr(0, slash + 1);
}

// The outputs come a line at a time; a call to the system per few lines would cost more than
// making the lines.
void WriteInLargeBlocks(std::FILE* file) { std::setvbuf(file, nullptr, _IOFBF, 1 << 16); }

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

std::string AtomicFile::Open(const std::string& path) {
    Discard();
    path_ = path;
    writeError_ = 0;
    // Through a link the file it names is replaced and the link stays.
    const LinkTarget target = LinkTargetOf(path);
    if (target.error != 0) {
        return Failure(path, target.error);
    }
    target_ = target.path;
    struct stat existing {};
    const bool exists = stat(target_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        // A device or a pipe takes the bytes as they come; replacing it would remove it.
        file_ = std::fopen(target_.c_str(), "wb");
        if (!file_) {
            return Failure(path, errno);
        }
        WriteInLargeBlocks(file_);
        return "";
    }
    std::string pattern = FolderOf(target_) + ".hkdecoder-XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        return Failure(path, errno);
    }
    temporaryPath_ = pattern;
    // mkstemp makes the file private; give it the permissions of the file it replaces, or
    // those a newly created file would get.
    mode_t mode = 0;
    if (exists && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(descriptor, mode);
    file_ = fdopen(descriptor, "wb");
    if (!file_) {
        const int error = errno;
        close(descriptor);
        Discard();
        return Failure(path, error);
    }
    WriteInLargeBlocks(file_);
    return "";
}

void AtomicFile::Write(std::string_view bytes) {
    if (file_ && writeError_ == 0 &&
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        writeError_ = errno != 0 ? errno : EIO;
    }
}

std::string AtomicFile::Commit() {
    if (!file_) {
        return Failure(path_, EBADF);
    }
    int error = writeError_;
    if (std::fflush(file_) != 0 && error == 0) {
        error = errno;
    }
    if (!temporaryPath_.empty() && fsync(fileno(file_)) != 0 && error == 0 && errno != EINVAL) {
        error = errno;
    }
    if (std::fclose(file_) != 0 && error == 0) {
        error = errno;
    }
    file_ = nullptr;
    if (error == 0 && !temporaryPath_.empty() &&
        std::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        Discard();
        return Failure(path_, error);
    }
    temporaryPath_.clear();
    return "";
}

void AtomicFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file;
    if (std::string error = file.Open(path); !error.empty()) {
        return error;
    }
    file.Write(bytes);
    return file.Commit();
}

}  // namespace hk
